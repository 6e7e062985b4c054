/*
 * Checks the locks from two sides: the test thread holds a lock while helper threads try to take
 * it. Most checks use requests that do not wait, run on another thread because the holder itself
 * would get in recursively. Where threads must overlap, latches or the waiting-writer count fix
 * the order, so the tests do not depend on timing. The global-lock test switches the started flag
 * and restores it at the end.
 */
#include "core/YLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "core/YException.h"
#include "platform/Threads.h"

namespace {

// Runs f on another thread and returns its result.
template <class F>
auto OnOtherThread(F f)
{
    // The result type must be default-constructible and not void. The join comes before the
    // return, so the result is complete when it is read.
    decltype(f()) result{};
    std::thread t([&] { result = f(); });
    t.join();
    return result;
}

// Switches the global lock on for one test and back off afterwards.
class GlobalLockOn {
public:
    // Remembers the former flag instead of assuming it was off, so the state after the test is the
    // state before it.
    GlobalLockOn() : m_before(IsLibraryStarted()) { SetLibraryStarted(true); }
    ~GlobalLockOn() { SetLibraryStarted(m_before); }

private:
    bool m_before;
};

}  // namespace

TEST(YLockTest, CriticalSectionIsRecursiveAndRefusesOtherThreads)
{
    YCriticalSectionLock lock;
    // Together with the next line this thread has two holds, so two unlocks are needed before
    // another thread gets in.
    ASSERT_TRUE(lock.Lock({}));
    ASSERT_TRUE(lock.Lock({.wait = false, .exclusive = false}));  // shared request: taken exclusively, recursively
    EXPECT_FALSE(OnOtherThread([&] { return lock.Lock({.wait = false}); }));

    // A guard that only tries fails with the fixed message and holds nothing.
    std::string message = OnOtherThread([&] {
        // Caught inside the thread function, since an exception leaving it would end the whole
        // program.
        try {
            ScopedLock guard(lock, {.wait = false});
            return std::string("acquired");
        } catch (const YException& e) {
            return e.message.ToUTF8StdString() + "/" + std::to_string(e.code);
        }
    });
    EXPECT_EQ(message, "Could not acquire lock./0");

    lock.Unlock(true);
    // One hold remains after the first unlock, so the other thread is still refused.
    EXPECT_FALSE(OnOtherThread([&] { return lock.Lock({.wait = false}); }));
    lock.Unlock(true);
    EXPECT_TRUE(OnOtherThread([&] {
        // A lock that was obtained has to be released on the same thread: the mutex belongs to it,
        // and must not be held when it is destroyed.
        bool got = lock.Lock({.wait = false});
        if (got)
            lock.Unlock(true);
        return got;
    }));
}

TEST(YLockTest, ScopedLockReleasesAtScopeEndAndAcceptsNoLock)
{
    YCriticalSectionLock lock;
    {
        ScopedLock guard(lock);
        EXPECT_FALSE(OnOtherThread([&] { return lock.Lock({.wait = false}); }));
    }
    EXPECT_TRUE(OnOtherThread([&] {
        bool got = lock.Lock({.wait = false});
        if (got)
            lock.Unlock(true);
        return got;
    }));
    ScopedLock nothing(static_cast<YLock*>(nullptr), {.wait = false});  // neither locks nor throws
}

