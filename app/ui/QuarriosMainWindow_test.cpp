#include "app/ui/QuarriosMainWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "app/startup/QuarrioModule.h"
#include "app/ui/MainWindowControls.h"
#include "app/ui/MainWindowTestSupport.h"
#include "app/ui/OfflinePanel.h"
#include "app/ui/SettingsPage.h"
#include "controls/lists/YTabSet.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YLabel.h"
#include "core/YFile.h"
#include "graphics/text/StmlDocument.h"
#include "graphics/text/TextPainter.h"
#include "windows/dialogs/MessageBoxes.h"
#include "windows/tour/YTour.h"

namespace {

using MainWindowShellTest = MainWindowTest;

// The window the start-up binds: its id names its state file and its export, the title carries
// the brand, and the update-state query follows the self-update decision.
TEST_F(MainWindowShellTest, TheWindowIsTheTopLevelQuarriosWithTitleHelpAndUpdateState)
{
    EXPECT_TRUE(window->IsWindow());
    EXPECT_EQ(window->GetId().ToUTF8StdString(), "Quarrios");
    EXPECT_EQ(window->GetCaptionText().ToUTF8StdString(), "Download & Install plugins and addons for Corvanta plugins");
    EXPECT_FALSE(window->GetHelpText().IsEmpty());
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

// A message of mark-up reaches its box as a styled document, through the window's boxes and the
// manager's questions alike, and a plain one as its text: no box shows a tag as text.
TEST_F(MainWindowShellTest, MarkUpIsShownStyledAndPlainTextAsText)
{
    window->ShowWindow();
    Pump();
    const auto expect = [this](bool styled, const char* button) {
        InspectThenAnswer<MessageBoxWindow>(
            [styled](MessageBoxWindow& box) {
                const YTextPainterPtr& content = box.Info->ContentHandle();
                EXPECT_EQ(content->document != nullptr, styled);
                if (!styled) {
                    EXPECT_EQ(content->text.ToUTF8StdString(), "Rewrite <the file>?");
                }
            },
            DialogAnswer::Press(button));
    };
    const YString markup("<b>Preset file seems to be corrupt</b><p>Click <cred>Rewrite</cred> to replace it.");
    expect(true, "Button0");
    window->ShowStyledErrorBox(markup, YString());
    expect(true, "Button0");
    window->ShowStyledInformationBox(markup, YString());
    expect(true, "Button0");
    window->ShowStyledInformationOkBox(markup, YString());
    expect(true, "Button1");
    EXPECT_EQ(
        window->ShowStyledChoiceBox(markup, YString("Rewrite"), YString("Ignore"), YString("Cancel"), 0, YString(), 2),
        2);
    expect(true, "Button2");
    EXPECT_EQ(manager->ShowDialog(markup, true, YString("Rewrite"), YString("Ignore"), YString("Cancel"), false,
                                  YString(), 2),
              3);
    expect(true, "Button0");
    EXPECT_EQ(manager->ShowDialog(markup, true, YString(), YString(), YString(), false, YString()), 1);
    expect(false, "Button0");
    EXPECT_EQ(manager->ShowDialog(YString("Rewrite <the file>?"), false, YString("Yes"), YString("No"),
                                  YString("Cancel"), false, YString(), 2),
              1);
    EXPECT_EQ(Answered().size(), 7u);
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
    EXPECT_EQ(window->GetCaptionType(), CaptionKind::Large);
    EXPECT_TRUE(window->HasCaptionPainter());
    EXPECT_EQ(window->windowIcon.width, 44);
    EXPECT_EQ(window->windowIcon.height, 44);
}

TEST_F(MainWindowShellTest, ADamagedIconLeavesTheCaptionWithoutOne)
{
    env.temp.Write("user-data/ico.tga", TgaBytes(16, 16).substr(0, 40));
    window->BuildWindow();
    EXPECT_EQ(window->windowIcon.width, 0);
    EXPECT_TRUE(window->HasCaptionPainter());
}

}  // namespace

namespace {

const char* const OnePlugin = R"xml(<root>
  <category name="Synths" columns="3"><item name="Basalt"/></category>
</root>)xml";

class MainWindowSettingsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        savedSilent = SilentRun.load();
        SilentRun = false;
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SilentRun = savedSilent;
    }
    SettingsPage& Page() { return *window->settings; }
    OfflinePanel& Offline() { return *window->offline; }
    void Click(YButton& button)
    {
        ControlEventArgs args;
        args.sender = &button;
        button.ClickEvent.ExecuteImmediately(args);
        Pump();
    }

    bool savedSilent = false;
};

