/*
 * Implements the exclusive lock, the reader/writer lock, the scope guard and the process-wide
 * global lock. Waiting in the reader/writer lock and in SpinWait goes through one staged backoff,
 * which merely suggests that a retry is worthwhile; the lock is then taken under its guard mutex.
 * The reader table is read and changed under that guard, while owner, recursion and waiting-writer
 * count are atomics that can also be peeked at without it. The global lock adds a started flag and
 * a per-thread depth, so that a leave undoes just an enter that really locked.
 */
#include "core/YLock.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/AlignedArray.h"
#include "core/YException.h"
#include "platform/Threads.h"

// --- YCriticalSectionLock ---------------------------------------------------------------------

bool YCriticalSectionLock::Lock(LockMode mode)
{
    if (mode.wait) {
        m_mutex.lock();
        return true;
    }
    return m_mutex.try_lock();
}

void YCriticalSectionLock::Unlock(bool /*exclusive*/)
{
    // The calling thread must hold the mutex, with one unlock for each successful Lock;
    // std::recursive_mutex leaves anything else undefined.
    m_mutex.unlock();
}

// --- backoff ----------------------------------------------------------------------------------

namespace {

// Runs the four backoff stages; check() ends the backoff as soon as it returns true.
template <typename Check>
bool Backoff(bool spin, Check&& check)
{
    // The stages go from cheap to patient: 64 checks without a pause, 256 with one pause each,
    // then 256 with four. That makes 576 checks before the spin flag matters, and 832 when it is
    // set.
    for (int i = 0; i < 64; ++i)
        if (check())
            return true;
    for (int i = 0; i < 256; ++i) {
        platform::CpuRelax();
        if (check())
            return true;
    }
    for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < 4; ++k)
            platform::CpuRelax();
        if (check())
            return true;
    }
    // After yielding, the condition is not checked again, so false means "not seen yet" and the
    // caller has to loop.
    if (!spin) {
        platform::YieldProcessor();
        return false;
    }
    for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < 16; ++k)
            platform::CpuRelax();
        if (check())
            return true;
    }
    return false;
}

uint64_t ThisThread()
{
    // The id is asked for once per thread and then cached. The lock uses 0 for "no owner", so a
    // thread id must not be 0.
    thread_local uint64_t id = platform::CurrentThreadId();
    return id;
}

}  // namespace

bool SpinWait(const std::atomic<int32_t>& watched, int32_t expected, bool spin)
{
    // The acquire load makes whatever a thread wrote before a release store of the expected value
    // visible to the waiter.
    return Backoff(spin, [&] { return watched.load(std::memory_order_acquire) == expected; });
}

// --- YReadWriteLock ---------------------------------------------------------------------------

YReadWriteLock::YReadWriteLock() : m_readers(m_inline), m_readerCapacity(kInlineReaders), m_readerCount(0)
{
    std::memset(m_inline, 0, sizeof(m_inline));
}

YReadWriteLock::~YReadWriteLock()
{
    // The table starts as the inline array, which is part of the object and must not be freed.
    if (m_readers != m_inline)
        std::free(m_readers);
}

// The pointer is good only while the guard is held and the table is unchanged: growing or
// shrinking can move the entries, and a removal shifts them.
YReadWriteLock::ReaderEntry* YReadWriteLock::FindReader(uint64_t threadId) const
{
    for (int32_t i = 0; i < m_readerCount; ++i)
        if (m_readers[i].threadId == threadId)
            return &m_readers[i];
    return nullptr;
}

void YReadWriteLock::SetCapacity(int32_t capacity)
{
    // A request below the number of entries is raised, so that shrinking cannot drop a reader.
    if (capacity < m_readerCount)
        capacity = m_readerCount;
    ReaderEntry* target;
    if (capacity <= kInlineReaders) {
        capacity = kInlineReaders;
        target = m_inline;
    } else {
        // Allocated before any field changes, so a failed allocation leaves the table as it was.
        target = static_cast<ReaderEntry*>(std::malloc(sizeof(ReaderEntry) * static_cast<size_t>(capacity)));
        if (!target)
            throw std::bad_alloc();
    }
    // Going from inline to inline there is nothing to copy or free.
    if (target != m_readers) {
        std::memmove(target, m_readers, sizeof(ReaderEntry) * static_cast<size_t>(m_readerCount));
        if (m_readers != m_inline)
            std::free(m_readers);
        m_readers = target;
    }
    m_readerCapacity = capacity;
}

