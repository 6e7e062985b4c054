#pragma once
// Scalar models of the forms of CubicInterpolateBuffer, for the tests and the fuzz target: the
// position list of one long call, and the values each form gives at each position.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace interpolationmodel {

inline constexpr int64_t ModelInt64Max = std::numeric_limits<int64_t>::max();
inline constexpr int64_t ModelInt64Min = std::numeric_limits<int64_t>::min();

inline int64_t ModelFixed(double samples)
{
    const double v = samples * 4294967296.0;
    if (!(std::fabs(v) < 0x1p63))
        return ModelInt64Min;
    return static_cast<int64_t>(v);
}

inline int64_t ModelAdd(int64_t a, int64_t b)
{
    if (b > 0 && a > ModelInt64Max - b)
        return ModelInt64Max;
    if (b < 0 && a < ModelInt64Min - b)
        return ModelInt64Min;
    return a + b;
}

struct PositionList {
    std::vector<int64_t> written;
    int count = 0;
    int64_t next = 0;
};

// FillPositionList's contract: entries until capacity or until a successor exceeds limit, the
// additions saturating.
inline PositionList ModelFillPositionList(int capacity, int64_t start, int64_t step, int64_t limit)
{
    PositionList list{{}, capacity, start};
    for (int i = 0; i < capacity; ++i) {
        list.written.push_back(list.next);
        list.next = ModelAdd(list.next, step);
        if (list.next > limit) {
            list.count = i;
            break;
        }
    }
    return list;
}

// The positions the call interpolates (one long list), with the zeros that follow implied.
inline std::vector<int64_t> ModelPositions(int outCount, int srcCount, double start, double step)
{
    const int64_t limit = ModelFixed(srcCount), delta = ModelFixed(step);
    std::vector<int64_t> positions;
    int64_t p = ModelFixed(start);
    for (int i = 0; i < outCount; ++i) {
        if (p > limit && i > 0)
            break;
        positions.push_back(p);
        p = ModelAdd(p, delta);
    }
    if (!positions.empty() && positions[0] > limit && positions.size() == 1)
        positions.clear();
    return positions;
}

struct Samples4 {
    float a, b, c, e;
};

inline Samples4 Neighbours(const float* src, int64_t position)
{
    const int32_t k = static_cast<int32_t>(position >> 32);
    return {src[k - 1], src[k], src[k + 1], src[k + 2]};
}

inline float PlainCubic(Samples4 s, float f)
{
    const float C = (s.c - s.a) * 0.5f;
    const float B = ((s.c + s.c) + s.a) - ((s.b * 5.0f) + s.e) * 0.5f;
    const float A = (s.e + (((s.b - s.c) * 3.0f) - s.a)) * 0.5f;
    const float f2 = f * f;
    return s.b + (((f2 * B) + (f * (f2 * A))) + (f * C));
}

inline float FusedCubic(Samples4 s, float f)
{
    const float C = (s.c - s.a) * 0.5f;
    const float B = std::fma(std::fma(s.b, 5.0f, s.e), -0.5f, (s.c + s.c) + s.a);
    const float A = (std::fma(s.b - s.c, 3.0f, -s.a) + s.e) * 0.5f;
    const float f2 = f * f;
    return s.b + std::fma(f, C, std::fma(f, f2 * A, f2 * B));
}

inline float OneRoundingFraction(int64_t position)
{
    return static_cast<float>(static_cast<uint32_t>(position)) * 0x1p-32f;
}

inline float TwoRoundingFraction(int64_t position)
{
    const uint32_t low = static_cast<uint32_t>(position);
    float f = static_cast<float>(static_cast<int32_t>(low & 0x7FFFFFFF));
    if (low & 0x80000000u)
        f += 0x1p31f;
    return f * 0x1p-32f;
}

enum class Form { Baseline, Avx2, Avx512 };

// What the form writes for the whole call: the baseline rounds every position the same way; the
// AVX2 form takes groups of 8 and 4 in each chunk of 1024 and fuses the chunk's last n mod 4, and
// the AVX-512 form gives the AVX2 form's values.
inline std::vector<float> Model(Form form, int outCount, const float* src, int srcCount, double start, double step)
{
    std::vector<float> out(std::max(outCount, 0), 0.0f);
    const std::vector<int64_t> positions = ModelPositions(outCount, srcCount, start, step);
    const int64_t limit = ModelFixed(srcCount);
    const int n = static_cast<int>(positions.size());
    for (int chunkStart = 0; chunkStart < n; chunkStart += 1024) {
        const int inChunk = std::min(1024, n - chunkStart);
        int skip = 0;
        if (chunkStart == 0 && positions[0] > limit)
            skip = 1;  // the first position beyond the limit gives 0; the groups start after it
        const int grouped = (inChunk - skip) / 4 * 4;
        for (int j = skip; j < inChunk; ++j) {
            const int64_t p = positions[chunkStart + j];
            float& y = out[chunkStart + j];
            if ((p >> 32) < 0)
                y = 0.0f;
            else if (form == Form::Baseline)
                y = PlainCubic(Neighbours(src, p), OneRoundingFraction(p));
            else if (j - skip < grouped)
                y = PlainCubic(Neighbours(src, p), TwoRoundingFraction(p));
            else
                y = FusedCubic(Neighbours(src, p), OneRoundingFraction(p));
        }
    }
    return out;
}

inline bool SameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

}  // namespace interpolationmodel
