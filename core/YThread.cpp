#include "core/YThread.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "core/YException.h"
#include "platform/Cpu.h"
#include "platform/Threads.h"

namespace {

// Holds a YCriticalSectionLock for a scope without the throwing path (waiting never fails).
class LockHold {
public:
    explicit LockHold(YCriticalSectionLock& lock) : m_lock(lock) { m_lock.Lock({}); }
    ~LockHold() { m_lock.Unlock(true); }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;

private:
    YCriticalSectionLock& m_lock;
};

std::vector<int>& PerformanceCores()
{
    static std::vector<int>* cores = new std::vector<int>();
    return *cores;
}

std::once_flag& DetectionOnce()
{
    static std::once_flag once;
    return once;
}

void DetectPerformanceCores()
{
    std::call_once(DetectionOnce(), [] {
        try {
            PerformanceCores() = platform::GetPerformanceProcessors();
        } catch (const YException&) {
        } catch (...) {
            ReportSystemException("Detect CPU performance information");
        }
    });
}

}  // namespace

const std::vector<int>& GetPerformanceCoreSet()
{
    DetectPerformanceCores();
    return PerformanceCores();
}

YThread::YThread() = default;

YThread::~YThread()
{
    StopAndWait();
}

void YThread::StopAndWait()
{
    LockHold hold(m_lock);
    if (!m_handle)
        return;
    stopCounter.fetch_add(1);
    // A thread that never started (created by SetPriority) is let through its gate: it sees
    // the stop request and ends at once without running.
    m_handle->OpenGate();
    m_handle->Join(-1, nullptr);
    ReleaseHandleLocked();
}

void YThread::ReleaseHandleLocked()
{
    delete m_handle;
    m_handle = nullptr;
    m_exitCode.store(ThreadNotRunning);
}

int32_t YThread::Run()
{
    if (!function)
        return -1;
    return function();
}

void YThread::OnFinished() {}

bool YThread::HasSystemThread() const
{
    LockHold hold(const_cast<YCriticalSectionLock&>(m_lock));
    return m_handle != nullptr;
}

void YThread::Start()
{
    LockHold hold(m_lock);
    // A previous run that has ended but was not waited for is reaped, so the start runs anew.
    if (m_handle && m_handle->IsGateOpen() && m_handle->Join(0, nullptr))
        ReleaseHandleLocked();
    m_exitCode.store(ThreadRunning);
    stopCounter.exchange(0);
    try {
        CreateSystemThread();
    } catch (...) {
        m_exitCode.store(ThreadNotRunning);
        throw;
    }
    m_exitCode.store(ThreadRunning);
    m_handle->OpenGate();
}

void YThread::CreateSystemThread()
{
    LockHold hold(m_lock);
    if (m_handle)
        return;
    DetectPerformanceCores();
    int error = 0;
    m_handle = platform::SystemThread::Create(&YThread::ThreadProc, this, &error);
    if (!m_handle)
        ThrowException("Could not create system thread.", 0);
    if (usePerformanceCores)
        m_handle->SetAffinity(PerformanceCores());  // a refusal leaves the thread unpinned
}

void YThread::SetPriority(int32_t level)
{
    CreateSystemThread();
    int nice = platform::NiceForPriorityLevel(level);
    LockHold hold(m_lock);
    if (nice < -20 || !m_handle || m_handle->SetNice(nice) != 0)
        ThrowException("Could not set thread priority.", 0);
}

bool YThread::Wait(int32_t milliseconds)
{
    LockHold hold(m_lock);
    if (!m_handle)
        return true;
    // Created (by SetPriority) but never started: nothing to wait for.
    if (!m_handle->IsGateOpen())
        return true;
    if (!m_handle->Join(milliseconds < 0 ? -1 : milliseconds, nullptr))
        return false;
    ReleaseHandleLocked();
    stopCounter.store(0);
    return true;
}

int32_t YThread::ThreadProc(void* self)
{
    YThread* thread = static_cast<YThread*>(self);
    if (thread->stopCounter.load() > 0)
        return 0;  // stopped before it began: nothing runs, the exit code stays ThreadRunning
    try {
        int32_t result;
        try {
            YThreadEventArgs started;
            started.sender = thread;
            thread->Started.ExecuteImmediately(started);
            result = thread->Run();
        } catch (const YException&) {
            result = -1;
        }
        thread->OnFinished();
        if (EventDispatcher* dispatcher = thread->finishedDispatcher) {
            YThreadEventArgs finished;
            finished.dispatcher = dispatcher;
            finished.sender = thread;
            thread->Finished.Post(dispatcher, finished);
        }
        thread->m_exitCode.store(result);
        return result;
    } catch (const YException&) {
        return -1;
    } catch (...) {
        ReportSystemException("YThreadProc");
        return -1;
    }
}

bool YThread::WaitForStopRequest(int32_t milliseconds)
{
    std::unique_lock<std::mutex> hold(m_stopMutex);
    return m_stopWake.wait_for(hold, std::chrono::milliseconds(std::max(milliseconds, 0)),
                               [this] { return IsStopRequested(); });
}

void AtomicIncrementCounter(YThread& thread)
{
    {
        // Raised under the waiters' mutex, so that a waiter between its test and its sleep
        // cannot miss the wake.
        std::lock_guard<std::mutex> hold(thread.m_stopMutex);
        thread.stopCounter.fetch_add(1);
    }
    thread.m_stopWake.notify_all();
}

void AtomicIncrementCounter(YThread* thread)
{
    if (thread)
        AtomicIncrementCounter(*thread);
}
