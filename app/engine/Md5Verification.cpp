#include "app/engine/Md5Verification.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "app/catalog/QuarriosCatalog.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "io/Md5Lanes.h"
#include "io/ProgressState.h"

namespace {

// Line 2 of a list: digits after an optional "-", up to the first other character. A value
// that does not fit in 64 bits cannot be a real size and makes the list invalid (0).
int64_t ParseListTotal(const YString& line)
{
    int32_t i = 0;
    bool negative = false;
    if (line.Length() > 0 && line[0] == u'-') {
        negative = true;
        i = 1;
    }
    int64_t value = 0;
    for (; i < line.Length() && line[i] >= u'0' && line[i] <= u'9'; ++i) {
        const int64_t digit = line[i] - u'0';
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

struct BlockBufferDelete {
    void operator()(uint8_t* block) const { ::operator delete (block, std::align_val_t{32}); }
};

// Reads exactly count bytes; a short read is a read error of the stream.
void ReadFully(YStream& stream, uint8_t* buffer, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        const int64_t got = stream.Read(buffer + done, count - done);
        if (got <= 0)
            ThrowStreamReadError();
        done += got;
    }
}

// The digest as 32 hexadecimal digits.
YString HexDigest(const uint8_t digest[Md5DigestBytes])
{
    static const char digits[] = "0123456789ABCDEF";
    char text[2 * Md5DigestBytes];
    for (int32_t i = 0; i < Md5DigestBytes; ++i) {
        text[2 * i] = digits[digest[i] >> 4];
        text[2 * i + 1] = digits[digest[i] & 15];
    }
    return YString::FromLatin1(text, 2 * Md5DigestBytes);
}

}  // namespace

void MatchBlocks(const uint8_t* data, const int64_t sizes[], int32_t count, const YStringArray& digests, int32_t first,
                 bool matches[])
{
    const uint8_t* blocks[Md5LaneCount] = {};
    uint8_t found[Md5LaneCount][Md5DigestBytes];
    for (int32_t done = 0; done < count; done += Md5LaneCount) {
        const int32_t group = std::min(Md5LaneCount, count - done);
        for (int32_t i = 0; i < group; ++i)
            blocks[i] = data + static_cast<int64_t>(done + i) * Md5BlockSize;
        Md5OfMessages(blocks, sizes + done, group, found);
        for (int32_t i = 0; i < group; ++i) {
            const int32_t index = first + done + i;
            matches[done + i] = index < digests.GetCount() && HexDigest(found[i]).CompareNoCase(digests[index]) == 0;
        }
    }
}

bool ReadMd5List(YStream& stream, YStringArray& digests, int64_t& total)
{
    digests.Free();
    total = 0;
    YStream::ReadLineOrThrow(stream, false);
    total = ParseListTotal(YStream::ReadLineOrThrow(stream, false));
    YStream::ReadLineOrThrow(stream, false);
    YString line;
    while (YStream::ReadLine(stream, line, false)) {
        line.TrimLeft();
        line.TrimRight();
        if (line.IsEmpty())
            break;
        digests.Add(line);
    }
    return total > 0 && !digests.IsEmpty();
}

bool ReadMd5ListFile(const YString& path, YStringArray& digests, int64_t& expectedSize)
{
    try {
        YFileStream file(path, YFileStream::OpenRead);
        return ReadMd5List(file, digests, expectedSize);
    } catch (const YException&) {
        return false;
    }
}

namespace {

// The next group of blocks from verified on, up to Md5LaneCount and the blocks left to check: their
// sizes and their count. A short piece is hashed only when it is the true end of the file:
// otherwise it would be compared with the digest of a whole block and always fail; shortPiece
// tells that one ended the group.
int32_t NextGroup(int64_t verified, int64_t limit, int64_t expectedSize, int32_t blocksLeft,
                  int64_t sizes[Md5LaneCount], bool& shortPiece)
{
    int32_t count = 0;
    int64_t end = verified;
    while (count < Md5LaneCount && limit - end > 0 && count < blocksLeft) {
        const int64_t chunk = std::min(limit - end, Md5BlockSize);
        if (chunk < Md5BlockSize && end + chunk != expectedSize) {
            shortPiece = true;
            break;
        }
        sizes[count++] = chunk;
        end += chunk;
    }
    return count;
}

// Room for the blocks the file has, up to a group: fresh memory costs a fault a page.
uint8_t* NewGroupBuffer(int32_t blocksLeft, int64_t bytesLeft)
{
    const int64_t blocks =
        std::min<int64_t>(std::min<int64_t>(blocksLeft, (bytesLeft + Md5BlockSize - 1) / Md5BlockSize), Md5LaneCount);
    return static_cast<uint8_t*>(::operator new (static_cast<size_t>(blocks * Md5BlockSize), std::align_val_t{32}));
}

void LogCheck(const YString& path, int64_t verified, int64_t elapsed, double readMilliseconds, double md5Milliseconds)
{
    const int64_t megabytes = verified / Md5BlockSize;
    const double seconds = std::max(static_cast<double>(elapsed) / 1000.0, 0.001);
    WriteToLog(FormatText(YString("  MD5 check of {0}: {1} MB verified in {2} s (read {3} s, MD5 {4} s), {5} MB/s"),
                          path, megabytes, elapsed / 1000, static_cast<int64_t>(readMilliseconds / 1000.0),
                          static_cast<int64_t>(md5Milliseconds / 1000.0),
                          static_cast<int64_t>(static_cast<double>(megabytes) / seconds)));
}

}  // namespace

int64_t VerifyMD5(const ManagerClock& clock, const std::atomic<int32_t>* stopCounter, const YString& path,
                  const YStringArray& digests, int64_t expectedSize, const YString& name)
{
    ProgressState& progress = GetProgressState();
    const auto threadStopping = [stopCounter] { return stopCounter != nullptr && stopCounter->load() > 0; };

    const int64_t start = clock.NowMilliseconds();
    double readMilliseconds = 0;
    double md5Milliseconds = 0;
    int64_t verified = 0;
    bool stopRequested = false;
    try {
        YFileStream file(path, YFileStream::OpenRead);
        const int64_t limit = std::min(file.GetSize(), expectedSize);
        std::unique_ptr<uint8_t, BlockBufferDelete> buffer;
        int32_t block = 0;
        int64_t lastPercent = -1;
        // Before each block: the stop requests, then the status text. False: stop.
        const auto checkpoint = [&] {
            if (threadStopping()) {
                stopRequested = true;
                return false;
            }
            {
                ScopedLock hold(progress.ProgressLock);
                if (progress.AbortRequested) {
                    progress.AbortRequested = false;
                    stopRequested = true;
                }
            }
            if (stopRequested)
                return false;
            if (!name.IsEmpty()) {
                const int64_t percent = static_cast<int64_t>(static_cast<__int128>(verified) * 100 / limit);
                if (percent != lastPercent) {
                    ScopedLock hold(progress.ProgressLock);
                    progress.StatusText = FormatText(YString("Verifying MD5 of {0}: {1}%"), name, percent);
                    lastPercent = percent;
                }
            }
            return true;
        };
        bool ended = false;
        while (!ended && limit - verified > 0 && block < digests.GetCount()) {
            if (!checkpoint())
                break;
            int64_t sizes[Md5LaneCount] = {};
            bool shortPiece = false;
            const int32_t count =
                NextGroup(verified, limit, expectedSize, digests.GetCount() - block, sizes, shortPiece);
            if (count == 0)
                break;
            if (!buffer)
                buffer.reset(NewGroupBuffer(digests.GetCount() - block, limit - verified));

            int64_t mark = clock.NowMilliseconds();
            // A block that cannot be read ends the check after the blocks read before it.
            int32_t read = 0;
            try {
                for (; read < count; ++read)
                    ReadFully(file, buffer.get() + read * Md5BlockSize, sizes[read]);
            } catch (const YException&) {
                // Handled below: the blocks after the last one read are not taken.
            }
            int64_t now = clock.NowMilliseconds();
            readMilliseconds += static_cast<double>(now - mark);
            mark = now;

            bool matches[Md5LaneCount] = {};
            MatchBlocks(buffer.get(), sizes, read, digests, block, matches);
            md5Milliseconds += static_cast<double>(clock.NowMilliseconds() - mark);

            // The group's blocks are taken one at a time, as they were read: each after the stop
            // requests and the status text, and the first that does not match ends the check.
            for (int32_t i = 0; i < read && !ended; ++i) {
                if (i > 0 && !checkpoint())
                    break;
                if (!matches[i]) {
                    ended = true;
                    break;
                }
                verified += sizes[i];
                ++block;
            }
            if (stopRequested)
                break;
            ended = ended || shortPiece || read < count;
        }
    } catch (const YException&) {
        // Missing, unreadable or short file: what was verified so far stands.
    }

    LogCheck(path, verified, clock.NowMilliseconds() - start, readMilliseconds, md5Milliseconds);
    if (!stopRequested)
        return verified;
    WriteToLog(YString("  MD5 verification of ") + path + YString(" stopped."));
    throw YException(
        threadStopping() ? YString("Download manager is being closed.") : YString("Download has been stopped."), 0);
}
