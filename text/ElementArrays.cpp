// Numbered array attributes of the serialisation context.

#include <cmath>

#include "text/NumberText.h"
#include "text/YElement.h"

namespace {

YString EntryName(const YString& prefix, int32_t first, int32_t i)
{
    YString name = prefix;
    // Widened to 64 bits so that the sum cannot overflow; first 10 and i 1 give the suffix 11.
    name.Append(YString::FromInteger(int64_t(first) + i));
    return name;
}

// The stored text of an entry: a legacy child's "value", else the attribute; false when neither.
bool EntryText(YElement& element, const YString& name, YString& text)
{
    // The child is looked up first and so wins over an attribute of the same name; a child without
    // "value" throws and ends the whole array read.
    if (YElement* child = element.FindSubItem(name)) {
        text = child->GetRequiredAttribute("value").ToText();
        return true;
    }
    if (const AttributeNode* node = element.FindAttribute(YKey(name))) {
        text = node->value.ToText();
        return true;
    }
    return false;
}

// An optional '-' and the decimal digits after it, accumulated with 32-bit wrap-around.
int32_t ParseLeadingInteger(const YString& text)
{
    const int32_t length = text.Length();
    int32_t i = 0;
    bool negative = false;
    // Only a minus is skipped: "+5" and " 7" stop at once and give 0, while "-12abc" gives -12.
    if (i < length && text[i] == '-') {
        negative = true;
        ++i;
    }
    uint32_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + uint32_t(text[i] - '0');
    // Negating the unsigned value keeps the wrap defined: for "-2147483648" the bits stay
    // 0x80000000, the smallest int32_t.
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

}  // namespace

void YElementIO::DoubleArray(double* values, int32_t count, const YString& prefix, int32_t first, double defaultValue)
{
    for (int32_t i = 0; i < count; ++i) {
        const YString name = EntryName(prefix, first, i);
        if (IsWriting()) {
            // Entries within 1e-10 of the default are skipped, and an attribute already stored
            // under that name stays. Reading must pass the same default to get the skipped entries
            // back.
            if (std::fabs(values[i] - defaultValue) >= 1e-10)
                element->SetAttribute(YKey(name), YVariant(values[i]));
            continue;
        }
        YString text;
        if (!EntryText(*element, name, text)) {
            values[i] = defaultValue;
            continue;
        }
        const double v = ParseDouble(text);
        values[i] = std::isfinite(v) ? v : defaultValue;
    }
}

void YElementIO::IntArray(int32_t* values, int32_t count, const YString& prefix, int32_t first, int32_t defaultValue)
{
    for (int32_t i = 0; i < count; ++i) {
        const YString name = EntryName(prefix, first, i);
        if (IsWriting()) {
            if (values[i] != defaultValue)
                element->SetAttribute(YKey(name), YVariant(values[i]));
            continue;
        }
        YString text;
        // The default stands in for a missing entry only; text without leading digits reads as 0.
        values[i] = EntryText(*element, name, text) ? ParseLeadingInteger(text) : defaultValue;
    }
}

void YElementIO::FloatArray(float* values, int32_t count, const YString& prefix, int32_t first)
{
    for (int32_t i = 0; i < count; ++i) {
        const YString name = EntryName(prefix, first, i);
        if (IsWriting()) {
            element->SetAttribute(YKey(name), YVariant(values[i]));
            continue;
        }
        YString text;
        // The result can be ignored: a missing entry leaves the text empty, which reads as 0.
        EntryText(*element, name, text);
        const float v = static_cast<float>(ParseDouble(text));
        // Tested after narrowing, since 1e300 is finite as a double but not as a float.
        values[i] = std::isfinite(v) ? v : 0.0f;
    }
}
