#pragma once
// The button rows of dialogs: dialog buttons added to a control's layouts, with the default
// (key) button registered on its window so that Enter pressed where no control uses it clicks
// that button.
//
//     YButton* cancel = AddOkCancelButtons(*dialog, OkCancelKey::Ok, &ok, YTextPainterPtr(), YTextPainterPtr());
//     AddCloseButton(*viewer, YTextPainterPtr());   // "Close", ends the window with 1
//
// A content given as a replacement counts only when it shows something (an icon, a bitmap, a
// document or a non-empty text); an empty handle keeps the row's own face.

#include "controls/standard/YButton.h"

enum class KeyButton : bool { No = false, Yes = true };
// Which button of an Ok/Cancel row is the default button.
enum class OkCancelKey : int32_t { Ok = 0, Cancel = 1, Neither = 2 };

// A button with the content as a child of the control, in its last layout (a new one-column
// grid when it has none), minimal client height 24, the modal value; with a key button it is
// made the window's default button.
YButton* AddDialogButton(YControl& control, const YTextPainterPtr& content, int32_t modalValue, KeyButton key);
// A bottom row "Ok" (1) and "Cancel" (2), arranged before the control's other layouts; the
// given contents replace the faces. okButton (may be null) receives the Ok button; the answer is
// the Cancel button.
YButton* AddOkCancelButtons(YControl& control, OkCancelKey key, YButton** okButton, const YTextPainterPtr& okContent,
                            const YTextPainterPtr& cancelContent);
// A bottom row of one default button: "Close" or "Ok", both ending the window with 1.
YButton* AddCloseButton(YControl& control, const YTextPainterPtr& content);
YButton* AddOkButton(YControl& control, const YTextPainterPtr& content);
