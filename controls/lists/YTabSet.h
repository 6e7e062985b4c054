#pragma once
// YTabSet: a row of tabs, each showing a content painter and perhaps owning a page, a control
// elsewhere in the window that the tab set shows while its tab is selected and hides otherwise
// (the tab set never places pages). The tabs either share the control's width (FitAllButtons)
// or form a strip that scrolls sideways with two arrow buttons and offers a popup menu of all
// tabs on a right click. A tab may carry an enable switch bound to an outside flag, and a page
// may be taken out into a window of its own (PagesInWindows) and put back.
//
//     auto* tabs = new YTabSet(window, YString("sections"), true);
//     tabs->AddTab(MakeTextPainter("Plugins", TextLayout::SingleLineVCenter), pluginsPage);
//     tabs->AddTab(MakeTextPainter("Settings", TextLayout::SingleLineVCenter), settingsPage);
//     tabs->OnChangeEvent.Connect(owner, &Owner::OnSection);
//     tabs->Actualise();
//
// The selection is a display position kept in a binding (the own value or an outside int32);
// every reader clamps it to the tabs, and binding clamps the storage in place. A display order
// (SetDisplayOrder, not owned) maps positions to tabs and lets the user reorder them by
// dragging. The on-change event (OnChangeEvent) is posted after a selection by the user or with
// notify; tabMovedEvent runs at once while a dragged tab changes place. The state keeps the
// selected position ("selected"). GUI thread only.

#include <cstdint>
#include <vector>

#include "controls/ControlReparent.h"
#include "controls/YControl.h"
#include "controls/values/YValueDescriptor.h"
#include "core/YArray.h"
#include "core/YEvent.h"
#include "graphics/text/TextPainterPtr.h"

class YButton;
struct PopupChoiceArgs;
class YRepeaterButton;
class YStackLayout;
class YTabSet;

// The record of one tab. Deleting it puts a detached page back.
class YTabItem {
public:
    YTabItem(const YTextPainterPtr& content, YControl* page);
    virtual ~YTabItem();
    YTabItem(const YTabItem&) = delete;
    YTabItem& operator=(const YTabItem&) = delete;

    // Adds the control (a button) to the tab's container, after a 6 by 6 spacer when asked and
    // the container already holds a control. The tab set's EnsureTabContainer comes first.
    void AddControl(YButton* control, bool withSpacer);

    YControl* page = nullptr;  // not owned
    YTextPainterPtr content;
    YTextPainterPtr dimmedContent;  // text and icon at opacity 80: shown while the tab is disabled
    YColor unselectedColor = 0;     // backgrounds, used when above 0xFFFFFF
    YColor selectedColor = 0;
    int32_t width = 0;           // the content's measured width (height in Vertical mode)
    bool* enableFlag = nullptr;  // the tab's enable switch; none: no switch
    ControlReparent detached;    // the page's own window
    YControl* container = nullptr;
    YStackLayout* containerLayout = nullptr;
    PtrArray<YControl> controls;
    YEvent<ControlEventArgs> enableChangedEvent;
    YButton* enableButton = nullptr;
};

// The argument of tabEnableEvent (position) and tabMovedEvent (from and to).
struct TabSetArgs : YEventArgs {
    int32_t position = 0;
    int32_t from = 0;
    int32_t to = 0;
};

class YTabSet : public YControl {
public:
    enum : uint8_t {
        FitAllButtons = 0x01,
        EqualWidths = 0x02,
        PagesInWindows = 0x04,
        Vertical = 0x08,
        RelayoutOnSelect = 0x10,
        EnableButtons = 0x20,
    };
    // Type "tabset", no vertical layout ratio, hover shown; the "Left" and "Right" scroll buttons.
    YTabSet(YControl* parent, const YString& id, bool fitAllButtons);
    // The events, then the tab records (each putting a detached page back), then the control.
    ~YTabSet() override;

