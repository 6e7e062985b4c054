#pragma once
// What YEdit's source files share: the line feed that separates lines, the blank test of pasted and
// word-skipped text, and the timer whose ticks blink the cursor. Not part of the library's interface.

#include "controls/standard/YEdit.h"
#include "controls/standard/YTimer.h"

namespace editinternals {

constexpr char16_t LineFeed = 10;

inline bool IsBlank(char16_t c)
{
    return c <= 32;
}

}  // namespace editinternals

// The cursor timer: its ticks blink the bar of the edit that owns it.
class YEdit::BlinkTimer : public YTimer {
public:
    explicit BlinkTimer(YEdit& owner) : owner(owner) {}
    void OnTick() override { owner.OnCursorTimer(); }

private:
    YEdit& owner;
};
