// Our string against std::u16string doing the same job in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "core/YString.h"

namespace {

// The letters cycle through a to z, so n = 28 gives the alphabet followed by "ab", and n = 0 gives
// an empty string.
std::u16string MakeU16(int64_t n)
{
    std::u16string s;
    for (int64_t i = 0; i < n; ++i)
        s.push_back(static_cast<char16_t>('a' + i % 26));
    return s;
}

// Copy-construct and destroy a text of N characters.
void BM_YStringCopy(benchmark::State& state)
{
    // Built before the loop, so the timing covers the copy and its destruction but not the making
    // of the text.
    const YString source(MakeU16(state.range(0)));
    for (auto _ : state) {
        YString copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

void BM_U16StringCopy(benchmark::State& state)
{
    const std::u16string source = MakeU16(state.range(0));
    for (auto _ : state) {
        std::u16string copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

// Build N characters from empty by appending pieces of 4 (the last one shorter).
void BM_YStringAppend(benchmark::State& state)
{
    const int64_t n = state.range(0);
    const YString piece(u"abcd");
    // The remainder is 3 characters ("abc") for n = 59 and none for 8 or 1000, where the final
    // append still runs with an empty text.
    const YString last(MakeU16(n % 4));
    for (auto _ : state) {
        YString s;
        // Stops before a piece would pass n: for 59 it appends 14 pieces (56 characters), then i =
        // 56 fails the test and the tail brings the length to 59.
        for (int64_t i = 0; i + 4 <= n; i += 4)
            s.Append(piece);
        s.Append(last);
        benchmark::DoNotOptimize(s);
    }
}

void BM_U16StringAppend(benchmark::State& state)
{
    const int64_t n = state.range(0);
    const std::u16string piece(u"abcd");
    const std::u16string last = MakeU16(n % 4);
    for (auto _ : state) {
        // Nothing is reserved, so the cost of growing the buffer is part of the measurement.
        std::u16string s;
        for (int64_t i = 0; i + 4 <= n; i += 4)
            s.append(piece);
        s.append(last);
        benchmark::DoNotOptimize(s);
    }
}

// Compare two equal texts held in separate storage.
void BM_YStringEquals(benchmark::State& state)
{
    const std::u16string text = MakeU16(state.range(0));
    const YString a(text);
    const YString b(text);
    for (auto _ : state) {
        bool equal = a == b;
        benchmark::DoNotOptimize(equal);
    }
}

void BM_U16StringEquals(benchmark::State& state)
{
    // Equal contents leave no early mismatch to end the comparison, and two separate calls give
    // each string its own buffer.
    const std::u16string a = MakeU16(state.range(0));
    const std::u16string b = MakeU16(state.range(0));
    for (auto _ : state) {
        bool equal = a == b;
        benchmark::DoNotOptimize(equal);
    }
}

}  // namespace

BENCHMARK(BM_YStringCopy)->Arg(8)->Arg(59)->Arg(1000);
BENCHMARK(BM_U16StringCopy)->Arg(8)->Arg(59)->Arg(1000);
BENCHMARK(BM_YStringAppend)->Arg(8)->Arg(59)->Arg(1000);
BENCHMARK(BM_U16StringAppend)->Arg(8)->Arg(59)->Arg(1000);
BENCHMARK(BM_YStringEquals)->Arg(8)->Arg(59)->Arg(1000);
BENCHMARK(BM_U16StringEquals)->Arg(8)->Arg(59)->Arg(1000);