    // The control's properties, then "fitallbuttons" and one tab per "item" of "items".
    void LoadProperties(YElement& node) override;
    // Puts every page shown in a window of its own back first.
    void DestroyNativeWindow() override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    // 0 when fitted, else 3.
    int32_t GetResizableFlags() override;
    void UpdateVisualState() override;
    void Paint(YDrawer& drawer) override;
    // The style paints the items in the bar's draw state, hover included.
    bool ShowsHover() override { return true; }
    // Hides the pages of the other tabs, shows the selected one's, scrolls it into view.
    void Actualise() override;
    void BuildHelpText(YElement& element) override;
    // The control core's filter, then the keys that the selected tab's page has shortcuts for:
    // a key down runs the page's shortcut, a key up of such a key is taken.
    int32_t PreFilter(YControl* target, ControlMessage& message) override;
    int32_t OnMessage(ControlMessage& message) override;
    // "move" over the selected tab with a display order, "link" over the others.
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;
    // "selected": the clamped selected position.
    bool SaveWindowState(YElement& node) override;
    void LoadWindowState(YElement& node) override;
    // The content (dimmed while its tab is disabled) in the rectangle with the draw state.
    virtual void PaintTab(YDrawer& drawer, int32_t position, const YRect& rect, uint8_t drawState);
    // A popup menu of every tab at the mouse; a choice selects it and posts on-change.
    virtual void ShowTabMenu();

    // Appends a tab with a shared copy of the content and the page (shown for the first tab,
    // hidden otherwise). Nothing is refreshed.
    YTabItem* AddTab(const YTextPainterPtr& content, YControl* page);
    int32_t GetTabCount() const { return tabs.GetCount(); }
    // The tab shown at the display position, or none.
    YTabItem* GetTabAt(int32_t position) const;
    // The selected display position, clamped (0 without tabs).
    int32_t GetSelection() const;
    // Selects, or rebinds the selection's storage (YListBox::SetSelected's binding rules). Actualise
    // runs with the window's painting held off; the window is refreshed once afterwards.
    void SetSelection(const YValueBinding<int32_t>& binding, bool notify);
    // The tab's rectangle in control coordinates; the tab area for no tabs or an empty area.
    YRect GetTabRect(int32_t position);
    // The item's tab in window coordinates, for a tab set with an area that is shown along its
    // parent chain; the empty rectangle otherwise and for an item that is not one of its tabs.
    YRect GetTabWindowRect(const YTabItem* item);
    // The first display position whose rectangle holds the point, else -1.
    int32_t TabAt(const YPoint& point);
    void ScrollToTab(int32_t position);
    void UpdateScrollButtons();
    // Shows the page in a window of its own (raises it when it is out already); false without
    // PagesInWindows or a page.
    bool ShowTabInWindow(int32_t position);
    void CloseTabWindow(int32_t position);
    void NotifyTabEnableChanged(int32_t position);
    void EnsureTabContainer(YTabItem& tab);
    // The order is not owned; null: position p shows tab p.
    void SetDisplayOrder(std::vector<int32_t>* order) { displayOrder = order; }

    uint8_t tabFlags = EnableButtons;
    int32_t hotTab = -1;
    int32_t scrollOffset = 0;
    int32_t dragSource = -1;
    YRepeaterButton* leftButton = nullptr;
    YRepeaterButton* rightButton = nullptr;
    YEvent<TabSetArgs> tabEnableEvent;  // posted; position
    YEvent<TabSetArgs> tabMovedEvent;   // run at once; from and to

private:
    int32_t TabIndexAt(int32_t position) const;
    int32_t Clamp(int32_t position) const;
    int32_t ExtraWidth(const YTabItem& tab, bool withGap);
    int32_t Metric(StyleMetric metric);
    void SelectByUser(int32_t position);
    void OnScrollLeft(ControlEventArgs& args);
    void OnScrollRight(ControlEventArgs& args);
    void OnTabMenuSelect(PopupChoiceArgs& args);
    void OnTabWindowClosed(ControlEventArgs& args);
    void OnEnableButton(ControlEventArgs& args);
    void UpdateEnableButtons();
    void PlaceContainers();
    void OnPress(ControlMessage& message, const YPoint& point);
    void OnPointerMove(ControlMessage& message, const YPoint& point);
    void ActualiseTabs();

    PtrArray<YTabItem> tabs;  // owned
    std::vector<int32_t>* displayOrder = nullptr;
    YValueBinding<int32_t> selection;
    int32_t actualiseDepth = 0;
};
