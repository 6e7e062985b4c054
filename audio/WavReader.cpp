/*
 * Walks a RIFF WAVE stream chunk by chunk and turns its sample bytes into the float channels of a
 * YSampleBuffer. LoadWAV drives the whole path: Open fills the format fields and leaves the stream
 * at the first sample byte, the buffer is sized from those fields, then Read fills it. Read
 * depends on the state Open leaves, above all stream and remaining, and counts remaining down as
 * data are consumed. Faults travel as exceptions, and LoadWAV empties the buffer before it passes
 * them on.
 */
#include "audio/WavReader.h"

#include <cmath>
#include <cstring>
#include <new>

#include "audio/CustomChunks.h"
#include "audio/YSampleBuffer.h"
#include "core/AlignedArray.h"
#include "core/YException.h"
#include "core/YShortString.h"
#include "core/YStream.h"
#include "dsp/FloatKernels.h"

namespace {

int32_t Le32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more gives a
    // negative value instead of overflowing an int; the length checks in Open rely on that.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

int32_t Le16(const uint8_t* p)
{
    // The result is never negative, so 0xFFFE compares equal to the tag constant. Signed fields
    // are narrowed by the caller: a channel count of 0xFFFF becomes -1 and is refused.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8);
}

bool IsId(const uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

// Reads exactly count bytes; false when the stream had fewer.
bool ReadAll(YStream& stream, void* to, int64_t count)
{
    return stream.Read(to, count) == count;
}

// The 12-byte RIFF header with its three faults.
void ReadRiffHeader(YStream& stream)
{
    uint8_t header[12];
    if (!ReadAll(stream, header, 12))
        ThrowWavFault("No WAVe header found.");
    if (!IsId(header, "RIFF"))
        ThrowWavFault("The stream is not a RIFF standard file.");
    if (!IsId(header + 8, "WAVE"))
        ThrowWavFault("Note a WAVe file.");
}

// A chunk length rounded up to even, in 64 bits.
int64_t PaddedLength(int32_t length)
{
    // A length of 5 gives 6. The sum needs 64 bits because 2147483647 + 1 would overflow an
    // int32_t.
    return (int64_t(length) + 1) / 2 * 2;
}

}  // namespace

void ThrowWavFault(const char* text)
{
    ThrowException(YString("Invalid file contents. ") + YString::FromLatin1(text), ErrorCodeStreamRead);
}

WavReader::~WavReader()
{
    FreeBlock();
}

void WavReader::FreeBlock()
{
    AlignedFree(block);
    block = nullptr;
    blockBytes = 0;
}

void WavReader::Open(YStream& source)
{
    FreeBlock();
    // Stays null until a data chunk is found, so a Read after a failed Open gives an empty buffer
    // instead of using the previous stream.
    stream = nullptr;
    ReadRiffHeader(source);
    bool formatSeen = false;
    while (!source.IsEnd()) {
        uint8_t id[4];
        if (!ReadAll(source, id, 4))
            ThrowWavFault("No chunk identifier found.");
        if (IsId(id, "fmt ")) {
            // The 4 length bytes and the first 16 bytes of the body, so a field at body offset 2
            // is found at format + 6.
            uint8_t format[20];
            if (!ReadAll(source, format, 20))
                ThrowWavFault("No format chunk found.");
            const int32_t length = Le32(format);
            // A negative length would seek back in front of this chunk and walk the same chunks
            // again without end; a short one (0 to 15) still ends the skip past its header.
            if (length < 0)
                ThrowWavFault("Invalid WAVe file format.");
            int32_t tag = Le16(format + 4);
            // Body bytes already consumed, taken off the skip below: a body of 18 bytes leaves 2
            // to skip.
            int64_t skipBack = 16;
            if (tag == 0xFFFE) {
                // Too short to hold the extension that carries the real tag, so the data are taken
                // as integer PCM.
                if (length < 40) {
                    tag = 1;
                } else {
                    uint8_t extension[24];
                    if (!ReadAll(source, extension, 24))
                        ThrowWavFault("No format chunk found.");
                    // Body offset 24, the 16 bytes read first plus 8, where the sub-format begins
                    // with the real tag.
                    tag = Le16(extension + 8);
                    skipBack = 40;
                }
            }
            if (tag == 1)
                formatCode = 0;
            else if (tag == 3)
                formatCode = 1;
            else
                ThrowWavFault("Invalid WAVe file format tag contents.");
            isFloat = formatCode == 1;
            channels = int16_t(Le16(format + 6));
            sampleRate = Le32(format + 8);
            bitsPerSample = int16_t(Le16(format + 18));
            // One channel and 8 bits at the least keep BytesPerFrame at 1 or more, so the
            // divisions by it in Read and LoadWAV never meet zero.
            if (channels < 1 || bitsPerSample < 8)
                ThrowWavFault("Invalid WAVe file format.");
            source.Seek(PaddedLength(length) - skipBack, YStream::FromCurrent);
            formatSeen = true;
        } else if (IsId(id, "data")) {
            if (!formatSeen)
                ThrowWavFault("No format chunk found.");
            uint8_t length[4];
            if (!ReadAll(source, length, 4))
                ThrowWavFault("No data chunk length found.");
            const int32_t value = Le32(length);
            if (value <= 0)
                ThrowWavFault("Invalid data chunk length.");
            dataLength = value;
            remaining = value;
            dataPosition = source.GetPosition();
            stream = &source;
            return;
        } else {
            uint8_t length[4];
            if (!ReadAll(source, length, 4))
                ThrowWavFault("No unknown chunk length found.");
            const int64_t padded = PaddedLength(Le32(length));
            // A negative skip would move back over chunks already walked and could repeat them
            // without end.
            if (padded < 0)
                ThrowWavFault("Invalid unknown chunk length.");
            source.Seek(padded, YStream::FromCurrent);
        }
    }
    ThrowWavFault("No data chunk found.");
}

void WavReader::Read(YSampleBuffer& buffer)
{
    if (remaining == 0 || stream == nullptr) {
        buffer.Clear();
        return;
    }
    const int64_t bytesPerFrame = BytesPerFrame();
    int64_t wanted = bytesPerFrame * buffer.frames;
    if (wanted > remaining)
        wanted = remaining;
    // File and channel memory have the same layout here, so the bytes go straight into the channel
    // without the conversion block.
    if (isFloat && bitsPerSample == 32 && channels == 1 && buffer.channels == 1) {
        const int64_t got = wanted > 0 ? stream->Read(buffer.GetChannel(0), wanted) : 0;
        if (got < wanted) {
            buffer.ShrinkFrames(static_cast<int32_t>(got / bytesPerFrame));
            // Marks the data as used up: the next Read clears its buffer.
            remaining = 0;
        } else {
            remaining -= static_cast<int32_t>(wanted);
        }
        return;
    }
    if (isFloat && bitsPerSample == 32 && channels == 2 && buffer.channels == 2) {
        // Room for 512 stereo frames of 8 bytes; 1300 frames take reads of 512, 512 and 276.
        alignas(32) float pairs[1024];
        int32_t stored = 0;
        while (stored < buffer.frames) {
            int32_t count = buffer.frames - stored;
            if (count > 512)
                count = 512;
            const int64_t got = stream->Read(pairs, int64_t(count) * 8);
            const int32_t whole = static_cast<int32_t>(got / 8);
            DeinterleavePairs(buffer.GetChannel(0) + stored, buffer.GetChannel(1) + stored, pairs, whole * 2);
            stored += whole;
            if (whole < count) {
                buffer.ShrinkFrames(stored);
                remaining = 0;
                return;
            }
        }
        remaining -= static_cast<int32_t>(wanted);
        return;
    }
    if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32 && bitsPerSample != 64)
        ThrowException("Invalid source bitrate.");
    if (blockBytes < wanted) {
        // Released and zeroed before the new request, so a failed allocation leaves no dangling
        // pointer for the destructor to free again.
        AlignedFree(block);
        block = nullptr;
        blockBytes = 0;
        try {
            block = AlignedAllocate(size_t(wanted));
        } catch (const std::bad_alloc&) {
            ThrowException("Out of memory.");
        }
        blockBytes = wanted;
    }
    const int64_t got = wanted > 0 ? stream->Read(block, wanted) : 0;
    if (buffer.borrowed)
        buffer.frames = static_cast<int32_t>(got / bytesPerFrame);
    const int32_t framesRead = static_cast<int32_t>(got / bytesPerFrame);
    // Only whole frames are converted: 20 bytes of 24-bit stereo, 6 bytes a frame, give 3 frames
    // and 18 bytes.
    const int32_t bytesOfFrames = static_cast<int32_t>(int64_t(framesRead) * bytesPerFrame);
    ConvertSamples(block, bytesOfFrames, bitsPerSample, buffer.channels, isFloat, channels - buffer.channels,
                   buffer.channelPointers.data, 0);
    if (got < wanted) {
        buffer.ShrinkFrames(framesRead);
        remaining = 0;
    } else {
        remaining -= static_cast<int32_t>(wanted);
    }
}

