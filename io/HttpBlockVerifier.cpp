/*
 * Cuts the received byte stream into blocks, hashes them in groups and writes those whose digests
 * match, in file order. AppendToBlocks feeds Append, which fills blocks until CloseCurrent hands
 * the group to Judge, either directly or through the helper thread's loop in Run. The block being
 * filled belongs to the client thread alone, while verdicts cross threads under the mutex.
 * SyncVerifier waits for idle and moves them into the client's own fields, so it has to run before
 * those are relied on.
 */
#include "io/HttpBlockVerifier.h"

#include <algorithm>
#include <memory>

#include "core/ProcessorInfo.h"

YHttpClient::BlockVerifier::BlockVerifier(YHttpClient& owner, bool withHelper, int64_t blockBytes)
    : client(owner), blockSize(blockBytes), hasHelper(withHelper),
      groupSize(withHelper ? Md5LaneCount : Md5LanesAtOnce())
{
    if (hasHelper)
        helper = std::thread([this] { Run(); });
}

YHttpClient::BlockVerifier::~BlockVerifier()
{
    // A block still being filled is dropped: it was never complete, so never verified.
    DiscardFilling();
    // Complete blocks are still judged and written here, so the client's members that Judge uses
    // must outlive the verifier.
    WaitIdle();
    if (helper.joinable()) {
        {
            // Set under the mutex, so the helper cannot miss the stop between testing its
            // condition and going to sleep.
            std::lock_guard<std::mutex> hold(mutex);
            stop = true;
        }
        changed.notify_all();
        helper.join();
    }
    for (Group& group : groups)
        for (Block& block : group.blocks)
            block.bytes.GiveSpare();
}

void YHttpClient::BlockVerifier::WaitIdle()
{
    if (groups[current].count > 0)
        CloseCurrent(false);
    if (!hasHelper)
        return;
    std::unique_lock<std::mutex> hold(mutex);
    // Waits for "not Closed" rather than Idle: the current group may stay Filling with a partial
    // block, and would never become Idle. A group stays Closed until Judge has finished its
    // writes.
    changed.wait(hold,
                 [this] { return groups[0].state != GroupState::Closed && groups[1].state != GroupState::Closed; });
}

bool YHttpClient::BlockVerifier::Append(const uint8_t* data, int64_t count)
{
    while (count > 0) {
        // A block is opened only when bytes are left for it, so a file that ends on a block
        // boundary leaves no empty block and CloseTail returns false.
        if (!filling && !Open())
            return false;
        Group& group = groups[current];
        Block& block = group.blocks[group.count];
        // With blocks of 1048576 bytes, 1048000 of them filled and 1000 arriving, 576 complete
        // this block and the other 424 start the next one.
        const int64_t take = std::min(count, blockSize - fillingSize);
        // Within the capacity reserved by Open.
        block.bytes.Append(data, take);
        fillingSize += take;
        data += take;
        count -= take;
        if (fillingSize < blockSize)
            continue;
        block.size = blockSize;
        ++group.count;
        filling = false;
        // Grows by whole blocks only, which keeps the division in Open exact.
        client.submittedBytes += static_cast<uint64_t>(blockSize);
        if (group.count == groupSize)
            CloseCurrent(false);
    }
    return true;
}

bool YHttpClient::BlockVerifier::CloseTail()
{
    if (!filling)
        return false;
    Group& group = groups[current];
    group.blocks[group.count].size = fillingSize;
    ++group.count;
    filling = false;
    // With a helper this returns before the verdict is known; tailMismatch counts only after
    // WaitIdle.
    CloseCurrent(true);
    return true;
}

bool YHttpClient::BlockVerifier::Open()
{
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (mismatch || failure)
            return false;
    }
    Group& group = groups[current];
    group.state = GroupState::Filling;
    Block& block = group.blocks[group.count];
    block.bytes.Clear();
    if (block.bytes.Data() == nullptr)
        block.bytes.TakeSpare(blockSize);
    block.bytes.Reserve(blockSize);
    // The position in the file, not in the group: 3145728 bytes submitted in blocks of 1048576
    // give index 3.
    block.index = client.submittedBytes / static_cast<uint64_t>(blockSize);
    block.size = 0;
    filling = true;
    fillingSize = 0;
    return true;
}

void YHttpClient::BlockVerifier::CloseCurrent(bool tail)
{
    Group& closing = groups[current];
    Group& next = groups[current ^ 1];
    if (!hasHelper) {
        // The same group's storage is filled again: fewer blocks, warmer in the caches. A
        // block being filled moves to the first place.
        const int32_t complete = closing.count;
        closing.tail = tail;
        Judge(closing);
        // Judge has reset count to 0, so Append will look for the partial block in slot 0. After 3
        // complete blocks it sits in slot 3 and is swapped down; fillingSize still holds.
        if (filling) {
            closing.blocks[0].bytes.Swap(closing.blocks[complete].bytes);
            closing.blocks[0].index = closing.blocks[complete].index;
            closing.state = GroupState::Filling;
        }
        return;
    }
    {
        std::unique_lock<std::mutex> hold(mutex);
        // Holds the client thread back while the helper is busy with the other group, so at most
        // one group is Closed at a time.
        changed.wait(hold, [&] { return next.state == GroupState::Idle; });
    }
    // The partial block must move before the state becomes Closed, since from then on the helper
    // may work on this group.
    if (filling) {
        Block& moving = closing.blocks[closing.count];
        next.blocks[0].bytes.Swap(moving.bytes);
        next.blocks[0].index = moving.index;
        next.state = GroupState::Filling;
    }
    closing.tail = tail;
    current ^= 1;
    {
        std::lock_guard<std::mutex> hold(mutex);
        // State and sequence change together, because Run tests both to find its next group.
        closing.state = GroupState::Closed;
        closing.sequence = nextClose++;
    }
    changed.notify_all();
}

