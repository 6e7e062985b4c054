/*
 * Implements the grouping panel and the clickable tile derived from it. OnMessage turns a left
 * press into Press, which either runs the click callback or switches the tile on or off and
 * changes its fill, depending on the ShowsPressedState flag. Releases go to EndPressOutside when
 * the matching click event has handlers, otherwise to the base class. Paint reads the fill, border
 * and hover state afresh each time and draws them as one shape.
 */
#include "controls/standard/YPanel.h"

#include <algorithm>

#include "controls/ControlInternals.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/FocusRing.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/drawing/YShape.h"
#include "graphics/software/BlendRules.h"

namespace {

// A colour of the shape: an explicit colour (alpha A above 0) with the alpha
// ((((A + 1) * opacity) >> 8) + 1) * S >> 8, S being the shape colour's alpha; else the style
// colour with ((A' + 1) * opacity) >> 8.
YColor ShapeColor(YDrawer& drawer, YColor explicitColor, StyleColor index, uint8_t opacity)
{
    // An alpha of 0 means "not set" and selects the style colour. Adding 1 before the
    // multiplication keeps full values full: 255 at opacity 255 gives 256 * 255 >> 8 = 255, and an
    // opaque style colour at opacity 55 gives 55.
    if ((explicitColor >> 24) != 0) {
        const uint32_t scaled = (((explicitColor >> 24) + 1) * opacity) >> 8;
        const uint32_t alpha = ((scaled + 1) * (drawer.GetColor(StyleColor::Shape) >> 24)) >> 8;
        return (alpha << 24) | (explicitColor & 0x00FFFFFFu);
    }
    const YColor color = drawer.GetColor(index);
    const uint32_t alpha = (((color >> 24) + 1) * opacity) >> 8;
    return (alpha << 24) | (color & 0x00FFFFFFu);
}

}  // namespace

// ----- YPanel ----------------------------------------------------------------------------------

YPanel::YPanel(YControl* parent, const YString& id, PanelFrame frame) : YControl(parent, id)
{
    SetFlag(ControlFlag::tabstop, false);
    SetDisplay(frame);
    // Decided once, here: a later SetDisplay changes the control type but leaves these help flags
    // as they are.
    if (frame == PanelFrame::None) {
        SetFlag(ControlFlag::HelpRoot, true);
        SetFlag(ControlFlag::UseParentHelp, true);
    }
}

void YPanel::SetDisplay(PanelFrame frame)
{
    SetControlType(frame == PanelFrame::Shown ? ControlKind::Panel : ControlKind::Empty);
}

int32_t YPanel::HasCaption()
{
    return GetCaptionText().IsEmpty() ? 0 : 1;
}

void YPanel::OnCollapsedChanged(const CollapsedBinding&)
{
    ControlEventArgs args;
    args.sender = this;
    ChangedEvent.Post(&GetGlobalEventDispatcher(), args);
}

// ----- YClickablePanel -------------------------------------------------------------------------

YClickablePanel::YClickablePanel(YControl* parent, const YString& id, PanelHelpButton help)
    : YPanel(parent, id, PanelFrame::None)
{
    SetControlType(ControlKind::NoBackground);
    SetLayoutBorder(YPoint{4, 4});
    MakeMouseTransparent(*this);
    SetFlag(ControlFlag::ShowsPressedState, false);
    if (help == PanelHelpButton::None)
        return;
    // The YPanel constructor set both flags because the tile is made without a frame. They are
    // cleared again so that the button shows the tile's own help.
    SetFlag(ControlFlag::HelpRoot, false);
    SetFlag(ControlFlag::UseParentHelp, false);
    auto* button = new YButton(this, YString("Help"), MakeTextPainter(StdIcon::Help, FitPlacement::Centered));
    auto* side = new YSideLayout(this, SideTop);
    side->AddControl(button);
    button->SetLayoutRatio(LayoutAxis::X, 0);
    button->SetControlType(ControlKind::NoBackground);
    button->ClickEvent.Connect(this, &YClickablePanel::OnHelpButton);
}

void YClickablePanel::OnHelpButton(ControlEventArgs&)
{
    HandleHelpKey();
}

YClickablePanel::~YClickablePanel() = default;

YColor YClickablePanel::FillColorFor(YDrawer& drawer) const
{
    return ShapeColor(drawer, FillColor, FillColorIndex, FillOpacity);
}

