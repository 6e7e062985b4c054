// Resampling: the high-quality windowed-sinc path (37 taps, kernel from a table) and the block
// renderer with four-point cubic interpolation, gain, an optional gain curve, pan and width.

#include "audio/Resample.h"

#include <cmath>
#include <cstring>

#include "audio/GainCurve.h"
#include "audio/ResampleKernel.h"
#include "audio/YSampleBuffer.h"
#include "dsp/FloatKernels.h"
#include "dsp/Interpolation.h"

namespace resample {

namespace {

constexpr double Beta = 10.1;
// Equals TableEntries / EntriesPerSample, 2464 / 128, so the window closes exactly where the table
// ends. The three constants have to change together.
constexpr double HalfWidth = 19.25;

// Modified Bessel function I0 by its power series, the sum of ((x/2)^j / j!)². term holds the
// unsquared factor, so each round needs one multiplication and no factorial. For x = 2 the sum
// runs 1, 2, 2.25, 2.2778 and so on towards 2.2796; x = 0 stops after one round with 1.
double BesselI0Series(double x)
{
    double sum = 1.0;
    double term = 1.0;
    const double h = x / 2;
    for (int j = 1; j < 200; ++j) {
        term *= h / j;
        const double t2 = term * term;
        sum += t2;
        if (t2 < 1e-17 * sum)
            break;
    }
    return sum;
}

struct Table {
    double entries[TableEntries];
    Table()
    {
        const double i0Beta = BesselI0Series(Beta);
        for (int32_t i = 0; i < TableEntries; ++i) {
            const double t = double(i) / EntriesPerSample;
            const double x = Cutoff * t;
            // sin(πx) / (πx) is 0 / 0 at the centre, so entry 0 takes the limit 1 instead.
            const double sinc = i == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double r = t / HalfWidth;
            const double w = BesselI0Series(Beta * std::sqrt(std::fmax(0.0, 1.0 - r * r))) / i0Beta;
            entries[i] = Cutoff * sinc * w;
        }
        entries[0] = Cutoff;
        // A Kaiser window ends at 1 / I0(β), not at 0. Forcing the last entry to 0 lets the
        // interpolated kernel run out without a step, matching the zero that the phase table
        // assumes past the end.
        entries[TableEntries - 1] = 0.0;
    }
};

}  // namespace

const double* KernelTable()
{
    static const Table table;
    return table.entries;
}

// There is no range check: t must not be negative, so callers use the kernel's symmetry for the
// other side. t = 1/256 gives scaled = 0.5 and the mean of entries 0 and 1. Below t = 19 the
// highest entry read is 2432, inside the table.
double Kernel(double t)
{
    const double* table = KernelTable();
    const double scaled = t * EntriesPerSample;
    const int32_t k = int32_t(scaled);
    return table[k] + (table[k + 1] - table[k]) * (scaled - k);
}

}  // namespace resample

namespace {

constexpr int32_t BlockFrames = 1024;
constexpr int32_t History = resample::Taps;
// The last whole position in a block is b + 1023 and reads up to sample b + 1041; the window
// reaches b + 1042, so no tap leaves it.
constexpr int32_t LookAhead = resample::Taps + 1;

// The high-quality path for one channel: a window of 18 history samples and a block of 1024 new
// input samples plus 19 of look-ahead; 37 taps per output, summed in double (ResampleWindow).
void ResampleChannel(const float* input, int32_t oldFrames, float* output, int32_t newFrames, double step)
{
    float window[History + BlockFrames + LookAhead];
    // The input counts as silent before its first sample, which gives the taps left of position 0
    // something to read.
    std::memset(window, 0, sizeof(float) * History);
    const resample::PhaseTable& table = resample::GetPhaseTable();
    double position = 0;
    int32_t out = 0;
    // b is 64 bits wide so that adding a block near the end of a very long input cannot overflow.
    for (int64_t b = 0; b < oldFrames && out < newFrames; b += BlockFrames) {
        for (int32_t i = 0; i < BlockFrames + LookAhead; ++i)
            window[History + i] = b + i < oldFrames ? input[b + i] : 0.0f;
        const int64_t left = oldFrames - b;
        const double end = double(b + (left < BlockFrames ? left : BlockFrames));
        // position carries over from block to block and stays absolute in input samples. The base
        // b − History says that window[0] is input sample b − 18; end stops the loop before a
        // position whose taps this window may not hold.
        out += ResampleWindow(&table, window, b - History, &position, step, end, output + out, newFrames - out);
        // window[1024 + i] is input sample b + 1024 − 18 + i, just what the next block needs as
        // its history.
        std::memcpy(window, window + BlockFrames, sizeof(float) * History);
    }
    // With no input frames the loop above never runs and the whole output becomes silence.
    for (; out < newFrames; ++out)
        output[out] = 0.0f;
}

}  // namespace

