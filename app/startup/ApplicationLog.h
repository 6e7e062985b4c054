#pragma once
// The application log: one text file per run in the per-user data folder.
//
//     OpenApplicationLog(secondInstance);          // rotates (first instance) and opens
//     BindApplicationLog();                        // core's WriteToLog writes here from now on
//     WriteToLog(YString("\nCreating Quarrio instance ..."));
//     manager.transferLog = &LogStream;            // the transfer client's lines, same file
//     LogStream.Close();                           // the teardown; later lines are dropped
//
// Each line is "YYYY-MM-DD HH:MM:SS " (local time) + message + CR LF, UTF-8 without a
// byte-order mark. A message that begins with "\n" leaves the time alone on its first line.
//
// The log keeps 64 KiB of disk set aside beyond its end (its size unchanged), renewed as it
// grows, so that when a download takes the last of the disk the lines that say so still fit; the
// room goes back when the log is closed.
//
// Threads: any thread may write. One mutex serialises every use of the file, and a line's text
// and its line end go out as one write under it, so lines of the GUI thread, the download thread
// and the transfer client never interleave.

#include <cstdint>
#include <functional>
#include <mutex>

#include "core/YDateTime.h"
#include "core/YFileStream.h"
#include "core/YStream.h"
#include "core/YString.h"

class ApplicationLogStream : public YStream {
public:
    ApplicationLogStream();
    ~ApplicationLogStream() override;

    // The file of a first instance ("log.txt", after rotating the earlier logs) or of a second
    // one ("log.secondinstance.txt", nothing rotated) in the folder. A failure while rotating
    // ends the rotation and is otherwise ignored; a failure to open leaves the log closed
    // (every line is then dropped). An open log is closed first.
    void Open(const YString& folder, bool secondInstance);
    // Closes the file; lines written afterwards are dropped.
    void Close();

    // One stamped line (see above); dropped while closed. A write that fails is followed by the
    // line "Exception in WriteToLog! " + message without a time; nothing reaches the caller.
    void WriteLine(const YString& message);

    // Where the time of each line comes from (tests fix it); empty restores the local time now.
    void SetTimeSource(std::function<YDateTime()> source);

    // --- the stream interface, for writers that form their own lines (the transfer client) ---
    // Each call is one locked use of the file; a closed log drops what it is given.
    void Write(const void* bytes, int64_t count) override;
    void WriteText(const YString& text) override;
    // The text and its line end (CR LF, or LF when lineFeedOnly) in one write.
    void WriteTextLine(const YString& text, bool lineFeedOnly) override;
    void Flush() override;
    bool IsOpen() override;

    // The name of the open (or last opened) file; empty before the first Open.
    YString GetPath();

private:
    void WriteLocked(const std::string& bytes);
    void KeepRoomAhead();
    void ReleaseRoomAhead();

    std::mutex lock;
    YFileStream file;
    YString path;
    int64_t reservedEnd = 0;  // the disk's room is set aside up to here
    std::function<YDateTime()> timeSource;
};

// The run's log, opened by the start-up and closed by the main window's teardown.
extern ApplicationLogStream& LogStream;

// The log files' names in UserDataFolder.
extern const YString FirstInstanceLogName;   // "log.txt"
extern const YString SecondInstanceLogName;  // "log.secondinstance.txt"
// "log.{0}.txt" for earlier log 1 (the most recent) to 3.
YString GetEarlierLogName(int32_t number);

// LogStream.Open in UserDataFolder.
void OpenApplicationLog(bool secondInstance);
// The header lines written right after opening: "Log start, GPU enabled: " + switch + "\n",
// "This is Windows on ARM CPU" (ARM only), "Running with administrator rights: " + 0 or 1 and
// "Argument count " + the count (the program path included).
void WriteLogHeader(int32_t gpuSwitch, bool nativeArm, bool elevated, int32_t argumentCount);

// Makes core's WriteToLog write into LogStream (null sink: standard error again).
void BindApplicationLog();
void UnbindApplicationLog();
// The sink: LogStream.WriteLine.
void WriteToApplicationLog(const YString& text);
