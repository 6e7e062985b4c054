#pragma once
// The block verifier of YHttpClient's file downloads (its own header: only the client and this
// verifier's definitions see it).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "io/DownloadBlock.h"
#include "io/Md5Lanes.h"
#include "io/YHttpClient.h"

// The blocks of a file download, verified in groups: the client thread fills the blocks of one
// group in file order, and once the group is full (or the results are read, or the file's last,
// short block is closed by FlushLastBlock) it closes the group, whose blocks are hashed side by
// side (io/Md5Lanes.h), judged and written strictly in file order. After the first failure (a
// mismatch or a write error) no later block is written. Where the process may run on more than
// one processor a helper thread takes a closed group of Md5LaneCount blocks while the client
// thread fills the other one; on one processor the client thread takes it at once, since a
// helper would only add a switch of threads to every hand-off, and fills the same group again.
// There the hashing lies on the transfer's way, so a group holds as many blocks as the best form
// hashes side by side (Md5LanesAtOnce: sixteen with AVX-512, as many as the helper's two groups
// hold). A block's verdict thus comes up to a group's size less one blocks after its last byte.
// The client thread reads the results only while no group is in work (the mutex orders both).
class YHttpClient::BlockVerifier {
public:
    BlockVerifier(YHttpClient& owner, bool withHelper, int64_t blockBytes);
    ~BlockVerifier();

    // Judges and writes every complete block, then waits until no group is in work (a block
    // being filled stays as it is).
    void WaitIdle();

    // Appends received bytes to the blocks, starting the next block where one begins (the block
    // of index client.submittedBytes / blockSize) and closing the group once its blocks are full.
    // False when an earlier block failed; the bytes are then dropped.
    bool Append(const uint8_t* data, int64_t count);

    int64_t BlockBytes() const { return blockSize; }

    // Closes the block being filled as the file's last, short block and judges it with the rest.
    // False when none is being filled.
    bool CloseTail();
    // Drops the block being filled: it is neither verified nor written.
    void DiscardFilling() { filling = false; }

    // Results, read and reset by the client thread while idle.
    bool mismatch = false;      // a full block did not match
    bool tailMismatch = false;  // the last, short block did not match
    std::exception_ptr failure;
    // Set as soon as a full block failed, so the transfer ends at the next callback.
    std::atomic<bool> failed{false};

private:
    // Idle: free; Filling: the client thread fills it; Closed: complete, waiting for its
    // verdicts and writes.
    enum class GroupState { Idle, Filling, Closed };

    struct Block {
        DownloadBlock bytes;
        uint64_t index = 0;
        int64_t size = 0;
    };
    struct Group {
        Block blocks[Md5WideLaneCount];
        int32_t count = 0;  // complete blocks
        bool tail = false;  // its last block is the file's last, short one
        GroupState state = GroupState::Idle;
        uint64_t sequence = 0;  // the order of closing
    };

    // Starts the block after the current group's complete ones. False after a failure.
    bool Open();

    // Hands the current group (with at least one complete block) over to the helper and makes
    // the other group current, or without a helper judges it at once; a block being filled
    // moves along.
    void CloseCurrent(bool tail);

    // Hashes the group's blocks side by side, then judges and writes them in order; sets the
    // results and makes the group idle.
    void Judge(Group& group);

    // The helper: the closed groups, in the order they were closed.
    void Run();

    YHttpClient& client;
    const int64_t blockSize;
    const bool hasHelper;
    const int32_t groupSize;  // the blocks of a full group
    std::mutex mutex;
    std::condition_variable changed;  // a group was closed or became idle, or the stop
    bool stop = false;
    uint64_t nextClose = 0;
    uint64_t nextJudge = 0;
    // The client thread's group and block in filling.
    int32_t current = 0;
    bool filling = false;
    int64_t fillingSize = 0;
    Group groups[2];
    std::thread helper;  // last: it starts once everything above exists
};
