/*
 * Builds the generator's wave and step tables and runs its Fourier transforms. BuildShapeTables
 * does the set-up once: it sizes the shared GeneratorFFT, fills the one-period basic shapes and
 * then the step shapes. The transform functions at the end share that one GeneratorFFT, while each
 * call borrows its own work buffer from a locked pool, so calls on different threads don't write
 * to the same scratch memory.
 */
#include "audio/generator/ShapeTables.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

#include "core/AlignedArray.h"
#include "core/ScopeGuard.h"
#include "core/YLock.h"

alignas(32) float ShapeTables[BasicShapeCount][ShapeLength];
alignas(32) float PlainRectangleTable[ShapeLength];
alignas(32) float StepShapeTables[StepShapeCount][StepShapeLength];
std::atomic<bool> ShapeTablesBuilt{false};
// Row numbers of these shapes in ShapeTables, -1 until FillBasicShapes has filled the row.
double ShapeTriangle = -1;
double ShapeSine = -1;
double ShapeRectangle = -1;
double ShapeSaw = -1;
YFFT GeneratorFFT;

namespace {

constexpr double kPi = std::numbers::pi;

// A bump shape: v(k) for k = 1..2048 mirrored about sample 2048, the second half negated.
template <class F>
void FillBump(float* t, F v)
{
    // The loop never reaches these two samples, so the zero crossings are set here and v is never
    // asked for k = 0. For k = 1 it writes samples 1, 4095, 4097 and 8191.
    t[0] = 0;
    t[4096] = 0;
    for (int32_t k = 1; k <= 2048; ++k) {
        const float value = static_cast<float>(v(double(k)));
        t[k] = value;
        t[4096 - k] = value;
        t[4096 + k] = -value;
        t[8192 - k] = -value;
    }
}

// Half a turn over 4096 samples, so k = 2048 gives the crest, 1.
double SineOf(double k)
{
    return std::sin(k * kPi / 4096);
}

void FillBasicShapes()
{
    FillBump(ShapeTables[0], [](double k) { return std::pow(k / 2048, 4); });
    FillBump(ShapeTables[1], [](double k) { return k / 2048; });
    ShapeTriangle = 1;
    // Powers above 1 narrow the bump and powers below 1 widen it. At k = 1024 the sine is 0.7071:
    // its 8th power is 0.0625, its 0.2th power about 0.933.
    FillBump(ShapeTables[2], [](double k) { return std::pow(SineOf(k), 8); });
    FillBump(ShapeTables[3], [](double k) { return std::pow(SineOf(k), 4); });
    FillBump(ShapeTables[4], [](double k) {
        const double s = SineOf(k);
        return s * s;
    });
    FillBump(ShapeTables[5], [](double k) { return SineOf(k); });
    ShapeSine = 5;
    for (int32_t i = 0; i < ShapeLength; ++i) {
        const double x = double(i);
        ShapeTables[6][i] = static_cast<float>(0.5 * std::sin(2 * x * kPi / 8192) + 0.3 * std::sin(4 * x * kPi / 8192) +
                                               0.1 * std::sin(8 * x * kPi / 8192));
        // Adds to the row 6 value just stored, so row 6 has to come first in each pass.
        ShapeTables[7][i] = static_cast<float>(double(ShapeTables[6][i]) + 0.05 * std::sin(16 * x * kPi / 8192) +
                                               0.02 * std::sin(32 * x * kPi / 8192));
        // The partials at 2.2 to 2.8 make 1.1 to 1.4 cycles over the table, so the end doesn't
        // meet the start. The fade below brings both ends to 0.
        ShapeTables[8][i] =
            static_cast<float>(0.3 * std::sin(2 * x * kPi / 8192) + 0.2 * std::sin(2.2 * x * kPi / 8192) +
                               0.2 * std::sin(2.4 * x * kPi / 8192) + 0.2 * std::sin(2.6 * x * kPi / 8192) +
                               0.1 * std::sin(2.8 * x * kPi / 8192));
    }
    for (int32_t k = 0; k < 1024; ++k) {
        const float fade = static_cast<float>(double(k) / 1023);
        ShapeTables[8][k] *= fade;
        ShapeTables[8][8191 - k] *= fade;
    }
    FillBump(ShapeTables[9], [](double k) { return std::sqrt(SineOf(k)); });
    FillBump(ShapeTables[10], [](double k) { return std::pow(SineOf(k), 0.2); });

    for (int32_t i = 0; i < ShapeLength; ++i)
        PlainRectangleTable[i] = i < 4096 ? 1.0f : -1.0f;
    float* rect = ShapeTables[11];
    std::copy(PlainRectangleTable, PlainRectangleTable + ShapeLength, rect);
    // Softens each edge of the copy over 16 samples: rect[0] is 0 and rect[15] is 1, rect[4080] is
    // 1 and rect[4095] is 0, then the same below zero. PlainRectangleTable keeps its hard edges.
    for (int32_t k = 0; k <= 15; ++k) {
        rect[k] = static_cast<float>(double(k) / 15);
        rect[4080 + k] = static_cast<float>(double(15 - k) / 15);
        rect[4096 + k] = static_cast<float>(-double(k) / 15);
        rect[8176 + k] = static_cast<float>(-double(15 - k) / 15);
    }
    ShapeRectangle = 11;
    for (int32_t i = 0; i < ShapeLength; ++i) {
        // Falls from 2 towards -2. After clamping the row holds 1 up to sample 2048, crosses 0 at
        // 4096 and holds -1 from 6144.
        const float v = static_cast<float>(2 - double(i) / 2048);
        ShapeTables[12][i] = std::clamp(v, -1.0f, 1.0f);
        ShapeTables[13][i] = static_cast<float>(1 - double(i) / 4096);
    }
    ShapeSaw = 13;
    // The start value is fixed and unsigned arithmetic wraps, so the noise is the same in every
    // run.
    uint32_t s = 0;
    for (int32_t i = 0; i < ShapeLength; ++i) {
        s = s * 214013u + 2531011u;
        uint32_t r = (s >> 16) & 0x7FFFu;
        // Without this the largest draw would map to exactly 1; now the top value is just below
        // it.
        if (r == 32767)
            r = 0;
        ShapeTables[14][i] = static_cast<float>(double(r) * (2.0 / 32767) - 1);
        // Depends on i alone, not on the sample before.
        const uint32_t h = (uint32_t(i) * 1111917978u) ^ 0xCCDD1122u;
        ShapeTables[15][i] = static_cast<float>(double(h % 1000000u) * 0.000002 - 1);
    }
}

// The result lies in [0, 1), so a whole number gives 0, not 1.
double Frac(double y)
{
    return y - std::floor(y);
}

// f gets the index k and x = k / 1023, which reaches exactly 1 at the last sample.
template <class F>
void FillStep(int32_t index, F f)
{
    for (int32_t k = 0; k < StepShapeLength; ++k)
        StepShapeTables[index][k] = static_cast<float>(f(double(k), double(k) / 1023));
}

// The source row must be filled already and must differ from the target, or the second half would
// read values just overwritten.
void Mirror(int32_t target, int32_t source)
{
    for (int32_t k = 0; k < StepShapeLength; ++k)
        StepShapeTables[target][k] = StepShapeTables[source][1023 - k];
}

void Complement(int32_t target, int32_t source)
{
    for (int32_t k = 0; k < StepShapeLength; ++k)
        StepShapeTables[target][k] = static_cast<float>(1 - double(StepShapeTables[source][k]));
}

void FillStepShapes()
{
    FillStep(0, [](double, double) { return 1.0; });
    FillStep(1, [](double, double x) { return x; });
    Mirror(2, 1);
    FillStep(3, [](double, double x) { return x * x; });
    Mirror(4, 3);
    FillStep(5, [](double, double x) { return x * x * x * x; });
    Mirror(6, 5);
    FillStep(7, [](double, double x) { return std::sqrt(x); });
    Mirror(8, 7);
    FillStep(9, [](double, double x) { return std::pow(x, 0.25); });
    Mirror(10, 9);
    FillStep(11, [](double k, double) { return 0.5 * std::sin(k * kPi / 1023 - kPi / 2) + 0.5; });
    Mirror(12, 11);
    // The cosine goes from 0 up to 1 and back, so the ends sit at 0.5^8, about 0.0039, and not at
    // 0.
    FillStep(13, [](double k, double) { return std::pow(0.5 * std::cos(k * kPi / 1023 - kPi / 2) + 0.5, 8); });
    Mirror(14, 13);
    FillStep(15, [](double k, double) { return k <= 511 ? 0.0 : 1.0; });
    Mirror(16, 15);
    FillStep(17, [](double, double x) { return 1 - std::fabs(2 * x - 1); });
    Complement(18, 17);
    FillStep(19, [](double k, double) { return 0.5 * std::sin(2 * k * kPi / 1023 - kPi / 2) + 0.5; });
    Complement(20, 19);
    const double exponents[2] = {1.6, 0.625};
    for (int32_t set = 0; set < 2; ++set) {
        const double e = exponents[set];
        // Set 0 fills rows 21 to 24 and mirrors them into 29 to 32; set 1 fills 25 to 28 and
        // mirrors them into 33 to 36.
        const int32_t first = 21 + 4 * set;
        FillStep(first, [e](double, double x) { return std::pow(x, e); });
        // Repeats the curve m times, each sample weighted by 0.8 rising to 1. For m = 2, e = 1.6
        // and x = 0.75, Frac gives 0.5, so the value is 0.33 * 0.95 = 0.313. At x = 1 Frac is 0,
        // so the row ends on 0.
        for (int32_t m = 2; m <= 4; ++m)
            FillStep(first + m - 1, [e, m](double, double x) { return std::pow(Frac(m * x), e) * (0.8 + 0.2 * x); });
        for (int32_t m = 0; m < 4; ++m)
            Mirror(first + 8 + m, first + m);
    }
}

std::once_flag g_built;

// all records each holder ever made, free the idle ones; the lock guards both.
struct PoolState {
    YCriticalSectionLock lock;
    std::vector<FFTWorkBuffer*> all;
    std::vector<FFTWorkBuffer*> free;
};

PoolState& Pool()
{
    // Never destroyed: holders may still be returned while the process ends.
    static PoolState* state = new PoolState;
    return *state;
}

}  // namespace

