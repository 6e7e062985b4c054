/*
 * Holds audio as one float block per channel, either owned or borrowed from elsewhere, and
 * converts interleaved integer or float samples into it. Two parallel lists carry the state:
 * blockPointers has the addresses to free and channelPointers the first sample of each channel.
 * SetSize and Configure allocate, SetView and SetViewOf borrow, and all of them go through Clear,
 * where the borrowed flag decides whether the blocks are freed. ImportSamples sizes the buffer and
 * hands the work to ConvertSamples, which picks a converter by bit width and format.
 */
#include "audio/YSampleBuffer.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "audio/CustomChunks.h"
#include "core/YException.h"
#include "dsp/FloatKernels.h"

namespace {

// Counted over all channels together: 2^27 samples are 134217728 floats, or 512 MiB. Atomic
// because the limit is global and may be read on one thread while another sets it.
std::atomic<int64_t> audioSampleLimit{int64_t(1) << 27};

[[noreturn]] void ThrowOutOfMemory()
{
    ThrowException("Out of memory.");
}

}  // namespace

void SetAudioSampleLimit(int64_t samples)
{
    // A negative limit becomes 0, which refuses any audio that has at least one sample.
    audioSampleLimit.store(samples < 0 ? 0 : samples);
}

int64_t GetAudioSampleLimit()
{
    return audioSampleLimit.load();
}

// Stereo with 60 million frames is 120 million samples and passes the initial limit; 70 million
// frames make 140 million and throw. Counts of zero or less pass. SetSize does not call this, so a
// loader has to do so before it allocates.
void CheckAudioSampleLimit(int64_t channelCount, int64_t frameCount)
{
    // Both are at most 2^31 here, so the product fits.
    if (channelCount > 0 && frameCount > 0 && channelCount * frameCount > GetAudioSampleLimit())
        ThrowException("The audio file is too long to load.");
}

YSampleBuffer::~YSampleBuffer()
{
    Clear();
    channelPointers.Release();
    blockPointers.Release();
}

// Gives both lists the same length with null entries. The nulls matter when a later channel
// allocation throws: Clear then skips the channels that have no block yet.
void YSampleBuffer::SetListCount(int32_t count)
{
    channelPointers.Reserve(count, false);
    blockPointers.Reserve(count, false);
    channelPointers.count = count;
    blockPointers.count = count;
    for (int32_t i = 0; i < count; ++i) {
        channelPointers.data[i] = nullptr;
        blockPointers.data[i] = nullptr;
    }
}

void YSampleBuffer::ReleaseCustomChunks()
{
    // The member is null before the delete, so it does not point at a half-destroyed object while
    // the destructor runs.
    CustomChunks* chunks = customChunks;
    customChunks = nullptr;
    delete chunks;
}

// Takes ownership: the object is deleted when it is replaced or the buffer is cleared. Passing the
// current one again must change nothing, or it would be deleted and then kept.
void YSampleBuffer::SetCustomChunks(CustomChunks* chunks)
{
    if (chunks == customChunks)
        return;
    ReleaseCustomChunks();
    customChunks = chunks;
}

// Frees owned blocks, forgets borrowed ones and drops the custom chunks; the name and sample rate
// stay. The channel count also keeps its old value, so the length of the list tells whether
// channels are in place, and loops take the smaller of the two.
void YSampleBuffer::Clear()
{
    if (!borrowed) {
        const int32_t n = channels < channelPointers.count ? channels : channelPointers.count;
        for (int32_t i = 0; i < n; ++i) {
            // The block address is the one the allocator returned; the channel pointer lies one
            // float further on and stands in only where no block is recorded.
            float* block = blockPointers.data[i] != nullptr ? blockPointers.data[i] : channelPointers.data[i];
            if (block != nullptr)
                AlignedFree(block);
        }
    }
    channelPointers.Release();
    blockPointers.Release();
    frames = 0;
    borrowed = false;
    ReleaseCustomChunks();
}

