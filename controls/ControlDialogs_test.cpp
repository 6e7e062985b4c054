/*
 * Checks the dialog requests in two states: with nothing bound, where they log and take defaults,
 * and with functions bound, where arguments and answers must pass through. The bound functions and
 * the log sink write into two shared lists, which the fixture empties before each test.
 */
#include "controls/ControlDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Upward.h"
#include "core/testsupport/TextConversions.h"
#include "io/ProgressControls.h"

using testsupport::Utf8;

namespace {

// At namespace scope because the sink and the dialogs are lambdas without captures, which can
// reach no local variable.
std::vector<std::string> g_log;
std::vector<std::string> g_calls;

class ControlDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_calls.clear();
        BindLogSink([](const YString& text) { g_log.push_back(Utf8(text)); });
        BindControlDialogs({});
    }
    void TearDown() override
    {
        // The set and the sink outlive the test, so both are unbound here for whatever runs next.
        BindControlDialogs({});
        BindLogSink(nullptr);
    }
};

}  // namespace

TEST_F(ControlDialogsTest, UnboundDialogsLogAndTakeTheDefault)
{
    EXPECT_FALSE(AskQuestion(nullptr, "Are you sure you want to close the application?", YString()));
    ShowErrorBox(nullptr, "Could not convert the documentation to PDF (exit code 3).", YString());
    EXPECT_EQ(ShowHelpWindow(nullptr, "Help", "<p>page", true), HelpWindowAnswer::Closed);
    // The callback would leave a record if the unbound menu ran it.
    OpenHelpContextMenu(nullptr, [](YControl*) { g_calls.push_back("help chosen"); });
    EXPECT_TRUE(g_calls.empty());

    std::unique_ptr<ProgressControls> progress = OpenProgressWindow(nullptr, "Generating documentation");
    // The request returns the base type, so the cast is what proves the silent fallback. The
    // assertion must stop the test on null, as the next line dereferences the result.
    auto* silent = dynamic_cast<SilentProgressControls*>(progress.get());
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(Utf8(silent->GetCaption()), "Generating documentation");

    // At least three, not exactly three, leaves room for lines logged by the progress window.
    ASSERT_GE(g_log.size(), 3u);
    EXPECT_EQ(g_log[0], "Question (answered No): Are you sure you want to close the application?");
    EXPECT_EQ(g_log[1], "Error: Could not convert the documentation to PDF (exit code 3).");
    EXPECT_EQ(g_log[2], "Help window not shown \"Help\": <p>page");
}

TEST_F(ControlDialogsTest, BoundDialogsAreAskedWithTheirArguments)
{
    ControlDialogs dialogs;
    dialogs.askQuestion = [](YControl*, const YString& text, const YString&) {
        g_calls.push_back("question " + Utf8(text));
        return true;
    };
    dialogs.showErrorBox = [](YControl*, const YString& text, const YString& title) {
        g_calls.push_back("error " + Utf8(title) + "|" + Utf8(text));
    };
    dialogs.showHelpWindow = [](YControl*, const YString&, const YString&, bool offerTour) {
        g_calls.push_back(offerTour ? "help with tour" : "help");
        return offerTour ? HelpWindowAnswer::StartTour : HelpWindowAnswer::DisplayInBrowser;
    };
    // Chooses "Help" at once, so the callback's record shows that it was handed through.
    dialogs.openHelpContextMenu = [](YControl* control, HelpMenuChoice onHelp) { onHelp(control); };
    BindControlDialogs(dialogs);

    EXPECT_TRUE(AskQuestion(nullptr, "Close?", YString()));
    ShowErrorBox(nullptr, "failed", "Title");
    EXPECT_EQ(ShowHelpWindow(nullptr, "Help", "page", true), HelpWindowAnswer::StartTour);
    EXPECT_EQ(ShowHelpWindow(nullptr, "Help", "page", false), HelpWindowAnswer::DisplayInBrowser);
    OpenHelpContextMenu(nullptr, [](YControl*) { g_calls.push_back("help chosen"); });
    EXPECT_EQ(g_calls, (std::vector<std::string>{"question Close?", "error Title|failed", "help with tour", "help",
                                                 "help chosen"}));
    EXPECT_TRUE(g_log.empty());
}
