#pragma once
// The desktop's opener replaced, while the object lives, by a script that hands back the one
// argument it was started with (header only, tests only).
//
//     testsupport::RecordingOpener opener;
//     YFile::ExecuteWWW(address);
//     EXPECT_EQ(opener.NextOpened(), "https://example.test/page");
//
// The script writes into a FIFO, so NextOpened waits for the opener without a timed wait.

#include <sys/stat.h>

#include <string>

#include "platform/Process.h"
#include "testsupport/TestData.h"

namespace testsupport {

class RecordingOpener {
public:
    RecordingOpener() : previous(platform::GetOpenerPath())
    {
        fifo = scratch / "opened";
        ok = mkfifo(fifo.c_str(), 0600) == 0;
        const std::string opener = scratch.Write("opener", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + fifo + "\"\n");
        ok = ok && chmod(opener.c_str(), 0700) == 0;
        platform::SetOpenerPath(opener);
    }
    ~RecordingOpener() { platform::SetOpenerPath(previous); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // False when the FIFO or the script could not be made.
    bool Ready() const { return ok; }
    // The argument of the next start of the opener; waits for it.
    std::string NextOpened() const { return ok ? ReadFileBytes(fifo) : std::string(); }

private:
    TempFolder scratch;
    std::string fifo;
    std::string previous;
    bool ok = false;
};

}  // namespace testsupport
