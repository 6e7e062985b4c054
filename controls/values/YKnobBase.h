#pragma once
// YKnobBase: the value controls operated like a physical knob (the knob, the value button, the
// vertical slider): vertical drag with a coarse and a fine speed, wheel and arrow-key steps,
// Home and End, Esc or Backspace to undo a drag, the right-click menu or reset, text entry or
// the value list by Shift + click and double-click, and a tap tempo with Alt. Its classes add
// only their drawing and caption, and IsEditArea where a click edits instead of dragging.
//
//     auto* knob = new YKnobBase(panel, YString("cutoff"), cutoff, DescriptorOwnership::Borrowed);
//     knob->SetDragResolution(40);                 // one value per 10 pixels
//
// The drag: every move turns the pixels moved up (right with HorizontalDrag), times 4 and
// divided by the window's display scale, into drag units; DragDivider units make one step of
// the value's Wheel, the rest is carried to the next move. With no resolution override and a
// divider below 2 (continuous values and those of more than 500 steps) a step counts 4 (2 with
// FineFactorTwo) unless Ctrl or the middle button is held. While dragging, the pointer is put
// back where the drag began (not for touch input, in "TabletMode" or without a native window),
// so the drag has no end. The divider is set once, at construction, from the value's step count:
// a descriptor bound later keeps 1. Knob-like controls never edit a range.
//
// GUI thread only.

#include <cstdint>

#include "controls/values/YValueControl.h"

class YKnobBase : public YValueControl {
public:
    // The value control with the value and no maximum; the divider 1000 / steps for 1 to 1000
    // steps, else 1.
    YKnobBase(YControl* parent, const YString& id, YValueDescriptor* value, DescriptorOwnership ownsValue);
    ~YKnobBase() override;

    // ----- YControl operations -------------------------------------------------------------
    // The control's help, then the usage lines ("controlitem" children).
    void BuildHelpText(YElement& element) override;
    // The usage lines are help of its own.
    bool HasOwnHelp(bool deep) override;
    int32_t OnMessage(ControlMessage& message) override;
    // "link" in the click modes, with Shift (click editing) or over the edit area; "hollow"
    // while dragging; else "arrowud" ("arrowlr" for a horizontal drag).
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;

    // ----- operations added here, in their order -------------------------------------------
    // Where a click edits the value instead of dragging (control coordinates); none here.
    virtual bool IsEditArea(const YPoint& point);
    virtual void EndDrag();

    // Pixels per step and the resolution override both become the given number; the
    // remainder is cleared.
    void SetDragResolution(int32_t pixels);
    // The usage lines, in order (the text-entry line only with click editing).
    static constexpr int32_t UsageLineCount = 7;
    void AddUsageLines(YElement& element);

    bool IsDragging() const { return Dragging; }
    int32_t GetDragDivider() const { return DragDivider; }
    int32_t GetResolutionOverride() const { return ResolutionOverride; }
    YPoint GetLastPoint() const { return LastPoint; }

    // A left click steps to the next value (Ctrl + right click to the previous one) instead of
    // dragging.
    bool ClickSteps = false;
    // A left click opens the value list.
    bool ClickOpensList = false;
    // The coarse speed multiplies by 2 instead of 4.
    bool FineFactorTwo = false;
    // The drag follows the pointer's rightward movement instead of its upward one.
    bool HorizontalDrag = false;

protected:
    // The value list when the value has few steps (a divider of 2 or more), is discrete and
    // the list may open; else the text entry.
    void Edit();
    void StartDrag(const YPoint& point);
    void DragStep(const ControlMessage& message, const YPoint& point);
    int32_t OnKeyDown(ControlMessage& message);
    int32_t OnKeyUp(ControlMessage& message);
    int32_t OnRightRelease(ControlMessage& message);

    YPoint LastPoint;
    YPoint DragStartPoint;
    int32_t DragDivider = 1;
    int32_t Remainder = 0;
    int32_t ResolutionOverride = 0;  // 0: none
    double StartPosition = 0.0;
    bool Dragging = false;
};
