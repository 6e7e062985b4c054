/*
 * Runs real transforms through the platform's shared plans. SetSize must come first: it fetches
 * the plan and allocates the work buffer, and without a plan the transforms return at once. The
 * const forms use the caller's work buffer and change no member, so threads can share one object.
 */
#include "audio/YFFT.h"

#include <algorithm>

#include "core/AlignedArray.h"
#include "core/YException.h"
#include "dsp/FloatKernels.h"
#include "platform/RealFft.h"

void YFFT::Release()
{
    workSize = 0;
    spec = nullptr;
    AlignedFree(work);
    work = nullptr;
}

void YFFT::SetSize(int32_t n)
{
    if (n == size)
        return;
    Release();
    order = 0;
    // Counts the halvings down to 1: 1024 gives order 10.
    for (int32_t m = n; m >= 2; m /= 2)
        ++order;
    size = n;
    if (n < 2)
        return;
    spec = platform::GetRealFftPlan(order);
    if (spec == nullptr) {
        // With the size back at 0, asking for the same size again retries instead of returning
        // early.
        size = 0;
        ThrowException("Out of memory.");
    }
    workSize = platform::RealFftWorkBytes(spec);
    EnsureWork();
}

void YFFT::EnsureWork()
{
    if (work == nullptr && workSize > 0) {
        try {
            work = AlignedAllocate(size_t(workSize));
        } catch (const std::bad_alloc&) {
            ThrowException("Out of memory.");
        }
    }
}

void YFFT::Forward(float* data)
{
    if (spec == nullptr)
        return;
    // Allocates again if the buffer is missing, for instance after SetSize threw on it.
    EnsureWork();
    platform::RealFftForward(spec, data, work);
}

void YFFT::Inverse(float* data)
{
    if (spec == nullptr)
        return;
    EnsureWork();
    platform::RealFftInverse(spec, data, work);
    if (divideInverse)
        ScaleBuffer(data, data, size, 1.0f / float(size));
}

void YFFT::Forward(float* data, void* workBuffer) const
{
    if (spec == nullptr)
        return;
    platform::RealFftForward(spec, data, workBuffer);
}

void YFFT::Inverse(float* data, void* workBuffer) const
{
    if (spec == nullptr)
        return;
    platform::RealFftInverse(spec, data, workBuffer);
    if (divideInverse)
        ScaleBuffer(data, data, size, 1.0f / float(size));
}

void YFFT::InverseUndivided(float* data, void* workBuffer) const
{
    if (spec != nullptr)
        platform::RealFftInverse(spec, data, workBuffer);
}

void YFFT::InverseBinsUndivided(const float* bins, int32_t count, float* out, void* workBuffer) const
{
    // Size 8 allows 3 bins; sizes below 4 allow none.
    count = std::clamp(count, 0, size / 2 - 1 > 0 ? size / 2 - 1 : 0);
    if (spec != nullptr) {
        platform::RealFftInverseBins(spec, bins, count, out, workBuffer);
        return;
    }
    // Slots 0 and 1 hold DC and Nyquist and stay zero, so bin 1 starts at slot 2.
    std::fill(out, out + size, 0.0f);
    std::copy(bins, bins + 2 * count, out + 2);
}
