#pragma once
// The status row's label: one line that never widens its window and ends at a word.
//
//     auto* label = new StatusLineLabel(panel, MakeTextPainter(YString(u"Waiting..."), TextLayout::SingleLineVCenter));
//     label->SetContent(...);   // a text longer than the label shows "Downloading Aurora..."
//
// Rules: the label reports its line's height but not its width, so a long text never raises
// the window's minimal width; what it paints is the whole text when it fits the client width,
// else the longest part of it that ends at a word (before a blank) followed by "...", and "..."
// alone when not even the first word fits. ShortenAtWord is that rule on its own.
// Threads: GUI thread only.

#include <functional>

#include "controls/standard/YLabel.h"
#include "core/YString.h"

// The text when fits takes it; else the longest part ending at a word boundary, blanks at its
// end left out, followed by "..." that fits; else "...". fits must hold for every text shorter
// than one it holds for.
YString ShortenAtWord(const YString& text, const std::function<bool(const YString&)>& fits);

class StatusLineLabel : public YLabel {
public:
    StatusLineLabel(YControl* parent, const YTextPainterPtr& content);
    ~StatusLineLabel() override;

    // The content as it fits the room (see the rules); the stored content while there is no
    // drawer or no room to measure.
    YTextPainterPtr GetContent(YDrawer* drawer, int32_t width, int32_t height) override;
};
