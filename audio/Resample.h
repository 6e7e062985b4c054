#pragma once
// The kernel table of the high-quality resampler: 2464 doubles, entry i = h(i / 128) with
// h(t) = fc · sinc(fc · t) · w(t) over 0 ≤ t < 19.25 input samples, fc = 0.8314723729548406
// (the cutoff as a fraction of the source's Nyquist frequency) and w a Kaiser window of β 10.1
// reaching 0 at t = 19.25. Values between entries are read by linear interpolation. The
// resampling itself is YSampleBuffer::Resample and YSampleBuffer::RenderResampled.

#include <cstdint>

namespace resample {

constexpr int32_t TableEntries = 2464;
constexpr int32_t EntriesPerSample = 128;
constexpr int32_t Taps = 18;  // on each side of the centre tap
constexpr double Cutoff = 0.8314723729548406;

// The table, built once (thread-safe).
const double* KernelTable();
// h(t) by linear interpolation in the table, 0 <= t < 19.
double Kernel(double t);

}  // namespace resample
