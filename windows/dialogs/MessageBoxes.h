#pragma once
// The modal message boxes: a top-level window (MessageBoxWindow) with the box image at the left,
// the message in the middle and a row of up to eight buttons at the bottom. Each show function
// builds a box for one purpose, runs it modally and maps the modal result to its answer.
//
//     ShowErrorBox(control, MakeTextPainter(YString("The file is damaged."), TextLayout::SingleLineVCenter), YString());
//     if (ShowQuestionBox(control, MakeTextPainter(text, TextLayout::SingleLineVCenter), BoxDefault::No, YString(),
//                         CloseWhenInactive::No))
//         ...
//
// Rules:
// - The parent is required (the box finds its GUI through it). The box is a window of the GUI's
//   root, owned by the parent's window (no owner for the root itself). An empty title is the
//   box's default: "Error", "Information" or "Question".
// - The box is made as wide as the message's natural width (its widest line) and the room
//   beside it, at most 800 pixels scaled by the style and at most the work area's width, before
//   it is shown; the message wraps within that (a single-line paragraph of a styled message
//   too, where it is longer), keeps its letter case, and the box is as high as all its lines. A message that would then be taller than the work area takes more of the
//   area's width, as little as lets it fit. A box is centred on its owner's window at its final
//   size.
// - The recommended answer's button is green, the discouraged ones red; a button without a
//   colour takes the style's.
// - While a box runs, a forced cursor shape (the busy cursor of a long operation) is lifted and
//   put back afterwards.
// - A box that cannot get a native window answers as its default choice would, never with
//   consent it was not given: the question box false, the Yes/No/Ignore box the answer of its
//   default choice (-1 when that is Ignore), the Yes/No/Cancel and choice boxes 2.
//
// Errors: what building the box throws reaches the caller after the box and the cursor are
// restored. GUI thread only.

#include <cstdint>
#include <memory>

#include "controls/YControl.h"
#include "graphics/text/TextPainterPtr.h"

class YButton;
class YLabel;
class YSideLayout;
class YStmlDocument;

// The opaque colours of a recommended and of a discouraged answer.
constexpr YColor RecommendedButtonColor = 0xFF007F1B;
constexpr YColor DiscouragedButtonColor = 0xFF7F0000;

// The box images, by their "stdbitmap" numbers.
enum class BoxImage : int32_t { Notice = 2, Question = 3, Exclamation = 4 };

class MessageBoxWindow : public YControl {
public:
    static constexpr int32_t MaximumButtons = 8;
    static constexpr int32_t MaximumStartWidth = 800;  // design units
    static constexpr int32_t MinimumMessageWidth = 150;

    // The box under the parent's GUI root: its buttons "Button0" ... "Button{count-1}" empty,
    // modal value 1; the default button (an index inside the count) focused and pressed by Enter.
    MessageBoxWindow(YControl& parent, const YString& title, const YTextPainterPtr& message,
                     const YTextPainterPtr& image, int32_t buttonCount, int32_t defaultButton);
    ~MessageBoxWindow() override;

    YButton* GetButton(int32_t index) const;
    int32_t GetButtonCount() const { return buttonCount; }

    YLabel* Info = nullptr;
    YLabel* Image = nullptr;
    YButton* Buttons[MaximumButtons] = {};
    YSideLayout* ExtraRow = nullptr;

private:
    // The box as wide as the message's natural width with the room around it, at most the
    // limit (the message wraps inside that), and as high as the wrapped message and the rows.
    // The limit is 800 scaled pixels, or the work area's width where that is less.
    void FitToMessage(int32_t naturalWidth);
    // A box taller than the work area gets wider, up to the area's width, until it fits.
    void WidenToFitHeight(const YRect& area);
    // The work area of the owner's window (of the screen without an owner); empty without one.
    YRect WorkArea();

    int32_t buttonCount = 0;
};

// A painter showing the standard bitmap of the number, placed in its rectangle by the placement.
YTextPainterPtr MakeStdBitmapPainter(int32_t number, FitPlacement placement);
// A painter that takes over the styled-text document.
YTextPainterPtr MakeDocumentPainter(std::unique_ptr<YStmlDocument> document);

enum class BoxDefault : bool { No = false, Yes = true };
enum class CloseWhenInactive : bool { No = false, Yes = true };

// "Close" (1); Esc closes them too.
void ShowErrorBox(YControl& parent, const YTextPainterPtr& message, const YString& title);
void ShowInformationBox(YControl& parent, const YTextPainterPtr& message, const YString& title);
// "Ok" (1).
void ShowInformationOkBox(YControl& parent, const YTextPainterPtr& message, const YString& title);
// "Yes" (3) and "No" (4), the default one green and the other red; Esc does nothing. With
// CloseWhenInactive the box ends with 2 when it loses the activation. True only for "Yes".
bool ShowQuestionBox(YControl& parent, const YTextPainterPtr& message, BoxDefault yesIsDefault, const YString& title,
                     CloseWhenInactive closeWhenInactive);
// "Yes" (3), "No" (4), "Ignore" (1); the default button is "Yes" for default choice 0, "No" for
// 1, "Ignore" otherwise; Esc does nothing. 1 for "Yes", 0 for "No", -1 for "Ignore".
int32_t ShowYesNoIgnoreBox(YControl& parent, const YTextPainterPtr& message, int32_t defaultChoice,
                           const YString& title);
// "Yes" (3), "No" (4), "Cancel" (2); default choice 0 makes "No" the default button, 1 "Yes",
// 2 "Cancel", a larger value the button of that index (none from 3 on). Esc gives 2. The
// modal result.
int32_t ShowYesNoCancelBox(YControl& parent, const YTextPainterPtr& message, int32_t defaultChoice,
                           const YString& title);
// Three buttons of the caller's contents with the modal values 1, 2 and 3, the recommended one
// (0 to 2) the default and green, the others red; Esc gives 2. The modal result.
int32_t ShowChoiceBox(YControl& parent, const YTextPainterPtr& message, const YTextPainterPtr& first,
                      const YTextPainterPtr& second, const YTextPainterPtr& third, int32_t recommended,
                      const YString& title);
