// The MP3 reader on libmad's synchronous decoder. The stream is copied into memory once with
// MAD_BUFFER_GUARD zero bytes after it (without them libmad loses the last frame) and handed to
// the decoder as one block; decoded channels grow geometrically and are copied into the buffer
// once at the end. No C++ exception crosses libmad: the output callback catches everything,
// keeps it and stops the decoder.

#include <mad.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "audio/YSampleBuffer.h"
#include "core/YException.h"
#include "core/YStream.h"

namespace {

struct Mp3DecodeState {
    const unsigned char* data = nullptr;
    size_t remaining = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    // Both channels always hold the same count: a mono frame after stereo ones gives channel 1
    // a copy of channel 0's new samples, a stereo frame after mono ones first copies channel 0
    // into channel 1.
    std::vector<float> samples[2];
    bool secondChannel = false;
    std::exception_ptr failure;
};

inline float ToFloat(mad_fixed_t value)
{
    float v = float(double(value) * (1.0 / double(1L << MAD_F_FRACBITS)));
    return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
}

mad_flow InputCallback(void* client, mad_stream* stream)
{
    Mp3DecodeState& state = *static_cast<Mp3DecodeState*>(client);
    if (state.remaining == 0)
        return MAD_FLOW_STOP;
    mad_stream_buffer(stream, state.data, state.remaining);
    state.remaining = 0;
    return MAD_FLOW_CONTINUE;
}

mad_flow OutputCallback(void* client, const mad_header*, mad_pcm* pcm)
{
    Mp3DecodeState& state = *static_cast<Mp3DecodeState*>(client);
    try {
        state.sampleRate = int32_t(pcm->samplerate);
        state.channels = pcm->channels >= 2 ? 2 : 1;
        const size_t before = state.samples[0].size();
        const size_t length = pcm->length;
        CheckAudioSampleLimit(state.channels == 2 || state.secondChannel ? 2 : 1, int64_t(before + length));
        if (state.channels == 2 && !state.secondChannel) {
            state.samples[1] = state.samples[0];
            state.secondChannel = true;
        }
        for (int c = 0; c < (state.secondChannel ? 2 : 1); ++c) {
            std::vector<float>& out = state.samples[c];
            if (out.capacity() < before + length) {
                size_t capacity = out.capacity() < 4096 ? 4096 : out.capacity();
                while (capacity < before + length)
                    capacity *= 2;
                out.reserve(capacity);
            }
            out.resize(before + length);
            const mad_fixed_t* from = pcm->samples[c < pcm->channels ? c : 0];
            float* to = out.data() + before;
            for (size_t i = 0; i < length; ++i)
                to[i] = ToFloat(from[i]);
        }
        return MAD_FLOW_CONTINUE;
    } catch (...) {
        state.failure = std::current_exception();
        return MAD_FLOW_STOP;
    }
}

mad_flow ErrorCallback(void*, mad_stream*, mad_frame*)
{
    // Damaged frames are skipped.
    return MAD_FLOW_CONTINUE;
}

}  // namespace

void YSampleBuffer::LoadMP3(YStream& stream)
{
    Clear();
    // Exactly the bytes from the position to the end (a device that reports no size reads as
    // empty), then the guard.
    int64_t size = stream.GetSize() - stream.GetPosition();
    if (size < 0)
        size = 0;
    std::vector<unsigned char> input;
    try {
        input.resize(size_t(size) + MAD_BUFFER_GUARD);
    } catch (const std::bad_alloc&) {
        ThrowException("Out of memory.");
    }
    size_t filled = 0;
    while (filled < size_t(size)) {
        const int64_t got = stream.Read(input.data() + filled, int64_t(size_t(size) - filled));
        if (got <= 0)
            break;
        filled += size_t(got);
    }
    std::memset(input.data() + filled, 0, input.size() - filled);

    Mp3DecodeState state;
    state.data = input.data();
    state.remaining = filled > 0 ? filled + MAD_BUFFER_GUARD : 0;
    mad_decoder decoder;
    mad_decoder_init(&decoder, &state, &InputCallback, nullptr, nullptr, &OutputCallback, &ErrorCallback, nullptr);
    mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
    mad_decoder_finish(&decoder);
    if (state.failure) {
        try {
            std::rethrow_exception(state.failure);
        } catch (const std::bad_alloc&) {
            ThrowException("Out of memory.");
        }
    }
    const size_t frameCount = state.samples[0].size();
    if (frameCount < 1)
        ThrowException("Empty or incompatible mp3 file.");
    try {
        sampleRate = state.sampleRate;
        SetSize(state.channels, static_cast<int32_t>(frameCount));
        for (int32_t c = 0; c < state.channels; ++c)
            std::memcpy(channelPointers.data[c], state.samples[c].data(), sizeof(float) * frameCount);
    } catch (...) {
        Clear();
        throw;
    }
}
