// The standard dialogs of the preset commands on the headless window system, answered by
// injected input as a user answers them.
#include "presets/PresetDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YPanel.h"
#include "core/Paths.h"
#include "io/ProgressControls.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

// Each test gets its own main window, which the dialogs need as their owner. TearDown drops it
// before the base fixture goes down, the reverse of the order in SetUp.
class StandardPresetDialogsTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        owner = ShowMainWindow();
    }
    void TearDown() override
    {
        owner.reset();
        StandardWindowsTest::TearDown();
    }
    std::unique_ptr<YControl> owner;
};

TEST_F(StandardPresetDialogsTest, BoxesAndTheReportOpenOverTheOwner)
{
    StandardPresetDialogs dialogs(owner.get());
    // AskQuestion returns the user's answer itself, so the answer has to be queued before the
    // call. Pressing Button0 means yes and Button1 no, as the two expectations show.
    AnswerNext(DialogAnswer::Press("Button0"));
    EXPECT_TRUE(dialogs.AskQuestion(YString("Sure <cred>x</cred>?")));
    AnswerNext(DialogAnswer::Press("Button1"));
    EXPECT_FALSE(dialogs.AskQuestion(YString("Sure?")));
    AnswerNext(DialogAnswer::Press("Button0"));
    dialogs.ShowError(YString("Bad &amp; worse"));
    AnswerNext(DialogAnswer::Press("Ok"));
    dialogs.ShowReport(YString("Backup"), YString("line 1\nline 2"));
    // The name goes in as the starting text and comes back as the result. Typing replaces it
    // whole: "New folder " becomes "Pads", not "New folder Pads".
    AnswerNext(DialogAnswer::Press("Ok").Typing(YString("Pads")));
    YString name("New folder ");
    EXPECT_TRUE(dialogs.AskText(YString("Enter the name of the new folder"), name));
    EXPECT_EQ(name, YString("Pads"));
    // A fatal check, since the lines below index up to 4. The five entries are the two questions,
    // the error, the report and the text entry, in call order.
    ASSERT_EQ(Answered().size(), 5u);
    EXPECT_EQ(Answered()[0].title, YString("Question"));
    EXPECT_EQ(Answered()[2].title, YString("Error"));
    EXPECT_EQ(Answered()[3].id, YString("EditDialogMultiLine"));
    EXPECT_EQ(Answered()[3].title, YString("Backup"));
    EXPECT_EQ(Answered()[3].message, YString("line 1\nline 2"));
    EXPECT_EQ(Answered()[4].title, YString("Enter the name of the new folder"));
    EXPECT_EQ(Answered()[4].message, YString("New folder "));

    // Without an owner nothing opens and nothing is agreed to.
    StandardPresetDialogs none(nullptr);
    EXPECT_FALSE(none.AskQuestion(YString("Sure?")));
    // The 2 passed last comes back as the answer; counted from 0 it is the place of Cancel, so a
    // missing owner picks neither Add nor Replace.
    EXPECT_EQ(none.AskChoice(YString("?"), YString("Add"), YString("Replace"), YString("Cancel"), 2), 2);
    EXPECT_EQ(none.OpenTaskProgress(YString("Backing up presets"), 3), nullptr);
    EXPECT_EQ(Answered().size(), 5u);
}

TEST_F(StandardPresetDialogsTest, TheFileWindowOffersTheOneTypeAndTheInformationField)
{
    StandardPresetDialogs dialogs(owner.get());
    const PresetFileChoice choice{YString("ExportPresets"), YString("Import a preset directory"),
                                  YString("Preset files"), YString("ypresets"), true};
    // The function runs on the open window before Ok is pressed, so the texts it sets are what
    // ChooseFile returns. A failed ASSERT in it leaves only this function, not the test.
    InspectThenAnswer<YFileWindow>(
        [](YFileWindow& window) {
            EXPECT_EQ(window.GetId(), YString("File_ExportPresets"));
            EXPECT_EQ(window.GetCaptionText(), YString("Import a preset directory"));
            ASSERT_NE(window.fileTypes, nullptr);
            EXPECT_EQ(window.fileTypes->GetCount(), 1);
            auto* info = dynamic_cast<YEdit*>(window.customPanel->FindById(YString("Info")));
            ASSERT_NE(info, nullptr);
            EXPECT_TRUE(info->IsMultiLine());
            info->SetText(YString("From the library: "));
            window.fileNameField->SetText(YString("mine"));
        },
        DialogAnswer::Press("Ok"));
    YString path;
    YString info;
    ASSERT_TRUE(dialogs.ChooseFile(choice, path, &info));
    // The name was entered without an extension; the one of the choice is added.
    EXPECT_EQ(GetFileNamePart(path), YString("mine.ypresets"));
    EXPECT_EQ(info, YString("From the library: "));

    AnswerNext(DialogAnswer::Escape());
    EXPECT_FALSE(dialogs.ChooseFile(choice, path, nullptr));
}

TEST_F(StandardPresetDialogsTest, TheTaskProgressLivesUntilClosed)
{
    StandardPresetDialogs dialogs(owner.get());
    // Counted with the owner already open, so before + 1 below means just the progress window.
    const size_t before = GetGuiObject()->GetTopLevelWindows().size();
    ProgressControls* progress = dialogs.OpenTaskProgress(YString("Backing up presets"), 2);
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->HasWindow());
    progress->TaskFinished();
    EXPECT_EQ(GetGuiObject()->GetTopLevelWindows().size(), before + 1);
    dialogs.CloseTaskProgress();
    Pump();
    EXPECT_EQ(GetGuiObject()->GetTopLevelWindows().size(), before);
}

}  // namespace
