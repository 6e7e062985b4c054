#include "controls/lists/YMenuBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/lists/ListBoxTestHelpers.h"
#include "controls/lists/ListTestHelpers.h"
#include "controls/lists/PopupList.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

// The list style that also records the menu-bar boxes it paints, in order.
class MenuBarStyle : public listtest::ListStyle {
public:
    struct Box {
        YRect rect;
        bool selected;
        bool enabled;
    };
    std::vector<Box> boxes;
    ItemPaint PaintMenuBarItem(YControl*, YDrawer&, const YRect& rect, ElementState state) override
    {
        boxes.push_back(Box{rect, state.Has(ElementFlag::Selected), state.Has(ElementFlag::Enabled)});
        return {};
    }
};

struct BarEvents : YEventReceiver {
    void OnCommand(MenuBarCommandArgs& args) { commands.push_back(args); }
    void OnChanged(ControlEventArgs&) { ++changes; }
    void OnChosen(ControlEventArgs& args) { chosen.push_back(args.sender); }
    std::vector<MenuBarCommandArgs> commands;
    std::vector<void*> chosen;
    int32_t changes = 0;
};

class MenuBarTest : public listtest::ListBoxTest {
protected:
    void SetUp() override
    {
        ListBoxTest::SetUp();
        listtest::UseOneMonitor(Display(), 1920, 1080);
        barStyle.font = &small;
        barStyle.metrics = listStyle.metrics;
        barStyle.metrics[StyleMetric::MenuBarLeftSize] = 4;
        barStyle.metrics[StyleMetric::MenuBarRightSize] = 4;
        barStyle.metrics[StyleMetric::MenuBarOverlapSize] = 0;
        window->SetWindowStyle(&barStyle);
        bar = new YMenuBar(window.get(), YString("bar"));
        bar->SetSize(YPoint{300, 20});
        bar->commandEvent.Connect(&events, &BarEvents::OnCommand);
        bar->ChangedEvent.Connect(&events, &BarEvents::OnChanged);
    }
    // An entry with the title; with rows, a popup of rows "Row 0" ... with ids 100, 101 ...
    YMenuBarEntry* AddEntry(const char* title, int32_t rows)
    {
        PopupMenu* popup = nullptr;
        if (rows > 0) {
            popup = new PopupMenu(bar, YString());
            for (int32_t i = 0; i < rows; ++i)
                popup->AddItem(new PopupListItem(YString::FromLatin1(("Row " + std::to_string(i)).c_str()),
                                                 StdIcon::NoIcon, 100 + i, TextWeight::Normal));
        }
        YTextPainterPtr painter;
        painter.Edit().SetText(YString::FromLatin1(title));
        auto* entry = new YMenuBarEntry(painter, popup, PopupOwnership::Owned, EntryEnabled::Yes);
        entry->chosenEvent.Connect(&events, &BarEvents::OnChosen);
        bar->AddEntry(entry);
        return entry;
    }
    void LayOutBar()
    {
        window->UpdateVisualState();
        bar->UpdateVisualState();
    }
    int32_t SendToBar(int32_t type, int32_t x = 0, int32_t key = 0)
    {
        ControlMessage message = MakeControlMessage(window.get(), type, x, 10, 0, key);
        return bar->OnMessage(message);
    }
    int32_t Middle(int32_t index)
    {
        const YRect box = bar->GetEntryBox(index);
        return (box.x0 + box.x1) / 2;
    }
    void PaintBar()
    {
        barStyle.boxes.clear();
        YBitmap target(bar->GetSize().x, bar->GetSize().y);
        YDrawerToYBitmap drawer(&target);
        bar->Paint(drawer);
    }
    static bool IsShown(YMenuBarEntry* entry) { return entry->GetPopup() != nullptr && entry->GetPopup()->IsVisible(); }

    MenuBarStyle barStyle;
    YMenuBar* bar = nullptr;
    BarEvents events;
};

TEST_F(MenuBarTest, EntryBoxesFollowTheSideAndOverlapMetrics)
{
    AddEntry("File", 2);
    AddEntry("Edit", 2);
    LayOutBar();
    bar->GetEntry(0)->width = 30;
    bar->GetEntry(1)->width = 40;
    struct Case {
        int32_t x;
        int32_t entry;
    };
    for (const Case& c : {Case{0, 0}, Case{37, 0}, Case{38, 1}, Case{85, 1}, Case{86, -1}, Case{-1, -1}})
        EXPECT_EQ(bar->EntryAt(c.x, 5), c.entry) << "x " << c.x;
    EXPECT_EQ(bar->EntryAt(10, bar->GetClientArea().y1 + 1), -1);

    barStyle.metrics[StyleMetric::MenuBarOverlapSize] = 6;
    EXPECT_EQ(bar->GetEntryBox(1).x0, 32);  // the boxes overlap by six pixels
    EXPECT_EQ(bar->EntryAt(33, 5), 0);      // the first box that holds the point
    EXPECT_TRUE(bar->GetEntryBox(2).IsEmpty());
}

