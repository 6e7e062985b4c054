#include "app/ui/QuarriosMainWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/catalog/QuarriosCatalog.h"
#include "app/startup/QuarrioModule.h"
#include "app/ui/MainWindowTestSupport.h"
#include "controls/standard/YButton.h"

namespace {

using MainWindowShellTest = MainWindowTest;

// The window the start-up binds: its id names its state file and its export, the title carries
// the brand, and the update-state query follows the self-update decision.
TEST_F(MainWindowShellTest, TheWindowIsTheTopLevelQuarriosWithTitleHelpAndUpdateState)
{
    EXPECT_TRUE(window->IsWindow());
    EXPECT_EQ(window->Id.ToUTF8StdString(), "Quarrios");
    EXPECT_EQ(window->Caption.ToUTF8StdString(), "Download & Install plugins and addons for Corvanta plugins");
    EXPECT_FALSE(window->HelpText.IsEmpty());
    const std::string state = window->GetStateFilePath().ToUTF8StdString();
    EXPECT_NE(state.find("/Window_Quarrios.winstate"), std::string::npos) << state;
    EXPECT_EQ(window->GetTourIndex(), 0);
    manager->upToDate = false;
    EXPECT_EQ(window->GetTourIndex(), -1);
}

// The modal loop ends with the result the window was dismissed with; the ordinary close is 2.
TEST_F(MainWindowShellTest, ShowModalAnswersTheResultOfDismiss)
{
    for (const int32_t result : {2, 1, 7}) {
        SCOPED_TRACE(result);
        RunSoon([this, result] { window->Dismiss(result); });
        EXPECT_EQ(window->ShowModal(), result);
    }
}

// A window that goes unbinds itself: the manager falls back to its silent view instead of
// reaching freed memory.
TEST_F(MainWindowShellTest, DestroyingTheWindowUnbindsItFromTheManager)
{
    EXPECT_EQ(&manager->GetView(), window.get());
    window.reset();
    EXPECT_NE(&manager->GetView(), nullptr);
    EXPECT_FALSE(manager->GetView().ShowQuestionBox(YString("nobody is asked"), false, YString()));
}

// Boxes are the standard boxes over the window; their answers come back.
TEST_F(MainWindowShellTest, BoxesOpenOverTheWindowAndAnswer)
{
    window->ShowWindow();
    Pump();
    AnswerNext(DialogAnswer::Press("Button0"));
    EXPECT_TRUE(window->ShowQuestionBox(YString("Proceed?"), false, YString()));
    AnswerNext(DialogAnswer::Press("Button1"));
    EXPECT_FALSE(window->ShowQuestionBox(YString("Proceed?"), true, YString()));
    AnswerNext(DialogAnswer::Press("Button2"));
    EXPECT_EQ(window->ShowChoiceBox(YString("Which?"), YString("A"), YString("B"), YString("C"), 0, YString(), 1), 3);
    AnswerNext(DialogAnswer::Press("Button0"));
    window->ShowErrorBox(YString("Broken."), YString());
    ASSERT_EQ(Answered().size(), 4u);
    EXPECT_EQ(Answered()[0].title.ToUTF8StdString(), "Question");
    EXPECT_EQ(Answered()[0].message.ToUTF8StdString(), "Proceed?");
    EXPECT_EQ(Answered()[3].title.ToUTF8StdString(), "Error");
}

// Check boxes the window does not show answer from the manager's option source.
TEST_F(MainWindowShellTest, OptionsWithoutCheckBoxesComeFromTheManagersSource)
{
    manager->silentOptions = [](const YString& name) { return name.EqualsNoCase(YString("Auto clear packages")); };
    EXPECT_TRUE(window->IsOptionChecked(YString("Auto clear packages")));
    EXPECT_FALSE(window->IsOptionChecked(YString("VST")));
    manager->silentOptions = nullptr;
    EXPECT_TRUE(window->IsOptionChecked(YString("VST")));
    EXPECT_FALSE(window->IsOptionChecked(YString("Auto clear packages")));
}

}  // namespace

namespace {

// The program's factory makes no window for a silent run; the start-up then uses its silent view.
TEST_F(MainWindowShellTest, TheBoundFactoryAnswersNoWindowForASilentRun)
{
    BindMainWindow();
    const QuarrioRunServices services = DefaultRunServices();
    BindManagerViewFactory(nullptr);
    ASSERT_TRUE(services.makeView);
    const bool saved = SilentRun.load();
    SilentRun = true;
    EXPECT_EQ(services.makeView(*manager), nullptr);
    SilentRun = saved;
}

// Controls answer EnableControl by their field names; a name of a control not built does nothing.
TEST_F(MainWindowShellTest, EnableControlFindsBuiltControlsByFieldName)
{
    window->BuildWindow();
    ASSERT_NE(window->closeButton, nullptr);
    window->EnableControl(YString("closeButton"), false);
    EXPECT_FALSE(window->closeButton->IsEffectivelyEnabled());
    window->EnableControl(YString("installChangeButton"), false);
    window->EnableControl(YString("closeButton"), true);
    EXPECT_TRUE(window->closeButton->IsEffectivelyEnabled());
}

}  // namespace

namespace {

// A 32-bit uncompressed TGA of the size, stored from the top.
std::string TgaBytes(int32_t width, int32_t height)
{
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;
    bytes.append(static_cast<size_t>(width * height * 4), '\x7f');
    return bytes;
}

// The caption shows the product name with the icon from "ico.tga" at 44 x 44; a damaged icon
// leaves the caption without one.
TEST_F(MainWindowShellTest, TheCaptionShowsTheProductNameAndTheIcon)
{
    EXPECT_EQ(FormatCaptionMarkup(YString("CorvantaManager"), false).ToUTF8StdString(),
              "<tr height=100%><td valign=center width=24><img number=0><td valign=fill>CorvantaManager");
    EXPECT_EQ(FormatCaptionMarkup(YString("A&B"), true).ToUTF8StdString(),
              "<tr height=100%><td valign=center width=24><img number=0><td valign=fill>A&amp;B - OFFLINE MODE");

    env.temp.Write("user-data/ico.tga", TgaBytes(16, 16));
    window->BuildWindow();
    EXPECT_EQ(window->CaptionType, 3);
    EXPECT_FALSE(window->CaptionPainter.IsEmpty());
    EXPECT_EQ(window->windowIcon.width, 44);
    EXPECT_EQ(window->windowIcon.height, 44);
}

TEST_F(MainWindowShellTest, ADamagedIconLeavesTheCaptionWithoutOne)
{
    env.temp.Write("user-data/ico.tga", TgaBytes(16, 16).substr(0, 40));
    window->BuildWindow();
    EXPECT_EQ(window->windowIcon.width, 0);
    EXPECT_FALSE(window->CaptionPainter.IsEmpty());
}

}  // namespace
