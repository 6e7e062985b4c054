/*
 * Turns small markup trees into windows and checks which control class each node yields and which
 * properties it carries. Apart from the first test, which only looks names up, the tests share one
 * path: create a registry and a style, build the window, find controls by id, cast them to the
 * expected class and read their state. Registry and style are declared before the window, so they
 * are destroyed after it. The count of controls in the first layout also shows which nested nodes
 * become controls and which only feed their parent.
 */
#include "controls/standard/StandardControlTypes.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/YLayout.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YComboEdit.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YSelector.h"
#include "controls/standard/YSwitcher.h"
#include "controls/values/IntegerValues.h"

// Compares the whole vector, so the order of the provisions counts as much as their names: moving
// an entry in the list changes the result even when each name still resolves.
TEST(StandardControlTypes, TheStandardControlsProvideTheirNames)
{
    std::vector<int32_t> rows;
    // Each provision's name is turned into its number in the control type name table; one that
    // resolves to a different row shows up at its own position in the vector.
    for (const ControlTypeProvision& provision : GetStandardControlTypeProvisions())
        rows.push_back(FindControlTypeName(YString::FromLatin1(provision.name)));
    EXPECT_EQ(rows, (std::vector<int32_t>{11, 14, 15, 16, 17, 18, 19, 28, 29, 35, 22,
                                          23, 20, 21, 30, 37, 38, 33, 32, 34, 31}));
}

TEST(StandardControlTypes, NodesBuildTheRealControlsWithTheirProperties)
{
    controltree::TestRegistry registry;
    TestStyle style;
    auto window = controltree::BuildWindow("<w><vertical>"
                                           "<panel id=\"p\"/><container id=\"c\"/>"
                                           "<static id=\"s\" text=\"Hi\"/><label id=\"l\" text=\"Row\"/>"
                                           "<multilinestatic id=\"m\" text=\"Two lines\"/>"
                                           "</vertical></w>",
                                           style);
    // The text column carries two expectations: null means the control must not be a captioned one
    // at all, a string means it must be captioned and show that text.
    struct Case {
        const char* id;
        ControlKind type;
        const char* text;  // null: no content
    } cases[] = {{"p", ControlKind::Panel, nullptr},
                 {"c", ControlKind::Empty, nullptr},
                 {"s", ControlKind::Static, "Hi"},
                 {"l", ControlKind::Static, "Row"},
                 {"m", ControlKind::Static, "Two lines"}};
    // Fatal on a mismatch, because the next line indexes the first layout.
    ASSERT_EQ(window->GetLayouts().GetCount(), 1);
    EXPECT_EQ(window->GetLayouts()[0]->controls.GetCount(), 5);
    for (const Case& c : cases) {
        YControl* control = window->FindById(YString::FromLatin1(c.id));
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->Kind(), c.type) << c.id;
        // The cast is checked in both directions: it has to fail for p and c and succeed for s, l
        // and m. The guard below keeps a wrong null from being dereferenced.
        auto* captioned = dynamic_cast<YCaptionedControl*>(control);
        EXPECT_EQ(captioned != nullptr, c.text != nullptr) << c.id;
        if (captioned != nullptr) {
            EXPECT_EQ(captioned->ContentHandle().GetText(), YString::FromLatin1(c.text)) << c.id;
        }
    }
    // The kind alone does not settle the class, since s, l and m all report Static; the casts from
    // here on tell the label classes apart.
    EXPECT_NE(dynamic_cast<YPanel*>(window->FindById(YString("p"))), nullptr);
    EXPECT_TRUE(window->FindById(YString("c"))->TestFlag(ControlFlag::HelpRoot));
    EXPECT_NE(dynamic_cast<YLabel*>(window->FindById(YString("s"))), nullptr);
    // The label node builds the multi-line class even for its one-word text, while the static node
    // above builds a YLabel.
    EXPECT_NE(dynamic_cast<YMultilineLabel*>(window->FindById(YString("l"))), nullptr);
    // The layout ratio follows the node type: 0 across for the single-line static, 100 on both
    // axes for the multi-line one.
    EXPECT_EQ(window->FindById(YString("s"))->GetLayoutRatio().x, 0);
    EXPECT_EQ(window->FindById(YString("m"))->GetLayoutRatio(), (YPoint{100, 100}));
}

