#pragma once
// Value descriptors: one variable of the program (a setting, an editor's parameter, a dialog's
// field) bound to everything a control needs to show and change it: range, increments, default,
// text in and out, a 0..1 display position for knobs and sliders, discrete steps for menus, and
// its attribute in a settings element. Controls never write the variable; they call these
// operations.
//
//     int32_t rate = 0;
//     YIntValue value(YValueBinding<int32_t>(&rate));
//     value.Min = 1; value.Max = 64; value.OnRangeChanged();
//     value.SetFromText(YString("12"));        // rate is 12
//     value.Wheel(120);                        // thirty increments up, clamped to 64
//
// Rules of every kind:
// - Descriptors never throw and report nothing: a text that cannot be read leaves the value
//   unchanged (with a format) or reads as 0 (without one); values beyond the range are clamped
//   silently, and every assignment or clamp that moves the value sets the binding's assigned flag.
// - Positions are display positions in 0..1 through the kind's curve; a position that is not a
//   number counts as 0, and a value that is not a number lies at position 0.
// - Integer sums and products saturate at the kind's limits before the clamp: no wrap reaches a
//   value. The one wrap kept on purpose is the 32-bit step count of wider ranges.
// - The kinds live in IntegerValues.h, FloatingValues.h, UnitValues.h, YStringListValue.h and
//   YEnumValue.h; the type names that build them from nodes in ValueTypes.h.
//
// Threads: the thread that runs the controls; descriptors take no locks.

#include <cstdint>

#include "core/CharFold.h"
#include "core/YString.h"
#include "graphics/text/TextPainterPtr.h"

class ValueEntryWindow;
class YControl;
class YElement;
struct YElementIO;

// The variable a descriptor reads and writes: its own storage or an outside variable, and the
// flag that every assignment sets. A copy of a binding on its own storage gets its own storage,
// holding the source's value when the source's flag is set and 0 otherwise; a copy of an outside
// binding addresses the same variable.
template <class T>
struct YValueBinding {
    T own{};
    T* variable = &own;
    uint8_t assigned = 1;

    YValueBinding() noexcept = default;
    explicit YValueBinding(T value) noexcept : own(value) {}
    // An outside variable, which must outlive every descriptor bound to it. Nothing assigned yet.
    explicit YValueBinding(T* outside) noexcept : variable(outside), assigned(0) {}
    YValueBinding(const YValueBinding& other) noexcept { CopyFrom(other); }
    YValueBinding& operator=(const YValueBinding& other) noexcept
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    bool IsOwn() const noexcept { return variable == &own; }
    T Get() const noexcept { return *variable; }
    // Writes the value and sets the flag.
    void Assign(T value) noexcept
    {
        *variable = value;
        assigned = 1;
    }

private:
    void CopyFrom(const YValueBinding& other) noexcept
    {
        assigned = other.assigned;
        if (other.IsOwn()) {
            own = other.assigned != 0 ? other.own : T{};
            variable = &own;
        } else {
            variable = other.variable;
        }
    }
};

// The named value: an id (also the attribute name of Serialize), an attached object and whether
// the value moves in discrete steps.
class YNamedValue {
public:
    // An attached object, deleted with the value when owned.
    struct Attachment {
        virtual ~Attachment() = default;
    };

    YNamedValue() = default;
    YNamedValue(const YNamedValue&) = delete;
    YNamedValue& operator=(const YNamedValue&) = delete;
    virtual ~YNamedValue();

    // The storage form of the value, for settings files.
    virtual YString GetRawText() const { return YString(); }
    virtual void SetRawText(const YString&) {}
    // The default value; true when that changed the variable.
    virtual bool Reset() = 0;
    virtual bool IsDefault() const { return false; }
    // Reading: the attribute named by Name through SetRawText, or Reset when there is none.
    // Writing: the storage form under Name unless the value is its default (an existing
    // attribute is then left as it is). Nothing without an element.
    virtual void Serialize(YElementIO& io);

    void Attach(Attachment* object, bool owns) noexcept;
    Attachment* GetAttached() const noexcept { return attached; }

