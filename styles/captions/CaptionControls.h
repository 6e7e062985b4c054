#pragma once
// The caption controls of a window in the textured style: a caption panel laid over the top of
// the window, holding a text area that stretches over the free part of the bar and, to its
// right, a row of caption buttons: one per caption item of the window (YControlAttachment),
// then Help, Collapse, Minimize, Maximize and Close. The style's CreateCaptionControls makes the
// decoration on its first call for a window and updates it on every call; RemoveCaptionControls
// takes it away; PaintCaption writes the caption text into the text area.
//
//     style.CreateCaptionControls(window);        // from the window's relayout
//     CaptionDecoration* d = FindCaptionDecoration(*window);
//     d->panel->textArea ...                      // where PaintCaption writes
//
// Ownership: the decoration lives, owned, in the window's tagged cell "CCDE"; the panel and the
// standard buttons are children of the window and the panel. A caption item's button is owned
// by the holder in the item's cell "CSBC" (destroying the item destroys its button) and names its
// item in its own cell "CCBI", not owned. The row is rebuilt by every update; buttons are made
// once and kept, hidden while their condition is false.
//
// Errors: an item or button whose tagged table is full makes the update throw the table's
// YException, with the buttons made so far in the row. PaintCaption never throws.
//
// Threads: the GUI thread only.

#include "controls/YControl.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YPanel.h"

#include <cstdint>

struct CaptionVariant;
class YTexturedStyles;

constexpr uint32_t CaptionDecorationTag = FourCharacterTag("CCDE");
constexpr uint32_t CaptionButtonHolderTag = FourCharacterTag("CSBC");
// The item a caption button shows is in the button's CaptionCheckBindingTag ("CCBI") cell.

class CaptionTextArea;

// The caption bar's panel: type 0, an overlay placed by UpdateCaptionButtons, part of the
// caption strip, saving no state.
class CaptionPanel : public YPanel {
public:
    CaptionPanel(YControl* window, const CaptionVariant* variant);
    // The variant's left and right content borders join the minimal width.
    void AdjustMinimalSize(YPoint& size) override;
    // A left double-click is the panel's (the control core posts its double-click event).
    int32_t OnMessage(ControlMessage& message) override;

    const CaptionVariant* variant;
    CaptionTextArea* textArea = nullptr;
};

// The free part of the bar, where the caption text is painted: as wide as the window's caption
// in the caption font plus 8 pixels, and given the rest of the row.
class CaptionTextArea : public YPanel {
public:
    CaptionTextArea(CaptionPanel* panel, const CaptionVariant* variant);
    void GetContentSize(int32_t& width, int32_t& height) override;
    // Lays itself out again first: the caption may have changed.
    void UpdateVisualState() override;

    const CaptionVariant* variant;
};

// A button of the caption bar ("captionbutton", or "nobackground" for an item that asks for it),
// with the spacer that keeps a gap to its right.
class CaptionButton : public YButton {
public:
    CaptionButton(CaptionPanel* panel, const YString& id, const YTextPainterPtr& content);
    // The spacer goes with the button, and an item's holder forgets it.
    ~CaptionButton() override;
    // A bar too low for the borders and the content together gives up as much of the vertical
    // borders as the content needs, so a text item keeps its descenders.
    void AdjustAreas(YRect& active, YRect& client) override;

    CaptionPanel* panel;
    YControl* spacer = nullptr;
};

// Ties a caption item to its button: destroying the holder destroys the button.
class CaptionButtonHolder : public YOwnedObject {
public:
    ~CaptionButtonHolder() override;
    YControl* button = nullptr;
};

struct CaptionDecoration : YOwnedObject {
    CaptionPanel* panel = nullptr;
    CaptionButton* close = nullptr;
    CaptionButton* minimize = nullptr;
    CaptionButton* maximize = nullptr;
    CaptionButton* help = nullptr;
    CaptionButton* collapse = nullptr;
    int32_t buttonCount = 0;  // the buttons added to the row by the running update
};

// The window's decoration, or null.
CaptionDecoration* FindCaptionDecoration(YControl& window);

// Makes the decoration when the window has a caption and none yet, then updates it; true when
// there is nothing to make.
bool CreateCaptionControls(YTexturedStyles& style, YControl& window);
// The items' buttons first, then the panel and the decoration.
void RemoveCaptionControls(YControl& window);
// The button shown for the item, or null.
YControl* GetCaptionItemButton(YControlAttachment& item);

// Places and sizes the panel and rebuilds its row; hides the panel when the window has no
// caption variant. The result of the panel's last SetVisible.
bool UpdateCaptionButtons(CaptionDecoration& decoration, YTexturedStyles& style, YControl& window);

// A double-click on the free caption area: collapses a collapsable window, else maximizes or
// restores it (with Ctrl held, restores it and sizes it from its content).
void OnCaptionDoubleClick(CaptionPanel& panel);

// Raises the target with the argument's dispatcher, sender and extra word: queued on the
// argument's dispatcher when it has one, else at once. What the event call answers.
bool ForwardEvent(YEvent<EventArgument>& target, const ControlEventArgs& args);

// Paints the window's caption text into its caption panel's text area, in the caption font and
// the colour of the caption kind's variant, centred there when the variant says so; nothing
// without caption controls or with an empty text area. Answers the content inversion of the
// caption strip where it chose one: the text took it, and so does what is painted of the window
// after it (the window keeps it through ControlPaint until its paint ends).
std::optional<bool> PaintCaption(YTexturedStyles& style, YControl& window, CaptionKind caption, YDrawer& drawer);
