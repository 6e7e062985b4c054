// The FLAC reader on libFLAC's stream decoder. Every channel is collected as 32-bit integers
// scaled to the full 32-bit range; the stream's parameters are checked and the samples turned
// into floats when the stream is done. No C++ exception crosses libFLAC: the callbacks catch
// everything, keep it and abort, and the loader rethrows it.

#include <FLAC/stream_decoder.h>

#include <cmath>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "audio/YSampleBuffer.h"
#include "core/YException.h"
#include "core/YStream.h"

namespace {

// What the callbacks and LoadFLAC share during one decode. The stream belongs to the caller; the
// sample vectors grow block by block and reach the YSampleBuffer only after the decode has
// succeeded.
struct FlacDecodeState {
    YStream* stream = nullptr;
    std::vector<std::vector<int32_t>> channelSamples;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    // Lifts a sample to the full 32-bit range: 65536 for 16 bits, 256 for 24 bits, 1 for 32 bits.
    uint32_t multiplier = 1;
    int32_t frameLimit = 0;
    uint64_t totalSamples = 0;
    // The first thing LoadFLAC looks at after decoding; empty when no callback kept an exception.
    std::exception_ptr failure;

    // The fields start at 0, so a stream that never delivered its stream info is out of range as
    // well. With at least one channel, the code behind this check can use the first channel's
    // length as the frame count.
    bool ParametersInRange() const
    {
        return bitsPerSample >= 8 && bitsPerSample <= 64 && sampleRate >= 11000 && sampleRate <= 9999999 &&
               channels >= 1 && channels <= 8;
    }
};

// libFLAC hands back the pointer given at initialisation, which LoadFLAC sets to its local state.
FlacDecodeState& StateOf(void* client)
{
    return *static_cast<FlacDecodeState*>(client);
}

FLAC__StreamDecoderReadStatus ReadCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
{
    FlacDecodeState& state = StateOf(client);
    try {
        if (*bytes == 0)
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        // The request is capped at 2^31 - 1 bytes. Delivering less than asked is allowed; the
        // decoder calls again for the rest.
        const int64_t asked = *bytes > 0x7FFFFFFF ? 0x7FFFFFFF : int64_t(*bytes);
        const int64_t got = state.stream->Read(buffer, asked);
        *bytes = size_t(got > 0 ? got : 0);
        return got <= 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    } catch (...) {
        // The exception is kept here and rethrown by LoadFLAC once the decoder has been deleted.
        state.failure = std::current_exception();
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
}

FLAC__StreamDecoderSeekStatus SeekCallback(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client)
{
    try {
        // A larger offset would turn negative in the cast to int64_t.
        if (offset > uint64_t(INT64_MAX))
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        StateOf(client).stream->Seek(int64_t(offset), YStream::FromStart);
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    } catch (...) {
        // A stream that cannot seek is a plain seek failure for the decoder.
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
}

FLAC__StreamDecoderTellStatus TellCallback(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client)
{
    try {
        const int64_t position = StateOf(client).stream->GetPosition();
        *offset = FLAC__uint64(position > 0 ? position : 0);
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    } catch (...) {
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    }
}

FLAC__StreamDecoderLengthStatus LengthCallback(const FLAC__StreamDecoder*, FLAC__uint64* length, void* client)
{
    try {
        const int64_t size = StateOf(client).stream->GetSize();
        *length = FLAC__uint64(size > 0 ? size : 0);
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    } catch (...) {
        return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
    }
}

// When the stream cannot tell whether it has ended, the answer is yes, so the decoder does not go
// on asking.
FLAC__bool EofCallback(const FLAC__StreamDecoder*, void* client)
{
    try {
        return StateOf(client).stream->IsEnd();
    } catch (...) {
        return true;
    }
}

// Appends one decoded block to each channel. MetadataCallback has to come first, since it sets the
// channel count and creates the vectors that are filled here.
FLAC__StreamDecoderWriteStatus WriteCallback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                             const FLAC__int32* const buffer[], void* client)
{
    FlacDecodeState& state = StateOf(client);
    try {
        // Parameters already out of range give the same failure after the whole stream:
        // stopping now spares decoding what would be thrown away.
        if (!state.ParametersInRange())
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        const uint32_t blockSize = frame->header.blocksize;
        const int64_t before = int64_t(state.channelSamples[0].size());
        // Checked before the vectors grow, so a block over the limit costs no memory. The
        // exception it throws is kept below and gives the caller the message about the length.
        CheckAudioSampleLimit(state.channels, before + blockSize);
        // A frame may carry fewer channels than the stream info: the missing ones read zeros.
        const int32_t present =
            int32_t(frame->header.channels) < state.channels ? int32_t(frame->header.channels) : state.channels;
        for (int32_t c = 0; c < state.channels; ++c) {
            std::vector<int32_t>& out = state.channelSamples[size_t(c)];
            const size_t start = out.size();
            // All channels grow by the same block size, including those the frame does not carry,
            // so they stay equally long and channel 0 can stand for the frame count.
            out.resize(start + blockSize);
            int32_t* to = out.data() + start;
            if (c >= present) {
                for (uint32_t i = 0; i < blockSize; ++i)
                    to[i] = 0;
                continue;
            }
            const FLAC__int32* from = buffer[c];
            const uint32_t multiplier = state.multiplier;
            // Multiplied as unsigned, so that large values wrap instead of overflowing a signed
            // integer. A 16-bit -1 becomes 0xFFFF0000, which is -65536 as int32.
            for (uint32_t i = 0; i < blockSize; ++i)
                to[i] = int32_t(uint32_t(from[i]) * multiplier);
        }
        // Reaching the limit is enough to abort, so a load that succeeds has fewer frames than
        // frameLimit. LoadFLAC relies on this when it casts the count to int32_t.
        if (int64_t(state.channelSamples[0].size()) >= state.frameLimit)
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    } catch (...) {
        state.failure = std::current_exception();
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
}

void MetadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
{
    FlacDecodeState& state = StateOf(client);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    try {
        const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
        // A zero means "not given" and leaves the value that was there, which is 0 at the start
        // and later fails the range check.
        if (info.sample_rate != 0)
            state.sampleRate = int32_t(info.sample_rate);
        if (info.channels != 0)
            state.channels = int32_t(info.channels);
        if (info.bits_per_sample != 0)
            state.bitsPerSample = int32_t(info.bits_per_sample);
        state.totalSamples = info.total_samples;
        state.channelSamples.resize(size_t(state.channels));
        // The bounds keep the shift between 1 and 28. At 32 bits the samples already fill the
        // range, and for 0 bits a shift by 32 would be undefined.
        state.multiplier =
            state.bitsPerSample >= 4 && state.bitsPerSample <= 31 ? 1u << (32 - state.bitsPerSample) : 1u;
        // Room for the whole stream, as far as the limits allow, so that long files grow once.
        if (state.ParametersInRange() && state.totalSamples > 0) {
            // The total is just a claim in the header, so it is cut to both limits before memory
            // is reserved. With a sample limit of 2000 and two channels, at most 1000 frames are
            // reserved for each.
            uint64_t frames = state.totalSamples;
            const uint64_t byLimit = uint64_t(GetAudioSampleLimit()) / uint64_t(state.channels);
            if (frames > byLimit)
                frames = byLimit;
            if (frames > uint64_t(state.frameLimit))
                frames = uint64_t(state.frameLimit);
            for (std::vector<int32_t>& samples : state.channelSamples)
                samples.reserve(size_t(frames));
        }
    } catch (...) {
        state.failure = std::current_exception();
    }
}

void ErrorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
{
    // Lost sync, bad headers and CRC mismatches are skipped by the decoder.
}

// Lets unique_ptr free the decoder on each way out of LoadFLAC, including the throws.
struct DecoderDeleter {
    void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

// Memory failures are turned into a YException, so that callers see the kind of error the loader
// throws elsewhere. Other exceptions go on unchanged.
[[noreturn]] void Rethrow(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        ThrowException("Out of memory.");
    }
}

}  // namespace

// Decodes the whole stream into the local state and copies it to the buffer afterwards. The
// members are first written after the last check of the decoded stream, so a stream that fails to
// decode leaves the buffer as it was.
void YSampleBuffer::LoadFLAC(YStream& stream, int32_t frameLimit)
{
    FlacDecodeState state;
    {
        std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
        if (!decoder)
            ThrowException("Error allocating FLAC decoder.");
        // The state is filled before initialisation, because the callbacks get its address, and it
        // is declared outside this block so that it outlives the decoder.
        state.stream = &stream;
        state.frameLimit = frameLimit;
        if (FLAC__stream_decoder_init_stream(decoder.get(), &ReadCallback, &SeekCallback, &TellCallback,
                                             &LengthCallback, &EofCallback, &WriteCallback, &MetadataCallback,
                                             &ErrorCallback, &state) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            ThrowException("Error initializing FLAC decoder.");
        const bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder.get()) != 0;
        decoder.reset();
        // This comes before the general check: a callback that aborts also makes the decode fail,
        // and the specific message would be lost behind "Could not load FLAC file."
        if (state.failure)
            Rethrow(state.failure);
        if (!processed || !state.ParametersInRange() || state.channelSamples.size() != size_t(state.channels))
            ThrowException("Could not load FLAC file.");
    }
    const size_t frameCount = state.channelSamples[0].size();
    bitsPerSample = state.bitsPerSample;
    // Memory of the right shape is reused; otherwise it is set up anew. The rate test is written
    // as a negated "less than", so that a NaN rate in the buffer counts as different.
    if (state.channels != channels || int64_t(frameCount) != frames ||
        !(std::fabs(double(state.sampleRate) - sampleRate) < 1e-10) || borrowed ||
        channelPointers.count != state.channels) {
        Clear();
        sampleRate = state.sampleRate;
        SetSize(state.channels, static_cast<int32_t>(frameCount));
    }
    for (int32_t c = 0; c < state.channels; ++c) {
        const std::vector<int32_t>& from = state.channelSamples[size_t(c)];
        float* to = channelPointers.data[c];
        // Bounds the copy by the channel's own length, so a shorter vector is never read past its
        // end.
        const size_t n = from.size() < frameCount ? from.size() : frameCount;
        // The product is taken in double, because a float cannot hold 32-bit integers exactly. The
        // lowest value, -2147483648, comes to just below -1 and rounds to -1.0f; a 16-bit 32767
        // arrives as 2147418112 and gives about 0.99997.
        for (size_t i = 0; i < n; ++i)
            to[i] = float(double(from[i]) * (1.0 / 2147483647.0));
    }
}
