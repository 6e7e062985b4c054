#pragma once
// The panels: YPanel groups other controls, with the style's panel frame ("panel", type 3) or
// without one ("container", type 0, a help root that uses its parent's help); YClickablePanel is
// the framed tile that the main window builds in code, pressed with the left button.
//
//     auto* group = new YPanel(window, "group", PanelFrame::Shown);
//     auto* tile = new YClickablePanel(page, "tile");
//     tile->ClickCallback = [](const YString& text) { ... };   // a press without pressed state
//
// Both answer HasCaption with 1 while their caption is not empty and post their change event
// when their collapsed state changes. Neither takes the keyboard focus.

#include <cstdint>
#include <functional>

#include "controls/YControl.h"

enum class PanelFrame : bool { None = false, Shown = true };
enum class PanelHelpButton : bool { None = false, Shown = true };

class YPanel : public YControl {
public:
    YPanel(YControl* parent, const YString& id, PanelFrame frame);
    // The control type only (3 with the frame, else 0).
    void SetDisplay(PanelFrame frame);

    int32_t HasCaption() override;
    // Posts ChangedEvent with the panel as sender.
    void OnCollapsedChanged(const CollapsedBinding& request) override;
};

class YClickablePanel : public YPanel {
public:
    // The fill a press leaves: style colour and opacity while on, and while off.
    static constexpr StyleColor OnFillColor = StyleColor::Green;
    static constexpr uint8_t OnFillOpacity = 55;
    static constexpr StyleColor OffFillColor = StyleColor::Shape;
    static constexpr uint8_t OffFillOpacity = 16;
    // What the pointer over a clickable panel (one showing its pressed state) adds to the fill's
    // opacity: hover shows as it does on the other clickable controls.
    static constexpr uint8_t HoverFillOpacityStep = 40;
    // Not a tab stop, a help root using its parent's help, type 1, layout borders 4 and 4,
    // mouse-transparent, the pressed state not shown. With the help button, the panel has help
    // of its own instead: a flat "Help" icon button on its top side shows the panel's help.
    YClickablePanel(YControl* parent, const YString& id, PanelHelpButton help = PanelHelpButton::None);
    ~YClickablePanel() override;

    // The frame and fill as one shape over the effective size; the fill stronger by
    // HoverFillOpacityStep while the pointer is over a panel that shows its pressed state.
    void Paint(YDrawer& drawer) override;
    // Left press: Press(false). A left or right release while the matching click event has
    // handlers: consumed inside the client area; outside it the press ends here and the click
    // is posted (the control core posts the release inside).
    int32_t OnMessage(ControlMessage& message) override;

    // Without the pressed state shown: the click callback with the text. With it: on (setOn)
    // or toggled, the toggle callback, then the fill of the new state; no repaint.
    virtual void Press(bool setOn);

    // The shape's colours: explicit (alpha above 0, scaled by the opacity and style colour 1's
    // alpha) or the index's colour scaled by the opacity.
    YColor FillColorFor(YDrawer& drawer) const;
    // Whether the pointer's hover shows: over an enabled panel that shows its pressed state.
    bool ShowsHoverNow();
    YColor BorderColorFor(YDrawer& drawer) const;

    std::function<void()> ToggleCallback;
    std::function<void(const YString& text)> ClickCallback;
    StyleColor FillColorIndex = StyleColor::Shape;
    StyleColor BorderColorIndex = StyleColor::Shape;
    uint8_t FillOpacity = 255;
    uint8_t BorderOpacity = 0;
    YColor FillColor = 0;
    YColor BorderColor = 0;
    int32_t BorderWidth = 0;
    int32_t CornerSize = 0;
    bool On = false;
    YString Text;

private:
    void OnHelpButton(ControlEventArgs& args);
    int32_t EndPressOutside(ControlMessage& message, ControlFlag pressed, YEvent<ControlEventArgs>& event);
};
