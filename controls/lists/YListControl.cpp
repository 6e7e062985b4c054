/*
 * Fills in what list-like controls share: a docked vertical scroll bar, the property loading and
 * the row height. SetItemHeight only stores the number and triggers Actualise on an open window;
 * rowHeight itself changes when ApplyFixedItemHeight is called.
 */
#include "controls/lists/YListControl.h"

#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YScrollBar.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/YFont.h"
#include "text/YElement.h"

namespace {

}  // namespace

YListControl::YListControl(YControl* parent, const YString& id) : YControl(parent, id)
{
    // Rows show names as they are (presets, plug-ins, files), never in the style's upper case.
    SetFlag(ControlFlag::UpperCaseText, false);
    scrollBar = new YScrollBar(this, YString("VScrollBar"), ScrollOrientation::Vertical, 0, 100, 0, 10);
    auto* side = new YSideLayout(this, SideRight);
    side->AddControl(scrollBar);
}

YListControl::~YListControl() = default;

void YListControl::LoadProperties(YElement& node)
{
    YControl::LoadProperties(node);
    // GetAttribute takes no key and reads the attribute the HasAttribute just before it found, so
    // each pair must stay together. An absent attribute leaves the setting as it was.
    if (node.HasAttribute(YKey("itemchecks"))) {
        if (node.GetAttribute().ToBool())
            listFlags |= ItemChecks;
        else
            listFlags &= uint8_t(~ItemChecks);
    }
    if (node.HasAttribute(YKey("itemheight")))
        itemHeight = node.GetAttribute().ToInt();
    if (node.HasAttribute(YKey("minvisiblerows")))
        minVisibleRows = node.GetAttribute().ToInt();
}

void YListControl::SetItemHeight(int32_t height)
{
    if (height == itemHeight)
        return;
    itemHeight = height;
    // Without an open window the height is only stored.
    if (GetWindow() != nullptr && GetWindow()->TestFlag(ControlFlag::WindowOpen))
        Actualise();
}

void YListControl::ApplyFixedItemHeight()
{
    YStyles* style = GetStyle();
    int32_t height = itemHeight;
    if ((listFlags & UnscaledItemHeight) == 0 && style != nullptr)
        height = style->ScaleY(itemHeight);
    YFont* font = style != nullptr ? style->GetFont(GetOwnFont(), this, GetDrawState()) : nullptr;
    const int32_t line = font == nullptr || font->face == nullptr ? 0 : font->face->lineHeight;
    // Text is never cut by a small fixed height: 20 scaled to 30 with a line height of 34 gives
    // 34. Without a style the height stays unscaled and the line counts as 0.
    rowHeight = std::max(height, line);
}

void YListControl::PostEvent(YEvent<ControlEventArgs>& event)
{
    ControlEventArgs args;
    args.sender = this;
    event.Post(&GetGlobalEventDispatcher(), args);
}
