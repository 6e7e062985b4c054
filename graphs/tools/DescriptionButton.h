#pragma once
// DescriptionButton: a push button whose face is a bold title over a line of description, left
// aligned and vertically centred (the point-property panels' "Clear" buttons).
//
//     auto* clear = new DescriptionButton(panel, YString("Clear"), YString("Clear curvature"),
//                                         YString("Sets the curvature to the default value, a straight line."));
//
// Title and description are plain texts (escaped into the face's mark-up). GUI thread only.

#include "controls/standard/YButton.h"

class DescriptionButton : public YButton {
public:
    DescriptionButton(YControl* parent, const YString& id, const YString& title, const YString& description);
    // The button's private copy, aligned "left,center" instead of centred.
    void PrepareContent(YTextPainterPtr& content) override;
};
