#pragma once
// The installer's one shared progress record. The download thread and the HTTPS client's
// progress callback write it, the main window's timer shows StatusText and ProgressValue, and
// window commands stop a running transfer or verification with AbortRequested. Every access
// happens under ProgressLock:
//
//     ProgressState& progress = GetProgressState();
//     {
//         ScopedLock hold(progress.ProgressLock);
//         progress.AbortRequested = true;
//     }
//
// The catalogue keeps the item being worked on beside it (guarded by the same lock).

#include <cstdint>

#include "core/YLock.h"
#include "core/YString.h"

struct ProgressState {
    YCriticalSectionLock ProgressLock;
    // The status line's text and the main progress bar's value (0 to 1).
    YString StatusText;
    double ProgressValue = 0;
    // Bytes of the file present before this transfer (the resume offset).
    double ResumedBytes = 0;
    // Bytes of this transfer at the last progress text.
    uint64_t LastReportedBytes = 0;
    // Size of the whole file in bytes.
    double ExpectedBytes = 0;
    // Request to abort the running transfer or verification; consumed by whoever honours it.
    bool AbortRequested = false;
    // Bytes received by the running transfer (not counting ResumedBytes); stall watchers read it.
    int64_t TransferredBytes = 0;
    // The item being downloaded, and whether it is a package (else an add-on).
    YString ItemName;
    bool IsPackage = false;
    // The item's share of the main progress bar.
    float SliceStart = 0;
    float SliceEnd = 1;

    ProgressState() = default;
    ProgressState(const ProgressState&) = delete;
    ProgressState& operator=(const ProgressState&) = delete;
};

// The program's one record (made on first use, lives until the process ends).
ProgressState& GetProgressState();
