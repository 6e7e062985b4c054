/*
 * Keeps two replaceable callbacks behind one mutex: binding swaps a callback in, and calling
 * copies it out under the lock, then runs the copy unlocked.
 */
#include "app/engine/EngineHooks.h"

#include <mutex>
#include <utility>

#include "app/engine/Quarrios.h"

namespace {

std::mutex& HookLock()
{
    // Built on first use, so a binding made during another file's static initialization still
    // finds it ready.
    static std::mutex lock;
    return lock;
}

OfflineDataCreator& Creator()
{
    static OfflineDataCreator creator;
    return creator;
}

OfflineDataReporter& Reporter()
{
    static OfflineDataReporter reporter;
    return reporter;
}

}  // namespace

void BindCreateOfflineData(OfflineDataCreator creator)
{
    std::lock_guard<std::mutex> hold(HookLock());
    Creator() = std::move(creator);
}

void BindReportOfflineDataCreated(OfflineDataReporter reporter)
{
    std::lock_guard<std::mutex> hold(HookLock());
    Reporter() = std::move(reporter);
}

bool CreateOfflineData(Quarrios& manager)
{
    // Running the creator under the non-recursive lock would deadlock if it bound a hook itself.
    OfflineDataCreator creator;
    {
        std::lock_guard<std::mutex> hold(HookLock());
        creator = Creator();
    }
    return creator ? creator(manager) : false;
}

void ReportOfflineDataCreated(Quarrios& manager)
{
    OfflineDataReporter reporter;
    {
        std::lock_guard<std::mutex> hold(HookLock());
        reporter = Reporter();
    }
    // Cleared before the report's box is shown: ticks that run while it is open must not run
    // the report again.
    manager.offlineDataReportPending.exchange(0);
    // Calling an empty std::function would throw std::bad_function_call.
    if (reporter)
        reporter(manager);
}
