/*
 * Builds small control trees by hand, exports them and compares attributes and nesting with
 * literal text. The first two tests call WriteControlStructure on an element in memory. The export
 * tests run ExportControlStructure with the scratch folder redirected into a temporary folder and
 * the error box replaced by a list, so file name, folder mode and failure text can be checked.
 * Children are made with new and left to their parent, so a window must outlive the pointers to
 * its children.
 */
#include "controls/ControlStructure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "controls/ControlDialogs.h"
#include "controls/YControl.h"
#include "controls/layouts/YLineLayouts.h"
#include "core/SpecialFolders.h"
#include "core/testsupport/TextConversions.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

using testsupport::FromUtf8;
using testsupport::Utf8;
namespace fs = std::filesystem;

namespace {

// A control that resizes both ways, as most leaf controls do.
class Resizable : public YControl {
public:
    using YControl::YControl;
    // Both directions are on, which keeps "ResizableX" and "ResizableY" out of the expected
    // strings; the plain YControl further down shows them.
    int32_t GetResizableFlags() override { return 3; }
};

// "name=value" of every attribute in order; booleans (stored as 8-bit integers) as true or false.
std::string Attributes(const YElement& element)
{
    std::string text;
    for (const AttributeNode* a = element.firstAttribute; a != nullptr; a = a->nextNode) {
        std::string value = Utf8(a->value.ToText());
        if (a->value.GetKind() == VariantKind::Int8)
            value = a->value.ToInt() != 0 ? "true" : "false";
        // The first pair gets no leading space, so expected strings can be put together from
        // pieces that each begin with one.
        text += (text.empty() ? "" : " ") + Utf8(a->key.GetName().ToString()) + "=" + value;
    }
    return text;
}

// Direct children only, in sibling order. The pointers belong to the element and are valid only
// while it lives.
std::vector<const YElement*> Children(const YElement& element)
{
    std::vector<const YElement*> children;
    for (const YElement* c = element.firstChild; c != nullptr; c = c->nextSibling)
        children.push_back(c);
    return children;
}

std::unique_ptr<YControl> MakeWindow()
{
    auto window = std::make_unique<Resizable>(nullptr, "w");
    window->SetSize(YPoint{200, 100});
    return window;
}

// Each pair has its own numbers, so two swapped fields cannot pass. The window origin is set by
// hand to 11,21, one off the position 10,20, to tell "TotalPos" from "Pos".
Resizable* AddChild(YControl* parent, const char* id)
{
    auto* child = new Resizable(parent, YString::FromLatin1(id));
    child->SetPosition(YPoint{10, 20});
    child->SetSize(YPoint{30, 40});
    child->SetMinimalSize(YPoint{5, 6});
    child->SetWindowOrigin(YPoint{11, 21});
    return child;
}

// Returns the attributes alone; child elements are written too but dropped with the local element.
std::string Structure(YControl* control)
{
    YElement element("control");
    WriteControlStructure(control, element);
    return Attributes(element);
}

}  // namespace

