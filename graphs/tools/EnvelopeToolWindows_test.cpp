/*
 * Checks the forwarding calls in both states, unbound and bound to fakes. The fixture sends log
 * lines to a vector and starts each test unbound; the fakes record what they receive in a shared
 * struct and write back through the caller's arguments.
 */
#include "graphs/tools/EnvelopeToolWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Upward.h"
#include "core/YString.h"

namespace {

std::vector<std::string> logged;

// A plain function, since the sink is bound by function address; this is why the lines go to a
// variable at namespace scope.
void RecordLog(const YString& text)
{
    logged.push_back(text.ToUTF8StdString());
}

class EnvelopeToolWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logged.clear();
        BindLogSink(&RecordLog);
        BindEnvelopeToolWindows({});
    }
    // The sink and the window binding outlive a fixture object, so both are undone here to keep
    // later tests from reaching them.
    void TearDown() override
    {
        BindEnvelopeToolWindows({});
        BindLogSink(nullptr);
    }
};

TEST_F(EnvelopeToolWindowsTest, UnboundWindowsLogOneLineAndAnswerAsCancelWithNothingChanged)
{
    // 40 lies outside the 2..32 steps of an open window and the values from 7 to 38 lie outside
    // the 0..1 passed below, so clamping or a reset to 0.5 would show up.
    int32_t count = 40;
    double values[32];
    for (int32_t i = 0; i < 32; ++i)
        values[i] = 7 + i;
    EXPECT_EQ(RunStepSequencer(nullptr, nullptr, count, values, 0, 1, 0.5), ToolWindowCancel);
    EXPECT_EQ(count, 40);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(values[i], 7 + i);
    RunLevelAnalyser(nullptr, nullptr);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("step sequencer"), std::string::npos);
    EXPECT_NE(logged[1].find("level analyser"), std::string::npos);
}

struct Seen {
    int32_t count = 0;
    double minValue = 0, maxValue = 0, baseValue = 0;
    int32_t analysed = 0;
} seen;

int32_t FakeSequencer(YControl*, EnvelopeGraph*, int32_t& count, double* values, double minValue, double maxValue,
                      double baseValue)
{
    seen.count = count;
    seen.minValue = minValue;
    seen.maxValue = maxValue;
    seen.baseValue = baseValue;
    // Changes the count and the last of its three steps, to prove that edits reach the caller's
    // own variables.
    count = 3;
    values[2] = baseValue;
    return ToolWindowOk;
}

void FakeAnalyser(YControl*, EnvelopeGraph*)
{
    ++seen.analysed;
}

TEST_F(EnvelopeToolWindowsTest, BoundWindowsGetTheCallersStepsAndAnswer)
{
    BindEnvelopeToolWindows(EnvelopeToolWindows{&FakeSequencer, &FakeAnalyser});
    int32_t count = 8;
    double values[32] = {};
    EXPECT_EQ(RunStepSequencer(nullptr, nullptr, count, values, -2, 3, 0.25), ToolWindowOk);
    EXPECT_EQ(seen.count, 8);
    EXPECT_EQ(seen.minValue, -2);
    EXPECT_EQ(seen.maxValue, 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(values[2], 0.25);
    RunLevelAnalyser(nullptr, nullptr);
    EXPECT_EQ(seen.analysed, 1);
    // A bound call must not leave the line that reports a missing window.
    EXPECT_TRUE(logged.empty());
}

}  // namespace
