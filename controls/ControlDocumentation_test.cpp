/*
 * Runs the documentation generator, its writers, the PDF and screenshot tools and the developer
 * keys on small windows built by hand, and checks the pages, pictures, files and error texts that
 * result. The fixture points the documentation root into a temporary folder and collects the error
 * box's texts in a shared list. Some tests generate a whole page and read it back from disk;
 * others give a writer a context with a memory stream and look at the fragment. Settings and
 * environment variables are global to the process, so what a test changes must be put back.
 */
#include "controls/ControlDocumentation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/TestStyle.h"
#include "controls/YControlAttachment.h"
#include "controls/help/DocumentationPage.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/software/BlendRules.h"
#include "graphics/text/TextPainterPtr.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"
#include "core/testsupport/TextConversions.h"

using testsupport::FromUtf8;
using testsupport::Utf8;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as written, so UTF-8 text and line ends compare exactly. A file that
// cannot be opened gives an empty string, not an exception.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa". The parts searched for here cannot overlap themselves, so the result is their
// plain number.
int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Filled by the error box that the fixture binds and emptied before each test. It stands at
// namespace scope because that box is a lambda without captures.
std::vector<std::string> errors;

// Counts the command of its attachment and its own action; neither may run while documenting.
class CountingButton : public RecordingControl {
public:
    using RecordingControl::RecordingControl;
    // Adds 1, while the attachment's press handler adds 100, so a wrong count tells which of the
    // two ran.
    void Trigger(int32_t) override { ++triggers; }
    int32_t triggers = 0;
};

// A control whose action opens a dialog: the dialog documents itself through the override.
class OpeningButton : public RecordingControl {
public:
    using RecordingControl::RecordingControl;
    // The dialog pointer must be set before a page is generated, since it is used without a check.
    // The title is the same for every opener, which lets two openers of one dialog test that it is
    // written once.
    void DocumentSubWindows(DocumentationContext& context) override
    {
        dialog->DocumentWindow(context, YString("Settings"), 1);
        ++documented;
    }
    YControl* dialog = nullptr;
    int32_t documented = 0;
};

// A control that runs a probe when the generator offers it its windows.
class ProbeControl : public RecordingControl {
public:
    using RecordingControl::RecordingControl;
    // Runs in the middle of a section, so the probe can observe state that exists only while the
    // page is being written, or document another window from there. Without a probe the control
    // adds nothing.
    void DocumentSubWindows(DocumentationContext& context) override
    {
        if (probe)
            probe(context);
    }
    std::function<void(DocumentationContext&)> probe;
};

// A control of a class: its help element names the class, describes it and lists its uses.
class ClassControl : public RecordingControl {
public:
    using RecordingControl::RecordingControl;
    // The base builds the element first; the class name, the description and one list item are
    // then added to it. These feed the "Used controls" chapter: className becomes the block's
    // heading, description its text and the item a list entry.
    void BuildHelpText(YElement& element) override
    {
        YControl::BuildHelpText(element);
        element.SetAttribute("controlname", className);
        element.SetAttribute("control", description);
        YElement* item = YElement::New("controlitem");
        item->value = YString("Drag it.");
        element.AppendChild(item);
    }
    YString className = "Knob";
    YString description;
};

// Label content of 20 x 10 logical pixels, filled with one colour at the opacity it is painted
// with.
class SwatchContent : public TextPainterContent {
public:
    // The alpha byte is zero on purpose: Paint ORs in the opacity it is given, so a saved pixel
    // shows which opacity the generator painted with.
    static constexpr YColor Colour = 0x00336699u;
    std::unique_ptr<TextPainterContent> Clone() const override { return std::make_unique<SwatchContent>(); }
    void Paint(const YTextPainterPtr&, YDrawer& drawer, const YRect& rect, uint8_t alpha) override
    {
        YRect fill = rect;
        drawer.FillRectangle(fill, Colour | (uint32_t(alpha) << 24), BlendModeCopy);
    }
    // Sizes are given in device pixels through the drawer's scale. At scale 1.5 the content
    // measures 20 * 1.5 = 30 by 10 * 1.5 = 15, the picture size that the attachment test expects.
    void GetSize(const YTextPainterPtr&, YDrawer& drawer, int32_t& width, int32_t& height) override
    {
        width = drawer.ScaleX(20);
        height = drawer.ScaleY(10);
    }
    bool CanWrap(const YTextPainterPtr&) override { return false; }
    int32_t GetWidthForHeight(const YTextPainterPtr&, YDrawer& drawer, int32_t) override { return drawer.ScaleX(20); }
    int32_t GetHeightForWidth(const YTextPainterPtr&, YDrawer& drawer, int32_t, int32_t*) override
    {
        return drawer.ScaleY(10);
    }
    int32_t GetMinWidth(const YTextPainterPtr&, YDrawer& drawer) override { return drawer.ScaleX(20); }
    int32_t GetHeight(const YTextPainterPtr&, YDrawer& drawer) override { return drawer.ScaleY(10); }
};

// The test style, showing chosen attachments by a caption button.
class CaptionButtonStyle : public TestStyle {
public:
    // Only the attachment in shown has a button; any other gets null, which sends the generator to
    // the attachment's label instead.
    YControl* GetCaptionItemButton(YControlAttachment* item) override { return item == shown ? button : nullptr; }
    YControlAttachment* shown = nullptr;
    YControl* button = nullptr;
};

