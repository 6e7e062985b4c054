// UTF-8 decoding of the texts the element loaders meet: words with a character beyond ASCII
// every dozen bytes or so, plain ASCII, and short hexadecimal digests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ProcessorInfo.h"
#include "core/Utf8.h"

namespace {

// A fixed-seed generator, so every run decodes the same texts.
class Lcg {
public:
    explicit Lcg(uint64_t seed) : state(seed) {}
    uint32_t Below(uint32_t n)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33) % n;
    }

private:
    uint64_t state;
};

// 4096 texts of about `length` bytes, words drawn from `words` (too many for the branch
// predictor to learn them by heart, as it could a few).
std::vector<std::string> Texts(const std::vector<const char*>& words, size_t length)
{
    Lcg random(20240507);
    std::vector<std::string> texts(4096);
    for (std::string& s : texts) {
        while (s.size() < length) {
            if (!s.empty())
                s.push_back(' ');
            s += words[random.Below(static_cast<uint32_t>(words.size()))];
        }
    }
    return texts;
}

void Decode(benchmark::State& state, const std::vector<std::string>& texts)
{
    int64_t bytes = 0;
    for (const std::string& s : texts)
        bytes += static_cast<int64_t>(s.size());
    for (auto _ : state) {
        for (const std::string& s : texts) {
            const auto* data = reinterpret_cast<const uint8_t*>(s.data());
            YShortString text = DecodeUTF8Short(data, static_cast<int64_t>(s.size()));
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

// The decoder alone, into one buffer used again and again (no string to reserve or free); the
// second argument 0 takes the plain form where the wide one would be used, to compare the two.
void DecodeUnitsOnly(benchmark::State& state, const std::vector<std::string>& texts)
{
    const bool wide = state.range(1) != 0;
    AllowWideTextKernels(wide);
    int64_t bytes = 0;
    size_t longest = 0;
    for (const std::string& s : texts) {
        bytes += static_cast<int64_t>(s.size());
        longest = std::max(longest, s.size());
    }
    std::vector<char16_t> out(longest + 1);
    for (auto _ : state) {
        for (const std::string& s : texts) {
            const auto* data = reinterpret_cast<const uint8_t*>(s.data());
            benchmark::DoNotOptimize(DecodeUTF8Units(data, static_cast<int64_t>(s.size()), out.data()));
            benchmark::ClobberMemory();
        }
    }
    AllowWideTextKernels(true);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

const std::vector<const char*>& MixedWords()
{
    static const std::vector<const char*> words = {"Plug-in",
                                                   "Klang",
                                                   "f\xC3\xBCr",
                                                   "Stra\xC3\x9F"
                                                   "e",
                                                   "caf\xC3\xA9",
                                                   "Preis",
                                                   "12,50\xE2\x82\xAC",
                                                   "filter",
                                                   "reverb",
                                                   "\xC3\xA9t\xC3\xA9",
                                                   "gr\xC3\xBC\xC3\x9F",
                                                   "synth",
                                                   "und",
                                                   "mit",
                                                   "Version",
                                                   "update"};
    return words;
}

// German and French words: two-byte sequences, and the three-byte euro sign.
void BM_DecodeUtf8Mixed(benchmark::State& state)
{
    Decode(state, Texts(MixedWords(), static_cast<size_t>(state.range(0))));
}

void BM_DecodeUtf8UnitsMixed(benchmark::State& state)
{
    DecodeUnitsOnly(state, Texts(MixedWords(), static_cast<size_t>(state.range(0))));
}

// Words of one or two characters of three bytes each (Chinese or Japanese characters), with a
// space between them: the dense case, where nearly every window stops at its first byte.
void BM_DecodeUtf8ThreeByte(benchmark::State& state)
{
    const std::vector<std::string> texts =
        Texts({"\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E", "\xE3\x81\xAE\xE6\x96\x87", "\xE5\xAD\x97"},
              static_cast<size_t>(state.range(0)));
    Decode(state, texts);
}

// Emoji (four bytes each) between ASCII words: the sequences the wide form leaves to the plain
// rules one at a time.
void BM_DecodeUtf8UnitsFourByte(benchmark::State& state)
{
    DecodeUnitsOnly(state,
                    Texts({"\xF0\x9F\x98\x80", "\xF0\x9F\x8E\xB9", "ok", "synth", "\xF0\x9F\x8E\xB8\xF0\x9F\x8E\xB5"},
                          static_cast<size_t>(state.range(0))));
}

void BM_DecodeUtf8UnitsThreeByte(benchmark::State& state)
{
    DecodeUnitsOnly(state,
                    Texts({"\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E", "\xE3\x81\xAE\xE6\x96\x87", "\xE5\xAD\x97"},
                          static_cast<size_t>(state.range(0))));
}

// Words of two-byte letters only (Russian), with a space between them.
void BM_DecodeUtf8TwoByte(benchmark::State& state)
{
    const std::vector<std::string> texts =
        Texts({"\xD0\x97\xD0\xB2\xD1\x83\xD0\xBA", "\xD0\xB4\xD0\xBB\xD1\x8F",
               "\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C\xD1\x82\xD1\x80", "\xD0\xB8",
               "\xD0\xB2\xD0\xB5\xD1\x80\xD1\x81\xD0\xB8\xD1\x8F", "\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0"},
              static_cast<size_t>(state.range(0)));
    Decode(state, texts);
}

void BM_DecodeUtf8Ascii(benchmark::State& state)
{
    const std::vector<std::string> texts =
        Texts({"Plug-in", "Klang", "for", "Strasse", "cafe", "Preis", "12,50", "filter"},
              static_cast<size_t>(state.range(0)));
    Decode(state, texts);
}

BENCHMARK(BM_DecodeUtf8Mixed)->Arg(32)->Arg(300);
BENCHMARK(BM_DecodeUtf8UnitsMixed)->Args({32, 1})->Args({32, 0})->Args({300, 1})->Args({300, 0});
BENCHMARK(BM_DecodeUtf8UnitsThreeByte)->Args({300, 1})->Args({300, 0});
BENCHMARK(BM_DecodeUtf8UnitsFourByte)->Args({300, 1})->Args({300, 0});
BENCHMARK(BM_DecodeUtf8TwoByte)->Arg(300);
BENCHMARK(BM_DecodeUtf8ThreeByte)->Arg(300);
BENCHMARK(BM_DecodeUtf8Ascii)->Arg(32)->Arg(300);

}  // namespace
