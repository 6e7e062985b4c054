/*
 * Checks the list controls' type names at two levels. The first test looks up each provision's
 * name in the registry and compares the rows found with those of the five expected names. The
 * second builds a window from mark-up, inspects the resulting controls and lays the window out,
 * which covers the whole way from node to placed control.
 */
#include "controls/lists/ListControlTypes.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/lists/YCheckListBox.h"
#include "controls/lists/YSplitter.h"
#include "controls/registry/ControlTreeTestHelpers.h"

TEST(ListControlTypes, TheListControlsProvideTheirNames)
{
    std::vector<int32_t> rows;
    for (const ControlTypeProvision& provision : GetListControlTypeProvisions())
        rows.push_back(FindControlTypeName(YString::FromLatin1(provision.name)));
    EXPECT_EQ(rows, (std::vector<int32_t>{
                        FindControlTypeName(YString("tabset")), FindControlTypeName(YString("listbox")),
                        FindControlTypeName(YString("treecontrol")), FindControlTypeName(YString("menubar")),
                        FindControlTypeName(YString("splitter"))}));
    // Two failed lookups would compare equal above, so the rows must also be non-negative.
    for (int32_t row : rows)
        EXPECT_GE(row, 0);
}

TEST(ListControlTypes, NodesBuildTheRealControls)
{
    controltree::TestRegistry registry;
    TestStyle style;
    auto window = controltree::BuildWindow("<w><vertical>"
                                           "<splitter id=\"s\" columns=\"2\"><control id=\"a\"/><control id=\"b\"/>"
                                           "</splitter><listbox id=\"l\" checkboxes=\"1\"><item text=\"A\"/>"
                                           "</listbox></vertical></w>",
                                           style);
    auto* splitter = dynamic_cast<YSplitter*>(window->FindById(YString("s")));
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->Kind(), ControlKind::NoBackground);
    // Neither control became the window's client control, so both must sit in the layout that the
    // vertical element made.
    EXPECT_EQ(splitter->GetOwnerLayout(), window->GetLayouts()[0]);
    // Column first, then row: the second child of a two-column splitter lands in column 1 of row
    // 0.
    EXPECT_EQ(splitter->GetCellControl(1, 0), window->FindById(YString("b")));
    auto* list = dynamic_cast<YCheckListBox*>(window->FindById(YString("l")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_TRUE(list->ShowsCheckBoxes());
    EXPECT_EQ(list->GetOwnerLayout(), window->GetLayouts()[0]);
    controltree::LayOut(*window, 300, 200);
    EXPECT_LT(window->FindById(YString("a"))->GetRect().x1, window->FindById(YString("b"))->GetRect().x0);
}
