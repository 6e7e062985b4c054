#pragma once
// The tour window: the small floating window of a guided tour (YTour). It shows the step's
// title and text over a row of Skip, Pin, the step counter, Back and Next; the counter opens the
// menu of all steps. The engine makes it, fills it for every step (ShowStep) and places it;
// its buttons and its shortcuts (Escape, Left, Right, matched before the focused button sees the
// key) call the engine's handlers. A press on the text or the frame drags the window (the control
// core's window move).
//
//     auto window = std::make_unique<YTourWindow>(target, tour);
//     window->ShowStep(step, 0, 3, true, false);   // "1 / 3", Back disabled, "Next"
//
// YStmlView shows styled-text mark-up headed by the tour's tag sets, wrapped at a preferred
// width of 300 unscaled pixels. GUI thread only.

#include <cstdint>

#include "controls/YControl.h"
#include "controls/standard/YButton.h"
#include "graphics/text/TextPainterPtr.h"

class YTour;
class YTourStep;

class YStmlView : public YControl {
public:
    // The tag sets put in front of every text: "name", "reference" and "module" bold, "example"
    // italic, the others in the style's green.
    static const YString HelpTagSets;
    static constexpr int32_t DefaultPreferredWidth = 300;

    YStmlView(YControl* parent, const YString& id);
    // Width: the scaled preferred width; height: the document's at that width (0 without one).
    void GetContentSize(int32_t& width, int32_t& height) override;
    void Paint(YDrawer& drawer) override;
    // A new document from the tag sets and the mark-up; the minimal size is measured again.
    void SetText(const YString& markup);
    bool HasDocument() const { return !content.IsEmpty(); }
    // The mark-up last set, without the tag sets.
    const YString& GetMarkup() const { return markup; }

    int32_t PreferredWidth = DefaultPreferredWidth;
    // Where the document's block sits in the control (the painter's alignment): centred both
    // ways, or at the top left.
    static constexpr uint8_t Centred = 0;
    static constexpr uint8_t LeftTop = 5;
    uint8_t Alignment = Centred;

private:
    YTextPainterPtr content;  // holds the document
    YString markup;
};

// The Pin button: a switch over PinnedFlag showing the "pin" icon, in style colour 0 while off
// and in colour 3 while on.
class YTourPinButton : public YButton {
public:
    YTourPinButton(YControl* parent, const YString& id);
};

class YTourWindow : public YControl {
public:
    YTourWindow(YControl& target, YTour& tour);
    // Frames of one pixel in style colour 2 from the edge inward, ScaleX(2) of them (at least one).
    void Paint(YDrawer& drawer) override;
    // The title (escaped, large; hidden when empty), the text, "position + 1 / count", Back off on
    // the first step, Skip hidden and "Done" instead of "Next" on the last.
    void ShowStep(const YTourStep& step, int32_t position, int32_t count, bool first, bool last);

    YTour& tour;
    YControl* body = nullptr;
    YStmlView* title = nullptr;
    YControl* titleSpace = nullptr;
    YStmlView* text = nullptr;
    YControl* buttonSpace = nullptr;
    YButton* skip = nullptr;
    YTourPinButton* pin = nullptr;
    YButton* counter = nullptr;
    YButton* back = nullptr;
    YButton* next = nullptr;

private:
    void OnSkip(ControlEventArgs& args);
    void OnPin(ControlEventArgs& args);
    void OnCounter(ControlEventArgs& args);
    void OnBack(ControlEventArgs& args);
    void OnNext(ControlEventArgs& args);
    void AddShortcut(int32_t key, void (YTour::*handler)());
};