void BuildShapeTables()
{
    std::call_once(g_built, [] {
        GeneratorFFT.divideInverse = true;
        GeneratorFFT.scale = 1.0f;
        GeneratorFFT.SetSize(ShapeLength);
        FillBasicShapes();
        // Publishes the transform and the basic shapes to threads that read the flag with acquire.
        // The step shapes come after it, so they are certain only once BuildShapeTables has
        // returned.
        ShapeTablesBuilt.store(true, std::memory_order_release);
        FillStepShapes();
    });
}

FFTWorkBuffer* FFTWorkBufferPool::Take()
{
    PoolState& pool = Pool();
    ScopedLock lock(pool.lock);
    if (!pool.free.empty()) {
        FFTWorkBuffer* holder = pool.free.back();
        pool.free.pop_back();
        return holder;
    }
    FFTWorkBuffer* holder = new FFTWorkBuffer;
    pool.all.push_back(holder);
    // Room for every holder means that push_back in Return doesn't allocate and so cannot throw
    // inside the scope guard.
    pool.free.reserve(pool.all.size());
    return holder;
}

void FFTWorkBufferPool::Return(FFTWorkBuffer*& holder)
{
    if (holder == nullptr)
        return;
    PoolState& pool = Pool();
    ScopedLock lock(pool.lock);
    pool.free.push_back(holder);
    // Clearing the caller's pointer turns a second Return through it into a no-op, so a holder
    // isn't listed twice.
    holder = nullptr;
}

