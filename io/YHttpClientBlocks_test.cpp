// The verified file download's blocks without a server: received bytes are fed to the client's
// write callback in pieces of every awkward size, and only whole, matching blocks (and the
// matching short last one) may reach the file, in order, whatever the pieces look like.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "io/YHttpClient.h"
#include "testsupport/TestData.h"

namespace {

// Small blocks keep the cases quick; 300,000 is not a multiple of the verifier's hand-over step
// and crosses it, 4,096 lies below it.
constexpr uint32_t SmallBlock = 4096;
constexpr uint32_t WideBlock = 300000;

YStringArray Digests(const std::string& payload, uint32_t blockSize)
{
    YStringArray digests;
    for (const std::string& hex : testsupport::BlockMd5Hex(payload, blockSize))
        digests.Add(PathFromSystem(hex));
    return digests;
}

// What a download gives: the exception text (empty when none), the counted bytes, the file.
struct Outcome {
    std::string error;
    uint64_t verified = 0;
    bool mismatch = false;
    bool refused = false;  // the callback refused a piece (the transfer would end there)
    std::string file;
};

// Feeds sent to a fresh download of target in pieces of the given sizes (the last size
// repeats), as libcurl would, then finishes it as Perform does after a complete transfer.
Outcome Download(const std::string& target, const std::string& sent, const YStringArray& digests, uint32_t blockSize,
                 const std::vector<size_t>& pieces)
{
    Outcome outcome;
    {
        YHttpClient client;
        client.BlockSize = blockSize;
        client.PrepareDownloadToFile(YString("https://127.0.0.1:1/p.pkgm"), PathFromSystem(target), 0, digests,
                                     nullptr);
        std::string copy = sent;
        size_t at = 0;
        for (size_t i = 0; at < copy.size(); ++i) {
            const size_t n = std::min(pieces[std::min(i, pieces.size() - 1)], copy.size() - at);
            if (YHttpClient::OnFileData(copy.data() + at, 1, n, &client) != n) {
                outcome.refused = true;
                break;
            }
            at += n;
        }
        try {
            if (!outcome.refused)
                client.FlushLastBlock();
        } catch (const YException& e) {
            outcome.error = e.message.ToUTF8StdString();
        }
        outcome.verified = client.VerifiedBytes.load();
        outcome.mismatch = client.Md5Mismatch;
    }
    outcome.file = testsupport::ReadFileBytes(target);
    return outcome;
}

}  // namespace