// Base fixture for the tests below: it adds the error list, a root folder inside a temporary
// folder and helpers for windows and page fragments to the routing test's display and module.
class DocumentationTest : public RoutingTest {
protected:
    void SetUp() override
    {
        RoutingTest::SetUp();
        errors.clear();
        ControlDialogs dialogs;
        dialogs.showErrorBox = [](YControl*, const YString& text, const YString&) { errors.push_back(Utf8(text)); };
        BindControlDialogs(dialogs);
        // The developer folder counts only while this setting is on, and only as an absolute path.
        // Both lines are needed, or the pages would go to the machine-wide data folder.
        TestFeatures = true;
        setenv("QUARRIO_DEVELOPER_FOLDER", (dir / "root").c_str(), 1);
    }
    void TearDown() override
    {
        // Clears the converter variable as well, though only some tests set it, so that a fake
        // converter cannot reach the next test. The base is torn down last.
        unsetenv("QUARRIO_DEVELOPER_FOLDER");
        unsetenv("QUARRIO_WKHTMLTOPDF");
        TestFeatures = false;
        DocumentationMode = 0;
        RoutingTest::TearDown();
    }
    // A window on screen with a caption bar, so that its attachments are documented.
    RecordingControl* DocumentedWindow(const char* id)
    {
        RecordingControl* window = MakeWindow(200, 100, id);
        window->SetControlType(ControlKind::Window);
        window->SetCaptionType(CaptionKind::Small);
        // With sizing from the layout off, the window keeps the 200 by 100 it was made with; the
        // screenshot test relies on that size.
        window->SetFlag(ControlFlag::SizeFromLayout, false);
        return window;
    }

    // What the writer writes into a running page.
    static std::string Written(const std::function<void(DocumentationContext&)>& write)
    {
        // Each call makes a new stream and context, so no list of documented titles or used
        // controls carries over from one call to the next. The context has no capture, so pictures
        // come out empty and headings start with a bare "<img/>".
        YMemoryStream stream;
        DocumentationContext context;
        context.stream = &stream;
        write(context);
        return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
    }

    testsupport::TempFolder dir;
};

// Connected as a press handler of an attachment. The control must be a CountingButton, since the
// cast is not checked.
void CountPress(YControl* control, EventArgument&)
{
    static_cast<CountingButton*>(control)->triggers += 100;
}

}  // namespace

// Outside text reaches the page from three places here: the caption, the help text's name tag and
// the attachment's help. The page must show it escaped and in UTF-8, while neither the button's
// action nor the attachment's command runs.
TEST_F(DocumentationTest, APageShowsOutsideTextAsTextInUtf8AndOperatesNothing)
{
    DocumentationMode = 1;
    RecordingControl* window = DocumentedWindow("w");
    window->SetHelpText(FromUtf8("<name>Größe</name> of the window."));
    RecordingControl* panel = AddChild(window, "panel", 0, 40, 100, 50);
    panel->SetControlType(ControlKind::Panel);
    // A caption that would be an element if it were copied into the page as it stands.
    panel->SetCaption("<script>", panel->GetCaptionType());
    panel->SetHelpText("The panel.");
    RecordingControl* knob = AddChild(window, "knob", 110, 40, 30, 30);
    knob->SetControlType(ControlKind::CheckBox);  // not a container: a heading, no screenshot section
    knob->SetHelpText("<name><img icon=3> Gain & more</name> sets the gain.");
    CountingButton* button = new CountingButton(window, "button");
    button->SetSize(YPoint{40, 20});
    button->SetCaption("<b>", button->GetCaptionType());
    button->SetFlag(ControlFlag::ListedInParentHelp, false);
    auto* item = new YControlAttachment("Scale", YTextPainterPtr(), ItemSwitch::Plain, BoolBinding());
    item->helpText = "<name>Scale</name> scales the window.";
    item->pressEvent.ConnectFunction(static_cast<YControl*>(button), &CountPress);
    // Static because the handler must convert to a plain function pointer and so cannot capture.
    // It is set to zero separately, as a static keeps its value when the test is repeated in one
    // process.
    static int32_t documentationEvents;
    documentationEvents = 0;
    void (*onDocument)(YControl*, EventArgument&) = [](YControl*, EventArgument& argument) {
        EXPECT_NE(argument.extra, 0);  // the context
        ++documentationEvents;
    };
    // The second event is the documentation's way to an attachment's windows, so it must be
    // raised, while the press event connected above must stay silent.
    item->secondEvent.ConnectFunction(static_cast<YControl*>(button), onDocument);
    window->AddAttachment(item);

    const YString path = GenerateDocumentation(window);
    // The window has no caption of its own here, so its id "w" names the folder.
    EXPECT_EQ(Utf8(path), dir / "root/w/index.htm");
    const std::string page = ReadText(Utf8(path));
    EXPECT_EQ(page.find("<?xml"), std::string::npos);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    // The window's heading comes from the name tag in its help text, not from its id.
    EXPECT_NE(page.find("<h1>Größe</h1>"), std::string::npos) << page;
    EXPECT_NE(page.find("<h2>&lt;script&gt;</h2>"), std::string::npos) << page;
    // Looks for the raw form too: the escaped heading alone would not show that the caption is
    // unescaped nowhere else.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("<h6><img/>\nScale</h6>"), std::string::npos) << page;
    EXPECT_NE(page.find("\n\n<h6><img/> Gain &amp; more</h6>\n<p>\n<span class=\"name\">"), std::string::npos) << page;
    // A run of the action would leave 1 here, a raised press event 100.
    EXPECT_EQ(button->triggers, 0);
    EXPECT_EQ(documentationEvents, 1);
}

