#pragma once
// The list box tests' fixture (header only, tests only): the standard controls' window with real
// fonts and the list metrics ("DefaultListBoxItemHeight" 14, "ListBoxItemCheckBoxSize" 8), a
// style that counts the rows and check boxes it paints, and a list box of text items.

#include <memory>
#include <string>
#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/YListItemSource.h"
#include "controls/lists/YListBox.h"
#include "controls/lists/YTextListItem.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/VirtualKeys.h"

namespace listtest {

// One primary monitor of the size whose work area is the whole monitor, for popups to open on.
inline void UseOneMonitor(platform::HeadlessDisplay& display, int32_t width, int32_t height)
{
    platform::NativeMonitor monitor;
    monitor.bounds = platform::NativeRect{0, 0, width, height};
    monitor.workArea = monitor.bounds;
    monitor.primary = true;
    display.SetMonitors({monitor});
}

// The font style that records the list rows and check boxes it is asked to paint.
class ListStyle : public standardtest::FontStyle {
public:
    struct Row {
        YRect rect;
        ElementState state;
        bool current;
    };
    std::vector<Row> rows;
    std::vector<int32_t> checks;
    ItemPaint PaintListItem(YControl*, YDrawer&, const YRect& rect, ElementState state) override
    {
        rows.push_back(Row{rect, state, state.Has(ElementFlag::Current)});
        return {};
    }
    void PaintCheckIcon(YControl*, YDrawer&, int32_t state, const YRect&) override { checks.push_back(state); }
};

// Counts the events of a list.
struct ListEvents : YEventReceiver {
    void OnSelection(ControlEventArgs&) { ++selections; }
    void OnActivate(ControlEventArgs&) { ++activations; }
    void OnCheck(ListItemCheckArgs& args) { checked.push_back(args.item); }
    void OnMoved(ListItemMoveArgs& args) { moved.push_back({args.from, args.to}); }
    void OnMoveFinished(ListItemMoveArgs& args) { finished.push_back({args.from, args.to}); }
    void Listen(YListBox& list)
    {
        list.selectionEvent.Connect(this, &ListEvents::OnSelection);
        list.checkEvent.Connect(this, &ListEvents::OnCheck);
        list.itemMovedEvent.Connect(this, &ListEvents::OnMoved);
        list.moveFinishedEvent.Connect(this, &ListEvents::OnMoveFinished);
    }
    int32_t selections = 0;
    int32_t activations = 0;
    std::vector<YListBoxItem*> checked;
    std::vector<std::pair<int32_t, int32_t>> moved;
    std::vector<std::pair<int32_t, int32_t>> finished;
};

class ListBoxTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        listStyle.font = &small;
        listStyle.metrics[StyleMetric::DefaultListBoxItemHeight] = 14;
        listStyle.metrics[StyleMetric::ListBoxItemCheckBoxSize] = 8;
        window->SetWindowStyle(&listStyle);
    }
    void TearDown() override
    {
        window.reset();
        StandardControlTest::TearDown();
    }
    // A list of count text items "Item 0" ... at the window's origin, size as given, laid out.
    YListBox* MakeList(int32_t count, YPoint size = YPoint{200, 100}, uint8_t flags = 0)
    {
        list = new YListBox(window.get(), YString("list"));
        items = new PtrArray<YListBoxItem>;
        list->itemSource = new YListItemArray(items, ListItemOwnership::Owned);
        list->listBoxFlags |= flags;
        for (int32_t i = 0; i < count; ++i) {
            auto* item = new YTextListItem;
            item->painter.SetText(YString::FromLatin1(("Item " + std::to_string(i)).c_str()));
            items->Add(item);
        }
        list->SetSize(size);
        LayOut();
        return list;
    }
    void LayOut()
    {
        window->UpdateVisualState();
        list->UpdateVisualState();
    }
    int32_t Send(int32_t type, int32_t x = 0, int32_t y = 0, uint8_t keyState = 0, int32_t key = 0)
    {
        ControlMessage message = MakeControlMessage(window.get(), type, x, y, keyState, key);
        return list->OnMessage(message);
    }
    int32_t Key(int32_t key, uint8_t keyState = 0) { return Send(MessageKeyDown, 0, 0, keyState, key); }
    // A left press at the middle of a row.
    void Click(int32_t index, uint8_t keyState = 0)
    {
        YRect rect = list->GetItemRect(index);
        Send(MessageLeftDown, (rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2,
             uint8_t(keyState | keystate::LeftButton));
        Send(MessageLeftUp, (rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2, keyState);
    }
    void Paint()
    {
        listStyle.rows.clear();
        listStyle.checks.clear();
        YBitmap target(list->GetSize().x > 0 ? list->GetSize().x : 1, list->GetSize().y > 0 ? list->GetSize().y : 1);
        YDrawerToYBitmap drawer(&target);
        list->Paint(drawer);
    }
    std::vector<int32_t> Selected()
    {
        std::vector<int32_t> found;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (list->GetItem(i)->IsSelected())
                found.push_back(i);
        return found;
    }
    YTextListItem* Text(int32_t index) { return static_cast<YTextListItem*>(list->GetItem(index)); }

    ListStyle listStyle;
    YListBox* list = nullptr;
    PtrArray<YListBoxItem>* items = nullptr;
};

}  // namespace listtest