TEST(ControlStructure, AttributesOnlyWhereTheStateIsUnusual)
{
    auto window = MakeWindow();
    YControl* plain = AddChild(window.get(), "plain");
    EXPECT_EQ(Structure(plain),
              "ID=plain SUBCONTROLS=0 Pos=10,20 MinSize=5,6 Size=30,40 TotalPos=11,21 LayoutRatio=100,100");

    struct Case {
        const char* name;
        // Takes the window as well, because one case changes the parent and expects the effect on
        // the child.
        void (*change)(YControl* window, YControl* control);
        const char* expected;  // the attributes between SUBCONTROLS and Pos
    } cases[] = {
        {"no size",
         [](YControl*, YControl* c) {
             c->SetSize(YPoint{0, 0});
         },
         " Visible=false"},
        {"hidden parent", [](YControl* w, YControl*) { w->SetFlag(ControlFlag::Visible, false); }, " Visible=false"},
        {"hidden itself", [](YControl*, YControl* c) { c->SetFlag(ControlFlag::Visible, false); },
         " Visible=false VisibleControl=false"},
        {"disabled", [](YControl*, YControl* c) { c->SetFlag(ControlFlag::Enabled, false); }, " Enabled=false"},
        {"flags",
         [](YControl*, YControl* c) {
             c->SetFlag(ControlFlag::plastic, true);
             c->SetFlag(ControlFlag::UseParentHelp, true);
             c->SetFlag(ControlFlag::HelpRoot, true);
             c->SetFlag(ControlFlag::ShowSubControlHelp, false);
             c->SetFlag(ControlFlag::EnabledSubControls, false);
         },
         " Plastic=true UseParentHelp=true HelpRoot=true ShowSubControlHelp=false EnabledSubControls=false"},
    };
    for (const Case& c : cases) {
        // A fresh window per case, so that no state carries over from the case before.
        auto w = MakeWindow();
        YControl* control = AddChild(w.get(), "c");
        c.change(w.get(), control);
        // Only the first case changes the size, and it is recognised by its address in the array,
        // so "no size" has to stay the first entry. The "disabled" case, for example, expects
        // "ID=c SUBCONTROLS=0 Enabled=false Pos=10,20 MinSize=5,6 Size=30,40" and the common rest.
        EXPECT_EQ(Structure(control), std::string("ID=c SUBCONTROLS=0") + c.expected + " Pos=10,20 MinSize=5,6 Size=" +
                                          (&c == &cases[0] ? "0,0" : "30,40") + " TotalPos=11,21 LayoutRatio=100,100")
            << c.name;
    }

    // Collapsed: the wider of the two widths, the collapsed height.
    bool collapsed = true;
    plain->SetSize(YPoint{50, 40});
    // Against the size 50x40 this gives 50x20: width 50 beats 30, and height 20 replaces 40.
    plain->SetCollapsedSize(YPoint{30, 20});
    plain->SetCollapsedSource(CollapsedBinding{.value = &collapsed});
    plain->SetPosition(YPoint{-5, 10});
    std::string text = Structure(plain);
    EXPECT_NE(text.find(" Collapsed=true Pos=-5,10 MinSize=5,6 Size=50,20 "), std::string::npos) << text;
    CollapsedBinding own;  // unbound again before the flag goes
    own.value = &own.own;
    // The flag is declared after the window and so ends before it; without this the control would
    // still point at a dead variable while the window is destroyed.
    plain->SetCollapsedSource(own);

    // A control without layouts resizes neither way.
    YControl bare(nullptr, "bare");
    // An empty size would add "Visible=false" to the expected text.
    bare.SetSize(YPoint{1, 1});
    EXPECT_EQ(Structure(&bare), "ID=bare SUBCONTROLS=0 ResizableX=false ResizableY=false Pos=0,0 MinSize=0,0 "
                                "Size=1,1 TotalPos=0,0 LayoutRatio=100,100");
}

TEST(ControlStructure, DescendantsLayoutsAndTheClientControlNestAsTheTree)
{
    // The tree is the window with "first" and "cancel", and "first" with "a", "b" and "ok": five
    // descendants, of which two are direct children.
    auto window = MakeWindow();
    YControl* first = AddChild(window.get(), "first");
    AddChild(first, "a");
    AddChild(first, "b");
    YControl* ok = AddChild(first, "ok");
    YControl* cancel = AddChild(window.get(), "cancel");
    auto* row = new YSideLayout(window.get(), 3);
    // "ok" is a child of "first", yet the window's layout places it, so its id must appear in the
    // window's layout element.
    row->AddControl(ok);
    row->AddControl(cancel);
    new YSideLayout(window.get(), 0);  // empty
    window->SetClientControl(first);

    YElement root("ControlStructure");
    WriteControlStructure(window.get(), root);
    EXPECT_EQ(Utf8(root.GetAttributeText("SUBCONTROLS", YString())), "5");
    EXPECT_EQ(Utf8(root.GetAttributeText("ClientLayout", YString())), "first");
    std::vector<const YElement*> children = Children(root);
    // Two layouts, the empty one included, come before the two child controls. The check is fatal
    // because the lines below index the vector.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(Utf8(children[0]->name), "layout");
    EXPECT_EQ(Utf8(children[0]->value.ToText()), "ok, cancel, ");
    EXPECT_EQ(Utf8(children[1]->value.ToText()), "");
    EXPECT_EQ(Utf8(children[2]->name), "control");
    EXPECT_EQ(Utf8(children[2]->GetAttributeText("ID", YString())), "first");
    EXPECT_EQ(Utf8(children[2]->GetAttributeText("SUBCONTROLS", YString())), "3");
    EXPECT_EQ(Children(*children[2]).size(), 3u);
    EXPECT_EQ(Utf8(children[3]->GetAttributeText("ID", YString())), "cancel");
}

