/*
 * Builds an attachment from its label, toggle and id. The flags come to 0x1D3, or 0x1F3 for a
 * switchable item.
 */
#include "controls/YControlAttachment.h"

namespace {

constexpr uint32_t DefaultFlags = YControlAttachment::Visible | YControlAttachment::Enabled |
                                  YControlAttachment::EnabledWithSubControls | YControlAttachment::ToggleOnPress |
                                  YControlAttachment::ContributesHelp | YControlAttachment::KeepAutoMinimalSize;

}  // namespace

YControlAttachment::YControlAttachment(const YString& itemId, const YTextPainterPtr& itemLabel, ItemSwitch switching,
                                       const BoolBinding& itemToggle)
    : label(itemLabel), toggle(itemToggle), id(itemId)
{
    // Without this the three alternates would stay empty; each gets a painter of its own.
    for (YTextPainterPtr& alternate : alternates)
        alternate.MakeUnique();
    flags = DefaultFlags | (switching == ItemSwitch::Switchable ? Switchable : 0);
}
