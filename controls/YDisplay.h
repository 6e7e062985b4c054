#pragma once
// YDisplay: a control that shows something and says it has a caption (HasCaption answers 1);
// otherwise the base control. The "display" creator builds it with control type 5.

#include "controls/YControl.h"

class YDisplay : public YControl {
public:
    using YControl::YControl;

    int32_t HasCaption() override { return 1; }
};