// A thread has at most one entry, and repeated reads raise its count. The reader count is
// therefore a number of threads, which FreeForWriter relies on.
void YReadWriteLock::AddReadHold(uint64_t threadId)
{
    if (ReaderEntry* e = FindReader(threadId)) {
        ++e->count;
        return;
    }
    if (m_readerCount == m_readerCapacity)
        SetCapacity(m_readerCount < kInlineReaders ? m_readerCount + 1 : ArrayGrownCapacity(m_readerCount));
    m_readers[m_readerCount++] = ReaderEntry{threadId, 1, 0};
}

bool YReadWriteLock::FreeForWriter(uint64_t threadId) const
{
    if (m_owner.load() != 0)
        return false;
    // A single entry of the asking thread does not block it, which is what makes the upgrade from
    // reader to writer possible. With other readers inside, the upgrade waits until their entries
    // are gone.
    return m_readerCount == 0 || (m_readerCount == 1 && m_readers[0].threadId == threadId);
}

bool YReadWriteLock::HasOwnReadHold(uint64_t threadId) const
{
    ReaderEntry* e = FindReader(threadId);
    return e && e->count > 0;
}

bool YReadWriteLock::Lock(LockMode mode)
{
    const bool wait = mode.wait;
    const bool exclusive = mode.exclusive;
    const bool spin = mode.spin;
    const uint64_t self = ThisThread();
    if (exclusive) {
        // This check needs no guard: a thread's id is stored and cleared by that thread itself, so
        // the answer cannot change under it.
        if (m_owner.load() == self) {
            m_recursion.fetch_add(1);
            return true;
        }
        // Counted before the first attempt, so that new readers see the writer at once. Both ways
        // out lower the count again.
        m_waitingWriters.fetch_add(1);
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(m_guard);
                if (FreeForWriter(self)) {
                    m_waitingWriters.fetch_sub(1);
                    m_recursion.exchange(1);
                    m_owner.store(self);
                    return true;
                }
                if (!wait) {
                    m_waitingWriters.fetch_sub(1);
                    return false;
                }
            }
            // The result is ignored because the guard is released between the check and the retry.
            // Another thread may get in first, so the loop tests again under the guard before it
            // takes the lock.
            Backoff(spin, [&] {
                if (m_owner.load() != 0)
                    return false;
                std::lock_guard<std::mutex> guard(m_guard);
                return FreeForWriter(self);
            });
        }
    }

    // The writer's own reads go into the reader table and not into the recursion count. They
    // outlast the exclusive hold, so a writer can step down to a reader without letting another
    // writer in between.
    if (m_owner.load() == self) {
        std::lock_guard<std::mutex> guard(m_guard);
        AddReadHold(self);
        return true;
    }
    if (!wait) {
        std::lock_guard<std::mutex> guard(m_guard);
        if (m_owner.load() != 0)
            return false;
        if (m_waitingWriters.load() == 0 || HasOwnReadHold(self)) {
            AddReadHold(self);
            return true;
        }
        return false;
    }
    // Waiting writers hold a new reader back for 8 of every 16 attempts only.
    uint32_t attempts = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_guard);
            // With a writer waiting, attempts 0 to 7 of every 16 are refused and 8 to 15 admitted.
            // A thread that already reads is let through regardless, since the writer is waiting
            // for that very thread to leave.
            if (m_owner.load() == 0 && (attempts % 16 >= 8 || m_waitingWriters.load() == 0 || HasOwnReadHold(self))) {
                AddReadHold(self);
                return true;
            }
        }
        Backoff(spin, [&] {
            // Attempts count backoff checks, not rounds of the outer loop. Starting from 0, the
            // eighth check returns true and the loop then retries with attempts at 8.
            ++attempts;
            if (m_owner.load() != 0)
                return false;
            if (attempts % 16 >= 8 || m_waitingWriters.load() == 0)
                return true;
            std::lock_guard<std::mutex> guard(m_guard);
            return HasOwnReadHold(self);
        });
    }
}