TEST(YLockTest, GlobalLockIsInactiveUntilTheLibraryStarts)
{
    // The test needs the flag off at the start; otherwise the first enter would lock and the next
    // check would fail.
    ASSERT_FALSE(IsLibraryStarted());
    auto otherCanTake = [] {
        return OnOtherThread([] {
            // Goes to the lock directly and not through EnterGlobalLock, so it sees the real state
            // of the mutex whatever the flag says.
            bool got = GetGlobalLock().Lock({.wait = false});
            if (got)
                GetGlobalLock().Unlock(true);
            return got;
        });
    };
    // With the flag off this neither locks nor counts, so the matching leave below has nothing to
    // undo.
    EnterGlobalLock();
    EXPECT_TRUE(otherCanTake());
    LeaveGlobalLock();
    {
        GlobalLockOn on;
        EnterGlobalLock();
        // The second enter raises the depth to 2, so the lock is still held after one leave.
        EnterGlobalLock();
        EXPECT_FALSE(otherCanTake());
        LeaveGlobalLock();
        EXPECT_FALSE(otherCanTake());
        // Stopping the library while the lock is held must not leave it held.
        SetLibraryStarted(false);
        // The depth is still 1 here, so the lock is released although the flag is already off.
        LeaveGlobalLock();
        EXPECT_TRUE(otherCanTake());
        // A leave without a matching enter that locked does nothing.
        SetLibraryStarted(true);
        LeaveGlobalLock();
        EXPECT_TRUE(otherCanTake());
    }
}

TEST(YReadWriteLockTest, OnlyReaderUpgradesAndSecondReaderHoldsWriterBack)
{
    YReadWriteLock rw;
    const uint64_t self = platform::CurrentThreadId();
    ASSERT_TRUE(rw.Lock({.exclusive = false}));
    // The read hold taken above stays in the table during the upgrade and after the exclusive
    // unlock, so this thread goes on as a reader.
    ASSERT_TRUE(rw.Lock({}));  // the only reader may upgrade
    EXPECT_EQ(rw.GetOwner(), self);
    rw.Unlock(true);
    EXPECT_EQ(rw.GetOwner(), 0u);

    // The first latch makes sure the second reader is inside before the write attempt, and the
    // second keeps it there until that attempt has been refused.
    std::latch readerIn(1), releaseReader(1);
    std::thread reader([&] {
        rw.Lock({.exclusive = false});
        readerIn.count_down();
        releaseReader.wait();
        rw.Unlock(false);
    });
    readerIn.wait();
    EXPECT_FALSE(rw.Lock({.wait = false}));  // another reader is inside
    // A refused try must take back its waiting count, or later readers would be held up by a
    // writer that no longer exists.
    EXPECT_EQ(rw.GetWaitingWriters(), 0);
    releaseReader.count_down();
    EXPECT_TRUE(rw.Lock({}));  // waits until the other reader has left
    reader.join();
    // Only this thread's own read entry from the start of the test is left.
    EXPECT_EQ(rw.GetReaderCount(), 1);
    rw.Unlock(true);
    rw.Unlock(false);
    EXPECT_EQ(rw.GetReaderCount(), 0);
}

TEST(YReadWriteLockTest, OwnerReadsAreCountedApartFromRecursion)
{
    YReadWriteLock rw;
    const uint64_t self = platform::CurrentThreadId();
    ASSERT_TRUE(rw.Lock({}));
    ASSERT_TRUE(rw.Lock({}));
    ASSERT_TRUE(rw.Lock({.exclusive = false}));
    ASSERT_TRUE(rw.Lock({.wait = false, .exclusive = false}));
    // Two exclusive locks give recursion 2, and the two reads are counted separately in the reader
    // table.
    EXPECT_EQ(rw.GetRecursionCount(), 2);
    EXPECT_EQ(rw.GetReadHolds(self), 2);
    rw.Unlock(true);
    EXPECT_EQ(rw.GetOwner(), self);
    // The recursion goes from 1 to 0 and the owner is cleared, but both reads survive.
    rw.Unlock(true);
    EXPECT_EQ(rw.GetOwner(), 0u);
    rw.Unlock(true);  // a further exclusive unlock leaves the owner at 0
    EXPECT_EQ(rw.GetOwner(), 0u);
    EXPECT_EQ(rw.GetReadHolds(self), 2);
    // Another thread cannot write while the reads remain.
    EXPECT_FALSE(OnOtherThread([&] { return rw.Lock({.wait = false}); }));
    rw.Unlock(false);
    rw.Unlock(false);
    EXPECT_EQ(rw.GetReaderCount(), 0);
    EXPECT_TRUE(OnOtherThread([&] {
        bool got = rw.Lock({.wait = false});
        if (got)
            rw.Unlock(true);
        return got;
    }));
}