// The "Settings" tab follows "Plugins" and shows the page in the pages panel; the page holds the
// settings panel above the offline panel, and the window's fields are their controls.
TEST_F(MainWindowSettingsTest, TheSettingsTabHoldsTheSettingsAndOfflinePanels)
{
    BuildFrom(OnePlugin);
    ASSERT_NE(window->settings, nullptr);
    ASSERT_NE(window->offline, nullptr);
    ASSERT_EQ(window->tabSet->GetTabCount(), 2);
    ASSERT_NE(window->settingsTab, nullptr);
    ASSERT_NE(window->settingsPage, nullptr);
    EXPECT_EQ(U(window->settingsPage->GetId()), "Settings");
    EXPECT_EQ(window->settingsPage->GetParent(), window->tabsControl->pages);
    EXPECT_EQ(Page().settingsPanel->GetParent(), window->settingsPage->Inner);
    EXPECT_EQ(Offline().offlinePanel->GetParent(), window->settingsPage->Inner);
    EXPECT_EQ(U(Page().settingsPanel->GetId()), "PluginSettingsPanel");

    // The tab shows its page.
    window->SelectTab(1);
    Pump();
    EXPECT_EQ(window->tabSet->GetSelection(), 1);
    EXPECT_TRUE(window->settingsPage->IsVisible());
    EXPECT_FALSE(window->pluginsPage->IsVisible());

    const std::pair<YControl*, YControl*> fields[] = {
        {window->vstFolderSelector, Page().vstFolderSelector},
        {window->vstCheck, Page().vstCheck},
        {window->vst3Check, Page().vst3Check},
        {window->aaxCheck, Page().aaxCheck},
        {window->autoPkgUpdateCheck, Page().autoPkgUpdateCheck},
        {window->autoSelfUpdateCheck, Page().autoSelfUpdateCheck},
        {window->autoClearPkgsCheck, Page().autoClearPkgsCheck},
        {window->gpuCheck, Page().gpuCheck},
        {window->clearPackagesButton, Page().clearPackagesButton},
        {window->offlinePanel, Offline().offlinePanel},
    };
    for (const auto& [field, control] : fields) {
        EXPECT_NE(field, nullptr);
        EXPECT_EQ(field, control);
    }

    // Every row of both panels is labelled through the window's group (one width for them all).
    int settingsRows = 0;
    int offlineRows = 0;
    for (YGroupedLabel* label : window->settingsLabelGroup->labels) {
        settingsRows += label->GetParent() == Page().settingsPanel ? 1 : 0;
        offlineRows += label->GetParent() == Offline().offlinePanel ? 1 : 0;
    }
    EXPECT_EQ(settingsRows, 5);
    EXPECT_EQ(offlineRows, 2);
    EXPECT_EQ(window->settingsLabelGroup->labels.size(), 5u + 2u);
}

// The view's option answers come from the tab's check boxes, whatever the stored settings say;
// a text without a box still asks the manager's option source.
TEST_F(MainWindowSettingsTest, OptionsFollowTheTabsCheckBoxes)
{
    BuildFrom(OnePlugin);
    manager->silentOptions = [](const YString& name) { return name.EqualsNoCase(YString("Unshown option")); };
    const struct {
        const char* text;
        YCheckBox* box;
    } cases[] = {
        {"VST3", Page().vst3Check},
        {"vst", Page().vstCheck},
        {"Auto clear packages", Page().autoClearPkgsCheck},
        {"PC installer", Offline().offInstallerPcCheck},
        {"All plugin versions", Offline().offAllVersionsCheck},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const int8_t state : {int8_t(1), int8_t(0), int8_t(1)}) {
            c.box->SetState(YBinding<int8_t>(state));
            EXPECT_EQ(window->IsOptionChecked(Y(c.text)), state != 0);
            EXPECT_EQ(manager->GetView().IsOptionChecked(Y(c.text)), state != 0);
        }
    }
    EXPECT_TRUE(window->IsOptionChecked(YString("Unshown option")));
}

