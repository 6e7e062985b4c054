#include "controls/ClickRules.h"

#include <gtest/gtest.h>

#include "controls/ClickRulesTestCases.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"

namespace {

using clickrulestest::RightClickCase;
using clickrulestest::RightClickCases;

// Every modifier combination against both values of the setting; the button bits that a press
// carries change nothing.
TEST(ClickRules, TheRightClickResetsWithCtrlAloneOrWithoutItByTheSetting)
{
    for (const RightClickCase& c : RightClickCases) {
        RightClickDefault = c.setting;
        EXPECT_EQ(RightClickResets(c.keys), c.resets) << c.Label();
        EXPECT_EQ(RightClickResets(uint8_t(c.keys | keystate::RightButton)), c.resets) << c.Label() << " pressed";
        EXPECT_EQ(RightClickResets(uint8_t(c.keys | keystate::LeftButton | keystate::MiddleButton)), c.resets)
            << c.Label() << " other buttons";
    }
    RightClickDefault = false;
}

}  // namespace
