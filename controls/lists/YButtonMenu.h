#pragma once
// YButtonMenu: a small popup window offering its choices as buttons in titled sections side by
// side (each section a column: a large title, a 5-pixel gap, its buttons below each other), and
// a "Close" button at the bottom. Every button carries an integer value; a click on one closes
// the menu with that value (the popup's value event, posted). "Close" and the popup's other
// ways of closing post no value.
//
//     auto* menu = new YButtonMenu(tile, YString());
//     menu->AddSection(MakeTextPainter("Version", TextLayout::SingleLineVCenter));
//     menu->AddButton(MakeTextPainter("Reinstall plugin", TextLayout::SingleLineVCenter), 3);
//     menu->valueEvent.Connect(tile, &Tile::OnMenuChoice);
//     menu->ShowModelessAtMouse();
//
// Buttons go into the section made last: AddButton before any AddSection is a programming error
// (asserted). The sections, labels, spacers and buttons are children of the window.
// GUI thread only.

#include <cstdint>

#include "controls/YPopupWindow.h"
#include "graphics/text/TextPainterPtr.h"

class YButton;
class YStackLayout;

class YButtonMenu : public YPopupWindow {
public:
    static constexpr int32_t SectionGap = 5;

    // A popup owned by the owner's window; a non-empty title becomes its caption (type 2),
    // an empty one leaves it without caption.
    YButtonMenu(YControl* owner, const YString& title);

    // A new section after the others, titled with the content (made private, borders 8 by 2);
    // later buttons go there. The answer is the section's panel.
    YControl* AddSection(const YTextPainterPtr& title);
    // A left-aligned flat button with the content in the current section; a click closes the
    // menu with the value. Callers may change the button further (switch it on, say).
    YButton* AddButton(const YTextPainterPtr& content, int32_t value);

    YControl* currentSection = nullptr;
    YStackLayout* currentSectionLayout = nullptr;
    YStackLayout* contentLayout = nullptr;
    int32_t borderX = 8;  // given to every title and button content
    int32_t borderY = 2;
};
