#pragma once
// Locks: the lock interface, the recursive exclusive lock, the recursive reader/writer lock,
// the scope guard, the process-wide global lock of the event machinery and the GUI locks.

#include <atomic>
#include <cstdint>
#include <mutex>

// How a lock is asked for.
struct LockMode {
    bool wait = true;       // block until acquired, else try once
    bool exclusive = true;  // a writer, else a reader
    bool spin = false;      // the last backoff stage keeps spinning instead of yielding
};

// The lock interface. No virtual destructor: owners destroy a lock through its own type.
class YLock {
public:
    // Returns whether the lock is now held.
    virtual bool Lock(LockMode mode) = 0;
    // Releases one hold of the kind given.
    virtual void Unlock(bool exclusive) = 0;

protected:
    constexpr YLock() = default;
    ~YLock() = default;
};

// Recursive exclusive lock. The exclusive and spin flags are ignored: a shared request takes
// the lock exclusively. Constant-initialised, so global instances are usable at any point
// of static construction and destruction.
class YCriticalSectionLock : public YLock {
public:
    constexpr YCriticalSectionLock() = default;
    YCriticalSectionLock(const YCriticalSectionLock&) = delete;
    YCriticalSectionLock& operator=(const YCriticalSectionLock&) = delete;

    bool Lock(LockMode mode) override;
    void Unlock(bool exclusive) override;

private:
    std::recursive_mutex m_mutex;
};

// Recursive reader/writer lock with writer preference: a thread's reads are counted, the
// only reader may upgrade to exclusive, and waiting writers hold new readers back for 8 of
// every 16 attempts only.
class YReadWriteLock : public YLock {
public:
    YReadWriteLock();
    ~YReadWriteLock();
    YReadWriteLock(const YReadWriteLock&) = delete;
    YReadWriteLock& operator=(const YReadWriteLock&) = delete;

    bool Lock(LockMode mode) override;
    void Unlock(bool exclusive) override;

    // Observers (for diagnostics and tests).
    int32_t GetWaitingWriters() const { return m_waitingWriters.load(); }
    int32_t GetRecursionCount() const { return m_recursion.load(); }
    uint64_t GetOwner() const { return m_owner.load(); }
    int32_t GetReaderCount() const;                 // entries in the reader table
    int32_t GetReadHolds(uint64_t threadId) const;  // read holds of one thread
    int32_t GetReaderCapacity() const;

    static constexpr int kInlineReaders = 32;

private:
    struct ReaderEntry {
        uint64_t threadId;
        int32_t count;
        int32_t reserved;
    };

    // Under the guard.
    ReaderEntry* FindReader(uint64_t threadId) const;
    void AddReadHold(uint64_t threadId);
    bool FreeForWriter(uint64_t threadId) const;
    bool HasOwnReadHold(uint64_t threadId) const;
    void SetCapacity(int32_t capacity);

    mutable std::mutex m_guard;
    ReaderEntry* m_readers;
    int32_t m_readerCapacity;
    int32_t m_readerCount;
    ReaderEntry m_inline[kInlineReaders];
    std::atomic<int32_t> m_recursion{0};
    std::atomic<int32_t> m_waitingWriters{0};
    std::atomic<uint64_t> m_owner{0};
};

// Holds a lock for a scope. Throws YException "Could not acquire lock." (code 0) when the
// lock cannot be taken; nothing is held then.
class ScopedLock {
public:
    // The guard never spins: mode.spin is ignored.
    ScopedLock(YLock& lock, LockMode mode = {});
    // An optional lock: null gives a guard that locks and unlocks nothing.
    explicit ScopedLock(YLock* optionalLock, LockMode mode = {});
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    YLock* m_lock;
    bool m_exclusive;
};

// One pass of the shared backoff without any lock: returns true as soon as watched equals
// expected, false after the last stage (the caller repeats until true).
bool SpinWait(const std::atomic<int32_t>& watched, int32_t expected, bool spin);

// The global lock of events, receivers and the dispatcher. Entering and leaving do something
// only while the library-started flag is set; a leave matches only an enter that locked on
// the same thread, so switching the flag can never unbalance the lock.
void EnterGlobalLock();
void LeaveGlobalLock() noexcept;
YCriticalSectionLock& GetGlobalLock();

// The library-started flag: set as the last step of the library services' start, cleared
// as the first step of their stop.
void SetLibraryStarted(bool started);
bool IsLibraryStarted();

// Scope guard for the global lock.
class GlobalLockScope {
public:
    GlobalLockScope() { EnterGlobalLock(); }
    ~GlobalLockScope() { LeaveGlobalLock(); }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
};

// The GUI lock (window procedure and event drain) and the GUI object lock (the window
// system's shared lists).
extern YCriticalSectionLock GuiLock;
extern YCriticalSectionLock GuiObjectLock;
