#pragma once
// Enumerations: a value that is one name of a fixed keyword list, stored as its position from 0
// and written as its name (YIndexValue.h). A text is looked up in the list's KeywordSwitch
// (case and diacritics ignored); an empty text, or one that matches no name, gives the list's
// fallback F, which is also the default at creation. Position x selects the value
// round(x * N - 0.5), halves to even, limited to the list.
//
//     YEnumValue font(StdFontEnum);           // value 0, default F
//     font.SetFromText(YString("BOLD"));      // 1, text "bold"
//
// The fourteen registered enumerations are the YEnumList objects below; other subsystems make
// their own lists of the same form.

#include "controls/values/YIndexValue.h"

// A list: its names (N, in value order), the fallback and the lookup of its KeywordSwitch.
struct YEnumList {
    const char* typeName;  // the registered type name, or null for lists made in code
    const char* const* names;
    int32_t count;
    int32_t fallback;
    int32_t (*find)(const YString& text);
};

class YEnumValue final : public YIndexValue {
public:
    // Own storage holding 0; default F.
    explicit YEnumValue(const YEnumList& list);
    // An outside variable, limited to the list (written back only when that changes it); the
    // assigned flag is set.
    YEnumValue(const YEnumList& list, int32_t* variable, int32_t defaultIndex);

    const YEnumList& GetList() const noexcept { return list; }
    const char* GetName(int32_t index) const override;
    // The value of a text: its index, or F for an empty text or no match.
    int32_t ValueOf(const YString& text) const;

    // "default" (value and default), then "value" (the default too when there was no "default"),
    // both by ValueOf; then Clamp.
    void LoadDefinition(YElement& node) override;
    bool SetFromText(const YString& text) override;
    double ParsePosition(const YString& text) const override;

protected:
    int32_t IndexAt(double x) const override;

private:
    const YEnumList& list;
};

// The registered enumerations, in registration order.
extern const YEnumList StdIconEnum, StdBitmapEnum, StdCursorEnum, StdFontEnum, StdColorEnum, HorizontalObjectLayoutEnum,
    VerticalObjectLayoutEnum, LanguageEnum, CountryEnum, ThreadPriorityEnum, ControlTypeEnum, CaptionTypeEnum,
    ModalValueEnum, CheckBoxStateEnum;
constexpr int32_t RegisteredEnumCount = 14;
extern const YEnumList* const RegisteredEnums[RegisteredEnumCount];