// Two controls open the same dialog under the same title. Both overrides are called, and the
// second call must find the title already documented.
TEST_F(DocumentationTest, AWindowThatAControlOpensIsDocumentedOnceThroughItsOverride)
{
    DocumentationMode = 1;
    RecordingControl* window = DocumentedWindow("w");
    window->SetHelpText("The main window.");
    RecordingControl* dialog = DocumentedWindow("dialog");
    dialog->SetHelpText("The settings dialog.");
    for (const char* id : {"first", "second"}) {
        auto* opener = new OpeningButton(window, YString::FromLatin1(id));
        opener->SetSize(YPoint{40, 20});
        // Both openers are left out of the parent's help list.
        opener->SetFlag(ControlFlag::ListedInParentHelp, false);
        opener->dialog = dialog;
    }
    // The dialog's help text stands for its whole section, so one occurrence means one section.
    const std::string page = ReadText(Utf8(GenerateDocumentation(window)));
    EXPECT_EQ(Occurrences(page, "The settings dialog."), 1) << page;
    EXPECT_NE(page.find("<div class=\"subwindow\">"), std::string::npos);
    EXPECT_FALSE(system->IsWindowVisible(dialog));  // dismissed again
}

// Captions become folder names, so separators and parent references in them must not lead out of
// the root. In "../../x" each slash turns into an underscore and the dots stay, giving ".._.._x";
// ".." has no usable name left and becomes "Documentation".
TEST_F(DocumentationTest, PageNamesStayBelowTheRoot)
{
    RecordingControl* window = DocumentedWindow("w");
    window->SetHelpText("Help.");
    struct Case {
        const char* caption;
        const char* folder;
    } cases[] = {{"../../x", ".._.._x"}, {"a/b", "a_b"}, {"..", "Documentation"}};
    for (const Case& c : cases) {
        RecordingControl* panel = AddChild(window, "panel", 0, 0, 50, 50);
        panel->SetCaption(YString::FromLatin1(c.caption), panel->GetCaptionType());
        panel->SetHelpText("Panel.");
        EXPECT_EQ(Utf8(GenerateDocumentation(panel)), dir / ("root/" + std::string(c.folder) + "/index.htm"))
            << c.caption;
        // Removed before the next case, so that the window has one panel called "panel" at a time.
        delete panel;
    }
    // The loop below would pass on an empty folder, so this first makes sure that something was
    // written.
    EXPECT_EQ(fs::directory_iterator(dir.Path()) == fs::directory_iterator(), false);
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename(), "root");
}

// Calls the picture writer with a capture made by hand, so that positions and sizes in the capture
// are known and no native window is needed.
TEST_F(DocumentationTest, PicturesAreCutFromTheCaptureAndNumbered)
{
    RecordingControl* window = DocumentedWindow("w");
    YBitmap capture(1200, 100);
    capture.Fill(MakeColor(255, 10, 20, 30));
    DocumentationContext context;
    // The context holds a plain pointer, so the bitmap must live as long as the context is used.
    context.capture = &capture;
    context.imagesFolder = FromUtf8(dir.Path());

    RecordingControl* label = AddChild(window, "label", 10, 10, 20, 10);
    RecordingControl* knob = AddChild(window, "knob", 40, 10, 30, 30);
    // The companion widens the cut: the label covers x 10 to 30 and the knob 40 to 70, so the
    // picture runs from 10 to 70, 60 pixels wide. The page shows it at three quarters of that, 45.
    knob->SetCompanion(label);
    EXPECT_EQ(Utf8(WriteControlImage(knob, context, YString())), " src=\"images/w_knob.png\" width=\"45\" ");
    // A name already taken gets a number from 0 on, so the second picture is "w_knob0.png" and the
    // third "w_knob1.png".
    EXPECT_EQ(Utf8(WriteControlImage(knob, context, YString())), " src=\"images/w_knob0.png\" width=\"45\" ");
    EXPECT_EQ(Utf8(WriteControlImage(knob, context, YString())), " src=\"images/w_knob1.png\" width=\"45\" ");
    YBitmap picture;
    LoadImageFile(picture, FromUtf8(dir / "w_knob.png"));
    EXPECT_EQ(picture.width, 60);  // from the label's left to the knob's right
    EXPECT_EQ(picture.height, 30);

    // A group of type 0: the box of its children; a wide picture is shown at most 800 wide.
    RecordingControl* group = AddChild(window, "group", 0, 50, 1200, 50);
    // An Empty control is cut to its children: the inner one is 20 wide, shown as 15. As a plain
    // Control the group counts with its own 1200 pixels; three quarters would be 900, above the
    // limit of 800.
    group->SetControlType(ControlKind::Empty);
    AddChild(group, "inner", 100, 10, 20, 20);
    EXPECT_EQ(Utf8(WriteControlImage(group, context, YString())), " src=\"images/w_group.png\" width=\"15\" ");
    group->SetControlType(ControlKind::Control);
    EXPECT_EQ(Utf8(WriteControlImage(group, context, YString())), " src=\"images/w_group0.png\" width=\"800\" ");

    context.capture = nullptr;
    EXPECT_EQ(Utf8(WriteControlImage(knob, context, YString())), "");
}

