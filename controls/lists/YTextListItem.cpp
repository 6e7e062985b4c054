/*
 * Takes a list row's text, height and comparisons from its one painter, passes the loaded state to
 * the base class, and frees the two attached values when the row goes.
 */
#include "controls/lists/YTextListItem.h"

#include "text/YElement.h"

namespace {

constexpr uint8_t LeftAligned = 1;

}  // namespace

// Releasing twice is harmless, because the first call leaves the kind Empty. A copy takes over the
// pointer and the owned flag, so just one copy of an owning value may be released.
void ListItemValue::Release()
{
    if (kind == Object && owned)
        delete object;
    object = nullptr;
    owned = false;
    kind = Empty;
}

YTextListItem::YTextListItem() : painter(MakeTextPainter(YString(), TextLayout::SingleLineVCenter))
{
    painter.Edit().alignment = LeftAligned;
}

YTextListItem::~YTextListItem()
{
    firstValue.Release();
    secondValue.Release();
}

void YTextListItem::LoadProperties(YElement& node)
{
    painter.LoadProperties(node);
    // GetAttribute() takes no key, so it must directly follow the HasAttribute() that found the
    // attribute.
    if (node.HasAttribute(YKey("check")))
        SetCheckState(int8_t(node.GetAttribute().ToInt()));
    if (node.HasAttribute(YKey("hascheckbox")))
        SetHasCheckBox(node.GetAttribute().ToBool());
    if (node.HasAttribute(YKey("enabled")))
        SetEnabled(node.GetAttribute().ToBool());
    if (node.HasAttribute(YKey("selected")))
        SetSelected(node.GetAttribute().ToBool());
}

int32_t YTextListItem::GetHeightForWidth(YControl* list, int32_t width, uint8_t state)
{
    return MeasureHeightForWidth(list, width, state);
}

YTextPainterPtr YTextListItem::GetPainter(YControl*, uint8_t)
{
    return painter;
}

YString YTextListItem::GetText()
{
    return painter.GetText();
}

int32_t YTextListItem::CompareItem(YListBoxItem& other)
{
    return GetText().CompareNoCase(other.GetText());
}

int32_t YTextListItem::CompareText(const YString& text)
{
    return GetText().CompareNoCase(text);
}
