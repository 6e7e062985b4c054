#pragma once
// FolderWatch: an inotify watch on one folder that tells when an entry of one name appears in it
// (created, moved in, or closed after writing), so that a thread waiting for a file need not look
// at the file system over and over.
//
//     platform::FolderWatch watch(folder, "Requests.xml");
//     if (watch.TakeAppearance()) ...     // look at the file: it may be there
//
// TakeAppearance is true once the watch has seen the name since the previous call, and whenever
// it cannot know: before its first call (the file may have been there before the watch), while
// no watch could be made (no inotify, no such folder, the limit of watches reached), and after
// the watch lost events (its queue overflowed) or its folder (removed, moved away or
// unmounted). A lost watch is made again at the next call, which is again true. So a caller that
// looks at the file whenever it is true misses nothing, and looks only when something happened.
//
// Never blocks, never throws. One thread uses a watch at a time.

#include <string>

namespace platform {

class FolderWatch {
public:
    FolderWatch(std::string folder, std::string name);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Whether the name may have appeared since the previous call (see above).
    bool TakeAppearance();
    // Whether the folder is watched now (tests; a false watch answers every call with true).
    bool IsWatching() const { return watch >= 0; }

private:
    void Open();
    void Close();
    // Reads every queued event; true when one names the entry or the watch lost what it saw.
    bool Drain();

    std::string folder;
    std::string name;
    int descriptor = -1;
    int watch = -1;
    bool fresh = true;  // no call yet: the entry may have been there before the watch
};

}  // namespace platform