// Follows the two sources of an attachment's picture in turn: first the label, painted at the
// style's scale, then the caption button, cut from the capture. The cases without a picture come
// last.
TEST_F(DocumentationTest, AnAttachmentIsPicturedByItsCaptionButtonElseByItsLabelPaintedWithTheStyle)
{
    RecordingControl* window = DocumentedWindow("w");
    CaptionButtonStyle style;
    // A scale other than 1 shows that the label is measured and painted with the style's scale and
    // not in logical pixels.
    style.scale = 1.5;
    window->SetWindowStyle(&style);
    // Locals are destroyed in reverse order, so this guard runs before the style is destroyed,
    // even when an assertion ends the test early.
    struct StyleRelease {
        YControl* window;
        ~StyleRelease() { window->SetWindowStyle(nullptr); }  // before the style goes
    } release{window};
    YBitmap capture(200, 100);
    capture.Fill(MakeColor(255, 10, 20, 30));
    DocumentationContext context;
    context.capture = &capture;
    context.imagesFolder = FromUtf8(dir.Path());

    YTextPainterPtr label;
    label.Edit().SetContent(new SwatchContent(), true);
    auto* item = new YControlAttachment("Scale", label, ItemSwitch::Plain, BoolBinding());
    window->AddAttachment(item);
    // No button: the label at the style's scale, opaque, on a picture of its own size; no width.
    EXPECT_EQ(Utf8(WriteItemImage(window, item, context, YString())), " src=\"images/w_Scale.png\" ");
    EXPECT_EQ(Utf8(WriteItemImage(window, item, context, YString())), " src=\"images/w_Scale0.png\" ");
    YBitmap picture;
    LoadImageFile(picture, FromUtf8(dir / "w_Scale.png"));
    ASSERT_EQ(picture.width, 30);
    ASSERT_EQ(picture.height, 15);
    // The first and the last pixel, at row 14 and column 29, show that the fill covers the whole
    // picture. The top byte 0xFF shows that the label was painted fully opaque.
    EXPECT_EQ(picture.Row(0)[0], 0xFF000000u | SwatchContent::Colour);
    EXPECT_EQ(picture.Row(14)[29], 0xFF000000u | SwatchContent::Colour);

    // The style shows the item by a button: the button's picture, cut from the capture.
    RecordingControl* button = AddChild(window, "button", 150, 0, 20, 20);
    // From here the style answers with the button, 20 pixels wide, so the picture is named after
    // the button and shown at 15.
    style.shown = item;
    style.button = button;
    EXPECT_EQ(Utf8(WriteItemImage(window, item, context, YString())), " src=\"images/w_button.png\" width=\"15\" ");
    // Back to the label, so that the last check below fails to give a picture for want of a
    // capture and not because of the button.
    style.shown = nullptr;

    // An empty label, or no capture: no picture.
    auto* bare = new YControlAttachment("Bare", YTextPainterPtr(), ItemSwitch::Plain, BoolBinding());
    window->AddAttachment(bare);
    EXPECT_EQ(Utf8(WriteItemImage(window, bare, context, YString())), "");
    context.capture = nullptr;
    EXPECT_EQ(Utf8(WriteItemImage(window, item, context, YString())), "");
    // An empty label must leave no file behind, not just an empty attribute text.
    EXPECT_FALSE(fs::exists(dir / "w_Bare.png"));
}

// Probes inside the two windows record the exclusive window while the page is written. Documenting
// the dialog must make it exclusive for the length of its own section and then give the place back
// to the main window.
TEST_F(DocumentationTest, TheWindowUnderDocumentationIsTheExclusiveWindowWhileItsSectionIsWritten)
{
    DocumentationMode = 1;
    RecordingControl* window = DocumentedWindow("w");
    window->SetHelpText("The main window.");
    RecordingControl* dialog = DocumentedWindow("dialog");
    dialog->SetHelpText("The settings dialog.");
    auto* inDialog = new ProbeControl(dialog, "inner");
    inDialog->SetSize(YPoint{40, 20});
    inDialog->SetFlag(ControlFlag::ListedInParentHelp, false);
    auto* opener = new ProbeControl(window, "opener");
    opener->SetSize(YPoint{40, 20});
    opener->SetFlag(ControlFlag::ListedInParentHelp, false);
    std::vector<GuiControl*> seen;
    // Called from within the dialog's section, which the opener's probe starts below. That puts
    // this entry between the opener's two.
    inDialog->probe = [&](DocumentationContext&) { seen.push_back(GetExclusiveWindow()); };
    opener->probe = [&](DocumentationContext& context) {
        seen.push_back(GetExclusiveWindow());
        dialog->DocumentWindow(context, YString("Settings"), 1);
        seen.push_back(GetExclusiveWindow());
    };
    GenerateDocumentation(window);
    // The order is window before the dialog's section, dialog during it, window after it. A place
    // not handed back would show as dialog in the third entry.
    EXPECT_EQ(seen, (std::vector<GuiControl*>{window, dialog, window}));
    EXPECT_EQ(GetExclusiveWindow(), nullptr);
}

