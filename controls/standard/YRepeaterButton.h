#pragma once
// YRepeaterButton: a push button that clicks as soon as it is pressed (left button or Enter)
// and keeps clicking while it is held, faster and faster: after the initial delay (500 ms), then
// at 0.9 times the last interval, truncated, down to the minimum (40 ms). It never clicks on
// release.
//
//     auto* up = new YRepeaterButton(switcher, "up", MakeTextPainter(StdIcon::Up, FitPlacement::Centered));
//     up->ClickEvent.Connect(owner, &Owner::OnStep);
//
// A tick that finds the button held only by the mouse while the control core no longer reports
// it pressed (the release went elsewhere, say at the end of a drag) stops the repetition
// without a click and shows the button released.
//
// A button with a modal value ends its window at the first click and does not repeat.
//
// The repeat timer (a YTimer, on the GUI's window system) is made at the first press, so a
// button built where no window system runs (a tree read by a tool) costs no timer.

#include <cstdint>
#include <memory>

#include "controls/standard/YButton.h"
#include "controls/standard/YTimer.h"

class YRepeaterButton : public YButton {
public:
    YRepeaterButton(YControl* parent, const YString& id, const YTextPainterPtr& content);
    ~YRepeaterButton() override;

    // The held marks are cleared and the repetition stops.
    void UpdateVisualState() override;
    // A click now and the timer at the initial delay; the press goes on.
    bool OnPressStart(const YPoint& position) override;
    void OnPressEnd(const YPoint& position) override;
    void OnKeyPressStart(const YPoint& position) override;
    void OnKeyPressEnd(const YPoint& position) override;

    // The timer's tick: the next click, or the end of a press that ended elsewhere.
    void OnRepeatTimer();
    void StopRepeat();
    bool IsRepeating() const;

    int32_t CurrentInterval = 0;
    int32_t MinimumInterval = 40;
    int32_t InitialDelay = 500;

private:
    class RepeatTimer;
    void StartRepeat(const YPoint& position);

    std::unique_ptr<RepeatTimer> timer;
};