void YHttpClient::BlockVerifier::Judge(Group& group)
{
    const uint8_t* bytes[Md5WideLaneCount] = {};
    int64_t sizes[Md5WideLaneCount] = {};
    uint8_t digests[Md5WideLaneCount][Md5DigestBytes];
    for (int32_t i = 0; i < group.count; ++i) {
        bytes[i] = group.blocks[i].bytes.Data();
        sizes[i] = group.blocks[i].size;
    }
    // Hashing and writing run without the mutex, so the client thread can go on filling the other
    // group.
    Md5OfMessages(bytes, sizes, group.count, digests);
    bool earlier = false;
    {
        std::lock_guard<std::mutex> hold(mutex);
        // One look is enough: groups are judged one at a time, and the client thread resets
        // results only while idle.
        earlier = mismatch || failure || tailMismatch;
    }
    bool refused = false;
    bool tailRefused = false;
    std::exception_ptr error;
    // Stops at the first failure. If block 2 of 8 is refused, blocks 0 and 1 are written and 3 to
    // 7 are not even compared, so the file gets no gap.
    for (int32_t i = 0; i < group.count && !earlier && !refused && !tailRefused && !error; ++i) {
        const Block& block = group.blocks[i];
        try {
            if (client.DigestMatches(block.index, digests[i]))
                client.WriteBlock(block.bytes.Data(), block.size);
            else if (group.tail && i == group.count - 1)
                tailRefused = true;
            else
                refused = true;
        } catch (...) {
            // An exception leaving the helper's thread function would end the process, so it is
            // kept for SyncVerifier to pass on.
            error = std::current_exception();
        }
    }
    {
        std::lock_guard<std::mutex> hold(mutex);
        mismatch = mismatch || refused;
        tailMismatch = tailMismatch || tailRefused;
        if (error)
            failure = error;
        // A refused tail does not set this; it is reported through tailMismatch alone.
        if (mismatch || failure)
            failed.store(true);
        group.count = 0;
        group.tail = false;
        // Made idle under the same lock that stores the results, so whoever sees the group idle
        // also sees its verdicts.
        group.state = GroupState::Idle;
    }
    changed.notify_all();
}

void YHttpClient::BlockVerifier::Run()
{
    std::unique_lock<std::mutex> hold(mutex);
    for (;;) {
        Group* next = nullptr;
        changed.wait(hold, [&] {
            for (Group& group : groups)
                if (group.state == GroupState::Closed && group.sequence == nextJudge)
                    next = &group;
            // A closed group goes before the stop, so pending blocks are finished before the
            // thread ends.
            return next != nullptr || stop;
        });
        if (next == nullptr)
            return;
        ++nextJudge;
        // Judge locks this same mutex, which is not recursive.
        hold.unlock();
        Judge(*next);
        hold.lock();
    }
}

// --- the client's side ----------------------------------------------------------------------------

bool YHttpClient::SyncVerifier()
{
    if (!verifier)
        return !Md5Mismatch && !keptException;
    verifier->WaitIdle();
    // Cleared only after the wait, as a group still in work could set it again.
    verifier->failed.store(false);
    if (verifier->failure) {
        // The result moves to the client and is cleared here, so the verifier can open blocks
        // again, while the client's field keeps later calls returning false.
        keptException = verifier->failure;
        verifier->failure = nullptr;
        verifier->mismatch = false;
        return false;
    }
    if (verifier->mismatch) {
        verifier->mismatch = false;
        Md5Mismatch = true;
        return false;
    }
    return !Md5Mismatch && !keptException;
}

bool YHttpClient::AppendToBlocks(const uint8_t* data, int64_t count)
{
    if (verifier && verifier->BlockBytes() != static_cast<int64_t>(BlockSize)) {
        // Complete blocks of the old size are judged first and their results kept; the partial one
        // is dropped.
        ResetVerifier();
        verifier.reset();
    }
    if (!verifier) {
        // A helper thread judges one group while the client thread fills the next; on one
        // processor the client thread judges them itself.
        const bool helper = GetLogicalProcessorCount() >= 2;
        verifier = std::make_unique<BlockVerifier>(*this, helper, static_cast<int64_t>(BlockSize));
    }
    // One atomic load per call in the normal case; the wait for idle comes only after a failure.
    if (verifier->failed.load() && !SyncVerifier())
        return false;
    if (!verifier->Append(data, count)) {
        // The helper may have failed a block after the check above; this fetches that result.
        SyncVerifier();
        return false;
    }
    return true;
}

void YHttpClient::ResetVerifier()
{
    if (!verifier)
        return;
    verifier->DiscardFilling();
    SyncVerifier();
    // SyncVerifier leaves this flag alone, so it is cleared here.
    verifier->tailMismatch = false;
}