TEST(YReadWriteLockTest, WaitingWriterHoldsNewReadersBackOnlyPartly)
{
    YReadWriteLock rw;
    ASSERT_TRUE(rw.Lock({.exclusive = false}));  // this thread reads

    std::atomic<bool> writerGotIt{false};
    std::thread writer([&] {
        rw.Lock({});
        writerGotIt = true;
        rw.Unlock(true);
    });
    // Without this wait the following requests could run before the writer has registered, and
    // would then be granted for the wrong reason.
    while (rw.GetWaitingWriters() != 1)
        platform::YieldProcessor();

    // A thread that already reads is admitted again although a writer waits.
    EXPECT_TRUE(rw.Lock({.wait = false, .exclusive = false}));
    // Lowers this thread's count from 2 to 1. Its entry stays, so the writer is still kept out.
    rw.Unlock(false);

    // The defaults are the opposite of the expected values, so a field that is not set makes the
    // test fail.
    struct Outcome {
        bool tryResult = true;
        bool waitResult = false;
        bool writerWaitedMeanwhile = false;
    };
    Outcome outcome = OnOtherThread([&] {
        Outcome o;
        o.tryResult = rw.Lock({.wait = false, .exclusive = false});  // a new reader that only tries: refused
        o.waitResult = rw.Lock({.exclusive = false});                // a waiting one gets in on attempt 8
        // Read before this thread unlocks, while two readers are inside and the writer cannot have
        // entered.
        o.writerWaitedMeanwhile = !writerGotIt.load();
        if (o.waitResult)
            rw.Unlock(false);
        return o;
    });
    EXPECT_FALSE(outcome.tryResult);
    EXPECT_TRUE(outcome.waitResult);
    EXPECT_TRUE(outcome.writerWaitedMeanwhile);
    EXPECT_FALSE(writerGotIt.load());

    // The last read hold goes here, which lets the writer through so that the join can return.
    rw.Unlock(false);
    writer.join();
    EXPECT_TRUE(writerGotIt.load());
    EXPECT_EQ(rw.GetWaitingWriters(), 0);
}

TEST(YReadWriteLockTest, ReaderTableGrowsBeyondItsInlineEntriesAndShrinksBack)
{
    YReadWriteLock rw;
    constexpr int kReaders = 40;
    // The first latch opens when all 40 threads hold the lock together, and the second keeps them
    // there while the table is inspected.
    std::latch allIn(kReaders), release(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kReaders; ++i) {
        threads.emplace_back([&] {
            rw.Lock({.exclusive = false});
            allIn.count_down();
            release.wait();
            rw.Unlock(false);
        });
    }
    allIn.wait();
    EXPECT_EQ(rw.GetReaderCount(), kReaders);
    // The thirty-third reader no longer fits the 32 inline entries, and the grown table has room
    // for 64.
    EXPECT_EQ(rw.GetReaderCapacity(), 64);
    release.count_down();
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(rw.GetReaderCount(), 0);
    // When 16 readers are left, capacity 64 is four times the count, and the entries move back
    // into the inline array.
    EXPECT_EQ(rw.GetReaderCapacity(), YReadWriteLock::kInlineReaders);
}

TEST(YLockTest, SpinWaitSeesTheExpectedValue)
{
    std::atomic<int32_t> value{1};
    // The value stays 1, so this single pass goes through its stages, yields and gives up.
    EXPECT_FALSE(SpinWait(value, 0, false));
    std::thread t([&] { value = 0; });
    // One pass may end before the other thread has stored 0, so it is repeated until the value is
    // seen.
    while (!SpinWait(value, 0, true)) {
    }
    t.join();
    EXPECT_EQ(value.load(), 0);
}
