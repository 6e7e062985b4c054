/*
 * Runs FFTW's real transforms from one forward and one inverse plan per order, made on first
 * request and kept until exit. GetRealFftPlan fills a process-wide table under the planner mutex
 * and returns pointers into it. The transform functions only read that entry, so they take no lock
 * and keep their scratch data in the caller's work buffer. The buffer's second part stands in for
 * the caller's real array when that is aligned differently from the one planned on.
 */
#include "platform/RealFft.h"

#include <fftw3.h>

#include <cstring>
#include <mutex>

namespace platform {

struct RealFftPlan {
    int32_t size = 0;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    int alignment = 0;  // fftwf_alignment_of of the arrays the plans were made on
};

namespace {

constexpr int32_t MaximumOrder = 24;

std::mutex& PlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The plans of every order, destroyed under the planner mutex at exit.
struct PlanTable {
    RealFftPlan plans[MaximumOrder + 1];
    bool made[MaximumOrder + 1] = {};
    ~PlanTable()
    {
        std::lock_guard<std::mutex> guard(PlannerMutex());
        for (RealFftPlan& plan : plans) {
            if (plan.forward != nullptr)
                fftwf_destroy_plan(plan.forward);
            if (plan.inverse != nullptr)
                fftwf_destroy_plan(plan.inverse);
        }
    }
};

PlanTable& Plans()
{
    static PlanTable table;
    return table;
}

// Layout of the work buffer: N / 2 + 1 complex values, then N floats for input or output that
// is not aligned like the plans' arrays (both start 32-byte aligned).
size_t ComplexBytes(int32_t n)
{
    // Rounding up to 32 keeps the floats behind the spectrum aligned. For n = 8 the 5 complex
    // values take 40 bytes, which become 64; RealFftWorkBytes then adds 32, 96 in all.
    return (size_t(n / 2 + 1) * 2 * sizeof(float) + 31) / 32 * 32;
}

}  // namespace

const RealFftPlan* GetRealFftPlan(int32_t order)
{
    if (order < 1 || order > MaximumOrder)
        return nullptr;
    PlanTable& table = Plans();
    std::lock_guard<std::mutex> guard(PlannerMutex());
    RealFftPlan& plan = table.plans[order];
    if (table.made[order])
        return plan.forward != nullptr && plan.inverse != nullptr ? &plan : nullptr;
    // Set before planning, so a failed order is remembered and later calls return null without
    // trying again.
    table.made[order] = true;
    const int32_t n = 1 << order;
    float* real = fftwf_alloc_real(size_t(n));
    fftwf_complex* complex = fftwf_alloc_complex(size_t(n / 2 + 1));
    if (real != nullptr && complex != nullptr) {
        plan.size = n;
        // FFTW_ESTIMATE plans without touching the arrays, so they may be uninitialised here and
        // freed below; later execute calls bring their own arrays of the same alignment.
        plan.forward = fftwf_plan_dft_r2c_1d(n, real, complex, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        plan.inverse = fftwf_plan_dft_c2r_1d(n, complex, real, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        plan.alignment = fftwf_alignment_of(real);
    }
    fftwf_free(real);
    fftwf_free(complex);
    return plan.forward != nullptr && plan.inverse != nullptr ? &plan : nullptr;
}

int32_t RealFftWorkBytes(const RealFftPlan* plan)
{
    return static_cast<int32_t>(ComplexBytes(plan->size) + size_t(plan->size) * sizeof(float));
}

void RealFftForward(const RealFftPlan* plan, float* data, void* work)
{
    const int32_t n = plan->size;
    fftwf_complex* spectrum = static_cast<fftwf_complex*>(work);
    float* input = data;
    if (fftwf_alignment_of(data) != plan->alignment) {
        input = reinterpret_cast<float*>(static_cast<char*>(work) + ComplexBytes(n));
        std::memcpy(input, data, sizeof(float) * size_t(n));
    }
    // The plan may overwrite its input. That does no harm when the input is data itself, because
    // all n floats of it are rewritten afterwards.
    fftwf_execute_dft_r2c(plan->forward, input, spectrum);
    // Bins 1 … N/2 − 1 already stand as re/im pairs at floats 2 … N − 1: one copy.
    data[0] = spectrum[0][0];
    data[1] = spectrum[n / 2][0];
    std::memcpy(data + 2, spectrum + 1, sizeof(float) * size_t(n - 2));
}

void RealFftInverse(const RealFftPlan* plan, float* data, void* work)
{
    const int32_t n = plan->size;
    fftwf_complex* spectrum = static_cast<fftwf_complex*>(work);
    std::memcpy(spectrum + 1, data + 2, sizeof(float) * size_t(n - 2));
    spectrum[0][0] = data[0];
    // A real signal has no imaginary part at DC or Nyquist, and the work buffer may hold leftovers
    // of an earlier call, so both are set.
    spectrum[0][1] = 0.0f;
    spectrum[n / 2][0] = data[1];
    spectrum[n / 2][1] = 0.0f;
    if (fftwf_alignment_of(data) == plan->alignment) {
        fftwf_execute_dft_c2r(plan->inverse, spectrum, data);
        return;
    }
    float* output = reinterpret_cast<float*>(static_cast<char*>(work) + ComplexBytes(n));
    fftwf_execute_dft_c2r(plan->inverse, spectrum, output);
    std::memcpy(data, output, sizeof(float) * size_t(n));
}

void RealFftInverseBins(const RealFftPlan* plan, const float* bins, int32_t count, float* out, void* work)
{
    const int32_t n = plan->size;
    fftwf_complex* spectrum = static_cast<fftwf_complex*>(work);
    spectrum[0][0] = 0.0f;
    spectrum[0][1] = 0.0f;
    std::memcpy(spectrum + 1, bins, sizeof(float) * 2 * size_t(count));
    // Clears bins count + 1 to N/2, Nyquist included. With N = 8 and count = 2, bins 1 and 2 are
    // copied and bins 3 and 4 zeroed.
    std::memset(spectrum + 1 + count, 0, sizeof(fftwf_complex) * size_t(n / 2 - count));
    if (fftwf_alignment_of(out) == plan->alignment) {
        fftwf_execute_dft_c2r(plan->inverse, spectrum, out);
        return;
    }
    float* output = reinterpret_cast<float*>(static_cast<char*>(work) + ComplexBytes(n));
    fftwf_execute_dft_c2r(plan->inverse, spectrum, output);
    std::memcpy(out, output, sizeof(float) * size_t(n));
}

}  // namespace platform
