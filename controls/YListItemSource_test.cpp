/*
 * Checks the array-backed item source: moving with clamped indices, lookups, and who deletes the
 * items. Items carry a one-letter name, so an order reads as a short string, and they append that
 * letter to a shared string when destroyed, which makes ownership visible.
 */
#include "controls/YListItemSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/YListBoxItem.h"

namespace {

// An item that records its own destruction.
class NamedItem : public YListBoxItem {
public:
    NamedItem(char name, std::string* deaths) : name(name), deaths(deaths) {}
    ~NamedItem() override
    {
        // A null string means the test does not track destruction.
        if (deaths != nullptr)
            deaths->push_back(name);
    }
    int32_t GetHeightForWidth(YControl*, int32_t, uint8_t) override { return 0; }
    YTextPainterPtr GetPainter(YControl*, uint8_t) override { return {}; }
    YString GetText() override { return YString(std::u16string(1, char16_t(name))); }
    // The item named b refuses dragging, so a source that did not ask the item itself would fail
    // the lookup test.
    bool CanDrag() override { return name != 'b'; }

    char name;
    std::string* deaths;
};

// The cast holds because these tests put nothing but NamedItem objects into a source.
std::string Order(YListItemArray& source)
{
    std::string order;
    for (int32_t i = 0; i < source.GetCount(); ++i)
        order += static_cast<NamedItem*>(source.GetItem(i))->name;
    return order;
}

}  // namespace

TEST(ListItemArray, MoveClampsBothIndicesAndShiftsTheItemsBetween)
{
    struct Case {
        int32_t from;
        int32_t to;
        const char* order;
        int32_t answer;
    };
    // 9 to -2 clamps to 2 to 0 and brings c to the front; 7 to 9 clamps to 2 to 2, so nothing
    // moves and the answer is 2.
    const Case cases[] = {
        {0, 5, "bca", 2},  {2, 0, "cab", 0}, {1, 1, "abc", 1}, {-4, 1, "bac", 1},
        {9, -2, "cab", 0}, {0, 2, "bca", 2}, {7, 9, "abc", 2}, {1, 2, "acb", 2},
    };
    for (const Case& c : cases) {
        // Every case starts from a new a, b, c, since Move changes the array; it is on the heap
        // because the owning source deletes it.
        auto* items = new PtrArray<YListBoxItem>;
        for (char name : std::string("abc"))
            items->Add(new NamedItem(name, nullptr));
        YListItemArray source(items, ListItemOwnership::Owned);
        EXPECT_EQ(source.Move(c.from, c.to), c.answer) << c.from << " to " << c.to;
        EXPECT_EQ(Order(source), c.order) << c.from << " to " << c.to;
    }
}

TEST(ListItemArray, LooksUpItemsAndAsksThemForTheirMoves)
{
    PtrArray<YListBoxItem> items;
    NamedItem a('a', nullptr), b('b', nullptr), stranger('x', nullptr);
    items.Add(&a);
    items.Add(&b);
    YListItemArray source(&items, ListItemOwnership::Borrowed);
    EXPECT_EQ(source.GetCount(), 2);
    EXPECT_EQ(source.IndexOf(&b), 1);
    EXPECT_EQ(source.IndexOf(&stranger), -1);
    EXPECT_TRUE(source.CanDrag(0));
    EXPECT_FALSE(source.CanDrag(1));
    EXPECT_TRUE(source.CanMove(1));

    // Owned with a null array also exercises the destructor's early return.
    YListItemArray none(nullptr, ListItemOwnership::Owned);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.IndexOf(&a), -1);
    EXPECT_EQ(none.Move(0, 1), -1);  // an empty source moves nothing
}

TEST(ListItemArray, OwnedItemsDieWithTheSourceBorrowedOnesDoNot)
{
    std::string deaths;
    {
        auto* items = new PtrArray<YListBoxItem>;
        items->Add(new NamedItem('a', &deaths));
        items->Add(new NamedItem('b', &deaths));
        YListItemArray source(items, ListItemOwnership::Owned);
    }
    // The letters also show that items are deleted in index order.
    EXPECT_EQ(deaths, "ab");

    deaths.clear();
    NamedItem kept('k', &deaths);
    {
        PtrArray<YListBoxItem> items;
        items.Add(&kept);
        YListItemArray source(&items, ListItemOwnership::Borrowed);
    }
    // Checked while kept is still alive; its own destructor appends k only at the end of the test.
    EXPECT_EQ(deaths, "");
}
