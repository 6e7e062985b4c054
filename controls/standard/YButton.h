#pragma once
// YButton: the push button. A captioned control showing a text, an icon or both that clicks
// when the left button is released over it or when Enter is released after it took the Enter
// press. The same class is a command button, a dialog button that ends its window with a modal
// value (and the default button of a window, offered the Enter presses no control handled), a
// switch over its own or an owner's bool, a member of a group of switches sharing one integer,
// and a flat button whose hover and pressed states are a translucent overlay.
//
//     auto* apply = new YButton(row, "apply", MakeTextPainter("Apply", TextLayout::SingleLineCentered));
//     apply->ClickEvent.Connect(owner, &Owner::OnApply);       // posted: runs after the message
//     auto* ok = new YButton(dialog, "ok", DialogButtonKind::Ok); // ends its window with 1
//
// Rules:
// - A button is on while its group value equals its switched value, or, without a group, while
//   its switched flag is set. A click of a switchable button whose clicks toggle switches it
//   first (a grouped button takes the group value, and gives it up only when unswitchable), then
//   posts the on-change event, then the click event: posted with modal value 0, else run at once
//   before the window ends with the modal value, so handlers always see the new state.
// - Enter clicks only the button whose own key-down of Enter it took: a key-up whose key-down
//   went elsewhere (to a control that opened this dialog, say) only clears the held mark.
// - The content is always private to the button and centred both ways. GetContent prefers the
//   alternate content when it fits the room given, then the state content while the state flag
//   is set, then the switched content while it is in use and the switched flag is set.
//
// Threads: the GUI thread only; the content setters take the caption lock.

#include <cstdint>

#include "controls/BoolBinding.h"
#include "gui/ModalResult.h"
#include "controls/standard/YCaptionedControl.h"

// The base of the push buttons: two plain events beside the captioned control. Reactivate runs
// the reactivation event after the control core's work; Trigger runs the trigger event with
// the value in the argument's extra word. Nothing in the system connects to either.
class YButtonBase : public YCaptionedControl {
public:
    YButtonBase(YControl* parent, const YString& id, const YTextPainterPtr& content);
    ~YButtonBase() override;
    void Reactivate() override;
    void Trigger(int32_t value) override;

    YEvent<ControlEventArgs> ReactivationEvent;
    YEvent<ControlEventArgs> TriggerEvent;
};

// The dialog buttons: text, standard icon and modal value.
enum class DialogButtonKind : int32_t { Ok = 0, Cancel = 1, Close = 2, Yes = 3, No = 4, Process = 5 };

class YButton : public YButtonBase {
public:
    // Bits of ButtonFlags.
    enum : uint8_t {
        UseSwitchedContent = 0x01,
        HeldByMouse = 0x02,
        HeldByEnter = 0x04,
        IdleOverlay = 0x08,
        Switchable = 0x10,
        ClickToggles = 0x20,
        Unswitchable = 0x40,
        UseAlternateContent = 0x80,
    };
    static constexpr uint8_t ColoredSwitch = 0x01;  // of ColorFlags
    static constexpr int32_t DialogMinimalClientHeight = 24;

    // A command button showing the content (shared, then made private).
    YButton(YControl* parent, const YString& id, const YTextPainterPtr& content);
    // A dialog button; its minimal client height is raised to 24.
    YButton(YControl* parent, const YString& id, DialogButtonKind kind);
    // A switch over the caller's bool, or over its own storage when flag is null.
    YButton(YControl* parent, const YString& id, const YTextPainterPtr& content, bool* flag);
    ~YButton() override;

    // ----- YControl and YCaptionedControl operations ----------------------------------------
    // The captioned properties, then "switchable", "unswitchable", "buttoncolored", "switched",
    // "switchedvalue", "unswitchedvalue", "modalvalue" and "showbackground".
    void LoadProperties(YElement& node) override;
    // The control core's, then the held marks are cleared.
    void UpdateVisualState() override;
    // Enabled and focused as the core's, hot while hovered, pressed while on or held.
    uint8_t GetDrawState() override;
    bool ShowsHover() override { return true; }
    bool PaintBackground(YDrawer& drawer) override;
    // The default button's share of the messages no control handled: Enter down and up.
    int32_t HandleWindowMessage(ControlMessage& message) override;
    int32_t OnMessage(ControlMessage& message) override;
    // The "link" cursor everywhere on the button.
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;
    // "switched" for a grouped or switchable button.
    bool SaveWindowState(YElement& node) override;
    void LoadWindowState(YElement& node) override;
    // Private and centred both ways.
    void PrepareContent(YTextPainterPtr& content) override;
    YTextPainterPtr GetContent(YDrawer* drawer, int32_t width, int32_t height) override;

    // ----- operations added here, in their order --------------------------------------------
    // The click at the position (window coordinates).
    virtual void Click(const YPoint& position);
    // A left press began; false ends it at once.
    virtual bool OnPressStart(const YPoint& position);
    // The left button was released after a press that went on: a click when over the button.
    virtual void OnPressEnd(const YPoint& position);
    virtual void OnKeyPressStart(const YPoint& position);
    // Enter went up after this button took its key-down: a click.
    virtual void OnKeyPressEnd(const YPoint& position);

    bool IsOn() const;
    // Without a group: the switched flag, repainting when it changes. With one: the grouped
    // toggle, whatever the argument.
    void SetSwitched(bool on);
    void SetSwitchedValue(int32_t value);
    void SetUnswitchedValue(int32_t value);
    void SetGroup(int32_t* group);
    void SetShowBackground(bool show);
    void SetSwitchedContent(const YTextPainterPtr& given);
    void ClearSwitchedContent();
    void SetStateContent(const YTextPainterPtr& given);
    void SetAlternateContent(const YTextPainterPtr& given);
    // Binds the switched or the state flag (BoolBinding's rules) and repaints.
    void BindSwitched(const BoolBinding& binding);
    void BindState(const BoolBinding& binding);
    // Makes the button a default button of its window: bold, offered the unhandled messages.
    void SetModalButton();

    // The overlay alpha of a flat button for the draw state and style colour 1's alpha, before
    // the overlay opacity; -1 when nothing is painted.
    int32_t OverlayAlpha(uint8_t state, uint8_t styleAlpha) const;

    int32_t ModalValue = ModalNone;
    int32_t* Group = nullptr;
    int32_t SwitchedValue = 0;
    int32_t UnswitchedValue = -1;
    YButton* NextInGroup = nullptr;
    YEvent<ControlEventArgs> ClickEvent;
    uint8_t PressedStrength = 255;
    uint8_t OverlayOpacity = 255;
    int8_t ForcedHighlight = -1;
    uint8_t ButtonFlags = ClickToggles;
    uint8_t ColorFlags = 0;
    bool KeyButton = false;

private:
    void GroupedToggle();
    int32_t EndEnterPress(const YPoint& position);
    void PrepareShared(YTextPainterPtr& target, const YTextPainterPtr& given);
    bool PaintOverlay(YDrawer& drawer);

    YTextPainterPtr switchedContent;
    YTextPainterPtr stateContent;
    YTextPainterPtr alternateContent;
    BoolBinding switched;
    BoolBinding state;
};