void YReadWriteLock::Unlock(bool exclusive)
{
    const uint64_t self = ThisThread();
    std::lock_guard<std::mutex> guard(m_guard);
    if (exclusive) {
        if (m_owner.load() != self)
            return;  // not the owner: nothing to release
        // fetch_sub returns the value before the subtraction: 2 means one hold remains, 1 means
        // this was the last one and the owner is cleared.
        int32_t before = m_recursion.fetch_sub(1);
        if (before <= 1) {
            m_recursion.store(0);
            m_owner.store(0);
        }
        return;
    }
    ReaderEntry* e = FindReader(self);
    if (!e)
        return;
    if (e->count > 1) {
        --e->count;
        return;
    }
    int32_t index = static_cast<int32_t>(e - m_readers);
    // Closes the gap so that the entries stay packed from index 0, as the search and the
    // single-reader test expect. Removing index 1 of 4 moves two entries down.
    std::memmove(m_readers + index, m_readers + index + 1,
                 sizeof(ReaderEntry) * static_cast<size_t>(m_readerCount - index - 1));
    --m_readerCount;
    // The heap table shrinks once it is at most a quarter full. With capacity 64 that happens at
    // 16 readers, and the table then moves back inline; waiting that long avoids reallocating when
    // the count swings around 32.
    if (m_readerCapacity > kInlineReaders && m_readerCapacity >= 4 * m_readerCount)
        SetCapacity(m_readerCount <= kInlineReaders ? m_readerCount : ArrayPowerOfTwoAtLeast(m_readerCount));
}

int32_t YReadWriteLock::GetReaderCount() const
{
    std::lock_guard<std::mutex> guard(m_guard);
    return m_readerCount;
}

int32_t YReadWriteLock::GetReadHolds(uint64_t threadId) const
{
    std::lock_guard<std::mutex> guard(m_guard);
    ReaderEntry* e = FindReader(threadId);
    return e ? e->count : 0;
}

int32_t YReadWriteLock::GetReaderCapacity() const
{
    std::lock_guard<std::mutex> guard(m_guard);
    return m_readerCapacity;
}

// --- ScopedLock -------------------------------------------------------------------------------

ScopedLock::ScopedLock(YLock& lock, LockMode mode) : m_lock(nullptr), m_exclusive(mode.exclusive)
{
    mode.spin = false;
    // A throwing constructor runs no destructor, so nothing is unlocked that was not taken.
    if (!lock.Lock(mode))
        ThrowException("Could not acquire lock.", 0);
    m_lock = &lock;
}

ScopedLock::ScopedLock(YLock* optionalLock, LockMode mode) : m_lock(nullptr), m_exclusive(mode.exclusive)
{
    if (!optionalLock)
        return;
    mode.spin = false;
    if (!optionalLock->Lock(mode))
        ThrowException("Could not acquire lock.", 0);
    m_lock = optionalLock;
}

ScopedLock::~ScopedLock()
{
    // The kind must be the one that was locked, because the reader/writer lock keeps exclusive and
    // read holds apart.
    if (m_lock)
        m_lock->Unlock(m_exclusive);
}

// --- the global lock and the GUI locks --------------------------------------------------------

namespace {

// Constant initialisation makes the lock usable from static constructors in other units, whatever
// their order.
constinit YCriticalSectionLock g_globalLock;
constinit std::atomic<bool> g_libraryStarted{false};
// Number of enters on this thread that actually locked.
thread_local int32_t t_globalDepth = 0;

}  // namespace

constinit YCriticalSectionLock GuiLock;
constinit YCriticalSectionLock GuiObjectLock;

void EnterGlobalLock()
{
    // Pairs with the release store in SetLibraryStarted: a thread that sees true also sees what
    // the starting thread wrote before it.
    if (!g_libraryStarted.load(std::memory_order_acquire))
        return;
    g_globalLock.Lock({});
    ++t_globalDepth;
}

void LeaveGlobalLock() noexcept
{
    // The depth decides here and not the flag, so a lock taken before the flag was cleared is
    // still released.
    if (t_globalDepth <= 0)
        return;
    --t_globalDepth;
    g_globalLock.Unlock(true);
}

// Locking through this reference bypasses both the started flag and the depth count, so it must be
// paired with Unlock on the same object and not with LeaveGlobalLock.
YCriticalSectionLock& GetGlobalLock()
{
    return g_globalLock;
}

void SetLibraryStarted(bool started)
{
    g_libraryStarted.store(started, std::memory_order_release);
}

bool IsLibraryStarted()
{
    return g_libraryStarted.load(std::memory_order_acquire);
}