namespace {

// Runs one transform with a pooled buffer; the holder goes back even when allocation fails.
template <class F>
void WithWorkBuffer(F transform)
{
    FFTWorkBuffer* holder = FFTWorkBufferPool::Take();
    ScopeGuard giveBack([&] { FFTWorkBufferPool::Return(holder); });
    // Allocated on a holder's first use and kept for later ones. The size is that of GeneratorFFT
    // at that moment, so the transform must not grow afterwards.
    if (holder->buffer == nullptr && GeneratorFFT.workSize > 0)
        holder->buffer = AlignedAllocate(size_t(GeneratorFFT.workSize));
    transform(holder->buffer);
}

}  // namespace

// BuildShapeTables has to run first, since it gives the transform its size.
void GeneratorForward(float* data)
{
    WithWorkBuffer([data](void* work) { GeneratorFFT.Forward(data, work); });
}

void GeneratorInverse(float* data)
{
    WithWorkBuffer([data](void* work) { GeneratorFFT.Inverse(data, work); });
}

void GeneratorInverseUndivided(float* data)
{
    WithWorkBuffer([data](void* work) { GeneratorFFT.InverseUndivided(data, work); });
}

// Reads from bins and writes to out, where the functions above work on a single block.
void GeneratorInverseBinsUndivided(const float* bins, int32_t count, float* out)
{
    WithWorkBuffer([=](void* work) { GeneratorFFT.InverseBinsUndivided(bins, count, out, work); });
}
