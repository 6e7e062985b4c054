/*
 * Gives named values their attached object and settings attribute, and gives descriptors fallbacks
 * built on the operations each kind supplies. Steps travel as positions: SetStep and
 * GetStepTextPainter turn an index into 0..1 and pass it to SetPosition and GetTextPainterAt.
 */
#include "controls/values/YValueDescriptor.h"

#include "text/YElement.h"

YNamedValue::~YNamedValue()
{
    Attach(nullptr, false);
}

void YNamedValue::Attach(Attachment* object, bool owns) noexcept
{
    // An owned object is deleted before it is replaced; the destructor attaches null to get this
    // effect.
    if (attached != nullptr && ownsAttached)
        delete attached;
    attached = object;
    ownsAttached = owns;
}

void YNamedValue::Serialize(YElementIO& io)
{
    if (io.element == nullptr)
        return;
    const YKey key(Name);
    if (io.IsReading()) {
        // GetAttribute takes no key and reads the attribute HasAttribute has just found, so the
        // two calls belong together.
        if (io.element->HasAttribute(key))
            SetRawText(io.element->GetAttribute().ToText());
        else
            Reset();
        return;
    }
    if (!IsDefault())
        io.element->SetAttribute(key, YVariant(GetRawText()));
}

const CharacterFilter& YValueDescriptor::GetCharacterFilter() const
{
    return CharacterFilter::Integer();
}

YTextPainterPtr YValueDescriptor::GetTextPainter() const
{
    return MakeTextPainter(GetText(), TextLayout::SingleLineVCenter);
}

void YValueDescriptor::AddEditorControls(ValueEntryWindow&) {}

bool YValueDescriptor::SetFromTapInterval(double)
{
    return false;
}

void YValueDescriptor::ApplyInverseCurveToDoubles(double*, int32_t) const {}

void YValueDescriptor::ApplyInverseCurveToFloats(float*, int32_t) const {}

YTextPainterPtr YValueDescriptor::GetTextPainterAt(double x) const
{
    return MakeTextPainter(FormatPosition(x), TextLayout::SingleLineVCenter);
}

YTextPainterPtr YValueDescriptor::GetStepTextPainter(int32_t index) const
{
    const int32_t n = GetStepCount();
    return GetTextPainterAt(n < 2 ? 0.0 : double(index) / double(n - 1));
}

bool YValueDescriptor::SetStep(int32_t index)
{
    const int32_t n = GetStepCount();
    // With 5 steps, index 2 lies at 2 / 4 = 0.5. Below two steps n - 1 is no usable divisor, so
    // the position is 0.
    return SetPosition(n < 2 ? 0.0 : double(index) / double(n - 1));
}

void YValueDescriptor::LoadId(YElement& node)
{
    if (node.HasAttribute(YKey("id")))
        Name = node.GetAttribute().ToText();
}
