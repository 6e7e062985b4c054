#pragma once
// A choice among texts that the owner supplies (YIndexValue.h): the value is an index into the
// owner's array of static 8-bit texts, which the descriptor reads on every use and never owns. A
// typed text selects the first item equal to it ignoring case; no match changes nothing.
// Position x selects round(x * count - 0.5), halves away from zero; a list of one item has
// position 0 and no position text.
//
//     static const char* const scales[] = {"60%", "70%", "80%", "90%", "100%"};
//     YStringListValue scale(scales, 5, 4);     // "100%"

#include "controls/values/YIndexValue.h"

class YStringListValue final : public YIndexValue {
public:
    // Own storage holding the default.
    YStringListValue(const char* const* items, int32_t count, int32_t defaultIndex);
    YStringListValue(const char* const* items, int32_t count, int32_t defaultIndex,
                     const YValueBinding<int32_t>& binding);

    const char* GetName(int32_t index) const override;
    // The index of the first item equal to the text (no case), or -1.
    int32_t Find(const YString& text) const;

    // The id only: the list comes from the owner.
    void LoadDefinition(YElement& node) override;
    bool SetFromText(const YString& text) override;
    YString FormatPosition(double x) const override;
    double ParsePosition(const YString& text) const override;

protected:
    int32_t IndexAt(double x) const override;

private:
    const char* const* items;
};