// EnableControl, ShowFolderInField and SetOfflineButtonCaption reach the tab's controls by the
// names the manager uses.
TEST_F(MainWindowSettingsTest, TheViewsCallsReachTheTabsControls)
{
    BuildFrom(OnePlugin);
    const struct {
        const char* field;
        YControl* control;
    } cases[] = {
        {"vstFolderSelector", Page().vstFolderSelector},
        {"vst3Check", Page().vst3Check},
        {"gpuCheck", Page().gpuCheck},
        {"clearPackagesButton", Page().clearPackagesButton},
        {"offlineDataButton", Offline().offlineDataButton},
        {"loadOfflineDataButton", Offline().loadOfflineDataButton},
        {"offAllVersionsCheck", Offline().offAllVersionsCheck},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        window->EnableControl(Y(c.field), false);
        EXPECT_FALSE(c.control->IsEffectivelyEnabled());
        window->EnableControl(Y(c.field), true);
        EXPECT_TRUE(c.control->IsEffectivelyEnabled());
    }
    // A name of another control leaves the tab as it is.
    window->EnableControl(YString("closeButton"), false);
    EXPECT_TRUE(Page().vstCheck->IsEffectivelyEnabled());

    window->ShowFolderInField(PluginFolderKind::Vst3, YString("/opt/vst3 here"));
    EXPECT_EQ(U(Page().vst3FolderSelector->PathField->GetText()), "/opt/vst3 here");
    window->ShowFolderInField(PluginFolderKind::Vst, YString("/opt/vst"));
    EXPECT_EQ(U(Page().vstFolderSelector->PathField->GetText()), "/opt/vst");
    window->SetOfflineButtonCaption(YString("Stop download"));
    EXPECT_EQ(U(Offline().offlineDataButton->ContentHandle().GetText()), "Stop download");
}

// Browse opens the directory window over the main window; its Cancel changes nothing. The
// clear-packages question is the window's styled question: No deletes nothing.
TEST_F(MainWindowSettingsTest, BrowseAndTheClearQuestionUseTheWindowsStandardWindows)
{
    BuildFrom(OnePlugin);
    const std::string before = U(Page().vst3FolderSelector->PathField->GetText());
    AnswerNext(DialogAnswer::Escape());
    Click(*Page().vst3FolderSelector->SelectButton);
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_TRUE(Answered()[0].found);
    EXPECT_EQ(U(Answered()[0].title), "Select path");
    EXPECT_EQ(U(Page().vst3FolderSelector->PathField->GetText()), before);

    env.temp.Write("user-data/CVPKG/Basalt/package.bin", "bytes");
    AnswerNext(DialogAnswer::Press("Button1"));
    Click(*Page().clearPackagesButton);
    ASSERT_EQ(Answered().size(), 2u);
    EXPECT_EQ(U(Answered()[1].title), "Question");
    EXPECT_TRUE(YFile::Exists(Y(env.userData + "/CVPKG/Basalt/package.bin")));
}

// The tour's settings steps show the settings tab with their controls: each step selects it,
// the offline step opens the collapsed offline panel, and the end undoes both.
TEST_F(MainWindowSettingsTest, TheToursSettingsStepsFindTheTabsControls)
{
    BuildFrom(OnePlugin);
    ASSERT_TRUE(Offline().offlinePanel->IsCollapsed());
    window->StartTour(0);
    ASSERT_NE(window->tour, nullptr);
    const std::vector<std::unique_ptr<YTourStep>>& steps = window->tour->GetSteps();
    for (int32_t index = 6; index <= 9; ++index) {
        const YTourStep& step = *steps[size_t(index)];
        SCOPED_TRACE(U(step.title));
        for (const auto& target : step.targets)
            EXPECT_NE(target->GetControlToReveal(*window), nullptr);
        window->tour->GoToStep(index, 1);
        Pump();
        EXPECT_EQ(window->tour->GetCurrent(), index) << "a step whose controls are missing is skipped";
        EXPECT_EQ(window->tabSet->GetSelection(), 1);
    }
    EXPECT_FALSE(Offline().offlinePanel->IsCollapsed()) << "the offline step expands the panel";
    window->tour.reset();
    Pump();
    EXPECT_EQ(window->tabSet->GetSelection(), 0);
    EXPECT_TRUE(Offline().offlinePanel->IsCollapsed());
}

}  // namespace
