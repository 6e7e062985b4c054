#pragma once
// YTracker: the horizontal slider. A value control whose handle follows the pointer along the
// track; bound to one value descriptor, or to two for an interval, whose bottom limit the left
// button drags and whose top limit the right button drags. The style paints the track, the
// handle and the value box and says where the track runs; the tracker turns a pointer's x into
// a fraction of the track itself. The value-control base keeps the values, shows the text, and
// gives reset, menu, text entry and tap tempo.
//
//     auto* gain = new YTracker(panel, YString("gain"), gainValue, DescriptorOwnership::Borrowed,
//                               nullptr, DescriptorOwnership::Borrowed);
//     gain->ShowsValueBox = true;       // the value in a box at the right end
//     gain->OnChangeEvent.Connect(owner, &Owner::OnGain);
//
// Input:
// - Left press (or right press on an interval) sets the value at the pointer at once and drags
//   it (absolute drag); moving a mouse with no button held ends any drag.
// - Ctrl + left press or a middle press drags relatively: each pixel moved up is 4 units
//   divided by the window's scale, given to the descriptor's Wheel (the top limit's with Alt);
//   the pointer is hidden and put back at the press point after every move (not for touch
//   input, in "TabletMode" or without a native window).
// - Wheel notches and the arrow keys step, Home and End set the ends; with Alt the keys act on
//   the top limit of an interval.
// - Esc or Backspace during a drag give the dragged value back the position it had when the
//   drag began; the drag goes on.
// - With click editing, Shift + click, a double click or a click in the value box opens the text
//   entry of the bottom (left button) or top (right button) value.
// - On a single value a right press opens the context menu, Ctrl + right press resets (the
//   "RightClickDefault" setting swaps the two). Alt + press then release taps a tempo.
//
// GUI thread only.

#include <cstdint>

#include "controls/values/YValueControl.h"

class YTracker : public YValueControl {
public:
    // The value control with the descriptors (either may be null; the second makes an interval),
    // then: control type 11, a hot state, no vertical stretch, the tracker's text metrics.
    YTracker(YControl* parent, const YString& id, YValueDescriptor* value, DescriptorOwnership ownsValue,
             YValueDescriptor* maximum, DescriptorOwnership ownsMaximum);
    ~YTracker() override;

    // ----- YControl operations -------------------------------------------------------------
    // Stretches horizontally only.
    int32_t GetResizableFlags() override { return 1; }
    // The control's help, then "control", "controlname" ("Tracker" or "Interval tracker") and
    // the usage lines ("controlitem" children; the text-entry lines only with click editing).
    void BuildHelpText(YElement& element) override;
    bool HasOwnHelp(bool deep) override;
    int32_t OnMessage(ControlMessage& message) override;
    // "link" with click editing while Shift is held (native window) or over the value box;
    // "hollow" during a relative drag, "arrow" during an absolute one; else the control's.
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;

    // ----- operations added here -----------------------------------------------------------
    // The point (control coordinates) lies in the value box the style gives, ends included.
    bool IsInValueBox(const YPoint& point);
    // The fraction (x - start) / (end - start) of the track the style gives at the point's x
    // (control coordinates), not limited to 0..1; 0 without a style and for a track without
    // length (end not above start), so that every caller's value stays a number.
    double GetValueAt(const YPoint& point);

    bool IsDraggingRelatively() const { return (dragState & RelativeDrag) != 0; }
    bool IsDraggingAbsolutely() const { return (dragState & AbsoluteDrag) != 0; }
    YPoint GetLastPoint() const { return lastPoint; }

private:
    static constexpr uint8_t RelativeDrag = 0x01;
    static constexpr uint8_t AbsoluteDrag = 0x02;

    // Shift held or the pointer in the value box, with click editing on.
    bool WantsTextEntry(const ControlMessage& message, const YPoint& point);
    // Both values' positions, restored by Esc.
    void SavePositions();
    void StartRelativeDrag(const YPoint& point);
    // The end's position at the pointer's x.
    void AbsoluteStep(const YPoint& point, ValueEnd end);
    void RelativeStep(const ControlMessage& message, const YPoint& point);
    // The end Esc restores: the top limit with Alt or while the right button drags it, else the
    // bottom limit.
    ValueEnd DraggedEnd(const ControlMessage& message) const;
    int32_t OnLeftPress(ControlMessage& message, const YPoint& point);
    int32_t OnRightPress(ControlMessage& message, const YPoint& point);
    int32_t OnLeftRelease(ControlMessage& message, const YPoint& point);
    int32_t OnRightRelease(ControlMessage& message, const YPoint& point);
    int32_t OnPointerMove(ControlMessage& message, const YPoint& point);
    int32_t OnKeyDown(ControlMessage& message);
    int32_t OnKeyUp(ControlMessage& message);

    YPoint lastPoint;
    uint8_t dragState = 0;
    bool rightDrag = false;  // the absolute drag moves the top limit
    double savedPositions[2] = {0, 0};
};
