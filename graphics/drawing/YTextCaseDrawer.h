#pragma once
// YTextCaseDrawer: paints through another drawer exactly as that drawer would, but the fonts it
// answers draw their letters in the case it was made with (upper-cased, or as written), whatever
// the control's upper-case flag says. A style measures or paints a text in a case of its own
// through one, and leaves the control as it is.
//
//     YTextCaseDrawer asWritten(drawer, false);
//     painter->GetSize(painter, asWritten, width, height);
//
// The fonts are the style's shared ones: the case stays set on a font until the next drawer
// asks for it, as with any font a drawer answers.

#include "graphics/drawing/YDrawerForwarder.h"
#include "graphics/fonts/YFont.h"

class YTextCaseDrawer : public YDrawerForwarder {
public:
    YTextCaseDrawer(YDrawer& target, bool upperCase) : YDrawerForwarder(&target), upperCase(upperCase)
    {
        TakeTextPlacementOf(target);
    }

    YFont* GetFont(StyleFont font) override
    {
        YFont* answer = YDrawerForwarder::GetFont(font);
        if (answer != nullptr)
            answer->upperCase = upperCase;
        return answer;
    }

private:
    bool upperCase;
};