TEST_F(MenuBarTest, ContentSizeSumsTheEntriesAndTheirSides)
{
    int32_t width = 55;
    int32_t height = 20;
    bar->GetContentSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    AddEntry("File", 1);
    AddEntry("Window", 1);
    barStyle.metrics[StyleMetric::MenuBarOverlapSize] = 3;
    width = 0;
    height = 20;
    bar->GetContentSize(width, height);
    const YMenuBarEntry* file = bar->GetEntry(0);
    const YMenuBarEntry* other = bar->GetEntry(1);
    EXPECT_GT(file->width, 0);
    EXPECT_GT(other->width, file->width);
    EXPECT_EQ(width, file->width + other->width + 2 * 8 - 3);
    EXPECT_EQ(height, std::max(file->height, other->height));
    EXPECT_GT(height, 0);
}

// An empty bar never gets a current entry: every key, the focus and a paint leave it at -1.
TEST_F(MenuBarTest, AnEmptyBarKeepsNoCurrentEntry)
{
    LayOutBar();
    EXPECT_EQ(SendToBar(MessageFocusGained), 0);
    EXPECT_EQ(bar->GetCurrentEntry(), -1);
    for (int32_t key : {vk::Left, vk::Right, vk::Enter, vk::Down, vk::Left}) {
        SendToBar(MessageKeyDown, 0, key);
        SendToBar(MessageKeyUp, 0, key);
        EXPECT_EQ(bar->GetCurrentEntry(), -1) << "key " << key;
    }
    SendToBar(MessageLeftDown, 5);
    SendToBar(MessagePointerMove, 5);
    bar->SetCurrentEntry(0);
    bar->OpenEntryMenu(0);
    EXPECT_EQ(bar->GetCurrentEntry(), -1);
    PaintBar();
    EXPECT_TRUE(barStyle.boxes.empty());
    Pump();
    EXPECT_EQ(events.changes, 0);
    EXPECT_TRUE(events.commands.empty());
}

TEST_F(MenuBarTest, LeftAndRightWalkTheEntriesAndStopAtTheEnds)
{
    AddEntry("File", 1);
    AddEntry("Edit", 1);
    AddEntry("View", 1);
    LayOutBar();
    struct Case {
        int32_t from;
        int32_t key;
        int32_t to;
    };
    const Case cases[] = {{-1, vk::Left, 0}, {-1, vk::Right, 0}, {0, vk::Left, 0},
                          {0, vk::Right, 1}, {2, vk::Right, 2},  {2, vk::Left, 1}};
    for (const Case& c : cases) {
        bar->SetCurrentEntry(c.from);
        EXPECT_EQ(SendToBar(MessageKeyDown, 0, c.key), 1);
        EXPECT_EQ(bar->GetCurrentEntry(), c.to) << "from " << c.from << " key " << c.key;
        EXPECT_FALSE(bar->AreMenusOpen());
    }
    bar->SetCurrentEntry(-1);
    SendToBar(MessageFocusGained);
    EXPECT_EQ(bar->GetCurrentEntry(), 0);
    SendToBar(MessageFocusLost);
    EXPECT_EQ(bar->GetCurrentEntry(), -1);
    bar->SetCurrentEntry(7);  // outside the entries: none
    EXPECT_EQ(bar->GetCurrentEntry(), -1);
}

TEST_F(MenuBarTest, TheChangeEventFollowsTheCurrentEntry)
{
    AddEntry("File", 1);
    AddEntry("Edit", 1);
    LayOutBar();
    bar->SetCurrentEntry(1);
    bar->SetCurrentEntry(1);
    bar->SetCurrentEntry(0);
    Pump();
    EXPECT_EQ(events.changes, 2);
}

TEST_F(MenuBarTest, APressOnAPlainEntryPostsItsCommandAndLeavesNoHighlight)
{
    AddEntry("File", 2);
    YMenuBarEntry* help = AddEntry("Help", 0);
    LayOutBar();
    EXPECT_EQ(SendToBar(MessageLeftDown, Middle(1)), 1);
    EXPECT_EQ(bar->GetCurrentEntry(), -1);
    EXPECT_FALSE(bar->AreMenusOpen());
    Pump();
    ASSERT_EQ(events.commands.size(), 1u);
    EXPECT_EQ(events.commands[0].sender, bar);
    EXPECT_EQ(events.commands[0].entry, help);
    EXPECT_EQ(events.commands[0].popup, nullptr);
    EXPECT_EQ(events.commands[0].item, nullptr);
    EXPECT_EQ(events.chosen, (std::vector<void*>{help}));
}