TEST(HttpBlocks, EveryPieceSizeGivesTheWholeFile)
{
    testsupport::TempFolder dir;
    struct Case {
        uint32_t blockSize;
        size_t size;
        std::vector<size_t> pieces;
    } cases[] = {
        {SmallBlock, 5 * SmallBlock, {1}},                     // byte by byte, exact blocks
        {SmallBlock, 5 * SmallBlock + 1, {7}},                 // a one-byte last block
        {SmallBlock, SmallBlock - 1, {SmallBlock}},            // shorter than one block
        {SmallBlock, 9 * SmallBlock + 100, {SmallBlock - 1}},  // pieces just below a block
        {SmallBlock, 9 * SmallBlock + 100, {SmallBlock + 1}},  // and just above
        {SmallBlock, 9 * SmallBlock, {3 * SmallBlock + 5}},    // several blocks per piece
        {SmallBlock, 12 * SmallBlock + 17, {16384}},           // TLS-record pieces, more blocks than slots
        {WideBlock, 3 * WideBlock + 4097, {16384}},
        {WideBlock, 2 * WideBlock, {131071, 131073, 1, 100000}},
        {WideBlock, 4 * WideBlock - 1, {WideBlock}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string payload = testsupport::PatternBytes(c.size, 40 + n);
        const Outcome got =
            Download(dir / ("f" + std::to_string(n)), payload, Digests(payload, c.blockSize), c.blockSize, c.pieces);
        EXPECT_EQ(got.error, "");
        EXPECT_FALSE(got.refused);
        EXPECT_EQ(got.verified, c.size);
        EXPECT_TRUE(got.file == payload);
        ++n;
    }
}

TEST(HttpBlocks, ACorruptByteKeepsOnlyTheBlocksBeforeIt)
{
    testsupport::TempFolder dir;
    // The corrupt byte at the first and last byte of a block, next to a boundary, in the short
    // last block; pieces that cross the boundaries.
    const size_t size = 6 * WideBlock + 5000;
    const std::string payload = testsupport::PatternBytes(size, 77);
    const YStringArray digests = Digests(payload, WideBlock);
    struct Case {
        size_t corrupt;
        std::vector<size_t> pieces;
    } cases[] = {
        {0, {16384}},
        {WideBlock - 1, {16384}},
        {WideBlock, {WideBlock + 3}},
        {3 * WideBlock + 131072, {131072}},
        {6 * WideBlock - 1, {1000}},
        {6 * WideBlock + 4999, {16384}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corrupt);
        std::string sent = payload;
        sent[c.corrupt] = static_cast<char>(sent[c.corrupt] ^ 0x20);
        const Outcome got = Download(dir / ("c" + std::to_string(n++)), sent, digests, WideBlock, c.pieces);
        const size_t good = c.corrupt / WideBlock * WideBlock;
        EXPECT_EQ(got.verified, good);
        EXPECT_TRUE(got.file == payload.substr(0, good));
        if (good == 6 * WideBlock) {
            // The short last block: judged after the transfer, with its own message.
            EXPECT_FALSE(got.refused);
            EXPECT_FALSE(got.mismatch);
            EXPECT_EQ(got.error, "MD5 mismatch detected after retries.");
        } else {
            // A full block: the transfer ends (at once or at a later piece), or the end reports it.
            EXPECT_TRUE(got.mismatch);
            if (!got.refused) {
                EXPECT_EQ(got.error, "MD5 mismatch detected, retrying.");
            }
        }
    }
}

TEST(HttpBlocks, MissingDigestsAndADroppedTransfer)
{
    testsupport::TempFolder dir;
    const std::string payload = testsupport::PatternBytes(3 * WideBlock + 10, 5);
    YStringArray digests = Digests(payload, WideBlock);
    // No digest for the short last block: the full blocks stay, the end is refused.
    YStringArray withoutLast;
    for (int32_t i = 0; i + 1 < digests.GetCount(); ++i)
        withoutLast.Add(digests[i]);
    Outcome got = Download(dir / "a", payload, withoutLast, WideBlock, {16384});
    EXPECT_EQ(got.error, "MD5 mismatch detected after retries.");
    EXPECT_EQ(got.verified, 3u * WideBlock);

    // A transfer that breaks off inside a block leaves only the blocks before it, and the same
    // client then downloads a file afresh without a trace of the dropped bytes.
    const std::string target = dir / "b";
    YHttpClient client;
    client.BlockSize = WideBlock;
    client.PrepareDownloadToFile(YString("https://127.0.0.1:1/p.pkgm"), PathFromSystem(target), 0, digests, nullptr);
    std::string copy = payload;
    const size_t cut = 2 * WideBlock + 123456;
    for (size_t at = 0; at < cut; at += 16384) {
        const size_t n = std::min<size_t>(16384, cut - at);
        ASSERT_EQ(YHttpClient::OnFileData(copy.data() + at, 1, n, &client), n);
    }
    const std::string other = testsupport::PatternBytes(WideBlock + 99, 6);
    std::string otherCopy = other;
    const std::string otherTarget = dir / "c";
    client.PrepareDownloadToFile(YString("https://127.0.0.1:1/q.pkgm"), PathFromSystem(otherTarget), 0,
                                 Digests(other, WideBlock), nullptr);
    EXPECT_EQ(testsupport::ReadFileBytes(target), payload.substr(0, 2 * WideBlock));
    ASSERT_EQ(YHttpClient::OnFileData(otherCopy.data(), 1, otherCopy.size(), &client), otherCopy.size());
    client.FlushLastBlock();
    EXPECT_EQ(client.VerifiedBytes.load(), other.size());
    EXPECT_TRUE(testsupport::ReadFileBytes(otherTarget) == other);
}