void YSampleBuffer::AllocateChannel(int32_t channel, int32_t frameCount)
{
    // One extra float before the samples and three after them. For 100 frames that is 104 floats,
    // with the zeros at indices -1, 100, 101 and 102, so code that reads slightly past either end
    // finds silence. The samples themselves are not initialised.
    const size_t bytes = (size_t(frameCount) + 4) * sizeof(float);
    float* block;
    try {
        block = static_cast<float*>(AlignedAllocate(bytes));
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory();
    }
    if (block == nullptr)
        ThrowOutOfMemory();
    blockPointers.data[channel] = block;
    float* samples = block + 1;
    channelPointers.data[channel] = samples;
    samples[-1] = 0.0f;
    samples[frameCount] = 0.0f;
    samples[frameCount + 1] = 0.0f;
    samples[frameCount + 2] = 0.0f;
}

// Gives the buffer this shape. An unchanged shape on owned storage keeps the samples and the
// custom chunks; any other case discards both. Sizes that are negative or above the maximum are
// reported as lack of memory, before anything is changed.
void YSampleBuffer::SetSize(int32_t channelCount, int32_t frameCount)
{
    if (channelCount < 0 || frameCount < 0 || frameCount > MaximumFrames)
        ThrowOutOfMemory();
    if (channelCount == channels && frameCount == frames && channelPointers.count == channelCount && !borrowed)
        return;
    Clear();
    frames = frameCount;
    // The lists come first (they may throw); channels then names exactly the entries in place.
    SetListCount(channelCount);
    channels = channelCount;
    for (int32_t i = 0; i < channelCount; ++i)
        AllocateChannel(i, frameCount);
}

// A new rate alone also discards the samples, since Clear empties the lists and SetSize then
// allocates again.
void YSampleBuffer::Configure(int32_t channelCount, double rate, int32_t frameCount, bool zero)
{
    // Written as a negated comparison so that a rate that is not a number counts as different.
    if (channelCount != channels || frameCount != frames || !(std::fabs(rate - sampleRate) < 1e-10) ||
        channelPointers.count != channelCount || borrowed) {
        Clear();
        sampleRate = rate;
        SetSize(channelCount, frameCount);
    }
    // Without this the frames hold whatever was there: old samples if nothing changed,
    // uninitialised memory if the storage is new.
    if (zero)
        for (int32_t i = 0; i < channels; ++i)
            std::memset(channelPointers.data[i], 0, sizeof(float) * size_t(frames));
}

// Borrows the caller's memory, which has to outlive the view. The offset is in samples and the
// frame count is taken as given, so the caller counts the frames from the offset on. The pointer
// array must not be this buffer's own list, because Clear releases that before the loop reads it.
// No zeros are written around the samples.
void YSampleBuffer::SetView(float* const* pointers, int32_t channelCount, int32_t frameCount, int32_t offset)
{
    Clear();
    frames = frameCount;
    borrowed = true;
    SetListCount(channelCount);
    channels = channelCount;
    for (int32_t i = 0; i < channelCount; ++i) {
        blockPointers.data[i] = pointers[i];
        channelPointers.data[i] = pointers[i] + offset;
    }
}

void YSampleBuffer::SetViewOf(const YSampleBuffer& source, int32_t frameLimit, int32_t offset)
{
    // Clear would free the very blocks the view is meant to show. A buffer that is already a view
    // may be its own source, which moves its window.
    if (&source == this && !borrowed && channelPointers.count > 0)
        ThrowException("A sample buffer cannot view its own memory.");
    // Read everything of the source before clearing: the source may be this very view.
    const int32_t count =
        source.channels < source.channelPointers.count ? source.channels : source.channelPointers.count;
    SmallArray<float*, 2, false> addresses;
    addresses.Reserve(count, false);
    addresses.count = count;
    for (int32_t i = 0; i < count; ++i)
        addresses.data[i] = source.channelPointers.data[i] + offset;
    const double rate = source.sampleRate;
    // The offset is not taken off here. A source of 1000 frames with limit 300 and offset 200
    // shows frames 200 to 499; with limit 900 it would run past the end, so the caller keeps
    // offset plus limit within the source.
    const int32_t viewFrames = source.frames < frameLimit ? source.frames : frameLimit;
    const bool self = &source == this;
    // Copied before Clear like the rest; a view of itself simply keeps its name.
    YString sourceName;
    if (!self)
        sourceName = source.name;
    Clear();
    sampleRate = rate;
    if (!self)
        name = sourceName;
    frames = viewFrames;
    borrowed = true;
    SetListCount(count);
    channels = count;
    for (int32_t i = 0; i < count; ++i) {
        blockPointers.data[i] = addresses.data[i];
        channelPointers.data[i] = addresses.data[i];
    }
}

