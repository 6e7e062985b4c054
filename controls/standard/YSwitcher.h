#pragma once
// YSwitcher: a value control for a value with few settings (an enumeration, a small integer). It
// shows the value's text and steps it with two small repeating arrow buttons on its right, the
// wheel and the Up and Down keys; a click on the text, or Enter, opens the list of all values;
// the right button opens the context menu or, with Ctrl, resets (the "RightClickDefault" setting
// swaps the two).
//
//     auto* shape = new YSwitcher(panel, YString("Shape"), shapeValue, DescriptorOwnership::Borrowed,
//                                 SwitcherArrows::Shown);
//     shape->OnChangeEvent.Connect(owner, &Owner::OnShape);
//
// Rules: stepping never wraps, the descriptor stops at the ends of its range, and a step that
// changes nothing runs no on-change. A wheel message steps once whatever its number of notches.
// Without a descriptor the arrows, the wheel and the keys change nothing (the wheel and the keys
// go on to the control core), and a click inside opens nothing while the arrows are shown.
// Only the width follows the layout.
//
// GUI thread only.

#include <cstdint>

#include "controls/values/YValueControl.h"

class YRepeaterButton;

enum class SwitcherArrows : bool { Hidden = false, Shown = true };

class YSwitcher : public YValueControl {
public:
    // The value control with the value (may be null) and no maximum; a tab stop that stretches
    // only in width. With arrows, "Right" and then "Left" on side layouts of their own at the
    // right side, so "Left" sits left of "Right".
    YSwitcher(YControl* parent, const YString& id, YValueDescriptor* value, DescriptorOwnership ownsValue,
              SwitcherArrows arrows);
    ~YSwitcher() override;

    // ----- YControl operations -------------------------------------------------------------
    // 1: the width only.
    int32_t GetResizableFlags() override;
    // The control's help, then "controlname", "control" and three usage lines.
    void BuildHelpText(YElement& element) override;
    int32_t OnMessage(ControlMessage& message) override;
    // "link" while bound, else the control core's answer.
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;

    // The arrows' clicks: one step up or down, then a repaint and on-change when it changed.
    void OnRightArrow(ControlEventArgs& args);
    void OnLeftArrow(ControlEventArgs& args);

    // Owned as child controls; null without arrows.
    YRepeaterButton* RightArrow = nullptr;
    YRepeaterButton* LeftArrow = nullptr;

private:
    bool ArrowsShown();
    // One step of the descriptor; Actualise and on-change when the value changed.
    void Step(int32_t direction);
    int32_t OnWheel(ControlMessage& message);
    int32_t OnKeyDown(ControlMessage& message);
    int32_t OnKeyUp(ControlMessage& message);
};
