#include "controls/standard/YRepeaterButton.h"

#include <algorithm>

#include "core/FloatConversion.h"

class YRepeaterButton::RepeatTimer final : public YTimer {
public:
    explicit RepeatTimer(YRepeaterButton& owner) : owner(owner) {}
    void OnTick() override { owner.OnRepeatTimer(); }

private:
    YRepeaterButton& owner;
};

YRepeaterButton::YRepeaterButton(YControl* parent, const YString& id, const YTextPainterPtr& content)
    : YButton(parent, id, content)
{
}

YRepeaterButton::~YRepeaterButton()
{
    StopRepeat();
}

void YRepeaterButton::StartRepeat(const YPoint& position)
{
    Click(position);
    if (ModalValue != ModalNone)
        return;  // the click ended the window: nothing is left to repeat
    CurrentInterval = InitialDelay;
    if (timer == nullptr)
        timer = std::make_unique<RepeatTimer>(*this);
    timer->Start(uint32_t(std::max(CurrentInterval, 0)));
}

bool YRepeaterButton::IsRepeating() const
{
    return timer != nullptr && timer->IsRunning();
}

void YRepeaterButton::StopRepeat()
{
    if (timer != nullptr)
        timer->Stop();
}

bool YRepeaterButton::OnPressStart(const YPoint& position)
{
    StartRepeat(position);
    return true;
}

void YRepeaterButton::OnKeyPressStart(const YPoint& position)
{
    StartRepeat(position);
}

void YRepeaterButton::OnPressEnd(const YPoint&)
{
    StopRepeat();
}

void YRepeaterButton::OnKeyPressEnd(const YPoint&)
{
    StopRepeat();
}

void YRepeaterButton::UpdateVisualState()
{
    YButton::UpdateVisualState();
    StopRepeat();
}

void YRepeaterButton::OnRepeatTimer()
{
    const bool heldByMouseOnly = (ButtonFlags & (HeldByMouse | HeldByEnter)) == HeldByMouse;
    if (heldByMouseOnly && !TestFlag(ControlFlag::LeftPressed)) {
        StopRepeat();
        ButtonFlags &= uint8_t(~HeldByMouse);
        Invalidate();
        return;
    }
    Click(GetMousePosInWindow());
    if (!timer->IsRunning())
        return;  // the click stopped the repetition (the window changed)
    CurrentInterval = std::max(MinimumInterval, TruncateToInt32(CurrentInterval * 0.9));
    timer->Start(uint32_t(std::max(CurrentInterval, 0)));
}
