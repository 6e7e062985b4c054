#pragma once
// MD5 lists and the block-by-block check of a downloaded file against one.
//
// A list file is 8-bit text: line 1 is free (the file name), line 2 the file's total size,
// line 3 free (the block size), then one MD5 digest (32 hex digits) per 1 MiB block, the last
// block ending at the total size.
//
//     YStringArray digests;
//     int64_t total = 0;
//     if (ReadMd5ListFile(listPath, digests, total)) {
//         int64_t good = VerifyMD5(catalog.clock, &downloadThread.stopCounter, packagePath,
//                                  digests, total, displayName);
//     }
//
// Both run on the download thread; the status text and the stop request of the shared progress
// record (io/ProgressState.h) are touched under its ProgressLock only.

#include <atomic>
#include <cstdint>

#include "core/YArray.h"
#include "core/YStream.h"
#include "core/YString.h"

struct ManagerClock;

// The size of one verified block.
constexpr int64_t Md5BlockSize = 1048576;

// Reads a list from the stream's current position. Lines 1 and 3 are dropped; line 2 gives the
// total (decimal digits, optionally after "-"; reading stops at the first other character; a
// line that does not start so gives 0). Digest lines are trimmed (codes up to 32); the first
// empty one, or the end of the stream, ends the list. True when total > 0 and there is at least
// one digest. Fewer than three lines throw "Could not load a line from stream." (code 256).
bool ReadMd5List(YStream& stream, YStringArray& digests, int64_t& total);

// Opens the file and reads it with ReadMd5List. Every failure (a missing file included) gives
// false; digests and total then hold what was read, if anything.
bool ReadMd5ListFile(const YString& path, YStringArray& digests, int64_t& expectedSize);

// Checks the file block by block against the digests and returns how many bytes from its start
// match (0 up to expectedSize). A short last piece is hashed only when it ends at expectedSize.
// Unreadable files and read errors end the check with the length verified so far. With a
// display name the status text shows "Verifying MD5 of {0}: {1}%". A stop request (the stop
// counter above 0, or AbortRequested in the progress record, which is consumed) throws
// "Download manager is being closed." or "Download has been stopped." (code 0). The time
// readings come from the clock; stopCounter may be null (no thread to watch). The blocks are
// read and hashed Md5LaneCount at a time (io/Md5Lanes.h), so the status and the stop request are
// looked at before each such group.
int64_t VerifyMD5(const ManagerClock& clock, const std::atomic<int32_t>* stopCounter, const YString& path,
                  const YStringArray& digests, int64_t expectedSize, const YString& name);

// Whether each of count blocks in memory (block i at data + i * Md5BlockSize, sizes[i] bytes)
// has the digest digests[first + i] (hexadecimal, any case; false past the list); the blocks are
// hashed side by side (io/Md5Lanes.h).
void MatchBlocks(const uint8_t* data, const int64_t sizes[], int32_t count, const YStringArray& digests, int32_t first,
                 bool matches[]);
