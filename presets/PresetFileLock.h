#pragma once
// The process-wide lock of one preset file: every writer of a preset file in this process
// (preset managers, the installation merge on the download thread, the restore of a backup)
// holds it from reading the file through its change to the save, so two of them never write
// "<file>.~tmp" at once and no change is made from a copy that another writer has replaced.
//
//     PresetFileLock lock(path);      // blocks while another thread holds the same path
//
// Paths are compared in their normalised form (NormalizePath), exactly. The lock is recursive,
// so a holder may call code that takes it again. Other processes are not locked out; the
// managers' stamp test notices their writes.

#include <memory>
#include <mutex>

#include "core/YString.h"

class PresetFileLock {
public:
    explicit PresetFileLock(const YString& path);
    ~PresetFileLock();
    PresetFileLock(const PresetFileLock&) = delete;
    PresetFileLock& operator=(const PresetFileLock&) = delete;

private:
    std::shared_ptr<std::recursive_mutex> mutex;
};