    YString Name = YString("value");
    uint8_t Discrete = 0;

private:
    Attachment* attached = nullptr;
    bool ownsAttached = false;
};

// The operations controls call. Enumerations and string lists implement them up to
// GetListColumns; the numeric kinds (YNumericValue) add the range operations.
class YValueDescriptor : public YNamedValue {
public:
    // Reads the definition attributes of a node (the kind names which). Starts with LoadId.
    virtual void LoadDefinition(YElement& node) = 0;
    virtual const CharacterFilter& GetCharacterFilter() const;
    // The display text; every kind forwards to FormatValue.
    virtual YString GetText() const { return FormatValue(); }
    virtual YString FormatValue() const = 0;
    // The display text's painter; it and the painters of positions and steps lay out one line,
    // vertically centred (TextLayout::SingleLineVCenter).
    virtual YTextPainterPtr GetTextPainter() const;
    // A typed text in the display form; true when the value changed. A text that cannot be read
    // changes nothing.
    virtual bool SetFromText(const YString& text) = 0;
    // Adds the kind's own editing controls to the window in which a new value is typed.
    virtual void AddEditorControls(ValueEntryWindow& window);
    virtual void Clamp() = 0;
    // Moves by the increment shifted left (0..31), at most the largest increment; true when the
    // value changed.
    virtual bool Step(int32_t direction, int32_t shift) = 0;
    // A wheel turn of delta (120 a notch); true when the value changed.
    virtual bool Wheel(int32_t delta) = 0;
    // The seconds between two taps; false where the kind has no tempo reading.
    virtual bool SetFromTapInterval(double seconds);
    virtual double ApplyCurve(double x) const { return x; }
    virtual double ApplyInverseCurve(double x) const { return x; }
    virtual void ApplyInverseCurveToDoubles(double* values, int32_t count) const;
    virtual void ApplyInverseCurveToFloats(float* values, int32_t count) const;
    virtual double ToPosition(double value) const = 0;
    virtual double GetPosition() const = 0;
    virtual double GetDisplayPosition() const { return GetPosition(); }
    virtual bool SetPosition(double x) = 0;
    virtual YString FormatPosition(double x) const = 0;
    virtual YTextPainterPtr GetTextPainterAt(double x) const;
    // The position of a typed text (not clamped first); 0 when it cannot be read.
    virtual double ParsePosition(const YString& text) const = 0;
    // The position from which bars and arcs are drawn.
    virtual double GetOriginPosition() const { return 0.0; }
    virtual int32_t GetStepCount() const = 0;
    virtual YTextPainterPtr GetStepTextPainter(int32_t index) const;
    // Goes to discrete step index; true when the value changed.
    virtual bool SetStep(int32_t index);
    // Columns of the grid in which a value list offers the steps; 0 for a plain list.
    virtual int32_t GetListColumns() const { return 0; }

    // The node's "id", when it has one, becomes the name.
    void LoadId(YElement& node);
};

// The numeric kinds: a value of type T in a closed range, with the increments of Wheel and Step,
// a default, a display step count (continuous at 0; only the floating kinds quantise), the origin
// of bars and arcs (a position before the curve) and an optional YFormatter format with one
// placeholder. Code that changes Min or Max calls OnRangeChanged afterwards.
template <class T>
class YNumericValue : public YValueDescriptor {
public:
    YValueBinding<T> Binding;
    T Min{};
    T Max{};
    T Inc{};
    T MaxInc{};
    T Default{};
    int32_t DisplaySteps = 0;
    double Origin = 0.0;
    YString Format;

    T GetValue() const noexcept { return Binding.Get(); }

    // Clamps and derives the increments from the range.
    virtual void OnRangeChanged() = 0;
    // The value at a position (not clamped).
    virtual T FromPosition(double x) const = 0;
    // Positions to values in place, through the vector kernels: only the curve is virtual.
    virtual void FromPositionsDoubles(double* values, int32_t count) const = 0;
    virtual void FromPositionsFloats(float* values, int32_t count) const = 0;

    double GetOriginPosition() const override { return ApplyCurve(Origin); }
};
