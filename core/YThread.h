#pragma once
// The framework's thread object: a system thread created blocked at a start gate, a run
// operation (overridden, or a stored function object), an exit code that tells whether the
// thread runs, an atomic stop counter that the run polls, and the Started and Finished events.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "core/YEvent.h"
#include "core/YLock.h"

namespace platform {
class SystemThread;
}

// Exit-code values that are not results of a run.
constexpr int32_t ThreadNotRunning = -2147483647;   // 0x80000001
constexpr int32_t ThreadRunning = -2147483647 - 1;  // 0x80000000

// Argument record of the thread events: {dispatcher, the thread}.
using YThreadEventArgs = YEventArgs;

class YThread {
public:
    YThread();
    // Under the thread's lock: a stop request, then a wait for the run to notice it. A thread
    // created by SetPriority that never started is let through its gate and ends at once.
    // A subclass whose Run uses its own members must call StopAndWait in its destructor.
    virtual ~YThread();
    YThread(const YThread&) = delete;
    YThread& operator=(const YThread&) = delete;

    // Runs on the new thread: calls the function object, -1 when it is empty.
    virtual int32_t Run();
    // Runs on the new thread after Run returned (or threw a YException).
    virtual void OnFinished();

    // Exit code := ThreadRunning, stop counter := 0, creates the system thread when there is
    // none, opens its gate. Throws "Could not create system thread.".
    void Start();
    // Creates the system thread blocked at its gate, once (pinned to the performance cores
    // when asked). Throws "Could not create system thread.".
    void CreateSystemThread();
    // Priority levels 0..6 (idle .. time critical); creates the system thread first.
    // Throws "Could not set thread priority.".
    void SetPriority(int32_t level);
    // milliseconds < 0 waits without limit, 0 only tests. True when the thread is not running
    // (then the system thread is reaped: exit code ThreadNotRunning, stop counter 0).
    bool Wait(int32_t milliseconds);

    int32_t GetExitCode() const { return m_exitCode.load(); }
    bool IsStopRequested() const { return stopCounter.load() > 0; }
    // For the run's idle waits: waits up to the time (below 0 counts as 0) or until a stop is
    // requested through AtomicIncrementCounter, which wakes it at once; true when a stop is
    // requested. A stop counter raised directly is seen at the end of the time.
    bool WaitForStopRequest(int32_t milliseconds);
    bool HasSystemThread() const;

    // The function object of the default run.
    std::function<int32_t()> function;
    // 0 = run on, above 0 = stop requested.
    std::atomic<int32_t> stopCounter{0};
    // Where Finished is posted; null = not posted.
    EventDispatcher* finishedDispatcher = nullptr;
    // Posted on finishedDispatcher when the run has ended.
    YEvent<YThreadEventArgs> Finished;
    // Executed at once on the new thread before the run.
    YEvent<YThreadEventArgs> Started;
    bool usePerformanceCores = false;

protected:
    // A stop request and a wait without limit; for destructors of subclasses.
    void StopAndWait();

private:
    friend void AtomicIncrementCounter(YThread& thread);
    static int32_t ThreadProc(void* self);
    void ReleaseHandleLocked();

    platform::SystemThread* m_handle = nullptr;
    std::atomic<int32_t> m_exitCode{ThreadNotRunning};
    YCriticalSectionLock m_lock;
    // Wakes WaitForStopRequest when a stop is requested.
    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
};

// The stop request: increments the stop counter atomically and wakes WaitForStopRequest. It does
// not wait.
void AtomicIncrementCounter(YThread& thread);
void AtomicIncrementCounter(YThread* thread);

// The performance cores every thread is pinned to when it asks for them: detected once per
// process; empty when every processor of the affinity qualifies and nothing was detected.
const std::vector<int>& GetPerformanceCoreSet();