void YSampleBuffer::Resample(int32_t newFrames, ResampleOptions options)
{
    if (newFrames == frames)
        return;
    // Rendering goes to a separate buffer because this one is still being read; it may be cleared
    // only once all channels are done.
    YSampleBuffer result;
    result.Configure(channels, sampleRate, newFrames, false);
    // Input samples per output sample: 48000 frames made into 24000 give a step of 2. The sample
    // rate stays as it was, so the duration changes. With options.level the same ratio is the
    // gain, which keeps the sum of the samples about constant.
    const double step = newFrames > 0 ? double(frames) / double(newFrames) : 0.0;
    const float levelFactor = options.level ? float(step) : 1.0f;
    if (options.highQuality) {
        for (int32_t c = 0; c < channels; ++c) {
            ResampleChannel(channelPointers.data[c], frames, result.channelPointers.data[c], newFrames, step);
            if (options.level && std::fabs(double(levelFactor) - 1.0) >= 1e-10)
                ScaleBuffer(result.channelPointers.data[c], result.channelPointers.data[c], newFrames, levelFactor);
        }
    } else {
        result.RenderResampled(0, newFrames, *this, 0.0, step, levelFactor, 0.0f, 1.0f, nullptr, false);
    }
    // The result's blocks move over: both lists, the shape and the rate; this buffer owns them.
    Clear();
    name = YString();
    channelPointers = result.channelPointers;
    blockPointers = result.blockPointers;
    channels = result.channels;
    sampleRate = result.sampleRate;
    frames = result.frames;
    borrowed = false;
    // Until this call both objects hold the same block pointers, so it has to come before result
    // goes out of scope.
    result.Detach();
}

namespace {

// Writes rendered frames read from the source at position, position + step, ... into the
// destination's first destinationChannels channels from destinationOffset on, as RenderResampled
// says.
void RenderInterpolated(YSampleBuffer& destination, int32_t destinationOffset, int32_t destinationChannels,
                        int32_t rendered, const YSampleBuffer& source, double position, double step, float gain,
                        float pan, float width, const GainCurve* curve, bool add)
{
    // The stack blocks hold 1024 values, so rendered must not exceed BlockFrames; RenderResampled
    // splits longer requests before it calls.
    alignas(32) float curveBlock[BlockFrames];
    const float* curveValues = nullptr;
    if (curve != nullptr) {
        curve->Render(curveBlock, position, step, rendered);
        ScaleBuffer(curveBlock, curveBlock, rendered, gain);
        curveValues = curveBlock;
        // The gain is already in the curve values, and PanStereo receives both, so leaving it
        // would apply it twice.
        gain = 1.0f;
    }
    alignas(32) float interpolated[2][BlockFrames];
    const int32_t sourceChannels =
        source.channels < source.channelPointers.count ? source.channels : source.channelPointers.count;
    // Source channels repeat when the destination has more: four channels fed from two read 0, 1,
    // 0, 1. A source without channels renders silence, which also avoids a modulo by zero.
    auto interpolate = [&](int32_t channel, float* out) {
        if (sourceChannels <= 0)
            std::memset(out, 0, sizeof(float) * size_t(rendered));
        else
            CubicInterpolateBuffer(out, rendered, source.channelPointers.data[channel % sourceChannels],
                                   source.frames - 2, position, step);
    };
    auto write = [&](float* d, const float* s) {
        if (curveValues != nullptr) {
            if (add)
                AccumulateProduct(d, s, curveValues, rendered);
            else
                MultiplyBuffers(d, s, curveValues, rendered);
        } else if (add) {
            AccumulateScaled(d, s, rendered, gain);
        } else {
            ScaleBuffer(d, s, rendered, gain);
        }
    };
    float* d0 = destination.channelPointers.data[0] + destinationOffset;
    // Pan and width act only on a two-channel destination; for other channel counts they are
    // ignored.
    if (destinationChannels == 2 && (std::fabs(pan) >= 1e-10f || std::fabs(width - 1.0f) >= 1e-10f)) {
        float* d1 = destination.channelPointers.data[1] + destinationOffset;
        interpolate(0, interpolated[0]);
        const bool mono = sourceChannels < 2;
        if (!mono)
            interpolate(1, interpolated[1]);
        // A mono source feeds both sides from one interpolated block, with width 0 since it has no
        // side signal.
        PanStereo(d0, d1, interpolated[0], mono ? interpolated[0] : interpolated[1], rendered, gain, pan,
                  mono ? 0.0f : width, add, curveValues);
    } else if (destinationChannels == 2 && sourceChannels < 2) {
        float* d1 = destination.channelPointers.data[1] + destinationOffset;
        interpolate(0, interpolated[0]);
        if (curveValues != nullptr) {
            if (add)
                AccumulateProductToPair(d0, d1, interpolated[0], curveValues, rendered);
            else
                MultiplyBuffersToPair(d0, d1, interpolated[0], curveValues, rendered);
        } else if (add) {
            AccumulateScaledToPair(d0, d1, interpolated[0], rendered, gain);
        } else {
            ScaleBufferToPair(d0, d1, interpolated[0], rendered, gain);
        }
    } else {
        for (int32_t c = 0; c < destinationChannels; ++c) {
            interpolate(c, interpolated[0]);
            write(destination.channelPointers.data[c] + destinationOffset, interpolated[0]);
        }
    }
}

}  // namespace