TEST(StandardControlTypes, EditNodesBuildSingleAndMultiLineEditsWithTheirProperties)
{
    controltree::TestRegistry registry;
    TestStyle style;
    auto window = controltree::BuildWindow("<w><vertical>"
                                           "<edit id=\"e\" text=\"abcdef\" maxlength=\"4\" filter=\"INT\"/>"
                                           "<multilineedit id=\"m\" text=\"a\" readonly=\"1\"/>"
                                           "</vertical></w>",
                                           style);
    auto* edit = dynamic_cast<YEdit*>(window->FindById(YString("e")));
    auto* multi = dynamic_cast<YEdit*>(window->FindById(YString("m")));
    // Both pointers are checked before any property is read, since a missing id and a wrong class
    // both end as null here.
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(window->GetLayouts()[0]->controls.GetCount(), 2);
    EXPECT_EQ(edit->Kind(), ControlKind::Edit);
    // The maximum length limits typing and pasting; the text set after it stays whole.
    EXPECT_EQ(edit->GetText(), YString("abcdef"));
    EXPECT_EQ(edit->MaxLength, 4);
    // Compares addresses: the filter keyword has to resolve to the one shared integer filter, not
    // to an equal copy.
    EXPECT_EQ(edit->Filter, &CharacterFilter::Integer());
    EXPECT_FALSE(edit->IsMultiLine());
    // Height handling separates the two edits: ratio 0 with one row here, ratio 100 with five rows
    // for the multi-line edit below.
    EXPECT_EQ(edit->GetLayoutRatio().y, 0);
    EXPECT_EQ(edit->Rows, 1);
    EXPECT_TRUE(edit->HasKeyboardButton());
    EXPECT_TRUE(multi->IsMultiLine());
    EXPECT_TRUE(multi->IsReadOnly());
    EXPECT_EQ(multi->GetLayoutRatio().y, 100);
    EXPECT_EQ(multi->Rows, 5);
}

TEST(StandardControlTypes, CheckBoxNodesBuildBoxesOverTheirOwnStorage)
{
    controltree::TestRegistry registry;
    TestStyle style;
    auto window = controltree::BuildWindow("<w><vertical>"
                                           "<checkbox id=\"plain\" text=\"Loop\"/>"
                                           "<checkbox id=\"set\" check=\"1\" default=\"2\" threestate=\"1\"/>"
                                           "<checkbox id=\"wide\" check=\"7\" radiobutton=\"1\"/>"
                                           "</vertical></w>",
                                           style);
    // Expected values for each box. The plain row gives the defaults for absent attributes, and
    // the 7 of the wide row shows that the check attribute is stored as given, neither reduced to
    // 0 or 1 nor limited to three states.
    struct Case {
        const char* id;
        int8_t state;
        int32_t defaultState;
        uint8_t flags;
    } cases[] = {{"plain", 0, 0, 0}, {"set", 1, 2, YCheckBox::ThreeState}, {"wide", 7, 0, YCheckBox::RadioButtonLook}};
    EXPECT_EQ(window->GetLayouts()[0]->controls.GetCount(), 3);
    for (const Case& c : cases) {
        auto* box = dynamic_cast<YCheckBox*>(window->FindById(YString::FromLatin1(c.id)));
        ASSERT_NE(box, nullptr) << c.id;
        // No variable is bound by the markup, so the state has to live in the box itself.
        EXPECT_TRUE(box->UsesOwnStorage()) << c.id;
        EXPECT_EQ(box->GetState(), c.state) << c.id;
        EXPECT_EQ(box->DefaultState, c.defaultState) << c.id;
        EXPECT_EQ(box->BoxFlags, c.flags) << c.id;
        EXPECT_EQ(box->Kind(), ControlKind::CheckBox) << c.id;
    }
    // The loop above has already asserted that this id yields a check box, so the cast is used
    // without another check.
    auto* plain = dynamic_cast<YCheckBox*>(window->FindById(YString("plain")));
    EXPECT_EQ(plain->ContentHandle().GetText(), YString("Loop"));
    // This box has no text attribute, yet it must still have a painter whose layout flags can be
    // read.
    EXPECT_EQ(dynamic_cast<YCheckBox*>(window->FindById(YString("set")))->ContentHandle()->layoutFlags,
              TextLayout::SingleLineVCenter);
}