TEST_F(MenuBarTest, PressesToggleTheMenuAndMovesCarryItToTheNeighbour)
{
    YMenuBarEntry* file = AddEntry("File", 2);
    YMenuBarEntry* edit = AddEntry("Edit", 3);
    LayOutBar();
    SendToBar(MessageLeftDown, Middle(0));
    EXPECT_TRUE(bar->AreMenusOpen());
    EXPECT_EQ(bar->GetCurrentEntry(), 0);
    ASSERT_TRUE(IsShown(file));
    EXPECT_EQ(file->GetPopup()->owner, bar);
    EXPECT_EQ(file->GetPopup()->chosenId, -1);
    EXPECT_TRUE(bar->TestFlag(ControlFlag::InputWhileInactive));
    const YRect box = bar->GetEntryBox(0);
    EXPECT_EQ(file->GetPopup()->GetPosition().x, window->GetPosition().x + bar->GetWindowOrigin().x + box.x0);
    EXPECT_EQ(file->GetPopup()->GetPosition().y, window->GetPosition().y + bar->GetWindowOrigin().y + bar->GetSize().y);

    SendToBar(MessageFocusLost);  // to the menu that just showed: it stays open
    EXPECT_EQ(bar->GetCurrentEntry(), 0);
    EXPECT_TRUE(IsShown(file));

    SendToBar(MessagePointerMove, Middle(0));  // the same entry while open: shown again, not closed
    EXPECT_TRUE(IsShown(file));
    SendToBar(MessagePointerMove, Middle(1));
    EXPECT_EQ(bar->GetCurrentEntry(), 1);
    EXPECT_FALSE(IsShown(file));
    EXPECT_TRUE(IsShown(edit));

    SendToBar(MessageLeftDown, Middle(1));  // the second press closes, the entry stays
    EXPECT_FALSE(bar->AreMenusOpen());
    EXPECT_EQ(bar->GetCurrentEntry(), 1);
    EXPECT_FALSE(IsShown(edit));
    EXPECT_FALSE(bar->TestFlag(ControlFlag::InputWhileInactive));

    SendToBar(MessagePointerMove, Middle(0));  // closed: moving only highlights
    EXPECT_EQ(bar->GetCurrentEntry(), 0);
    EXPECT_FALSE(IsShown(file));
    SendToBar(MessageKeyDown, 0, vk::Enter);
    EXPECT_TRUE(bar->AreMenusOpen());
    EXPECT_TRUE(IsShown(file));
}

TEST_F(MenuBarTest, TheOpenMenuHandsChoicesEscapeAndUnusedArrowsToTheBar)
{
    YMenuBarEntry* file = AddEntry("File", 2);
    YMenuBarEntry* edit = AddEntry("Edit", 3);
    LayOutBar();
    SendToBar(MessageLeftDown, Middle(0));
    PopupMenu* menu = file->GetPopup();
    ASSERT_TRUE(IsShown(file));

    ControlMessage right = MakeControlMessage(menu, MessageKeyDown, 0, 0, 0, vk::Right);
    EXPECT_EQ(menu->OnMessage(right), 1);  // no submenu: the bar moves to the next menu
    EXPECT_EQ(bar->GetCurrentEntry(), 1);
    EXPECT_FALSE(IsShown(file));
    ASSERT_TRUE(IsShown(edit));

    PopupMenu* second = edit->GetPopup();
    ControlMessage escape = MakeControlMessage(second, MessageKeyDown, 0, 0, 0, vk::Escape);
    second->OnMessage(escape);
    EXPECT_FALSE(bar->AreMenusOpen());
    EXPECT_EQ(bar->GetCurrentEntry(), 1);  // cancelled: the entry stays
    EXPECT_FALSE(IsShown(edit));
    Pump();
    EXPECT_TRUE(events.commands.empty());

    SendToBar(MessageKeyDown, 0, vk::Enter);
    ASSERT_TRUE(IsShown(edit));
    ControlMessage end = MakeControlMessage(second, MessageKeyDown, 0, 0, 0, vk::End);
    second->OnMessage(end);
    ControlMessage enter = MakeControlMessage(second, MessageKeyDown, 0, 0, 0, vk::Enter);
    EXPECT_EQ(second->OnMessage(enter), 1);
    EXPECT_FALSE(bar->AreMenusOpen());
    EXPECT_EQ(bar->GetCurrentEntry(), -1);
    EXPECT_FALSE(IsShown(edit));
    Pump();
    ASSERT_EQ(events.commands.size(), 1u);
    EXPECT_EQ(events.commands[0].popup, second);
    EXPECT_EQ(events.commands[0].item, second->GetItems()->At(2));
    EXPECT_EQ(events.commands[0].entry, nullptr);
}

