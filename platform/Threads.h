#pragma once
// System threads, counting semaphores and thread placement (priority, affinity).
// Plain types only: this layer sits below the framework's core.

#include <cstdint>
#include <vector>

namespace platform {

// A system thread that is created blocked at a start gate; the entry runs only after
// OpenGate. Stacks are 8 MB, or the system default when that is larger.
class SystemThread {
public:
    using Entry = int32_t (*)(void* context);

    // Creates the thread (blocked at its gate). Returns null and sets *error to the errno
    // value when no thread can be created.
    static SystemThread* Create(Entry entry, void* context, int* error);

    // Lets the entry run. Opening an open gate does nothing.
    void OpenGate();
    bool IsGateOpen() const;

    // Waits for the entry to return: timeoutMs < 0 waits without limit, 0 only tests.
    // On true the thread has been reaped and *exitCode (when given) holds the entry's result.
    bool Join(int32_t timeoutMs, int32_t* exitCode);
    bool IsJoined() const;

    // The kernel's id of the thread (valid from creation on).
    uint64_t GetThreadId() const;

    // Sets the nice value of this thread. Returns 0 or an errno value; a refused raise of
    // priority (EPERM or EACCES for a lower nice value) counts as success.
    int SetNice(int niceValue);
    // Pins the thread to the given logical processors; an empty list leaves it as it is.
    int SetAffinity(const std::vector<int>& cpus);

    // Destroying a thread that has not been joined opens its gate and joins it, so the
    // owner must first make the entry return quickly (for example by a stop request).
    ~SystemThread();

    SystemThread(const SystemThread&) = delete;
    SystemThread& operator=(const SystemThread&) = delete;

private:
    SystemThread() = default;
    struct State;
    State* m_state = nullptr;
    static void* Trampoline(void* self);
};

// Minimum stack size of every thread created through SystemThread.
constexpr uint64_t kThreadStackBytes = 8ull * 1024 * 1024;

// Nice value of the framework's priority levels 0..6 (idle .. time critical); -1000 for a
// level outside that range.
int NiceForPriorityLevel(int level);

// Kernel id of the calling thread; the process's first thread has the process id.
uint64_t CurrentThreadId();
bool IsProcessFirstThread();

void SleepMilliseconds(int32_t milliseconds);
void YieldProcessor();  // gives up the rest of the time slice
void CpuRelax();        // one processor pause instruction

// A counting semaphore with a count from 0 to 65535.
class CountingSemaphore {
public:
    explicit CountingSemaphore(unsigned initialCount = 0);
    ~CountingSemaphore();
    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    // wait = true blocks until the count is above 0; false only tries. True when a unit
    // was taken.
    bool Wait(bool wait);
    // Adds one unit; false when the count is already at its maximum.
    bool Post();
    int Value() const;

    static constexpr unsigned kMaximum = 65535;

private:
    alignas(16) unsigned char m_storage[64];
};

}  // namespace platform