void YSampleBuffer::LoadWAV(YStream& stream)
{
    Clear();
    try {
        WavReader reader;
        reader.Open(stream);
        bitsPerSample = reader.bitsPerSample;
        // Frames from the bytes the stream really holds after the data start, so that a header
        // that promises more than the file has never sizes the buffer.
        int64_t available = stream.GetSize() - reader.dataPosition;
        if (available < 0)
            available = 0;
        // With 16-bit stereo, a header that promises 1000000 bytes over 4000 present gives 1000
        // frames.
        const int64_t dataBytes = reader.dataLength < available ? reader.dataLength : available;
        const int64_t frameCount = dataBytes / reader.BytesPerFrame();
        // Must come before SetSize, both to refuse oversized counts before memory is requested and
        // because the count is narrowed to 32 bits there.
        CheckAudioSampleLimit(reader.channels, frameCount);
        // The rate test is negated so that a NaN rate in the buffer also counts as different.
        if (reader.channels != channels || frameCount != frames ||
            !(std::fabs(reader.sampleRate - sampleRate) < 1e-10)) {
            Clear();
            sampleRate = reader.sampleRate;
            SetSize(reader.channels, static_cast<int32_t>(frameCount));
        }
        reader.Read(*this);
        reader.FreeBlock();
    } catch (...) {
        // A load that fails midway must not leave a half-filled buffer behind.
        Clear();
        throw;
    }
}