// A script takes the converter's place and records how it was started: its working folder first,
// then each argument on a line of its own. It ends with code 3, so the same run also tests the
// failure path.
TEST_F(DocumentationTest, TheConverterRunsWithoutAShellAndAFailureShowsTheErrorBox)
{
    RecordingControl* window = DocumentedWindow("Yostrel Mixer");
    window->SetHelpText("Help.");
    const std::string record = dir / "record.txt";
    const std::string converter =
        dir.Write("convert.sh", "#!/bin/sh\npwd > '" + record + "'\nfor a in \"$@\"; do echo \"$a\" >> '" + record +
                                    "'; done\nexit 3\n");
    // The script is started as a program, so it needs the execute permission.
    fs::permissions(converter, fs::perms::owner_all);
    setenv("QUARRIO_WKHTMLTOPDF", converter.c_str(), 1);
    const fs::path before = fs::current_path();

    GenerateDocumentationPdf(window);
    // The recorded folder is the page's own, while this process stays where it was: the folder is
    // changed for the converter alone.
    EXPECT_EQ(fs::current_path(), before);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Could not convert the documentation to PDF (exit code 3).");
    // The folder and the PDF are called "Mixer", without the leading word of the window's id.
    const std::string page = dir / "root/Mixer";
    // The whole record is compared, so an added, missing or reordered argument fails. The PDF lies
    // beside the root folder, not inside it.
    EXPECT_EQ(ReadText(record),
              page + "\n--zoom\n2\n--allow\n" + page + "\n" + page + "/index.htm\n" + (dir / "Mixer.pdf") + "\n");
}