// Forgets the channels without freeing them, so whoever takes over owned blocks must have fetched
// their addresses first. Custom chunks stay with the buffer.
void YSampleBuffer::Detach()
{
    channelPointers.Release();
    blockPointers.Release();
    frames = 0;
    borrowed = false;
}

// Lowers the frame count in place without reallocating; a count at or above the current one
// changes nothing and a negative one counts as 0.
void YSampleBuffer::ShrinkFrames(int32_t n)
{
    if (n < 0)
        n = 0;
    if (n >= frames)
        return;
    frames = n;
    // The frames after the new end of a view belong to someone else and must not be overwritten.
    if (borrowed)
        return;
    // Moves the zeros to the new end: shrinking from 100 to 40 frames clears indices 40, 41 and
    // 42, which lie inside the allocation.
    for (int32_t i = 0; i < channels && i < channelPointers.count; ++i) {
        float* samples = channelPointers.data[i];
        samples[n] = 0.0f;
        samples[n + 1] = 0.0f;
        samples[n + 2] = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------
// Sample format conversion
// ---------------------------------------------------------------------------------------

namespace {

// Puts the three bytes in the upper part of the word and shifts back down, so the top bit fills
// the upper byte. FF FF FF becomes FFFFFF00 and then -1.
inline int32_t Read24(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
}

// Copies the bytes because samples in a file need not be aligned for their type; the result is
// right on a little-endian machine.
template <typename T>
inline T ReadLittle(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// One sample of the source to float, by the conversion table of the readers.
struct Converter8 {
    static constexpr int Bytes = 1;
    // Byte 127 is silence: 0 gives -1, 254 gives 1 and 255 slightly more than 1.
    float operator()(const uint8_t* p) const { return float(int32_t(p[0]) - 127) * (1.0f / 127.0f); }
};
struct Converter16 {
    static constexpr int Bytes = 2;
    // 32767 gives 1, and -32768 falls just below -1.
    float operator()(const uint8_t* p) const { return float(ReadLittle<int16_t>(p)) * (1.0f / 32767.0f); }
};
struct Converter24 {
    static constexpr int Bytes = 3;
    float operator()(const uint8_t* p) const { return float(Read24(p)) * (1.0f / 8388607.0f); }
};
struct Converter32 {
    static constexpr int Bytes = 4;
    // Scaled in double, since a float has only 24 significant bits; the result is rounded once at
    // the end.
    float operator()(const uint8_t* p) const { return float(double(ReadLittle<int32_t>(p)) * (1.0 / 2147483647.0)); }
};
struct ConverterFloat32 {
    static constexpr int Bytes = 4;
    float operator()(const uint8_t* p) const { return ReadLittle<float>(p); }
};
struct Converter64 {
    static constexpr int Bytes = 8;
    float operator()(const uint8_t* p) const { return float(double(ReadLittle<int64_t>(p)) * 0x1p-63); }
};
struct ConverterFloat64 {
    static constexpr int Bytes = 8;
    float operator()(const uint8_t* p) const { return float(ReadLittle<double>(p)); }
};

template <typename Converter>
void ConvertFrames(const uint8_t* source, int32_t frameCount, int32_t channelCount, int32_t skip, float* const* out,
                   int32_t offset)
{
    const Converter convert;
    // The distance between frames includes the skipped channels: two 16-bit channels with one
    // skipped are 6 bytes apart.
    const size_t stride = size_t(channelCount + skip) * Converter::Bytes;
    if (channelCount == 1) {
        float* d = out[0] + offset;
        for (int32_t j = 0; j < frameCount; ++j)
            d[j] = convert(source + size_t(j) * stride);
        return;
    }
    // Stereo is split in a single pass over the source; more channels are done one after another.
    if (channelCount == 2) {
        float* a = out[0] + offset;
        float* b = out[1] + offset;
        for (int32_t j = 0; j < frameCount; ++j) {
            const uint8_t* p = source + size_t(j) * stride;
            a[j] = convert(p);
            b[j] = convert(p + Converter::Bytes);
        }
        return;
    }
    for (int32_t k = 0; k < channelCount; ++k) {
        float* d = out[k] + offset;
        const uint8_t* p = source + size_t(k) * Converter::Bytes;
        for (int32_t j = 0; j < frameCount; ++j)
            d[j] = convert(p + size_t(j) * stride);
    }
}

}  // namespace

// Splits interleaved frames into one array per channel, starting at frameOffset in each, and
// returns the number of whole frames. With a null out nothing is converted, so the call can serve
// to count. The float flag matters only for 32 and 64 bits.
int32_t ConvertSamples(const void* source, int32_t byteCount, int32_t bits, int32_t channelCount, bool isFloat,
                       int32_t skip, float* const* out, int32_t frameOffset)
{
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
        ThrowException("Invalid source bitrate.");
    // For 16-bit stereo a frame has 4 bytes, so 1000 bytes give 250 frames and 1003 bytes give 250
    // as well; the incomplete rest is dropped.
    const int64_t bytesPerFrame = int64_t(channelCount + skip) * (bits / 8);
    const int32_t frameCount =
        bytesPerFrame > 0 && byteCount > 0 ? static_cast<int32_t>(int64_t(byteCount) / bytesPerFrame) : 0;
    if (frameCount == 0 || channelCount <= 0 || out == nullptr)
        return frameCount;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    switch (bits) {
    case 8: ConvertFrames<Converter8>(bytes, frameCount, channelCount, skip, out, frameOffset); break;
    case 16: ConvertFrames<Converter16>(bytes, frameCount, channelCount, skip, out, frameOffset); break;
    case 24: ConvertFrames<Converter24>(bytes, frameCount, channelCount, skip, out, frameOffset); break;
    // Plain mono floats are copied as they are. The stereo path reads the source as floats and
    // passes twice the frame count as an int32_t, so it needs an aligned address and at most
    // 1073741823 frames; everything else goes through the converter, which accepts any alignment.
    case 32:
        if (isFloat && channelCount == 1 && skip == 0)
            std::memcpy(out[0] + frameOffset, bytes, sizeof(float) * size_t(frameCount));
        else if (isFloat && channelCount == 2 && skip == 0 && frameCount <= 1073741823 &&
                 reinterpret_cast<uintptr_t>(bytes) % alignof(float) == 0)
            DeinterleavePairs(out[0] + frameOffset, out[1] + frameOffset, reinterpret_cast<const float*>(bytes),
                              frameCount * 2);
        else if (isFloat)
            ConvertFrames<ConverterFloat32>(bytes, frameCount, channelCount, skip, out, frameOffset);
        else
            ConvertFrames<Converter32>(bytes, frameCount, channelCount, skip, out, frameOffset);
        break;
    default:
        if (isFloat) {
            ConvertFrames<ConverterFloat64>(bytes, frameCount, channelCount, skip, out, frameOffset);
            // Limits only the frames just written, in place. The 32-bit float paths have no such
            // limit.
            for (int32_t k = 0; k < channelCount; ++k)
                ClampBuffer(out[k] + frameOffset, out[k] + frameOffset, frameCount, -100.0f, 100.0f);
        } else {
            ConvertFrames<Converter64>(bytes, frameCount, channelCount, skip, out, frameOffset);
        }
        break;
    }
    return frameCount;
}

// An offset of 0 sizes the buffer to exactly the frames of this block. Any other offset writes
// into the storage already there, so that must have enough channels and room for offset plus
// block.
void YSampleBuffer::ImportSamples(const void* source, int32_t byteCount, int32_t bits, int32_t channelCount,
                                  bool isFloat, int32_t skip, int32_t frameOffset)
{
    // Checked here as well as in ConvertSamples, so that an invalid width throws before SetSize
    // can discard the present samples.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
        ThrowException("Invalid source bitrate.");
    const int64_t bytesPerFrame = int64_t(channelCount + skip) * (bits / 8);
    const int32_t frameCount =
        bytesPerFrame > 0 && byteCount > 0 ? static_cast<int32_t>(int64_t(byteCount) / bytesPerFrame) : 0;
    if (frameOffset == 0)
        SetSize(channelCount, frameCount);
    ConvertSamples(source, byteCount, bits, channelCount, isFloat, skip, channelPointers.data, frameOffset);
}
