#pragma once
// YValueControl: the base of every control that shows and edits one value (knobs, value
// buttons, sliders, switchers, selectors). It is a captioned control bound to one value
// descriptor, or to two for a range (the value is the lower end, the maximum the upper end),
// and never touches the bound variable itself: every edit is a descriptor operation followed by
// the control's on-change event (YControl::ExecuteOnChange), which owners listen to.
//
//     auto* level = new YValueControl(panel, YString("level"), new YPercentsValue(...),
//                                     DescriptorOwnership::Owned, nullptr, DescriptorOwnership::Borrowed);
//     level->BarOpacity = 255;                        // a value bar behind the text
//     level->OnChangeEvent.Connect(owner, &Owner::OnLevel);
//     level->WheelValue(120, ValueEnd::Value);        // a notch up, then on-change
//
// What the base gives its classes: the caption (the value's text, or the range's two texts
// joined by " .. ", rebuilt before every size computation and paint), the value bar, the value
// as window state ("Value", "MaxValue", "selected"), the context menu ("Default value",
// "Help"), text entry in a modeless window (ValueEntryWindow.h), the list of all values
// (ShowValueList) and the editing entry points below, which the classes' input handlers call.
//
// Rules:
// - Without a descriptor the control shows an empty text and every edit does nothing.
// - The owner of a descriptor the control does not own keeps it alive longer than the control.
// - An edit repaints (Actualise) before it raises on-change, so a handler may destroy the
//   control: nothing of it is touched after the event.
// - The text-entry window is the control's open popup: replacing it or destroying the control
//   closes it at once and deletes it from the next event processing (DeferredDeletion.h), never
//   on the stack of its own accepted handler.
// - The tap start time is one process-wide millisecond count (the window system's clock), 0
//   while no tap runs; the last press of any value control wins.
//
// GUI thread only.

#include <cstdint>

#include "controls/standard/YCaptionedControl.h"
#include "controls/values/ValueEntryWindow.h"
#include "controls/values/YValueDescriptor.h"

struct PopupChoiceArgs;
struct PopupValueArgs;

enum class DescriptorOwnership : bool { Borrowed = false, Owned = true };
// Which descriptor an edit addresses: the value (a range's lower end) or the range's maximum.
enum class ValueEnd : bool { Value = false, Maximum = true };
enum class TapPhase : bool { Stop = false, Start = true };
// How the value bar grows: from the origin along x, or from the bottom up (vertical sliders).
enum class BarDirection : uint8_t { Horizontal = 0, FromBottom = 1 };

class YValueControl : public YCaptionedControl {
public:
    // The ids of the context menu's entries.
    static constexpr int64_t DefaultValueEntry = 1;
    static constexpr int64_t HelpEntry = 2;

    // The captioned control with an empty content; the descriptors (either may be null) with
    // their ownership. With a value descriptor the control is invalidated and its display built.
    YValueControl(YControl* parent, const YString& id, YValueDescriptor* value, DescriptorOwnership ownsValue,
                  YValueDescriptor* maximum, DescriptorOwnership ownsMaximum);
    // The owned descriptors go, then the open popup (closed, deleted later), then the rest.
    ~YValueControl() override;

