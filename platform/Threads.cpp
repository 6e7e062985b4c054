#include "platform/Threads.h"

#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

struct SystemThread::State {
    Entry entry = nullptr;
    void* context = nullptr;
    pthread_t handle{};
    mutable std::mutex mutex;
    std::condition_variable changed;
    uint64_t tid = 0;  // published by the new thread before it waits at the gate
    bool gateOpen = false;
    bool finished = false;
    bool joined = false;
    int32_t exitCode = 0;
};

void* SystemThread::Trampoline(void* self)
{
    State* s = static_cast<SystemThread*>(self)->m_state;
    {
        std::unique_lock<std::mutex> lock(s->mutex);
        s->tid = CurrentThreadId();
        s->changed.notify_all();
        s->changed.wait(lock, [s] { return s->gateOpen; });
    }
    int32_t result = s->entry(s->context);
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->exitCode = result;
        s->finished = true;
    }
    s->changed.notify_all();
    return nullptr;
}

SystemThread* SystemThread::Create(Entry entry, void* context, int* error)
{
    SystemThread* thread = new SystemThread();
    thread->m_state = new State();
    thread->m_state->entry = entry;
    thread->m_state->context = context;

    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc == 0) {
        size_t stack = 0;
        if (pthread_attr_getstacksize(&attr, &stack) != 0 || stack < kThreadStackBytes)
            stack = kThreadStackBytes;
        rc = pthread_attr_setstacksize(&attr, stack);
        if (rc == 0)
            rc = pthread_create(&thread->m_state->handle, &attr, &SystemThread::Trampoline, thread);
        pthread_attr_destroy(&attr);
    }
    if (rc != 0) {
        if (error)
            *error = rc;
        delete thread->m_state;
        thread->m_state = nullptr;
        delete thread;
        return nullptr;
    }
    // Wait until the thread has published its id so that priority and affinity can be set
    // while it still waits at the gate.
    {
        std::unique_lock<std::mutex> lock(thread->m_state->mutex);
        thread->m_state->changed.wait(lock, [&] { return thread->m_state->tid != 0; });
    }
    if (error)
        *error = 0;
    return thread;
}

void SystemThread::OpenGate()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->gateOpen = true;
    }
    m_state->changed.notify_all();
}

bool SystemThread::IsGateOpen() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->gateOpen;
}

bool SystemThread::Join(int32_t timeoutMs, int32_t* exitCode)
{
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        if (!m_state->joined) {
            auto done = [this] { return m_state->finished; };
            if (timeoutMs < 0)
                m_state->changed.wait(lock, done);
            else if (timeoutMs > 0)
                m_state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
            if (!m_state->finished)
                return false;
        }
    }
    if (!m_state->joined) {
        pthread_join(m_state->handle, nullptr);
        m_state->joined = true;
    }
    if (exitCode)
        *exitCode = m_state->exitCode;
    return true;
}

bool SystemThread::IsJoined() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->joined;
}

uint64_t SystemThread::GetThreadId() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->tid;
}

int SystemThread::SetNice(int niceValue)
{
    if (niceValue < -20 || niceValue > 19)
        return EINVAL;
    id_t tid = static_cast<id_t>(GetThreadId());
    errno = 0;
    int current = getpriority(PRIO_PROCESS, tid);
    int currentError = errno;
    if (setpriority(PRIO_PROCESS, tid, niceValue) == 0)
        return 0;
    int err = errno;
    // Without the privilege to raise priority the thread keeps the nice value it has.
    if ((err == EPERM || err == EACCES) && (currentError != 0 || niceValue < current))
        return 0;
    return err;
}

int SystemThread::SetAffinity(const std::vector<int>& cpus)
{
    if (cpus.empty())
        return 0;
    int highest = 0;
    for (int c : cpus)
        if (c > highest)
            highest = c;
    if (highest >= 1 << 16)
        return EINVAL;
    int count = highest + 1;
    cpu_set_t* set = CPU_ALLOC(count);
    if (!set)
        return ENOMEM;
    size_t size = CPU_ALLOC_SIZE(count);
    CPU_ZERO_S(size, set);
    for (int c : cpus)
        if (c >= 0)
            CPU_SET_S(c, size, set);
    int rc = pthread_setaffinity_np(m_state->handle, size, set);
    CPU_FREE(set);
    return rc;
}

SystemThread::~SystemThread()
{
    if (!m_state)
        return;
    if (!IsJoined()) {
        OpenGate();
        Join(-1, nullptr);
    }
    delete m_state;
}

int NiceForPriorityLevel(int level)
{
    static const int kNice[7] = {19, 10, 5, 0, -5, -10, -20};
    if (level < 0 || level > 6)
        return -1000;
    return kNice[level];
}

uint64_t CurrentThreadId()
{
    return static_cast<uint64_t>(syscall(SYS_gettid));
}

bool IsProcessFirstThread()
{
    return CurrentThreadId() == static_cast<uint64_t>(getpid());
}

void SleepMilliseconds(int32_t milliseconds)
{
    if (milliseconds <= 0) {
        sched_yield();
        return;
    }
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void YieldProcessor()
{
    sched_yield();
}

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

static_assert(sizeof(sem_t) <= 64, "semaphore storage too small");

CountingSemaphore::CountingSemaphore(unsigned initialCount)
{
    if (initialCount > kMaximum)
        initialCount = kMaximum;
    sem_init(reinterpret_cast<sem_t*>(m_storage), 0, initialCount);
}

CountingSemaphore::~CountingSemaphore()
{
    sem_destroy(reinterpret_cast<sem_t*>(m_storage));
}

bool CountingSemaphore::Wait(bool wait)
{
    sem_t* sem = reinterpret_cast<sem_t*>(m_storage);
    if (!wait)
        return sem_trywait(sem) == 0;
    for (;;) {
        if (sem_wait(sem) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool CountingSemaphore::Post()
{
    sem_t* sem = reinterpret_cast<sem_t*>(m_storage);
    int value = 0;
    if (sem_getvalue(sem, &value) == 0 && value >= static_cast<int>(kMaximum))
        return false;
    return sem_post(sem) == 0;
}

int CountingSemaphore::Value() const
{
    int value = 0;
    sem_getvalue(const_cast<sem_t*>(reinterpret_cast<const sem_t*>(m_storage)), &value);
    return value;
}

}  // namespace platform