TEST_F(MenuBarTest, AnEntryWhosePopupWasDestroyedActsAsAPlainEntry)
{
    YMenuBarEntry* file = AddEntry("File", 2);
    LayOutBar();
    delete file->GetPopup();
    EXPECT_EQ(file->GetPopup(), nullptr);
    SendToBar(MessageLeftDown, Middle(0));
    EXPECT_EQ(bar->GetCurrentEntry(), -1);
    Pump();
    ASSERT_EQ(events.commands.size(), 1u);
    EXPECT_EQ(events.commands[0].entry, file);
}

TEST_F(MenuBarTest, ABorrowedPopupOutlivesItsEntry)
{
    auto* borrowed = new PopupMenu(bar, YString());
    int32_t deleted = 0;
    {
        YTextPainterPtr painter;
        painter.Edit().SetText(YString("File"));
        YMenuBarEntry entry(painter, borrowed, PopupOwnership::Borrowed, EntryEnabled::Yes);
        entry.attachment = HashSetValue{2, new listtest::CountedObject(deleted), 1};
        EXPECT_TRUE(painter.IsEmpty());
        EXPECT_NE(borrowed->GetTaggedData().Find(YMenuBarEntry::LinkTag), nullptr);
    }
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(borrowed->GetTaggedData().Find(YMenuBarEntry::LinkTag), nullptr);
    delete borrowed;  // no link left to write through
}

TEST_F(MenuBarTest, TheCurrentEntryIsPaintedLastAndSelected)
{
    AddEntry("File", 1);
    AddEntry("Edit", 1);
    YMenuBarEntry* view = AddEntry("View", 1);
    view->flags &= uint8_t(~YMenuBarEntry::Enabled);
    LayOutBar();
    bar->SetCurrentEntry(1);
    PaintBar();
    ASSERT_EQ(barStyle.boxes.size(), 3u);
    EXPECT_EQ(barStyle.boxes[0].rect.x0, bar->GetEntryBox(0).x0);
    EXPECT_FALSE(barStyle.boxes[0].selected);
    EXPECT_EQ(barStyle.boxes[1].rect.x0, bar->GetEntryBox(2).x0);
    EXPECT_FALSE(barStyle.boxes[1].enabled);
    EXPECT_EQ(barStyle.boxes[2].rect.x0, bar->GetEntryBox(1).x0);
    EXPECT_TRUE(barStyle.boxes[2].selected);
    EXPECT_EQ(barStyle.boxes[2].rect.y0, 0);
    EXPECT_EQ(barStyle.boxes[2].rect.y1, bar->GetSize().y - 1);

    StyleCursor* cursor = nullptr;
    EXPECT_EQ(bar->GetCursorAt(YPoint{Middle(0), 5}, cursor), StdCursor::Link);
    EXPECT_NE(bar->GetCursorAt(YPoint{Middle(2), 5}, cursor), StdCursor::Link);  // disabled
    SendToBar(MessageLeftDown, Middle(2));
    EXPECT_FALSE(IsShown(view));  // a disabled entry opens nothing
}

TEST_F(MenuBarTest, ItemsWithItemsBecomeMenusAndTheOthersPlainEntries)
{
    controltree::TestRegistry registry;
    YElement root;
    controltree::LoadXml(root, "<w><vertical><menubar id=\"m\">"
                               "<item text=\"File\"><item text=\"Open\" id=\"1\"/>"
                               "<item text=\"Recent\"><item text=\"a.txt\" id=\"7\"/></item></item>"
                               "<item text=\"About\"/></menubar></vertical></w>");
    window->LoadProperties(root);
    auto* loaded = dynamic_cast<YMenuBar*>(window->FindById(YString("m")));
    ASSERT_NE(loaded, nullptr);
    bar = loaded;
    EXPECT_EQ(bar->Kind(), ControlKind::MenuBar);
    EXPECT_EQ(bar->GetLayoutRatio().y, 0);
    EXPECT_EQ(bar->GetOwnerLayout(), window->GetLayouts()[0]);
    ASSERT_EQ(bar->GetEntryCount(), 2);
    PopupMenu* file = bar->GetEntry(0)->GetPopup();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(bar->GetEntry(0)->painter.GetText(), YString("File"));
    ASSERT_EQ(file->GetCount(), 2);
    EXPECT_EQ(file->GetItems()->At(0)->id, 1);
    EXPECT_NE(file->GetItems()->At(1)->GetSubmenu(), nullptr);
    EXPECT_EQ(bar->GetEntry(1)->GetPopup(), nullptr);
    EXPECT_TRUE(bar->GetEntry(1)->IsEnabled());
}

}  // namespace
