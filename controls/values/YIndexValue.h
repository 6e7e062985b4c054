#pragma once
// The base of the kinds whose value is a position in a fixed list of names: the enumerations
// (YEnumValue.h) and the owner's text lists (YStringListValue.h). The value is a signed 32-bit
// index; its text is the name at that index (a borrowed literal, nothing copied), the empty text
// for an index outside the list (an outside variable can hold one).
//
// Shared behaviour: Step moves by the direction (the shift is ignored), Wheel by
// max(1, |delta| >> 2) with the sign of delta; Clamp brings the index into 0..count - 1 (0 for
// an empty list), setting the assigned flag when it moves it; value i lies at position
// i / (count - 1); SetStep with an index outside the list changes nothing and answers false.
// Texts are matched by the kind (LookUp); the storage form is the display text.

#include "controls/values/YValueDescriptor.h"

class YIndexValue : public YValueDescriptor {
public:
    YIndexValue(int32_t count, int32_t defaultIndex);
    YIndexValue(int32_t count, int32_t defaultIndex, const YValueBinding<int32_t>& binding);

    YValueBinding<int32_t> Binding;
    int32_t Default = 0;

    int32_t GetValue() const noexcept { return Binding.Get(); }
    int32_t GetCount() const noexcept { return count; }
    // The name at an index, or null outside the list.
    virtual const char* GetName(int32_t index) const = 0;

    YString GetRawText() const override { return GetText(); }
    void SetRawText(const YString& text) override;
    bool Reset() override;
    bool IsDefault() const override;
    void Serialize(YElementIO& io) override;
    const CharacterFilter& GetCharacterFilter() const override;
    YString FormatValue() const override;
    void Clamp() override;
    bool Step(int32_t direction, int32_t shift) override;
    bool Wheel(int32_t delta) override;
    double ToPosition(double) const override { return 0.0; }
    double GetPosition() const override;
    bool SetPosition(double x) override;
    YString FormatPosition(double x) const override;
    int32_t GetStepCount() const override { return count; }
    YTextPainterPtr GetStepTextPainter(int32_t index) const override;
    bool SetStep(int32_t index) override;

    // The name as a borrowed text; empty outside the list.
    YString NameText(int32_t index) const;

protected:
    // The index at a position, already limited to the list (a position that is not a number
    // counts as 0).
    virtual int32_t IndexAt(double x) const = 0;

private:
    // Adds to the index, then assigns and clamps; true when it changed.
    bool MoveBy(int64_t amount);

    int32_t count;
};
