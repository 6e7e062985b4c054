// Add-ons from the computer on the headless window system: the hidden panel and its two
// buttons, the content-folder check, and the file choice that fills the download thread's
// queue, answered from inside the file window's loop.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/SampleRoot.h"
#include "app/ui/MainWindowControls.h"
#include "app/ui/MainWindowTestSupport.h"
#include "controls/YFileListItem.h"
#include "controls/standard/YCaptionedControl.h"
#include "graphics/text/StmlDocument.h"
#include "graphics/text/StmlElements.h"
#include "controls/standard/YButton.h"
#include "windows/browser/YFileListBox.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"

namespace {

const char* const NoFactoryPath =
    "Please specify the YKestrum factory path first. Even if you are not using YKestrum, some of our plugins still "
    "require its resources.";
const char* const NoSamplePath =
    "Please specify the YVellora sample path first. Even if you are not using YVellora, some of our plugins still "
    "require its resources.";

class MainWindowAddonsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        savedSilent = SilentRun.load();
        SilentRun = false;
        sampleRoot = std::make_unique<GpuFileSampleRoot>(Y(env.userData + "/GPU.xml"));
        BindSampleRoot(sampleRoot.get());
        BuildFrom(TwoSynthsDefinition);
        // The add-on files and what the file window must not offer.
        addons = env.home + "/Addons";
        for (const char* name : {"b.ykestrumpack", "a.yproduct", "notes.txt", "Sub/c.yproduct"}) {
            std::filesystem::create_directories(std::filesystem::path(addons + "/" + name).parent_path());
            std::ofstream(addons + "/" + name) << "x";
        }
    }
    void TearDown() override
    {
        BindSampleRoot(nullptr);
        SilentRun = savedSilent;
        MainWindowTest::TearDown();
    }

    void SetFolders(const std::string& factory, const std::string& samples)
    {
        manager->factoryPath = Y(factory);
        sampleRoot->Set(Y(samples));
    }
    YButton* Button(const char* id)
    {
        auto* button = dynamic_cast<YButton*>(window->simpleView->FindById(YString::FromLatin1(id)));
        EXPECT_NE(button, nullptr) << id;
        return button;
    }
    static void Press(YButton& button)
    {
        ControlEventArgs args;
        args.sender = &button;
        button.ClickEvent.ExecuteImmediately(args);
    }
    // Runs the choice; inside acts in the open file window, then answer closes it.
    void Choose(const std::function<void(YFileWindow&)>& inside, const DialogAnswer& answer)
    {
        InspectThenAnswer<YFileWindow>(
            [this, inside](YFileWindow& dialog) {
                chosenWindow = {U(dialog.GetId()), U(dialog.GetCaptionText())};
                dialog.selector->SelectPath(Y(addons));
                Pump();
                inside(dialog);
            },
            answer);
        Press(*Button("Install3rdPartyAddons"));
    }
    // The rows the file list shows, in order.
    static std::vector<std::string> Rows(YFileWindow& dialog)
    {
        std::vector<std::string> rows;
        YFileListBox* list = dialog.selector->GetFileList();
        for (int32_t i = 0; i < list->GetCount(); ++i)
            rows.push_back(U(list->GetFileItem(i)->name));
        return rows;
    }
    static int32_t RowOf(YFileWindow& dialog, const char* name)
    {
        return dialog.selector->GetFileList()->FindByName(YString::FromLatin1(name));
    }
    std::vector<std::string> Queue()
    {
        std::vector<std::string> queued;
        ScopedLock hold(manager->queueLock);
        for (const YString& path : manager->addonFileQueue)
            queued.push_back(U(path));
        return queued;
    }

    // The open box's message as text; a styled one's coloured runs in [brackets].
    static std::string BoxText(YControl& box)
    {
        auto* info = dynamic_cast<YCaptionedControl*>(box.FindById(YString("Info")));
        if (info == nullptr)
            return "(no message)";
        const YTextPainterPtr& content = info->ContentHandle();
        if (!content->document)
            return U(content.GetText());
        std::string text;
        for (const auto& element : content->document->children)
            if (const auto* paragraph = dynamic_cast<const StmlParagraph*>(element.get()))
                for (const StmlSegment& segment : paragraph->segments)
                    text += segment.colorKind >= 0 ? "[" + U(segment.text) + "]" : U(segment.text);
        return text;
    }

    std::unique_ptr<GpuFileSampleRoot> sampleRoot;
    std::string addons;
    std::pair<std::string, std::string> chosenWindow;
    bool savedSilent = false;
};

