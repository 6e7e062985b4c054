#pragma once
// The blocks in which YHttpClient's file downloads hold their received bytes until they are
// verified, with the process's keep of their storage between downloads.

#include <cstdint>
#include <memory>

// A growable byte block: the received bytes of a file download not yet verified. The storage of
// blocks of the verifier's size is kept for the next download (at most the two groups' worth a
// download fills, see TakeSpare/GiveSpare), so a download does not fault in fresh memory each
// time.
class DownloadBlock {
public:
    DownloadBlock() = default;
    DownloadBlock(const DownloadBlock&) = delete;
    DownloadBlock& operator=(const DownloadBlock&) = delete;

    void Reserve(int64_t capacity);
    void Append(const void* bytes, int64_t count);
    void Clear() { size = 0; }
    // Keeps the first count bytes.
    void Truncate(int64_t count) { size = count < size ? (count < 0 ? 0 : count) : size; }
    void Swap(DownloadBlock& other) noexcept;
    // Takes kept storage of exactly capacity bytes into an empty block without storage; false
    // when none is kept (the block then stays as it was).
    bool TakeSpare(int64_t capacity);
    // Hands the storage to the process's keep (at most MaxSpares blocks of the size handed back
    // last; the rest, and kept blocks of another size, are freed) and leaves the block empty
    // without storage.
    void GiveSpare();
    static constexpr int32_t MaxSpares = 16;

    const uint8_t* Data() const { return bytes.get(); }
    int64_t Size() const { return size; }

private:
    std::unique_ptr<uint8_t[]> bytes;
    int64_t size = 0;
    int64_t capacity = 0;
};