namespace {

// At namespace scope so that the error box lambda, which captures nothing, can reach it; SetUp
// empties it for each test.
std::vector<std::string> errors;

class ControlStructureExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder table outlives the test, so the old path is kept here and put back in
        // TearDown.
        saved = GetSpecialFolder(SpecialFolderLogs);
        // Sets the path only. Each test makes the folder itself, as a real one or as a link.
        GetSpecialFolderTable().SetPath(SpecialFolderLogs, FromUtf8(dir / "user/!temp"));
        errors.clear();
        ControlDialogs dialogs;
        dialogs.showErrorBox = [](YControl*, const YString& text, const YString&) { errors.push_back(Utf8(text)); };
        BindControlDialogs(dialogs);
    }
    void TearDown() override
    {
        BindControlDialogs({});
        GetSpecialFolderTable().SetPath(SpecialFolderLogs, saved);
    }

    testsupport::TempFolder dir;
    YString saved;
};

// Permission bits of the path itself: lstat does not follow a link. A failed call gives a value
// above the 07777 mask, which cannot equal a real mode.
uint32_t Mode(const fs::path& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFFFFFu;
}

}  // namespace

TEST_F(ControlStructureExportTest, TheFileGoesToTheOwnerOnlyScratchFolder)
{
    auto window = MakeWindow();
    // The slash becomes '_' in the file name only; the "ID" attribute read back below still has
    // it.
    window->SetId("Main/Mixer");
    AddChild(window.get(), "knob");
    fs::create_directories(dir / "user/!temp");
    // Starts wider than 0700, so the mode checked after the export can only come from the export.
    fs::permissions(dir / "user/!temp", fs::perms(0755));

    const YString path = ExportControlStructure(window.get());
    EXPECT_EQ(Utf8(path), dir / "user/!temp/ControlStructure_Main_Mixer.xml");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Mode(dir / "user/!temp"), 0700u);
    YElement loaded;
    loaded.LoadFile(path);
    EXPECT_EQ(Utf8(loaded.name), "ControlStructure");
    EXPECT_EQ(Utf8(loaded.GetAttributeText("ID", YString())), "Main/Mixer");
    // The window has no layouts, so its first child element is already the control.
    EXPECT_EQ(Utf8(loaded.firstChild->GetAttributeText("ID", YString())), "knob");
}

TEST_F(ControlStructureExportTest, AFolderLinkPlantedAsTheScratchFolderIsRefusedInTheErrorBox)
{
    fs::create_directories(dir / "elsewhere");
    // A known mode on the link's target, so that a permission change made through the link would
    // show at the end.
    fs::permissions(dir / "elsewhere", fs::perms(0755));
    fs::create_directories(dir / "user");
    fs::create_directory_symlink(dir / "elsewhere", dir / "user/!temp");

    auto window = MakeWindow();
    EXPECT_EQ(Utf8(ExportControlStructure(window.get())), "");
    // Fatal, since the next line reads the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("!temp"), std::string::npos) << errors[0];
    // Nothing was written through the link, and the target's mode is as it was.
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
    EXPECT_EQ(Mode(dir / "elsewhere"), 0755u);
}