// The panel lies in the view host outside its layouts, hidden; its two buttons stand in one
// column and do the same: without a factory path, the same refusal and no file window.
TEST_F(MainWindowAddonsTest, ThePanelIsHiddenAndBothButtonsCheckTheFoldersFirst)
{
    ASSERT_NE(window->simpleView, nullptr);
    EXPECT_EQ(window->simpleView->GetParent(), window->viewHost);
    EXPECT_EQ(U(window->simpleView->GetId()), "SimpleView");
    EXPECT_FALSE(window->simpleView->IsVisible());
    EXPECT_FALSE(window->simpleView->IsLaidOut());
    EXPECT_EQ(window->viewHost->GetClientControl(), static_cast<YControl*>(window->tabsControl));
    const struct {
        const char* id;
        const char* caption;
    } buttons[] = {{"Install YVL", "1. Install YVellora player"},
                   {"Install3rdPartyAddons", "2. Install manually/3rd party addons from your computer"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.id);
        YButton* button = Button(b.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(U(button->ContentHandle().GetText()), b.caption);
        const size_t before = Answered().size();
        AnswerNext(DialogAnswer::Press("Button0"));
        Press(*button);
        ASSERT_EQ(Answered().size(), before + 1);
        EXPECT_EQ(U(Answered().back().message), NoFactoryPath);
        EXPECT_EQ(U(Answered().back().id).find("File_"), std::string::npos) << "no file window";
    }
    EXPECT_EQ(Button("Install YVL")->GetOwnerLayout(), Button("Install3rdPartyAddons")->GetOwnerLayout());
    EXPECT_TRUE(Queue().empty());
}

// Both folders must be set and differ; they compare exactly, so a factory path that differs
// from the sample root only in letter case is another folder and passes.
TEST_F(MainWindowAddonsTest, TheContentFoldersMustBeSetAndDiffer)
{
    const struct {
        const char* factory;
        const char* samples;
        const char* refusal;  // null: the check passes
    } cases[] = {
        {"", "/data/samples", NoFactoryPath},
        {"", "", NoFactoryPath},
        {"/data/factory", "", NoSamplePath},
        {"/data/same", "/data/same",
         "Please make sure the [YVellora sample path] and [YKestrum factory path] are different. Keeping them "
         "identical could make things very messy and chaotic."},
        {"/data/Samples", "/data/samples", nullptr},
        {"/data/factory", "/data/samples", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.factory) + " | " + c.samples);
        SetFolders(c.factory, c.samples);
        const size_t before = Answered().size();
        std::string shown;
        if (c.refusal != nullptr)
            InspectThenAnswer<YControl>([&shown](YControl& box) { shown = BoxText(box); },
                                        DialogAnswer::Press("Button0"));
        EXPECT_EQ(window->CheckContentPaths(), c.refusal == nullptr);
        EXPECT_EQ(Answered().size(), before + (c.refusal != nullptr ? 1 : 0));
        EXPECT_EQ(shown, c.refusal != nullptr ? c.refusal : "");
    }
}

// The file window offers the add-on kinds only; the selected files are queued in list order
// behind what waits already, the file under the cursor when none is selected, nothing after
// Cancel.
TEST_F(MainWindowAddonsTest, TheChosenFilesJoinTheQueueInListOrder)
{
    SetFolders("/data/factory", "/data/samples");
    {
        ScopedLock hold(manager->queueLock);
        manager->addonFileQueue.Add(YString("/earlier/pack.ykestrumpack"));
    }
    std::vector<std::string> rows;
    Choose(
        [&rows](YFileWindow& dialog) {
            rows = Rows(dialog);
            YFileListBox* list = dialog.selector->GetFileList();
            ASSERT_TRUE(list->IsMultiSelect());
            // Chosen in the other order: the list's order decides.
            list->SelectItem(RowOf(dialog, "b.ykestrumpack"), false);
            list->SetItemSelected(RowOf(dialog, "b.ykestrumpack"), true, SelectionNotice::None);
            list->SetItemSelected(RowOf(dialog, "a.yproduct"), true, SelectionNotice::None);
        },
        DialogAnswer::Press("ok"));
    EXPECT_EQ(chosenWindow, (std::pair<std::string, std::string>{"File_Install addons", "Install addon(s)"}));
    EXPECT_EQ(rows, (std::vector<std::string>{"a.yproduct", "b.ykestrumpack"}));
    EXPECT_EQ(Queue(), (std::vector<std::string>{"/earlier/pack.ykestrumpack", addons + "/a.yproduct",
                                                 addons + "/b.ykestrumpack"}));

    {
        ScopedLock hold(manager->queueLock);
        manager->addonFileQueue = YStringArray();
    }
    Choose(
        [](YFileWindow& dialog) { dialog.selector->GetFileList()->SelectItem(RowOf(dialog, "b.ykestrumpack"), false); },
        DialogAnswer::Press("ok"));
    EXPECT_EQ(Queue(), (std::vector<std::string>{addons + "/b.ykestrumpack"})) << "the file under the cursor";

    Choose([](YFileWindow& dialog) { dialog.selector->GetFileList()->SelectItem(RowOf(dialog, "a.yproduct"), false); },
           DialogAnswer::Press("cancel"));
    EXPECT_EQ(Queue(), (std::vector<std::string>{addons + "/b.ykestrumpack"})) << "Cancel queues nothing";
}

}  // namespace
