#include "presets/PresetFileLock.h"

#include <map>
#include <string>

#include "core/Paths.h"

namespace {

// One mutex per path for the life of the process: a program knows a handful of preset files.
std::shared_ptr<std::recursive_mutex> MutexOfPath(const YString& path)
{
    static std::mutex registryMutex;
    static std::map<std::u16string, std::shared_ptr<std::recursive_mutex>> registry;
    const std::u16string key = NormalizePath(path).ToU16String();
    std::lock_guard<std::mutex> guard(registryMutex);
    std::shared_ptr<std::recursive_mutex>& entry = registry[key];
    if (!entry)
        entry = std::make_shared<std::recursive_mutex>();
    return entry;
}

}  // namespace

PresetFileLock::PresetFileLock(const YString& path) : mutex(MutexOfPath(path))
{
    mutex->lock();
}

PresetFileLock::~PresetFileLock()
{
    mutex->unlock();
}
