// SaveFLAC on libFLAC's stream encoder: 24-bit output for sources of 24 bits or more, else
// 16-bit; samples interleaved through one fixed block. No C++ exception crosses libFLAC.

#include <FLAC/stream_encoder.h>

#include <cmath>
#include <exception>
#include <memory>
#include <new>

#include "audio/YSampleBuffer.h"
#include "core/YException.h"
#include "core/YStream.h"

namespace {

// Handed to libFLAC as the client pointer, so the callbacks find the target stream and SaveFLAC
// can later pick up an exception they kept.
struct FlacEncodeState {
    YStream* stream = nullptr;
    // Stays null for a YException, which SaveFLAC reports by the encoder's state name; other
    // exceptions from Write are kept for RethrowForeign.
    std::exception_ptr failure;
};

FLAC__StreamEncoderWriteStatus WriteCallback(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                             uint32_t, uint32_t, void* client)
{
    FlacEncodeState& state = *static_cast<FlacEncodeState*>(client);
    if (bytes == 0)
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    try {
        state.stream->Write(buffer, int64_t(bytes));
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    } catch (const YException&) {
        // Reported as the encoder's own failure with its state name.
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    } catch (...) {
        // Unwinding through libFLAC's C frames is undefined, so the exception waits here until the
        // encoder call has returned.
        state.failure = std::current_exception();
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
}

// libFLAC seeks back at finish to complete the stream info block. Unlike an error status,
// "unsupported" does not fail the encoder, so a stream that cannot seek still receives all its
// audio.
FLAC__StreamEncoderSeekStatus SeekCallback(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* client)
{
    try {
        if (offset > uint64_t(INT64_MAX))
            return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
        static_cast<FlacEncodeState*>(client)->stream->Seek(int64_t(offset), YStream::FromStart);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    } catch (...) {
        // The stream info block then stays as first written.
        return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
    }
}

FLAC__StreamEncoderTellStatus TellCallback(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* client)
{
    try {
        // Absolute, like the offsets SeekCallback receives, so a FLAC stream that starts behind
        // other data still updates its own header.
        const int64_t position = static_cast<FlacEncodeState*>(client)->stream->GetPosition();
        *offset = FLAC__uint64(position > 0 ? position : 0);
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    } catch (...) {
        return FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED;
    }
}

// The final stream info needs no handling here, because libFLAC writes it through the seek and
// write callbacks.
void MetadataCallback(const FLAC__StreamEncoder*, const FLAC__StreamMetadata*, void*) {}

struct EncoderDeleter {
    void operator()(FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete(encoder); }
};

// A sample to the 24-bit integer: × 8,388,605 in double, limited to the range (NaN as 0),
// truncated toward zero.
inline FLAC__int32 To24(float sample)
{
    double v = double(sample) * 8388605.0;
    // NaN must go first: both comparisons of the limit are false for it, and converting it to an
    // integer is undefined.
    if (!(v == v))
        return 0;
    v = v > 8388607.0 ? 8388607.0 : (v < -8388608.0 ? -8388608.0 : v);
    return FLAC__int32(v);
}

// A sample to the 16-bit integer: × 32,765 in float, limited (NaN as 0), truncated.
inline FLAC__int32 To16(float sample)
{
    // 0.5 gives 16382.5, stored as 16382; -1.0 gives -32765, so the limits act only on input
    // beyond full scale.
    float v = sample * 32765.0f;
    if (!(v == v))
        return 0;
    v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
    return FLAC__int32(v);
}

// The rate as the encoder takes it: limited to 0 … 2^31 − 1 (NaN as 0), rounded to even.
uint32_t EncoderRate(double rate)
{
    if (!(rate == rate) || rate < 0.0)
        return 0;
    if (rate > 2147483647.0)
        rate = 2147483647.0;
    // In the default rounding mode 44100.5 becomes 44100 and 44101.5 becomes 44102.
    return uint32_t(std::nearbyint(rate));
}

[[noreturn]] void ThrowWithName(const char* message, const char* name)
{
    ThrowException(YString::FromLatin1(message) + YString::FromLatin1(name));
}

// The pointer must not be null, so callers test it first. Running out of memory becomes the
// library's own error; other types pass through unchanged.
[[noreturn]] void RethrowForeign(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        ThrowException("Out of memory.");
    }
}

}  // namespace

void YSampleBuffer::SaveFLAC(YStream& stream) const
{
    const int32_t frameCount = frames;
    const int32_t channelCount = channels;
    const int32_t outputBits = bitsPerSample >= 24 ? 24 : 16;
    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder(FLAC__stream_encoder_new());
    if (!encoder)
        ThrowException("Error allocating FLAC encoder.");
    FLAC__StreamEncoder* e = encoder.get();
    // The setters work only before init. Verify makes libFLAC decode its own output and compare,
    // so a mismatch fails a later process or finish call. A channel count of 0 is refused by init.
    if (!FLAC__stream_encoder_set_verify(e, true) || !FLAC__stream_encoder_set_compression_level(e, 8) ||
        !FLAC__stream_encoder_set_channels(e, uint32_t(channelCount < 0 ? 0 : channelCount)) ||
        !FLAC__stream_encoder_set_bits_per_sample(e, uint32_t(outputBits)) ||
        !FLAC__stream_encoder_set_sample_rate(e, EncoderRate(sampleRate)) ||
        !FLAC__stream_encoder_set_total_samples_estimate(e, FLAC__uint64(frameCount < 0 ? 0 : frameCount)))
        ThrowException("Error initializing FLAC encoder.");
    FlacEncodeState state;
    state.stream = &stream;
    // Init already writes the stream header through WriteCallback, so the state must hold the
    // stream by now.
    const FLAC__StreamEncoderInitStatus status =
        FLAC__stream_encoder_init_stream(e, &WriteCallback, &SeekCallback, &TellCallback, &MetadataCallback, &state);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        ThrowWithName("Error initializing FLAC encoder.", FLAC__StreamEncoderInitStatusString[status]);
    // Init has accepted 1 to 8 channels, so the division is defined. Three channels give 1365
    // frames, 4095 of the 4096 values.
    const int32_t framesPerBlock = 4096 / channelCount;
    FLAC__int32 block[4096];
    for (int32_t start = 0; start < frameCount; start += framesPerBlock) {
        // 5000 stereo frames go out as 2048, 2048 and 904.
        const int32_t count = frameCount - start < framesPerBlock ? frameCount - start : framesPerBlock;
        FLAC__int32* to = block;
        for (int32_t j = 0; j < count; ++j)
            for (int32_t c = 0; c < channelCount; ++c)
                *to++ = outputBits == 24 ? To24(channelPointers.data[c][start + j])
                                         : To16(channelPointers.data[c][start + j]);
        if (!FLAC__stream_encoder_process_interleaved(e, block, uint32_t(count))) {
            if (state.failure)
                RethrowForeign(state.failure);
            ThrowWithName("Error encoding FLAC stream.",
                          FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(e)]);
        }
    }
    // Encodes what libFLAC still buffers and updates the header. The call is explicit because the
    // deleter cannot report a failure.
    if (!FLAC__stream_encoder_finish(e)) {
        if (state.failure)
            RethrowForeign(state.failure);
        ThrowWithName("Error finishing FLAC stream.",
                      FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(e)]);
    }
}
