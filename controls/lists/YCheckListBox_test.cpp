/*
 * Builds check list boxes from short XML nodes and compares the items, checks and current index
 * that result, partly after paint and mouse messages. The fixture's Build leaves the newest list
 * in list, which the tests then work on. Two further tests cover moves within an item array and
 * the deletion of the items together with their list.
 */
#include "controls/lists/YCheckListBox.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/YListItemSource.h"
#include "controls/lists/ListBoxTestHelpers.h"
#include "controls/lists/ListTestHelpers.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "text/YElement.h"

namespace {

class CheckListBoxTest : public listtest::ListBoxTest {
protected:
    // Each call adds a new child to the same window, so a test that builds several lists deletes
    // each one before the next.
    YCheckListBox* Build(const char* xml)
    {
        YElement node;
        controltree::LoadXml(node, xml);
        auto* built = new YCheckListBox(window.get(), YString("checks"));
        built->LoadProperties(node);
        built->SetSize(YPoint{200, 200});
        list = built;
        LayOut();
        return built;
    }
};

TEST_F(CheckListBoxTest, ANodeBuildsItsItemsWithTheirChecks)
{
    // "Item" counts because names compare without case, and "other" is skipped, which leaves three
    // items.
    Build("<listbox checkboxes=\"1\"><item text=\"Reverb\"/><item text=\"Delay\" check=\"2\" enabled=\"0\"/>"
          "<Item text=\"Chorus\"/><other text=\"skipped\"/></listbox>");
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_TRUE(list->ShowsCheckBoxes());
    EXPECT_NE(list->listBoxFlags & YListBox::OwnsItemSource, 0);
    EXPECT_EQ(list->GetItem(2)->GetText(), YString("Chorus"));
    Paint();
    EXPECT_EQ(listStyle.checks, (std::vector<int32_t>{0, 2, 0}));
    // One pixel inside the corner, so that the press hits the check box and not the rest of the
    // row.
    YRect box = list->GetCheckBoxRect(list->GetItemRect(1));
    Send(MessageLeftDown, box.x0 + 1, box.y0 + 1, 0x01);
    EXPECT_EQ(list->GetItem(1)->GetCheckState(), 2);  // disabled: no reaction
    box = list->GetCheckBoxRect(list->GetItemRect(0));
    Send(MessageLeftDown, box.x0 + 1, box.y0 + 1, 0x01);
    EXPECT_EQ(list->GetItem(0)->GetCheckState(), 1);
}

TEST_F(CheckListBoxTest, SelectedAndCheckboxesAreReadAfterTheItems)
{
    struct Case {
        const char* xml;
        int32_t current;
        bool checks;
    } cases[] = {
        {"<listbox selected=\"2\"><item/><item/><item/></listbox>", 2, false},
        {"<listbox selected=\"5\"><item/><item/><item/></listbox>", 0, false},
        {"<listbox selected=\"-1\"><item/></listbox>", 0, false},
        {"<listbox checkboxes=\"true\"><item/></listbox>", 0, false},
        {"<listbox checkboxes=\"3\"><item/></listbox>", 0, true},
        {"<listbox checkboxes=\"2\" itemchecks=\"1\"><item/></listbox>", 0, false},
        {"<listbox itemchecks=\"1\"><item/></listbox>", 0, true},
    };
    // The indices 5 and -1 are out of range and leave the initial 0. For the checks, "true" gives
    // no set lowest bit, 3 has it set, and 2 overrides "itemchecks", which stands when
    // "checkboxes" is absent.
    for (const Case& c : cases) {
        Build(c.xml);
        EXPECT_EQ(list->GetCurrentIndex(), c.current) << c.xml;
        EXPECT_EQ(list->anchor, c.current) << c.xml;  // as a selection made by SetSelected
        EXPECT_EQ(list->ShowsCheckBoxes(), c.checks) << c.xml;
        delete list;
    }
}

TEST(ListItemArray, MovesShiftTheItemsBetween)
{
    auto* items = new PtrArray<YListBoxItem>;
    std::vector<YListBoxItem*> made;
    for (int32_t i = 0; i < 6; ++i) {
        made.push_back(new YTextListItem);
        items->Add(made.back());
    }
    YListItemArray array(items, ListItemOwnership::Owned);
    // The item at 4 lands at 1, and those at 1 to 3 each go up by one.
    EXPECT_EQ(array.Move(4, 1), 1);
    EXPECT_EQ((std::vector<YListBoxItem*>{array.GetItem(0), array.GetItem(1), array.GetItem(2), array.GetItem(3),
                                          array.GetItem(4), array.GetItem(5)}),
              (std::vector<YListBoxItem*>{made[0], made[4], made[1], made[2], made[3], made[5]}));
    // The target 9 lies past the end, so the item goes to the last index.
    EXPECT_EQ(array.Move(1, 9), 5);  // the index the item has now
    EXPECT_EQ(array.GetItem(5), made[4]);
}

// Counts deletions in the test's own variable, which must outlive the list that holds the item.
struct CountedItem : YTextListItem {
    explicit CountedItem(int32_t& deleted) : deleted(deleted) {}
    ~CountedItem() override { ++deleted; }
    int32_t& deleted;
};

TEST_F(CheckListBoxTest, DestroyingTheListDestroysItsItems)
{
    Build("<listbox/>");
    int32_t deleted = 0;
    auto* array = static_cast<YCheckListBox*>(list)->GetItemArray();
    // No Actualise follows, as only the deletion of the items matters here.
    for (int32_t i = 0; i < 3; ++i)
        array->items->Add(new CountedItem(deleted));
    delete list;
    EXPECT_EQ(deleted, 3);
}

}  // namespace