bool YClickablePanel::ShowsHoverNow()
{
    // The constructor turns ShowsPressedState off, so a new tile shows no hover until the flag is
    // set.
    if (!TestFlag(ControlFlag::ShowsPressedState) || !IsEffectivelyEnabled())
        return false;
    // The hover chain marks every control from the window down, so the pointer over one of the
    // panel's parts is over the panel too.
    return TestFlag(ControlFlag::Hovered) || DrawState(GetDrawState()).Has(DrawStateFlag::Highlighted);
}

YColor YClickablePanel::BorderColorFor(YDrawer& drawer) const
{
    return ShapeColor(drawer, BorderColor, BorderColorIndex, BorderOpacity);
}

void YClickablePanel::Paint(YDrawer& drawer)
{
    const YPoint size = GetEffectiveSize();
    YShape shape;
    // The corners are inclusive: a size of 100 by 40 gives 0, 0 to 99, 39.
    shape.rect = YRect{0, 0, size.x - 1, size.y - 1};
    shape.borderMode = BlendModeAlphaBlend;
    shape.fillMode = BlendModeAlphaBlend;
    shape.borderWidth = BorderWidth;
    shape.cornerSize = CornerSize;
    shape.fillColor = FillColorFor(drawer);
    if (ShowsHoverNow()) {
        // Added in 32 bits and capped, so 240 + 40 becomes 255 instead of wrapping round to 24.
        // FillOpacity itself is unchanged, so the step is gone at the next paint without hover.
        const uint32_t alpha = std::min<uint32_t>(255, uint32_t(ColorAlpha(shape.fillColor)) + HoverFillOpacityStep);
        shape.fillColor = (shape.fillColor & 0x00FFFFFFu) | (alpha << 24);
    }
    // Taken after the hover step, so that both fill colours stay equal.
    shape.fillColor2 = shape.fillColor;
    shape.borderColor = BorderColorFor(drawer);
    shape.gradientType = 2;
    shape.cornerType = 1;
    drawer.PaintShape(shape);
    if (DrawState(drawer.GetState()).Has(DrawStateFlag::Focused))
        PaintFocusRing(drawer, shape.rect, CornerSize);
}

void YClickablePanel::Press(bool setOn)
{
    if (!TestFlag(ControlFlag::ShowsPressedState)) {
        // The callback gets a copy, so it may assign Text without changing the string it was
        // given.
        if (ClickCallback)
            ClickCallback(YString(Text));
        return;
    }
    // Press(true) leaves a tile on that is on already, while Press(false) toggles it. The callback
    // runs in both cases and sees the new state. The fill is chosen after it, so it follows On as
    // the callback leaves it and replaces any fill index or opacity set there.
    On = setOn || !On;
    if (ToggleCallback)
        ToggleCallback();
    FillColorIndex = On ? OnFillColor : OffFillColor;
    FillOpacity = On ? OnFillOpacity : OffFillOpacity;
}

int32_t YClickablePanel::EndPressOutside(ControlMessage& message, ControlFlag pressed, YEvent<ControlEventArgs>& event)
{
    // The message is in window coordinates: x 130 with the panel's origin at 100 is 30 in the
    // panel.
    const YPoint local{message.x - GetWindowOrigin().x, message.y - GetWindowOrigin().y};
    if (controlinternals::RectContains(GetClientArea(), local))
        return 1;
    // The pressed flag, the ancestors' hover children and the capture are cleared before the event
    // is posted, so its handlers find the press already over. The event carries the position in
    // window coordinates.
    SetFlag(pressed, false);
    for (YControl* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
        ancestor->SetHoverChild(nullptr);
    ClearCaptureChain();
    ControlEventArgs args;
    args.sender = this;
    args.mouse = YPoint{message.x, message.y};
    event.Post(&GetGlobalEventDispatcher(), args);
    return 1;
}

int32_t YClickablePanel::OnMessage(ControlMessage& message)
{
    switch (message.type) {
    case MessageLeftDown: Press(false); return 1;
    case MessageLeftUp:
        if (LeftClickEvent.GetHandlerCount() > 0)
            return EndPressOutside(message, ControlFlag::LeftPressed, LeftClickEvent);
        break;
    case MessageRightUp:
        if (RightClickEvent.GetHandlerCount() > 0)
            return EndPressOutside(message, ControlFlag::RightPressed, RightClickEvent);
        break;
    default: break;
    }
    return YPanel::OnMessage(message);
}
