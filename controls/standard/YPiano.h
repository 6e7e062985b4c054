#pragma once
// YPiano: a piano keyboard of KeyCount keys (one per semitone, key 0 a C) on which the user picks
// the current key or marks keys in up to three layers. Each layer shows its own per-key array
// when the owner sets one, else the current key while the mark mode names that layer. Keys can
// be disabled. The keyboard is stretched to the width (the fit flag) or drawn at a zoom of 1 to
// 16 and scrolled by a zoomer below it (kinds 2 and 3), by two border buttons (kind 1) and by
// the wheel.
//
//     auto* piano = new YPiano(panel, "Piano", PianoKind::Zoomer);
//     piano->MarkArrays[0] = chosen;          // KeyCount bytes, kept alive by the owner
//     piano->SetCurrentKey(Int32Request::Value(69), EnsureVisible::Yes);
//     piano->OnChangeEvent.Connect(owner, &Owner::OnKey);
//
// Rules. A zoom-1 octave is ScaleX(112) pixels wide and the keyboard T = ScaleX(112) * N / 12;
// the scroll position counts zoom-1 pixels from the left end of the keyboard, and the view
// shows W / Z of them (W the client width, Z the zoom). Positions stay within [0, T - W / Z]
// (the zoomer clamps them when there is one). A bound zoom outside 1..16 counts as the nearest
// bound. A click changing the current key or toggling a mark posts the on-change event; every
// left press while the mark mode is not 0 posts OnPress; the release over the piano posts
// the control core's left click. Arrays and bound integers that the owner changes are shown at
// the next tick of the GUI timer: the piano compares a signature of what it shows (N + 7
// integers) and repaints only when it differs. Key geometry is computed in 64 bits, so no key
// count or zoom overflows.
//
// Threads: GUI thread only; the owner changes bound storage on that thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "controls/Int32Binding.h"
#include "controls/YControl.h"

class YRepeaterButton;
class YZoomer;

enum class PianoKind : int32_t { Fitted = 0, BorderButtons = 1, Zoomer = 2, ZoomerWithButtons = 3 };
enum class EnsureVisible : bool { No = false, Yes = true };

class YPiano : public YControl {
public:
    // Bits of PianoFlags.
    static constexpr uint8_t FitToWidth = 0x01;
    static constexpr uint8_t LabelStrip = 0x02;
    static constexpr uint8_t KeepCurrentKeyVisible = 0x04;
    static constexpr uint8_t UnitContentWidth = 0x08;
    // The tag of a border button's scroll step (a value cell, not owned).
    static constexpr uint32_t BorderStepTag = FourCharacterTag("PIBS");
    static constexpr int32_t MaximumZoom = 16;

    // A tab stop of control type "nobackground" with the kind's flags and children: kind 0 fits
    // with a label strip; the others scroll, with a label strip and a content width of 1, kind 1
    // with two border buttons, kinds 2 and 3 with a zoomer (3 with its ZoomIn and ZoomOut
    // buttons). Connects the signature check to the GUI timer's tick when a GUI runs.
    YPiano(YControl* parent, const YString& id, PianoKind kind);
    ~YPiano() override;

    // Width 1 with UnitContentWidth, else the keyboard at the zoom; height ScaleY(56).
    void GetContentSize(int32_t& width, int32_t& height) override;
    // Stretches horizontally only.
    int32_t GetResizableFlags() override { return 1; }
    // The control's state, the scroll position clamped again, and the current key brought into
    // view when KeepCurrentKeyVisible asks for it and the current key is what a click sets.
    void UpdateVisualState() override;
    void Paint(YDrawer& drawer) override;
    void BuildHelpText(YElement& element) override;
    bool HasOwnHelp(bool) override { return true; }
    int32_t OnMessage(ControlMessage& message) override;
    // Called before the signature is built and before painting: subclasses refresh what they
    // show from elsewhere.
    virtual void PrepareDisplaySignature();
    // Appends N, the enabled state, the zoom, the current key, the hovered key, the scroll
    // position in use, the mark mode, and per key its mark code plus 4 when it is disabled.
    virtual void AppendDisplaySignature(std::vector<int32_t>& signature);

