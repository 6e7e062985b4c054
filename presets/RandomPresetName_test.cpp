#include "presets/RandomPresetName.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "presets/PresetTestHelpers.h"
#include "text/FrameworkRandom.h"

namespace {

class RandomNames : public presettest::PresetHomeTest {
protected:
    void Lists(const std::string& first, const std::string& second)
    {
        temp.Write("share/Corvanta/WORDLIST1.txt", first);
        temp.Write("share/Corvanta/WORDLIST2.txt", second);
    }
    static bool IsDateAndTime(const std::string& name)
    {
        return std::regex_match(name, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
    }
    // The position that the next draw from the state gives in a list of the size.
    static uint64_t Position(uint64_t& state, uint64_t size)
    {
        state = FrameworkRandom::Step(state);
        const uint64_t draw = (state >> 16) & 0xFFFFFFFFu;
        return draw < size ? draw : draw % size;
    }
};

TEST_F(RandomNames, SecondLinesOrTheDateForFixedStates)
{
    Lists("Misty\nShining\n", "Bell\nGarden\n");
    int words = 0;
    int dates = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        FrameworkRandom::SetState(seed * 7919);
        uint64_t model = seed * 7919;
        // The second list is drawn first; a position in a last line ends the name there.
        const bool secondFound = Position(model, 12) <= 4;
        const bool firstFound = secondFound && Position(model, 14) <= 5;
        const std::string name = presettest::Utf8(RandomPresetName());
        if (firstFound) {
            EXPECT_EQ(name, "Shining garden") << seed;
            ++words;
        } else {
            EXPECT_TRUE(IsDateAndTime(name)) << seed << ": " << name;
            ++dates;
        }
    }
    EXPECT_GT(words, 0);
    EXPECT_GT(dates, 0);
}

TEST_F(RandomNames, UpperCaseEntriesAreLoweredButTheFirstLetter)
{
    Lists("X\nSHINING BRIGHT\n", "X\nGARDEN\n");
    // A state whose two draws both fall into the first lines.
    for (uint64_t seed = 1; seed < 100000; ++seed) {
        uint64_t model = seed;
        if (Position(model, 9) <= 1 && Position(model, 17) <= 1) {
            FrameworkRandom::SetState(seed);
            EXPECT_EQ(presettest::Utf8(RandomPresetName()), "Shining bright garden");
            return;
        }
    }
    FAIL() << "no state found";
}

TEST_F(RandomNames, MissingOrEmptyListsGiveTheDateAndTime)
{
    FrameworkRandom::SetState(42);
    EXPECT_TRUE(IsDateAndTime(presettest::Utf8(RandomPresetName())));  // no lists
    Lists("Misty\nShining\n", "");                                     // an empty second list
    for (uint64_t seed = 0; seed < 20; ++seed) {
        FrameworkRandom::SetState(seed);
        EXPECT_TRUE(IsDateAndTime(presettest::Utf8(RandomPresetName())));
    }
}

}  // namespace