double YSampleBuffer::RenderResampled(int32_t destinationOffset, int32_t frameCount, const YSampleBuffer& source,
                                      double position, double step, float gain, float pan, float width,
                                      const GainCurve* curve, bool add)
{
    // Each piece returns the position at which the next one starts: 2500 frames run as 1024, 1024
    // and a last 452.
    while (frameCount > BlockFrames) {
        position =
            RenderResampled(destinationOffset, BlockFrames, source, position, step, gain, pan, width, curve, add);
        destinationOffset += BlockFrames;
        frameCount -= BlockFrames;
    }
    // Frames before the destination's start are skipped, but the source still advances. An offset
    // of −100 with 300 frames and step 0.5 moves the position by 50 and leaves 200 frames at
    // offset 0.
    if (destinationOffset < 0) {
        const int32_t skipped = -destinationOffset < frameCount ? -destinationOffset : frameCount;
        position += skipped * step;
        frameCount -= skipped;
        destinationOffset = 0;
        if (frameCount <= 0)
            return position;
    }
    const int32_t destinationChannels = channels < channelPointers.count ? channels : channelPointers.count;
    int32_t room = frames - destinationOffset < frameCount ? frames - destinationOffset : frameCount;
    if (room < 0)
        room = 0;
    if (position < 0) {
        // Frames that fall before the source's start: position −3 with step 2 gives ceil(1.5) = 2
        // silent frames, then position 1. The negated comparison below also catches a NaN, which
        // must not reach the integer cast.
        double ahead = step > 0 ? std::ceil(-position / step) : double(frameCount);
        if (!(ahead < double(frameCount)))
            ahead = frameCount;
        const int32_t lead = int32_t(ahead);
        if (!add)
            for (int32_t c = 0; c < destinationChannels; ++c)
                std::memset(channelPointers.data[c] + destinationOffset, 0,
                            sizeof(float) * size_t(lead < room ? lead : room));
        position += lead * step;
        if (!(position >= 0))
            position = 0;
        frameCount -= lead;
        destinationOffset += lead;
        room = room > lead ? room - lead : 0;
        if (frameCount <= 0)
            return position;
    }
    // Counts the frames whose position stays below the last source frame: 1000 source frames from
    // position 0 at step 0.5 give floor(999 / 0.5) = 1998.
    double available = std::floor((double(float(source.frames)) - position - 1) / step);
    if (!(available > 0))
        available = 0;
    const int32_t fromSource = available < double(frameCount) ? int32_t(available) : frameCount;
    const int32_t rendered = fromSource < room ? fromSource : room;
    if (rendered > 0 && destinationChannels > 0)
        RenderInterpolated(*this, destinationOffset, destinationChannels, rendered, source, position, step, gain, pan,
                           width, curve, add);
    // When overwriting, the rest of the range is cleared so that no old samples remain after the
    // source runs out; when adding, silence needs no write.
    if (!add && room > rendered)
        for (int32_t c = 0; c < destinationChannels; ++c)
            std::memset(channelPointers.data[c] + destinationOffset + (rendered > 0 ? rendered : 0), 0,
                        sizeof(float) * size_t(room - (rendered > 0 ? rendered : 0)));
    // Advances by fromSource, not rendered, so frames that found no room in the destination still
    // consume source.
    return position + fromSource * step;
}