// Numbers run from 00 to 99. The test takes one real screenshot, fills most of the numbers with
// dummy files and then checks the last free number and the overwriting that follows.
TEST_F(DocumentationTest, ScreenshotsAreNumberedAndTheHundredAndFirstOverwritesTheLast)
{
    module->SetName("Yostrel Mixer");
    RecordingControl* window = DocumentedWindow("w");
    GiveNativeWindow(window);
    const YString first = TakeWindowScreenshot(window);
    // Must come before the path is used, since the path is empty after a failure. The message
    // reads errors[0] only when the assertion fails, when the list has an entry.
    ASSERT_TRUE(errors.empty()) << errors[0];
    const fs::path folder = fs::path(Utf8(first)).parent_path();
    EXPECT_EQ(fs::path(Utf8(first)).filename(), "Mixer00.png");
    EXPECT_EQ(folder.filename(), "Mixer");
    EXPECT_EQ(folder.parent_path().filename(), "SCREENSHOTS");
    YBitmap shot;
    LoadImageFile(shot, first);
    EXPECT_EQ(shot.width, 200);
    EXPECT_EQ(shot.height, 100);

    // Takes 01 to 98 with files of one byte. With the real 00 this leaves 99 as the only free
    // number for the next call.
    for (int i = 1; i < 99; ++i)
        std::ofstream(folder / ("Mixer" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png")) << "x";
    EXPECT_EQ(fs::path(Utf8(TakeWindowScreenshot(window))).filename(), "Mixer99.png");
    // Shrinks the last file to one byte, so that a size above 1 afterwards proves that the next
    // screenshot was written over it.
    std::ofstream(folder / "Mixer99.png") << "x";
    EXPECT_EQ(fs::path(Utf8(TakeWindowScreenshot(window))).filename(), "Mixer99.png");
    EXPECT_GT(fs::file_size(folder / "Mixer99.png"), 1u);  // overwritten with the picture
    EXPECT_TRUE(errors.empty());
}

// Runs the key combinations in order on one window. The effects are read from disk: the number of
// screenshots and the presence of the control structure's file.
TEST_F(DocumentationTest, DeveloperKeysNeedANativeWindowAndCtrlWithShift)
{
    module->SetName("Mixer");
    const YString savedScratch = GetSpecialFolder(SpecialFolderLogs);
    // The control structure is written to the logs folder, so that folder is moved into the
    // temporary one for this test and put back at the end.
    GetSpecialFolderTable().SetPath(SpecialFolderLogs, FromUtf8(dir / "scratch"));
    const fs::path shots = Utf8(module->GetDataPath_File_User("SCREENSHOTS/Mixer", false));
    const fs::path structure = dir / "scratch/ControlStructure_w.xml";
    // The folder does not exist before the first screenshot, and iterating over a missing folder
    // throws, so that case counts as 0.
    auto shotCount = [&] {
        return fs::exists(shots) ? std::distance(fs::directory_iterator(shots), fs::directory_iterator()) : 0;
    };
    RecordingControl* window = DocumentedWindow("w");
    window->SetHelpText("The window.");
    // The counts add up over the cases. The last row still expects 1 screenshot, which shows that
    // Alt switches to the control structure instead of adding it.
    struct Case {
        const char* what;
        bool native;
        uint8_t keys;
        long shots;
        bool structure;
    } cases[] = {
        {"no native window yet", false, keystate::Ctrl | keystate::Shift, 0, false},
        {"Ctrl alone", true, keystate::Ctrl, 0, false},
        {"Shift and Alt", true, keystate::Shift | keystate::Alt, 0, false},
        {"Ctrl and Shift: a screenshot", true, keystate::Ctrl | keystate::Shift, 1, false},
        {"Ctrl, Shift and Alt: the control structure", true, keystate::Ctrl | keystate::Shift | keystate::Alt, 1, true},
    };
    for (const Case& c : cases) {
        // The native window is made once, in the second case, and stays. The first case must
        // therefore come first: it has the right keys and still does nothing.
        if (c.native && !window->HasNativeWindow())
            GiveNativeWindow(window);
        // The handler takes no key argument; it is steered here through the pointer key state of
        // the test display.
        Display().SetPointerKeyState(c.keys);
        window->HandleDeveloperKeys();
        EXPECT_EQ(shotCount(), c.shots) << c.what;
        EXPECT_EQ(fs::exists(structure), c.structure) << c.what;
        EXPECT_TRUE(errors.empty()) << c.what << ": " << errors[0];
    }

    // The Help button with Ctrl, Alt and Shift: the help popup, and the PDF tool only in
    // documentation mode (here its converter is missing: the error box).
    static int32_t helpWindows;
    // Static for the same reason as the counter of documentation events: the dialog below cannot
    // capture.
    helpWindows = 0;
    ControlDialogs dialogs;
    // Binding replaces the whole set, so the fixture's error box has to be given again beside the
    // help window.
    dialogs.showErrorBox = [](YControl*, const YString& text, const YString&) { errors.push_back(Utf8(text)); };
    dialogs.showHelpWindow = [](YControl*, const YString&, const YString&, bool) {
        ++helpWindows;
        return HelpWindowAnswer::Closed;
    };
    BindControlDialogs(dialogs);
    setenv("QUARRIO_WKHTMLTOPDF", (dir / "missing-converter").c_str(), 1);
    Display().SetPointerKeyState(keystate::Ctrl | keystate::Alt | keystate::Shift);
    // Outside documentation mode the three modifiers change nothing: the help window opens and no
    // converter is started.
    window->HandleHelpKey();
    EXPECT_EQ(helpWindows, 1);
    EXPECT_TRUE(errors.empty());
    DocumentationMode = 1;
    window->HandleHelpKey();
    // The count stays at 1, so in documentation mode the PDF tool runs instead of the help window,
    // not after it.
    EXPECT_EQ(helpWindows, 1);
    EXPECT_EQ(errors.size(), 1u);
    // The two checks above do not stop the test on failure, and back() on an empty vector is
    // undefined, so the empty case is turned into a failing value.
    EXPECT_NE(errors.empty() ? std::string::npos : errors.back().find("missing-converter"), std::string::npos);
    // The key state and the folder table outlive the test body, so both go back to what they were.
    Display().SetPointerKeyState(0);
    GetSpecialFolderTable().SetPath(SpecialFolderLogs, savedScratch);
}

// A hidden window stands for one that was closed before its section. The generator throws, and the
// PDF tool turns the same exception into an error box.
TEST_F(DocumentationTest, AWindowClosedBeforeItsSectionEndsTheGeneration)
{
    RecordingControl* window = DocumentedWindow("w");
    window->SetHelpText("Help.");
    window->SetFlag(ControlFlag::Visible, false);
    try {
        GenerateDocumentation(window);
        // Reached only when the call returns normally; without it the test would pass although
        // nothing was thrown.
        ADD_FAILURE() << "no exception";
    } catch (const YException& error) {
        EXPECT_EQ(Utf8(error.message), "Window has been unexpectedly closed.");
    }
    EXPECT_EQ(GetExclusiveWindow(), nullptr);  // given back as the exception passed
    // Through the PDF tool the message reaches the error box.
    GenerateDocumentationPdf(window);
    // Compares the whole list, so the message must be shown exactly once, with no second error
    // from the converter.
    EXPECT_EQ(errors, std::vector<std::string>{"Window has been unexpectedly closed."});
}

// Neither the window nor its knob has help text, so the generated page must equal, byte for byte,
// a frame written with an empty body. Both values of the mode are tried because the frame depends
// on it.
TEST_F(DocumentationTest, AWindowWithoutHelpWritesTheFrameAlone)
{
    for (int32_t mode : {0, 1}) {
        DocumentationMode = mode;
        RecordingControl* window = DocumentedWindow("w");
        AddChild(window, "knob", 10, 10, 30, 30);
        const std::string page = ReadText(Utf8(GenerateDocumentation(window)));
        DocumentationPage frame;
        // These two fields must match what the generator fills in for the window: its id and the
        // current mode.
        frame.name = "w";
        frame.docMode = mode;
        EXPECT_EQ(page, Written([&](DocumentationContext& context) {
                      WriteDocumentationPage(context, frame, [](DocumentationContext&) {});
                  }))
            << "Doc " << mode;
    }
}

// Writes the same panel twice into one running page and counts its help text. A title seen before
// suppresses the second section, whereas "#" neither looks for an earlier one nor is stopped by
// it.
TEST_F(DocumentationTest, AWindowIsWrittenOncePerTitleButTabPagesAlways)
{
    RecordingControl* window = DocumentedWindow("w");
    window->SetHelpText("The window.");
    RecordingControl* page = AddChild(window, "page", 0, 20, 200, 80);
    page->SetControlType(ControlKind::Panel);
    page->SetHelpText("The page.");
    struct Case {
        const char* first;
        const char* second;
        int count;
    } cases[] = {
        {"Options", "OPTIONS", 1},  // compared without case
        {"", "page", 1},            // an empty title is the id
        {"#", "#", 2},
        {"Options", "#", 2},
    };
    for (const Case& c : cases) {
        // A new context for each case; with a shared one the title "Options" of the first case
        // would suppress the section in the last.
        const std::string text = Written([&](DocumentationContext& context) {
            WriteWindowDocumentation(page, context, YString::FromLatin1(c.first), 1, false);
            WriteWindowDocumentation(page, context, YString::FromLatin1(c.second), 1, false);
        });
        EXPECT_EQ(Occurrences(text, "The page."), c.count) << c.first << ", " << c.second << ":\n" << text;
    }
}

// The heading is chosen in this order: a title that starts with a capital letter, the name tag,
// the caption, the id. With the title "volume" and a name tag the result is "Gain"; without the
// tag it is the caption "Level", and with no caption either, the id "knob".
TEST_F(DocumentationTest, TheHeadingComesFromACapitalTitleElseTheNameTagCaptionOrIdAndANameAloneIsNoEntry)
{
    RecordingControl* window = DocumentedWindow("w");
    // The first three rows have help that is a name and nothing more, which gives no entry,
    // whatever the case of the tag. In the last row the title starts with a digit, which is no
    // capital, so the id is used.
    struct Case {
        const char* title;
        const char* help;
        const char* caption;
        const char* heading;  // "": no entry
    } cases[] = {
        {"", "<name>Gain</name>", "Level", ""},
        {"", "<NAME>Gain</name>", "", ""},
        {"Gain", "<name>gain</name>", "", ""},
        {"", "<name>Gain</name> sets the gain.", "Level", "Gain"},
        {"Volume", "<name>Gain</name> sets the gain.", "Level", "Volume"},
        {"volume", "<name>Gain</name> sets the gain.", "Level", "Gain"},
        {"volume", "Sets the gain.", "Level", "Level"},
        {"volume", "Sets the gain.", "", "knob"},
        {"1 volume", "Sets the gain.", "", "knob"},
    };
    for (const Case& c : cases) {
        RecordingControl* knob = AddChild(window, "knob", 10, 10, 30, 30);
        // A check box is no container, so its entry is a plain heading of level 6 and the expected
        // text stays the same for each row.
        knob->SetControlType(ControlKind::CheckBox);
        knob->SetHelpText(YString::FromLatin1(c.help));
        knob->SetCaption(YString::FromLatin1(c.caption), knob->GetCaptionType());
        const std::string text = Written([&](DocumentationContext& context) {
            DocumentControl(knob, context, YString::FromLatin1(c.title), false);
        });
        if (*c.heading == 0)
            EXPECT_EQ(text, "") << c.title << ", " << c.help;
        else
            EXPECT_EQ(text.substr(0, text.find("\n<p>")), "\n\n<h6><img/>\n" + std::string(c.heading) + "</h6>")
                << c.title << ", " << c.help;
        delete knob;
    }
}

// Nests six panels in a window, seven levels in all, to pass the depth at which containers and
// headings stop counting up.
TEST_F(DocumentationTest, SectionsFromTheFifthLevelOnUseTheFifthContainerAndHeading)
{
    RecordingControl* window = DocumentedWindow("w");
    window->SetHelpText("Level 1.");
    YControl* parent = window;
    for (int level = 2; level <= 7; ++level) {
        // Each panel is one pixel smaller than the one around it and starts at 1, 1, so it fits
        // exactly: level 3 is 97 wide and ends at 98, the width of level 2.
        RecordingControl* panel = AddChild(parent, "panel", 1, 1, 100 - level, 90 - level);
        panel->SetControlType(ControlKind::Panel);
        panel->SetHelpText(YString::FromLatin1(("Level " + std::to_string(level) + ".").c_str()));
        parent = panel;
    }
    const std::string text = Written(
        [&](DocumentationContext& context) { WriteWindowDocumentation(window, context, YString(), -1, false); });
    std::string blocks, headings;
    // The search text is 21 characters long, so the character after it is the container's number.
    // The second loop reads the heading's level in the same way, 3 characters after its match.
    for (size_t at = text.find("<div class=\"container"); at != std::string::npos;
         at = text.find("<div class=\"container", at + 1))
        blocks += text[at + 21];
    for (size_t at = text.find("\n<h"); at != std::string::npos; at = text.find("\n<h", at + 1))
        headings += text[at + 3];
    // Levels 1 to 5 keep their own number, and levels 6 and 7 repeat 5. The starting level of -1
    // still gives the window the first container.
    EXPECT_EQ(blocks, "1234555") << text;
    EXPECT_EQ(headings, "1234555") << text;
    EXPECT_EQ(Occurrences(text, "<div"), Occurrences(text, "</div>")) << text;  // every block closed
}

// A control loses its screenshot section only when both sides are under 8 pixels, so 8 x 1 and 1 x
// 8 keep it and 7 x 7 does not. A collapsed control is judged by its collapsed size.
TEST_F(DocumentationTest, AControlUnderEightPixelsEachWayGetsNoScreenshotSection)
{
    RecordingControl* window = DocumentedWindow("w");
    // A collapsed width of 0 keeps the normal width: the panel of 7 x 40 with the collapsed size
    // 0, 7 counts as 7 x 7. In the reverse case a panel of 7 x 7 collapses to 40 x 7 and gains a
    // section.
    struct Case {
        const char* what;
        ControlKind type;
        bool helpRoot;
        YPoint size;
        YPoint collapsedSize;  // collapsed when not 0 x 0
        bool bare;             // no help, with the bare-screenshot option
        bool section;
    } cases[] = {
        {"panel 7 x 7", ControlKind::Panel, false, {7, 7}, {0, 0}, false, false},
        {"panel 8 x 1", ControlKind::Panel, false, {8, 1}, {0, 0}, false, true},
        {"panel 1 x 8", ControlKind::Panel, false, {1, 8}, {0, 0}, false, true},
        {"panel 7 x 40 collapsed to 7 x 7", ControlKind::Panel, false, {7, 40}, {0, 7}, false, false},
        {"panel 7 x 7 collapsed to 40 x 7", ControlKind::Panel, false, {7, 7}, {40, 7}, false, true},
        {"help root 7 x 7", ControlKind::CheckBox, true, {7, 7}, {0, 0}, false, false},
        {"help root 8 x 8", ControlKind::CheckBox, true, {8, 8}, {0, 0}, false, true},
        {"no help root 40 x 40", ControlKind::CheckBox, false, {40, 40}, {0, 0}, false, false},
        {"bare 7 x 7", ControlKind::Panel, false, {7, 7}, {0, 0}, true, false},
        {"bare 8 x 8", ControlKind::Panel, false, {8, 8}, {0, 0}, true, true},
    };
    for (const Case& c : cases) {
        RecordingControl* control = AddChild(window, "control", 10, 10, c.size.x, c.size.y);
        control->SetControlType(c.type);
        // A check box is no container type, so this flag alone decides whether it can have a
        // section; the row of 40 x 40 without the flag gets none.
        control->SetFlag(ControlFlag::HelpRoot, c.helpRoot);
        if (!c.bare)
            control->SetHelpText("Help.");
        if (c.collapsedSize.x != 0 || c.collapsedSize.y != 0) {
            control->SetCollapsedSize(c.collapsedSize);
            control->SetCollapsed(true);
        }
        const std::string text =
            Written([&](DocumentationContext& context) { DocumentControl(control, context, YString(), c.bare); });
        EXPECT_EQ(text.find("mainscreenshot") != std::string::npos, c.section) << c.what << ":\n" << text;
        // With help text a control gets either a section or a plain heading, never both. A bare
        // control has no help, so when it is too small it gets neither.
        EXPECT_EQ(text.find("<h6>") != std::string::npos, !c.section && !c.bare) << c.what << ":\n" << text;
        delete control;
    }

    // A bare screenshot's block holds the entries of the sub-controls, as an entry's does (a
    // control of no container type: its sub-control's help gives it no entry).
    RecordingControl* panel = AddChild(window, "panel", 10, 10, 40, 40);
    panel->SetControlType(ControlKind::Empty);
    RecordingControl* knob = AddChild(panel, "knob", 5, 5, 20, 20);
    knob->SetControlType(ControlKind::CheckBox);
    knob->SetHelpText("The knob.");
    const std::string text =
        Written([&](DocumentationContext& context) { DocumentControl(panel, context, YString(), true); });
    // The block must open before the knob's entry and close after it. The two comparisons belong
    // together: a missing entry would give npos, which passes the first and fails the second.
    const size_t block = text.find("<div class=\"container1\">");
    ASSERT_NE(block, std::string::npos) << text;
    EXPECT_LT(block, text.find("The knob."));
    EXPECT_GT(text.rfind("</div>"), text.find("The knob.")) << text;
    EXPECT_EQ(Occurrences(text, "<div"), Occurrences(text, "</div>")) << text;
}

// The "Used controls" chapter has one block for each class name, made from the first control of
// that class on the page. Two knobs with different descriptions show which of them supplied it.
TEST_F(DocumentationTest, ControlsOfOneClassGiveOneUsedControlsBlockFromTheFirst)
{
    RecordingControl* window = DocumentedWindow("w");
    // The native window gives the generator something to capture, so the block's picture has a
    // file name that can be checked.
    GiveNativeWindow(window);
    window->SetHelpText("The window.");
    const char* ids[] = {"first", "second"};
    for (const char* id : ids) {
        auto* knob = new ClassControl(window, YString::FromLatin1(id));
        knob->SetSize(YPoint{30, 30});
        knob->SetHelpText("A knob.");
        // Gives "The first knob." and "The second knob.", so the text on the page tells the two
        // apart.
        knob->description = YString("The ") + knob->GetId() + YString(" knob.");
    }
    const std::string page = ReadText(Utf8(GenerateDocumentation(window)));
    EXPECT_EQ(Occurrences(page, "<h3>Knob</h3>"), 1) << page;
    EXPECT_NE(page.find("<h3>Knob</h3>\n\n<div align=\"center\"><img src=\"images/CONTROLS_w_first.png\""),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<div class=\"controltypeinfo\">The first knob.</div>\n\n<ul><li>Drag it.</li>\n</ul>"),
              std::string::npos)
        << page;
    // The second knob still belongs to the page, but its class description must appear nowhere.
    EXPECT_EQ(page.find("The second knob."), std::string::npos);

    // A window with an owner adds no block.
    RecordingControl* dialog = DocumentedWindow("dialog");
    dialog->GetControlWindow()->SetOwner(window);
    auto* inDialog = new ClassControl(dialog, "third");
    inDialog->SetSize(YPoint{30, 30});
    inDialog->SetHelpText("A knob.");
    // A class name not used before, so finding it in the context could only come from this dialog.
    inDialog->className = "Fader";
    DocumentationContext context;
    YMemoryStream stream;
    context.stream = &stream;
    // Calls the writer directly with a context of its own, whose list of used controls can then be
    // read without parsing a page.
    DocumentControl(dialog, context, YString(), false);
    EXPECT_EQ(context.usedControls.Find("Fader"), nullptr);
    dialog->GetControlWindow()->SetOwner(nullptr);  // set by hand: the owner is not told
}
