/*
 * Builds popup rows as mark-up and keeps each one in a text painter. The text constructors run in
 * one line: RowFormat picks the row's table, IconPart and EscapedText fill its cells, and
 * MarkupPainter turns the result into a painter that the item holds for life. The list box then
 * asks the item for that painter and its height. An item may also carry a submenu, which it
 * deletes only when it owns it.
 */
#include "controls/lists/PopupListItem.h"

#include "core/YFormatter.h"
#include "text/XmlEscape.h"

namespace {

constexpr char16_t IconCellFormat[] = u"<img icon={0} align=center valign=center>";
// {0} the icon cell's content, {1} the escaped text, {2} the hint as it stands.
constexpr char16_t IconRowFormat[] = u"<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                                     u"fillalpha=50 padding=3><center>{0}</center></td><td valign=center><left>{1}"
                                     u"</td></tr>";
constexpr char16_t IconHintRowFormat[] =
    u"<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 padding=3><center>"
    u"{0}</center></td><td valign=center autosize=1><left><b>{1}</b><p><alpha value=128>{2}</td></tr>";

// The icon cell's content: empty for a number that names no standard icon.
YString IconPart(StdIcon icon)
{
    if (!IsStdIcon(icon))
        return YString();
    return YFormatter(YString(IconCellFormat)).Arg(YString::FromLatin1(StdIconName(icon))).Result();
}

// The row's format: an empty icon cell keeps its width but has no fill, so that a row without an
// icon (or without a check mark) shows nothing there rather than an empty square.
YString RowFormat(const char16_t* format, StdIcon icon)
{
    // The text removed must match both formats to the letter, leading space included; if a format
    // changes alone, rows without an icon keep their fill.
    YString row(format);
    if (!IsStdIcon(icon))
        row.Replace(YString(u" fillalpha=50"), YString());
    return row;
}

YString EscapedText(const YString& text, TextWeight weight)
{
    // Escaped before the bold tags go round it, since escaping afterwards would show the tags as
    // text.
    YString escaped = EscapeXmlText(text);
    if (weight == TextWeight::Bold)
        return YString("<b>") + escaped + YString("</b>");
    return escaped;
}

YTextPainterPtr MarkupPainter(const YString& markup)
{
    YTextPainterPtr painter;
    YTextPainter& edited = painter.Edit();
    edited.SetStmlText(markup);
    edited.SetBorders(YPoint{0, 0});
    return painter;
}

}  // namespace

YString FormatIconHintMarkup(const YString& text, StdIcon icon, TextWeight weight)
{
    return YFormatter(RowFormat(IconRowFormat, icon)).Arg(IconPart(icon)).Arg(EscapedText(text, weight)).Result();
}

YString FormatIconTextHintMarkup(const YString& text, const YString& hint, StdIcon icon, TextWeight weight)
{
    return YFormatter(RowFormat(IconHintRowFormat, icon))
        .Arg(IconPart(icon))
        .Arg(EscapedText(text, weight))
        .Arg(hint)
        .Result();
}

// ----- PopupListItem ---------------------------------------------------------------------------

PopupListItem::PopupListItem(const YString& text, StdIcon icon, int64_t id, TextWeight weight)
    : id(id), painter(MarkupPainter(FormatIconHintMarkup(text, icon, weight)))
{
}

PopupListItem::PopupListItem(const YString& text, const YString& hint, StdIcon icon, int64_t id)
    : id(id), painter(MarkupPainter(FormatIconTextHintMarkup(text, hint, icon, TextWeight::Normal)))
{
}

PopupListItem::PopupListItem(YTextPainterPtr& taken, int64_t id) : id(id), painter(std::move(taken)) {}

// Deleting an owned submenu that is still open also unlinks it from its parent popup, through the
// destructor of PopupList.
PopupListItem::~PopupListItem()
{
    if (ownsSubmenu)
        delete submenu;
    submenu = nullptr;
    attachments.Clear();
}

int32_t PopupListItem::GetHeightForWidth(YControl* list, int32_t, uint8_t state)
{
    // Passes width 0 whatever the list offers, so a row's height does not follow the popup's
    // width.
    return MeasureHeightForWidth(list, 0, state);
}

YTextPainterPtr PopupListItem::GetPainter(YControl*, uint8_t)
{
    return painter;
}

void PopupListItem::SetSubmenu(YControl* menu, SubmenuOwnership ownership)
{
    // Setting the same menu again deletes nothing and only changes who owns it: passing it as
    // Borrowed releases it from the item. Passing null deletes an owned submenu and leaves the row
    // an ordinary choice.
    if (ownsSubmenu && submenu != menu)
        delete submenu;
    submenu = menu;
    ownsSubmenu = ownership == SubmenuOwnership::Owned;
}

// ----- PopupItemArray --------------------------------------------------------------------------

PopupItemArray::PopupItemArray() : YListItemArray(new PtrArray<YListBoxItem>, ListItemOwnership::Owned) {}
