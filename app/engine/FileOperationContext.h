#pragma once
// The manager's one record for the file operations of an installation: the package being
// written, the copy buffer, the totals and counters of the running call, where the texts go, the
// question function, the lists of files that failed and the formats chosen for the run.
// The manager owns one for the whole run; the installation fills it and passes it by reference.

#include <cstdint>
#include <functional>

#include "core/YArray.h"
#include "core/YFileStream.h"
#include "core/YLock.h"
#include "core/YString.h"

class ProgressControls;
class YResourceLibrary;
struct ManagerClock;

// A question of the file operations: message, styled-text flag, three button texts and the
// default answer; returns the number of the button chosen (the default where nobody can answer).
using FileOperationQuestion =
    std::function<int32_t(const YString& message, bool styled, const YString& button1, const YString& button2,
                          const YString& button3, int32_t defaultAnswer)>;

// The totals and counters of the running call, in one piece: a plan pass saves them and gives
// them back whole.
struct FileOperationCounters {
    int64_t TotalBytes = 0;
    int64_t DoneBytes = 0;
    int64_t FileBytes = 0;
    int64_t FileDoneBytes = 0;
    int32_t TotalFiles = 0;
    int32_t DoneFiles = 0;
    int32_t ErrorCount = 0;
};

struct FileOperationContext : FileOperationCounters {
    FileOperationContext();
    FileOperationContext(const FileOperationContext&) = delete;
    FileOperationContext& operator=(const FileOperationContext&) = delete;

    FileOperationCounters& Counters() { return *this; }

    YResourceLibrary* PackageLibrary = nullptr;
    YMemoryStream CopyBuffer;    // its block is reserved to 1 MiB at construction
    void* MergeOwner = nullptr;  // handed unchanged to the preset merge
    ProgressControls* Progress = nullptr;
    float ProgressBase = 0;
    FileOperationQuestion AskQuestion;  // unset: every question takes its default answer
    YStringArray FilesNotRemoved;
    YStringArray FilesNotInstalled;
    uint8_t RemovingFromOldFolders = 0;
    YStringArray EnabledItemNames;
    uint8_t VstEnabled = 1;
    uint8_t Vst3Enabled = 1;
    uint8_t AaxEnabled = 1;
    // Guards the two failure lists, which the reports read on the GUI thread.
    YCriticalSectionLock lock;
    // The manager's clock for the waits between attempts (the manager binds its own); null: the
    // system clock with real sleeps.
    const ManagerClock* Clock = nullptr;

    // Waits through Clock (or really, without one).
    void Wait(int64_t milliseconds) const;
};
