#pragma once
// YSampleBuffer: audio as separate channels of 32-bit floats with the sample rate, the bit depth
// of the source, the custom chunks of a loaded WAV file and a name.
//
// A buffer either owns its channel memory or borrows it (a view). An owned channel is one
// 32-byte-aligned block of frames + 4 floats: sample 0 sits one float into the block, and the
// float before it and the three after the last sample are guard samples, always 0, so that
// interpolating readers may read one sample before the start and up to three past the end.
// Buffers are held by value, never copied and carry no reference count.
//
// Errors: every operation that fails throws YException with an empty title; the file readers
// leave the buffer empty (frames 0) after a failure, and the WAV, YAF and AIFF readers give
// their file-content faults the code 256, every other fault the code 0.

#include <cstdint>

#include "core/AlignedArray.h"
#include "core/YString.h"

class YStream;
class CustomChunks;
class GainCurve;

// The most samples, over all channels, that any reader makes (2^27 by default: 512 MiB of
// floats). A file that decodes to more fails with "The audio file is too long to load.".
// Tests and fuzz targets lower it.
void SetAudioSampleLimit(int64_t samples);
int64_t GetAudioSampleLimit();
// Throws the too-long failure when channels × frames exceeds the limit.
void CheckAudioSampleLimit(int64_t channels, int64_t frames);

// The conversion of ImportSamples into given channels (no sizing); returns the frames converted.
int32_t ConvertSamples(const void* source, int32_t byteCount, int32_t bits, int32_t channelCount, bool isFloat,
                       int32_t skip, float* const* channels, int32_t frameOffset);

class YSampleBuffer {
public:
    // The largest frame count whose block size (frames + 4 floats) still fits an int32 count.
    static constexpr int32_t MaximumFrames = 2147483643;

    YSampleBuffer() = default;
    ~YSampleBuffer();
    YSampleBuffer(const YSampleBuffer&) = delete;
    YSampleBuffer& operator=(const YSampleBuffer&) = delete;

    // Releases owned channel memory and the custom chunks; frames 0, not borrowed. Channels,
    // sample rate, bits per sample and name stay.
    void Clear();
    // Owns channels × frames samples. The same shape keeps the memory and the samples; any
    // other clears first and allocates uninitialised channels. Negative counts, or frames above
    // MaximumFrames, throw "Out of memory." and change nothing.
    void SetSize(int32_t channelCount, int32_t frameCount);
    // Reallocates (clear, rate, SetSize) when the shape or the rate (by 1e-10 or more)
    // differs; with zero, every frame of every channel is then set to 0.
    void Configure(int32_t channelCount, double rate, int32_t frameCount, bool zero);
    // A borrowing view: channel i starts at pointers[i] + offset.
    void SetView(float* const* pointers, int32_t channelCount, int32_t frameCount, int32_t offset);
    // A borrowing view of source's channels from the offset on, min(source frames, limit)
    // frames, with the source's channel count, rate and name. A view may narrow itself; an
    // owning buffer asked to view itself throws "A sample buffer cannot view its own memory."
    // and stays unchanged.
    void SetViewOf(const YSampleBuffer& source, int32_t frameLimit, int32_t offset);
    // Forgets the channel memory without freeing it (ends a view, or hands the blocks to
    // another buffer); frames 0, not borrowed; the custom chunks stay.
    void Detach();

    // Lowers the frame count of an owned buffer to n (0 <= n <= frames), zeroing the new guard
    // samples.
    void ShrinkFrames(int32_t n);

    // Interleaved little-endian samples to float channels (unsigned 8-bit, signed 16/24/32/64
    // bits, or IEEE 32/64-bit floats when isFloat). Frames = byteCount / ((channelCount +
    // skip) × bytes per sample); the skip samples after each frame's channels are passed over.
    // With frameOffset 0 the buffer is sized to channelCount × frames first; otherwise the
    // samples go into the existing channels from that frame on. Other bit depths throw
    // "Invalid source bitrate." before anything changes.
    void ImportSamples(const void* source, int32_t byteCount, int32_t bits, int32_t channelCount, bool isFloat,
                       int32_t skip, int32_t frameOffset);

    // Fills the buffer from an audio file: by extension (wav, aif*, yaf, flac, mp3), else by
    // trying WAV, AIFF, YAF and FLAC (and MP3 for mpg and mpeg). See the .cpp for the rules.
    void LoadAudioFile(const YString& path);
    void LoadWAVFile(const YString& path);
    void LoadAIFFFile(const YString& path);
    void LoadYAFFile(const YString& path);
    void LoadFLACFile(const YString& path, int32_t frameLimit);
    void LoadMP3File(const YString& path);

    // The stream readers: each replaces the buffer's contents with the stream's audio.
    void LoadWAV(YStream& stream);
    void LoadAIFF(YStream& stream);
    void LoadYAF(YStream& stream);
    // Fails with "Could not load FLAC file." when channel 0 reaches frameLimit samples. On
    // failure the buffer is unchanged.
    void LoadFLAC(YStream& stream, int32_t frameLimit);
    void LoadMP3(YStream& stream);

    // Encodes the buffer as one FLAC stream (24 bits for sources of 24 bits or more, else 16)
    // from the stream's current position.
    void SaveFLAC(YStream& stream) const;

    struct ResampleOptions {
        bool highQuality = false;  // a 37-tap windowed sinc, else RenderResampled's cubic interpolation
        bool level = false;        // every result sample multiplied by old / new frames
    };
    // Stretches or squeezes every channel to newFrames (the rate field is not changed). The name
    // becomes empty and the custom chunks go; the same frame count changes nothing.
    void Resample(int32_t newFrames, ResampleOptions options);
    // Renders frameCount frames into this buffer from destinationOffset on, reading source at
    // position, position + step, ... (cubic interpolation), scaled by gain or by gain × the
    // curve, panned and widened for two destination channels, written or (add) added.
    // Destination frames before the source and past its end are zeros unless adding. Returns
    // the source position after the last frame read from the source.
    double RenderResampled(int32_t destinationOffset, int32_t frameCount, const YSampleBuffer& source, double position,
                           double step, float gain, float pan, float width, const GainCurve* curve, bool add);

    // Replaces the custom chunks record (the buffer owns it; null removes it).
    void SetCustomChunks(CustomChunks* chunks);

    // Channel i's sample 0 (frames readable floats, guards around them when owned).
    float* GetChannel(int32_t index) const { return channelPointers.data[index]; }

    // Fields, read and written directly by the users of the buffer.
    SmallArray<float*, 2, false> channelPointers;
    SmallArray<float*, 2, false> blockPointers;
    int32_t frames = 0;
    double sampleRate = 48000.0;
    int32_t channels = 0;
    CustomChunks* customChunks = nullptr;
    int32_t bitsPerSample = 32;
    bool borrowed = false;
    YString name;

private:
    void AllocateChannel(int32_t channel, int32_t frameCount);
    void SetListCount(int32_t count);
    void ReleaseCustomChunks();
};