TEST(StandardControlTypes, AComboEditNodeBuildsAnEditWithItsListAndKeyboardButton)
{
    controltree::TestRegistry registry;
    TestStyle style;
    auto window = controltree::BuildWindow("<w><vertical>"
                                           "<comboedit id=\"c\" text=\"48000\" maxlength=\"6\">"
                                           "<items><item text=\"44100\"/><item text=\"48000\"/></items></comboedit>"
                                           "<comboedit id=\"empty\"/>"
                                           "</vertical></w>",
                                           style);
    auto* combo = dynamic_cast<YComboEdit*>(window->FindById(YString("c")));
    auto* empty = dynamic_cast<YComboEdit*>(window->FindById(YString("empty")));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(empty, nullptr);
    // Only the two combo edits count; the items and item nodes become list entries, not controls
    // of the layout.
    EXPECT_EQ(window->GetLayouts()[0]->controls.GetCount(), 2);
    EXPECT_EQ(combo->GetText(), YString("48000"));
    EXPECT_EQ(combo->MaxLength, 6);
    EXPECT_FALSE(combo->IsMultiLine());
    EXPECT_TRUE(combo->HasKeyboardButton());
    // The entries keep the order of the markup, and the current text equals the second of them.
    EXPECT_EQ(combo->GetItems(), (std::vector<YString>{YString("44100"), YString("48000")}));
    // A combo edit without an items node has an empty list.
    EXPECT_TRUE(empty->GetItems().empty());
}

TEST(StandardControlTypes, ASwitcherNodeBuildsASwitcherWithArrowsOverItsValueChild)
{
    controltree::TestRegistry registry;
    TestStyle style;
    auto window = controltree::BuildWindow("<w><vertical>"
                                           "<switcher id=\"s\"><value type=\"int\" min=\"0\" max=\"3\" "
                                           "default=\"2\"/></switcher>"
                                           "<switcher id=\"empty\"/>"
                                           "</vertical></w>",
                                           style);
    auto* made = dynamic_cast<YSwitcher*>(window->FindById(YString("s")));
    auto* empty = dynamic_cast<YSwitcher*>(window->FindById(YString("empty")));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(empty, nullptr);
    // The value node is consumed by its switcher, so the layout holds the two switchers only.
    EXPECT_EQ(window->GetLayouts()[0]->controls.GetCount(), 2);
    EXPECT_EQ(made->Kind(), ControlKind::Switcher);
    // The type attribute int picks the integer value class; the cast also fails on a null
    // descriptor.
    ASSERT_NE(dynamic_cast<YIntValue*>(made->GetValueDescriptor()), nullptr);
    // The descriptor was made from the child node, so the switcher is the one that owns it.
    EXPECT_TRUE(made->OwnsValue());
    // The caption comes from the value: default 2 within 0 to 3 is shown as the text 2.
    EXPECT_EQ(made->ContentHandle().GetText(), YString("2"));
    EXPECT_NE(made->RightArrow, nullptr);
    EXPECT_NE(made->LeftArrow, nullptr);
    // Without a value child the descriptor is null, but the arrows are built all the same.
    EXPECT_EQ(empty->GetValueDescriptor(), nullptr);
    EXPECT_NE(empty->RightArrow, nullptr);
}

TEST(StandardControlTypes, ASelectorNodeBuildsASelectorOfItsItemChildren)
{
    controltree::TestRegistry registry;
    TestStyle style;
    auto window = controltree::BuildWindow("<w><vertical>"
                                           "<selector id=\"s\"><item>Fit</item><item>Fill</item></selector>"
                                           "</vertical></w>",
                                           style);
    auto* made = dynamic_cast<YSelector*>(window->FindById(YString("s")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(window->GetLayouts()[0]->controls.GetCount(), 1);
    EXPECT_EQ(made->Kind(), ControlKind::Selector);
    // The entries come from item nodes and not from a value, so there is no descriptor to ask.
    EXPECT_EQ(made->GetValueDescriptor(), nullptr);
    // Fatal on a mismatch, because entry 1 is read next.
    ASSERT_EQ(made->GetItemCount(), 2);
    // The text is taken from the body of the item node, unlike the combo edit's items, which use a
    // text attribute.
    EXPECT_EQ(made->GetItem(1).content.GetText(), YString("Fill"));
    // No item is marked in the markup, so the first one is selected.
    EXPECT_EQ(made->GetSelection(), 0);
}