    // The current key through the request; nothing more when nothing changed, else a repaint and
    // with EnsureVisible::Yes the key brought into view. Posts nothing.
    void SetCurrentKey(const Int32Request& request, EnsureVisible ensure);
    int32_t GetCurrentKey() const { return currentKey.Get(); }
    // Scrolls so that the key's left edge comes to the middle when the key lies outside the view;
    // before the piano's first layout, at the layout that gives it its width.
    void EnsureKeyVisible(int32_t key);
    // Scrolls to the position (zoom-1 pixels), clamped; repaints.
    void ScrollTo(int64_t position);
    // One zoom step in or out (within 1..16); the zoomer's page follows.
    void ZoomIn();
    void ZoomOut();
    // A left press at the point (relative to the control): marks, sets the current key, posts.
    void ClickAt(const YPoint& point);
    // The GUI timer's tick: repaints when the signature differs from the last tick's.
    void CheckDisplaySignature(EventArgument& args);

    // The key whose upper or lower rectangle of the last paint holds the point, else -1.
    int32_t KeyAt(const YPoint& point) const;
    // The rectangles of the last paint: the upper part (a whole black key), and the lower,
    // full-width part of a white key (empty for black keys).
    YRect GetUpperRect(int32_t key) const;
    YRect GetLowerRect(int32_t key) const;
    // 0 with FitToWidth; the zoomer's position rounded (halves to even); else the stored one.
    int32_t GetScrollInUse() const;
    // The zoom in use, 1..16.
    int32_t GetZoom() const;
    // The mark layer (1 to 3) that marks the key first, else 0.
    int32_t GetMarkCode(int32_t key) const;
    bool IsKeyDisabled(int32_t key) const;
    // The label of an octave: its name when names are set, else "C" and BaseOctave + octave.
    YString GetOctaveLabel(int32_t octave) const;

    int32_t HoveredKey = -1;
    YZoomer* Zoomer = nullptr;
    YRepeaterButton* LeftButton = nullptr;
    YRepeaterButton* RightButton = nullptr;
    Int32Storage scrollPosition{0};
    Int32Storage zoom{1};
    // Per-key bytes of the three mark layers (non-zero marked) and the enabled flags (0
    // disabled; null: all enabled), borrowed; each holds KeyCount bytes.
    uint8_t* MarkArrays[3] = {nullptr, nullptr, nullptr};
    const uint8_t* EnabledKeys = nullptr;
    // One zero-terminated 8-bit label per octave, borrowed; null: "C" and the octave number.
    const char* const* OctaveNames = nullptr;
    YEvent<ControlEventArgs> OnPress;
    // 0 clicks do nothing, 1 to 3 the layer a click toggles (or the current key while the layer
    // has no array), other values the current key only.
    int32_t MarkMode = 1;
    uint8_t PianoFlags = FitToWidth | LabelStrip;
    int32_t BaseOctave = -1;
    int32_t KeyCount = 128;

private:
    void MakeBorderButtons();
    void MakeZoomer(PianoKind kind);
    YRepeaterButton* MakeBorderButton(int32_t side, StdIcon icon, int32_t step);
    // The keyboard's zoom-1 width, T.
    int64_t KeyboardWidth() const;
    int32_t ClientWidth() const;
    // Design units to pixels by the window's scaled style (unchanged without one).
    int32_t StyleScaleX(int32_t length) const;
    int32_t StyleScaleY(int32_t length) const;
    // The scroll position in use, stored into the scroll position when it comes from the zoomer.
    int32_t TakeScrollInUse();
    void SetZoomerRange();
    bool IsMarked(int32_t layer, int32_t key) const;
    // The mark mode's layer array, or null when the mode names no layer or the layer has none.
    uint8_t* ModeArray() const;
    void LayOutKeys(int32_t bottom, int32_t blackBottom);
    void PaintKeys(YDrawer& drawer, int32_t bottom, int32_t blackBottom);
    void OnWheel(const ControlMessage& message);
    void SetHoveredKey(int32_t key);
    void OnBorderButton(ControlEventArgs& args);
    void OnZoomerChange(ControlEventArgs& args);
    void OnZoomInRequest(ControlEventArgs& args);
    void OnZoomOutRequest(ControlEventArgs& args);
    void PostOwnEvent(YEvent<ControlEventArgs>& event);

    Int32Storage currentKey{0};
    // The key that EnsureKeyVisible asked for before the piano had a view.
    std::optional<int32_t> keyAwaitingView;
    std::vector<YRect> upperRects;
    std::vector<YRect> lowerRects;
    std::vector<int32_t> previousSignature;
    std::vector<int32_t> currentSignature;
};