    // ----- YControl operations -------------------------------------------------------------
    // The captioned control's properties, then a "value" child (found ignoring case) through
    // the type registry as the owned value descriptor, the same for "maxvalue", then Actualise.
    // A child that names no registered value type leaves that descriptor as it was.
    void LoadProperties(YElement& node) override;
    // UpdateDisplay, then the captioned size.
    void GetContentSize(int32_t& width, int32_t& height) override;
    void UpdateVisualState() override;
    bool ShowsHover() override { return true; }
    // The control's, then the values' display positions, the value's origin, the value box, the
    // value bar's settings and a value text clipped on a knob face.
    void Describe(ControlElement& element) override;
    // UpdateDisplay when asked to refresh, then the content and the title (GetTitleContent).
    void DescribeTexts(const TextsRequest& request, ElementTexts& texts) override;
    // UpdateDisplay, the value bar, then the caption with the upper-case flag off.
    void Paint(YDrawer& drawer) override;
    // Invalidate, then UpdateDisplay.
    void Actualise() override;
    // The base state, then the value into the child "Value" and the maximum into "MaxValue";
    // true when either descriptor exists.
    bool SaveWindowState(YElement& node) override;
    // The base state; then "selected" as the value's step, or the value from "Value" (from the
    // element itself in old states) and the maximum from "MaxValue" (its default when absent);
    // then Actualise and the state-loaded event.
    void LoadWindowState(YElement& node) override;
    // The reset of a control with no stored state: the children's, then both descriptors'
    // defaults, Actualise and the state-loaded event.
    void NotifyStateLoaded() override;

    // ----- operations added here, in their order -------------------------------------------
    // Deletes the value descriptor when owned and takes the new one (may be null); Actualise.
    // The maximum is not touched.
    virtual void SetValueDescriptor(YValueDescriptor* descriptor, DescriptorOwnership owns);
    // A new empty one-line content (TextLayout::SingleLineVCenter); classes with a caption of their own
    // return it.
    virtual YTextPainterPtr GetTitleContent();
    // The title of the text-entry prompt: the text of the label AddLabeledControl put before the
    // control when it is not empty, else GetTitleContent's text. The end is not used.
    virtual YString GetEditTitle(ValueEnd end);

    // ----- display -------------------------------------------------------------------------
    // Rebuilds the caption content from the descriptors (a range shown upside down is swapped
    // first, with one on-change), with the text opacity and colour the fields ask for. The
    // painter the value descriptor made last stays while it is the content and the value's text
    // has not changed: a paint of an unchanged value formats the text, nothing more.
    void UpdateDisplay();
    // The caption's opacity: the low byte of the style's TextOpacityMetric when one is set, else
    // TextOpacity.
    uint8_t GetTextOpacity();
    // The bar's colour (the style's value-control colour) and its inclusive rectangle in the
    // client area; false when no bar is drawn (no descriptor, bar opacity 0, empty area).
    bool GetBarRect(YRect& rect);

    // ----- editing entry points (each does nothing without the descriptor it addresses) ----
    // The right-click rule: with no message, or with no value descriptor, a reset. Otherwise
    // RightClickResets (controls/ClickRules.h) chooses; the context menu answers true. A reset
    // answers whether a descriptor changed.
    bool ResetToDefault(const ControlMessage* message);
    // A wheel amount of 0 does nothing; else the descriptor's Wheel, Actualise when it changed,
    // and on-change in every case.
    void WheelValue(int32_t amount, ValueEnd end);
    // The position (limited to 0..1, not a number counts as 0) to the descriptor; Actualise when
    // it changed, then on-change.
    void SetValuePosition(double position, ValueEnd end);
    // Start: the tap start time is now. Stop: with a tap under way, the seconds since its start
    // to the descriptor's SetFromTapInterval (the tap ends), Actualise when it changed, then
    // on-change; without one nothing happens.
    void TapTempo(TapPhase phase, ValueEnd end);
    // The next (+1) or previous (-1) step of a discrete value, wrapping at the ends; on-change
    // and a repaint. Nothing for a range, a continuous value or one without steps.
    void StepCyclic(int32_t direction);
    // Opens the text entry of the value (the "ValueByText" window with the kind's editing
    // controls, placed next to the control) or of the maximum (the plain edit window); the
    // forced cursor is lifted meanwhile. The new window replaces the open popup.
    void EnterValueByText(ValueEnd end);
    // The prompt of the text entry ("Enter new value" or "Enter new maximum value", with " : "
    // and the edit title when there is one).
    YString GetEntryPrompt(ValueEnd end);
    // The context menu as the GUI's current popup; nothing while ContextMenuEnabled is off.
    void ShowContextMenu();
    void OnContextMenuItem(PopupChoiceArgs& args);
    // Every value of a discrete descriptor in a grid, a menu or a grouped window (ValueList.cpp).
    void ShowValueList();
    // A chosen step (0 or more) becomes the value, with on-change and a repaint.
    void OnValueChosen(int32_t step);
    void OnValueChosenFromMenu(PopupChoiceArgs& args);
    void OnValueChosenFromWindow(PopupValueArgs& args);

