/*
 * Shows two plain texts as the face of a push button, set after the base's constructor has run.
 */
#include "graphs/tools/DescriptionButton.h"

#include "core/YFormatter.h"
#include "text/XmlEscape.h"

namespace {

constexpr uint8_t LeftCentre = 1;  // "left,center"

YTextPainterPtr DescriptionFace(const YString& title, const YString& description)
{
    YTextPainterPtr face = MakeTextPainter(YString(), TextLayout::Left);
    // Escaping comes before the insertion, so a title such as "a<b" is shown as typed and opens no
    // tag.
    face.Edit().SetStmlText(
        FormatText(YString("<p><b>{0}</b><p>{1}"), EscapeXmlText(title), EscapeXmlText(description)));
    return face;
}

}  // namespace

DescriptionButton::DescriptionButton(YControl* parent, const YString& id, const YString& title,
                                     const YString& description)
    : YButton(parent, id, YTextPainterPtr())
{
    // The base's constructor prepares its content as a plain button's: set it again here.
    SetContent(DescriptionFace(title, description));
}

void DescriptionButton::PrepareContent(YTextPainterPtr& content)
{
    // The base centres the content, so the alignment is replaced after its call.
    YButton::PrepareContent(content);
    content.Edit().alignment = LeftCentre;
}
