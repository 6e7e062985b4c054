#pragma once
// ScrollerContainer: shows an inner panel that may be larger than the room the container gets,
// and scrolls it with a horizontal bar along the bottom and a vertical bar along the right side.
// Code puts the scrolled controls into Inner (its layouts or its client control).
//
//     auto* scroller = new ScrollerContainer(page, "list", ScrollerContainer::AllowVertical, 0);
//     auto* column = new YStackLayout(scroller->Inner, StackVertical);
//     column->AddControl(new YLabel(scroller->Inner, "row", text, LabelWidth::Stretch));
//     scroller->EnsureVisible(row);
//
// Rules. While scrolling is on (option bit ScrollingOn) a bar is shown for each allowed direction;
// the inner panel is as large as the room or its minimal size, whichever is larger, and shifted
// by the bars' positions. A bar whose direction needs no scrolling is reset (disabled). With
// scrolling off the inner panel is the client control and simply fills the container, and
// without a scrolling direction the container asks for the inner panel's minimal size along it.
// The wheel scrolls only with a modifier key held, unless the option WheelWithoutModifier or the
// GUI setting "EnableScrollingWithoutCtrl" says otherwise. A scroll moves the inner panel and
// repaints the container as soon as the queued input has run; it measures and arranges nothing.
//
// Threads: GUI thread only.

#include <cstdint>

#include "controls/YControl.h"

class YCornerLayout;
class YPanel;
class YScrollBar;

class ScrollerContainer : public YControl {
public:
    // The directions it may scroll in (the constructor's allowed bits).
    static constexpr uint8_t AllowHorizontal = 0x01;
    static constexpr uint8_t AllowVertical = 0x02;
    // Options: scrolling on; after the horizontal sizing, repaint and relayout the inner panel
    // (for contents whose height follows their width); the wheel scrolls without a modifier.
    static constexpr uint8_t ScrollingOn = 0x01;
    static constexpr uint8_t RelayoutAfterWidth = 0x02;
    static constexpr uint8_t WheelWithoutModifier = 0x04;

    // Not a tab stop, mouse-transparent, of the control type; both bars (range 0..100, page 10)
    // in the corner layout, and the inner panel "ScrollerContainer" (no frame).
    ScrollerContainer(YControl* parent, const YString& id, uint8_t allowed, ControlKind controlType);
    ~ScrollerContainer() override;

    // The control's properties, then "hscrollbar" and "vscrollbar" show or hide their bar until
    // the next UpdateVisualState decides again.
    void LoadProperties(YElement& node) override;
    // Along a direction that does not scroll, the inner panel's minimal size; a scrolling
    // direction leaves its output as it is.
    void GetContentSize(int32_t& width, int32_t& height) override;
    int32_t GetResizableFlags() override { return 3; }
    // Shows the bars, measures the inner panel, sizes it and sets the bars' ranges.
    void UpdateVisualState() override;
    // The inner panel's RecalcLayout, then Refresh.
    void Actualise() override;
    ScrollerContainer* AsScrollerContainer() override { return this; }
    // The wheel goes to the vertical bar, else the horizontal one, when it may scroll.
    int32_t OnMessage(ControlMessage& message) override;

    // Scrolls a control inside the inner panel into view (with the bars' on-change); nothing
    // for a control elsewhere or while scrolling is off.
    void EnsureVisible(YControl* control);

    bool IsScrolling() const { return (Options & ScrollingOn) != 0; }

    uint8_t Allowed = 0;
    uint8_t Options = ScrollingOn;
    YScrollBar* VerticalBar = nullptr;    // child "vscrollbar"
    YScrollBar* HorizontalBar = nullptr;  // child "hscrollbar"
    YPanel* Inner = nullptr;              // child "ScrollerContainer"

private:
    enum class Axis { X, Y };
    // Sizes the inner panel along the axis and sets that bar's range from it.
    void FitInner(Axis axis);
    void OnScroll(ControlEventArgs& args);

    YCornerLayout* frame = nullptr;
};
