#pragma once
// MD5 of several messages at once, for the block checks of package files (1 MiB blocks, each
// with its own digest): where the processor has AVX2 (instruction-set level 8 and up), the
// messages' 64-byte blocks go through MD5's compression function side by side, one message in
// each 32-bit lane of a 256-bit vector (of a 512-bit one with AVX-512, level 9), while at least
// two messages of a group have whole blocks left; the rest of each message, and every message
// on other processors, goes through YMD5Stream's own transform. The digests are standard MD5
// (YMD5Stream with seed 0), bit for bit, whichever way they were made. One message is as fast
// either way; a full group of messages of a size takes about the time of three one by one.
//
//     const uint8_t* blocks[3] = {first, second, last};
//     const int64_t sizes[3] = {1048576, 1048576, 4000};
//     uint8_t digests[3][Md5DigestBytes];
//     Md5OfMessages(blocks, sizes, 3, digests);

#include <cstdint>

// The lanes of the AVX2 form, and of the AVX-512 form.
inline constexpr int32_t Md5LaneCount = 8;
inline constexpr int32_t Md5WideLaneCount = 16;
inline constexpr int32_t Md5DigestBytes = 16;

// How the messages are hashed: the best form the processor has, the AVX2 form of the lanes
// (one message after another where the processor has no AVX2), or one message after another
// (tests and benchmarks compare them).
enum class Md5Form { Best, Avx2, OneByOne };

// digests[i] = MD5 of the sizes[i] bytes at messages[i] (a size of 0 or more; a message of 0
// bytes may be null), for count messages; more than the form's lanes are hashed in groups.
void Md5OfMessages(const uint8_t* const messages[], const int64_t sizes[], int32_t count,
                   uint8_t (*digests)[Md5DigestBytes], Md5Form form = Md5Form::Best);

// The messages the best form hashes side by side: Md5WideLaneCount with AVX-512, otherwise
// Md5LaneCount (one by one takes no longer in groups of that size).
int32_t Md5LanesAtOnce();
