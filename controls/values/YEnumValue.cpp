/*
 * Defines the registered keyword lists and the value that picks one name from such a list. A text
 * goes through ValueOf, which gives an index or the list's fallback, and Binding stores that
 * index. Loading, typing and text positions share this lookup; stepping, clamping and the way back
 * to a name come from YIndexValue. A value keeps a reference to its list, so the list must outlive
 * it.
 */
#include "controls/values/YEnumValue.h"

#include <algorithm>
#include <cmath>

#include "core/FloatConversion.h"
#include "core/KeywordSwitch.h"
#include "gui/ControlKind.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/drawing/StdIcon.h"
#include "text/YElement.h"

// The lambda captures nothing, which lets it become the plain function pointer in YEnumList;
// keywords must therefore be an object with static storage.
#define ENUM_LIST(object, type, names, keywords, fallback)                                                             \
    const YEnumList object = {type, names, decltype(keywords)::GetCount(), fallback,                                   \
                              [](const YString& text) { return keywords.Find(text); }};

ENUM_LIST(StdIconEnum, "stdicon", StdIconNames, StdIconKeywords, 0)
ENUM_LIST(StdBitmapEnum, "stdbitmap", StdBitmapNames, StdBitmapKeywords, 0)
ENUM_LIST(StdCursorEnum, "stdcursor", StdCursorNames, StdCursorKeywords, 0)
ENUM_LIST(StdFontEnum, "stdfont", StyleFontNames, StyleFontKeywords, 0)
ENUM_LIST(StdColorEnum, "stdcolor", StyleColorNames, StyleColorKeywords, 1)
ENUM_LIST(HorizontalObjectLayoutEnum, "horizontalobjectlayout", HorizontalAlignmentNames, HorizontalAlignmentKeywords,
          1)
ENUM_LIST(VerticalObjectLayoutEnum, "verticalobjectlayout", VerticalAlignmentNames, VerticalAlignmentKeywords, 1)
ENUM_LIST(LanguageEnum, "language", LanguageNames, LanguageKeywords, 31)
ENUM_LIST(CountryEnum, "country", CountryNames, CountryKeywords, 0)
ENUM_LIST(ThreadPriorityEnum, "threadpriority", ThreadPriorityNames, ThreadPriorityKeywords, 3)
ENUM_LIST(ControlTypeEnum, "controltype", ControlKindNames, ControlKindKeywords, 2)
ENUM_LIST(CaptionTypeEnum, "captiontype", CaptionTypeNames, CaptionTypeKeywords, 0)
ENUM_LIST(ModalValueEnum, "modalvalue", ModalValueNames, ModalValueKeywords, 0)
ENUM_LIST(CheckBoxStateEnum, "checkboxstate", CheckBoxStateNames, CheckBoxStateKeywords, 0)

#undef ENUM_LIST

const YEnumList* const RegisteredEnums[RegisteredEnumCount] = {
    &StdIconEnum,
    &StdBitmapEnum,
    &StdCursorEnum,
    &StdFontEnum,
    &StdColorEnum,
    &HorizontalObjectLayoutEnum,
    &VerticalObjectLayoutEnum,
    &LanguageEnum,
    &CountryEnum,
    &ThreadPriorityEnum,
    &ControlTypeEnum,
    &CaptionTypeEnum,
    &ModalValueEnum,
    &CheckBoxStateEnum,
};

YEnumValue::YEnumValue(const YEnumList& list) : YIndexValue(list.count, list.fallback), list(list) {}

YEnumValue::YEnumValue(const YEnumList& list, int32_t* variable, int32_t defaultIndex)
    : YIndexValue(list.count, defaultIndex, YValueBinding<int32_t>(variable)), list(list)
{
    // The variable is read at once, so the pointer must not be null, and the list needs at least
    // one name for the clamp bounds to be in order.
    const int32_t limited = std::clamp(*variable, 0, list.count - 1);
    if (limited != *variable)
        *variable = limited;
    Binding.assigned = 1;
}

const char* YEnumValue::GetName(int32_t index) const
{
    return index >= 0 && index < list.count ? list.names[index] : nullptr;
}

int32_t YEnumValue::ValueOf(const YString& text) const
{
    if (text.IsEmpty())
        return list.fallback;
    const int32_t found = list.find(text);
    return found >= 0 ? found : list.fallback;
}

void YEnumValue::LoadDefinition(YElement& node)
{
    LoadId(node);
    // HasAttribute and GetAttribute work as a pair: GetAttribute takes no key and reads the
    // attribute just found.
    const bool hasDefault = node.HasAttribute(YKey("default"));
    if (hasDefault) {
        Default = ValueOf(node.GetAttribute().ToText());
        Binding.Assign(Default);
    }
    // With default "large" and value "small" a caption type ends at value 1 and default 3; value
    // "small" alone sets both to 1.
    if (node.HasAttribute(YKey("value"))) {
        Binding.Assign(ValueOf(node.GetAttribute().ToText()));
        if (!hasDefault)
            Default = GetValue();
    }
    Clamp();
}

bool YEnumValue::SetFromText(const YString& text)
{
    const int32_t before = GetValue();
    // An unknown text is not refused: it stores the fallback, and the result only tells whether
    // the index moved.
    Binding.Assign(ValueOf(text));
    return GetValue() != before;
}

double YEnumValue::ParsePosition(const YString& text) const
{
    if (list.count < 2)
        return 0.0;
    return double(std::min(ValueOf(text), list.count - 1)) / double(list.count - 1);
}

int32_t YEnumValue::IndexAt(double x) const
{
    // With three names, x = 0.5 computes to 1.0 and gives index 1, while x = 1.0 computes to 2.5
    // and rounds to index 2. At x = 0 the -0.5 still ends at index 0.
    return std::clamp(RoundToInt32(x * double(list.count) - 0.5), 0, list.count - 1);
}
