// Fuzzes the word pick of the random preset names on a word list at several positions.
//
// Input: the bytes of the list, stored as WORDLIST1.txt and WORDLIST2.txt in the per-user data
// folder of a scratch home. The random state is set so that the drawn position is, in turn, the
// first byte, the last byte, each byte before and after every line feed, and a few positions that
// the list's own bytes choose (beyond the size too, so the modulo runs).
//
// Checks at each position:
// - the pick from the file gives the word that the same two line reads give from the bytes in
//   memory at the same position (a seek in the file lands where it should), where both find
//   one on a list without zero bytes (the stream kinds differ there, see below);
// - a word holds no line end and is trimmed;
// - a random name is never empty and never throws, whatever the lists hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "fuzz/FuzzScratch.h"
#include "presets/RandomPresetName.h"
#include "text/FrameworkRandom.h"

namespace {

// The multiplicative inverse of the generator's multiplier modulo 2^48 (Newton's iteration).
constexpr uint64_t InverseMultiplier()
{
    uint64_t inverse = FrameworkRandom::Multiplier;
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - FrameworkRandom::Multiplier * inverse;
    return inverse & FrameworkRandom::StateMask;
}

// The state whose next draw gives the 32-bit value.
uint64_t StateBeforeDraw(uint32_t value)
{
    const uint64_t next = uint64_t(value) << 16;
    return ((next - FrameworkRandom::Addend) * InverseMultiplier()) & FrameworkRandom::StateMask;
}

// The word the two line reads find at the position of the list in memory; false when they throw.
bool WordInMemory(const std::string& list, int64_t position, YString& word)
{
    YMemoryStream stream;
    stream.Write(list.data(), int64_t(list.size()));
    stream.Seek(position, YStream::FromStart);
    try {
        YStream::ReadLineOrThrow(stream, true);
        word = YStream::ReadLineOrThrow(stream, true);
    } catch (const YException&) {
        return false;
    }
    word.Trim();
    return true;
}

void CheckPosition(const std::string& list, uint32_t draw)
{
    const int64_t size = int64_t(list.size());
    FrameworkRandom::SetState(StateBeforeDraw(draw));
    YString picked;
    bool pickedOne = true;
    try {
        picked = PickRandomWord(1);
    } catch (const YException&) {
        pickedOne = false;
    }
    if (size == 0) {
        if (pickedOne)
            fuzzscratch::Fail("an empty list gave a word", picked);
        return;
    }
    const int64_t position = int64_t(uint64_t(draw) < uint64_t(size) ? draw : uint64_t(draw) % uint64_t(size));
    YString expected;
    const bool expectedOne = WordInMemory(list, position, expected);
    // File streams end a line at a zero byte, memory streams keep it in the line, and a last
    // line of carriage returns alone is an empty line to one and the stream's end to the
    // other: the words are compared where both readers find one, on lists without zero bytes.
    const bool comparable = list.find('\0') == std::string::npos && pickedOne && expectedOne;
    if (comparable && picked != expected)
        fuzzscratch::Fail("the file and memory reads differ at", YString::FromInteger(int32_t(position)));
    for (int32_t i = 0; i < picked.Length(); ++i)
        if (picked[i] == u'\n' || picked[i] == u'\r')
            fuzzscratch::Fail("a word holds a line end", picked);
    YString trimmed = picked;
    trimmed.Trim();
    if (trimmed != picked)
        fuzzscratch::Fail("a word is not trimmed", picked);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = fuzzscratch::StartTarget("fuzz_word_list");
    static testsupport::TempFolder root("quarrio-fuzz-words-");
    static const std::string folder = [] {
        fuzzscratch::UseScratchHome(root, root / "home", true);
        const std::string path = GetSpecialFolder(SpecialFolderUserData).ToUTF8StdString();
        std::filesystem::create_directories(path);
        return path;
    }();
    (void)started;
    const std::string list(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"/WORDLIST1.txt", "/WORDLIST2.txt"}) {
        std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
        out.write(list.data(), std::streamsize(list.size()));
    }

    std::vector<uint32_t> draws = {0, uint32_t(size > 0 ? size - 1 : 0), uint32_t(size), 0xFFFFFFFFu};
    for (size_t i = 0; i < size && draws.size() < 64; ++i)
        if (data[i] == '\n') {
            draws.push_back(uint32_t(i));
            draws.push_back(uint32_t(i + 1));
            if (i > 0)
                draws.push_back(uint32_t(i - 1));
        }
    for (size_t i = 0; i + 4 <= size && i < 16; i += 4)
        draws.push_back(uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 |
                        uint32_t(data[i + 3]) << 24);
    for (uint32_t draw : draws)
        CheckPosition(list, draw);

    FrameworkRandom::SetState(StateBeforeDraw(size > 0 ? data[0] : 0));
    if (RandomPresetName().IsEmpty())
        fuzzscratch::Fail("an empty random name", YString());
    return 0;
}