    YValueDescriptor* GetValueDescriptor() const { return value; }
    YValueDescriptor* GetMaximumDescriptor() const { return maximum; }
    YValueDescriptor* GetDescriptor(ValueEnd end) const { return end == ValueEnd::Maximum ? maximum : value; }
    bool OwnsValue() const { return ownsValue; }
    bool OwnsMaximum() const { return ownsMaximum; }
    // The text-entry window while one is open (null otherwise).
    ValueEntryWindow* GetOpenPopup() const { return openPopup; }

    // The shared tap start time (0: no tap under way).
    static uint32_t GetTapStartTime();
    static void SetTapStartTime(uint32_t milliseconds);

    // Shift + click and double-click edit the value as text or through the value list.
    bool ClickEditing = true;
    // An edit click on a discrete value of few steps may open the value list instead of the
    // text entry (the knobs' edit rule tests it).
    bool ClickOpensValueList = true;
    // A slider shows its value in a box of its own (the style lays it out).
    bool ShowsValueBox = false;
    // Off: a right click that would open the context menu does nothing.
    bool ContextMenuEnabled = true;
    BarDirection Bar = BarDirection::Horizontal;
    // 0: no value bar; else the style scales its bar colour's alpha by it (negative: the
    // style's own metric).
    int16_t BarOpacity = 0;
    // How strongly the style mixes its main colour into the bar colour (negative: its own).
    int16_t BarColorization = -1;
    uint8_t TextOpacity = 255;
    // When set, the caption's opacity is the low byte of this style metric.
    std::optional<StyleMetric> TextOpacityMetric;
    // When set, the caption's colour is the style's shape colour mixed with the bar colour by the
    // low byte of this style metric.
    std::optional<StyleMetric> TextColorMetric;

protected:
    // Replaces the open popup: the previous one is closed now and deleted later.
    void TakeOpenPopup(ValueEntryWindow* entry);
    void ReleaseOpenPopup();
    // The repaint after a step changed: the whole window when the control is one, else the
    // control and its tree while its window is shown and it is visible.
    void RepaintAfterStep();
    // The current step of a discrete value: position × (n − 1) rounded, 0 with fewer than 2.
    static int32_t CurrentStep(const YValueDescriptor& descriptor);

private:
    void OnValueTextAccepted(ValueTextArgs& args);
    void OnMaximumTextAccepted(ValueTextArgs& args);
    void ApplyAcceptedText(YValueDescriptor* descriptor, const ValueTextArgs& args);
    void OnOpenPopupDestroyed(ControlEventArgs& args);
    // Both descriptors' Reset; Actualise when either changed, then on-change.
    bool ResetBoth();
    void ApplyTextColor(YTextPainter& content);
    // Whether the content is still the value descriptor's painter, showing text.
    bool ShowsDescriptorText(const YString& text);
    void RaiseStateLoaded();

    YValueDescriptor* value = nullptr;
    YValueDescriptor* maximum = nullptr;
    bool ownsValue = false;
    bool ownsMaximum = false;
    ValueEntryWindow* openPopup = nullptr;
    YControl* openPopupDialog = nullptr;  // openPopup's dialog, kept to recognise its destruction
    // The painter UpdateDisplay took from the value descriptor and made the content (null: the
    // content is anything else); compared by address with the content, never read through.
    const YTextPainter* descriptorContent = nullptr;
};
