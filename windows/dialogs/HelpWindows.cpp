/*
 * Builds help windows on top of the generic viewer window, runs them modally and turns the modal
 * result into an answer for the caller. Each Make function only builds and adjusts a window, and a
 * matching show function runs it and destroys it on return. The control help adds its own buttons
 * to the viewer's row, with modal values that BuildHelpWindow tells apart and
 * ShowControlHelpWindow maps to a HelpWindowAnswer. BindHelpWindows puts that last function into
 * the table of dialog services, through which controls reach it.
 */
#include "windows/dialogs/HelpWindows.h"

#include "controls/ControlDialogs.h"
#include "controls/ForcedCursorSuspension.h"
#include "controls/YLayout.h"
#include "controls/standard/YButton.h"
#include "gui/WindowSystem.h"

namespace {

// The caption of the control help: Close alone. A modal help window has no use for minimising,
// maximising or collapsing, and its own Help button would ask for help on the help.
constexpr uint8_t HelpCaptionCloseOnly = 0x01;
// The button values start at 3 because 1 is "Close" or "Ok" and 2 is what Esc or a failed show
// returns; reusing either would make the outcomes indistinguishable.
constexpr int32_t ModalGenerate = 3;
constexpr int32_t ModalTour = 4;

// Adds a button to a finished viewer window. The window must already have its button row as the
// first layout, and the position counts within that row, 0 being the front. The modal value is
// what ShowModal returns when the button ends the dialog.
YButton* InsertRowButton(YControl& window, const char* id, const char* text, int32_t modalValue, const char* help,
                         int32_t position)
{
    auto* button = new YButton(&window, YString::FromLatin1(id),
                               MakeTextPainter(YString::FromLatin1(text), TextLayout::SingleLineVCenter));
    button->SetMinClientSize(LayoutAxis::Y, YButton::DialogMinimalClientHeight);
    button->ModalValue = modalValue;
    button->SetHelpText(YString::FromLatin1(help));
    window.GetLayouts()[0]->InsertControlAt(position, button);
    return button;
}

}  // namespace

std::unique_ptr<YControl> MakeTextHelpWindow(YControl& parent, const YTextPainterPtr& content, const YString& caption,
                                             ViewerButtons buttons, const YTextPainterPtr& firstButtonContent,
                                             const YTextPainterPtr& secondButtonContent)
{
    std::unique_ptr<YControl> window =
        BuildViewerWindow(parent, YString("help"), content, caption, buttons, firstButtonContent, secondButtonContent);
    window->SetMinClientSize(YPoint{500, 250});
    // Both kinds of help window share the id "help", so neither keeps state under it.
    window->SetFlag(ControlFlag::autosavestate, false);
    return window;
}

bool ShowHelpWindow(YControl& parent, const YTextPainterPtr& content, const YString& caption, ViewerButtons buttons,
                    const YTextPainterPtr& firstButtonContent, const YTextPainterPtr& secondButtonContent)
{
    std::unique_ptr<YControl> window =
        MakeTextHelpWindow(parent, content, caption, buttons, firstButtonContent, secondButtonContent);
    // Declared after the window, so it is destroyed first: the forced cursor is restored before
    // the window goes away.
    ForcedCursorSuspension suspension;
    // "Close" and "Ok" both give 1, so a viewer with "Close" alone also answers true when that
    // button is pressed, and false on Esc.
    return window->ShowModal() == ModalOk;
}

std::unique_ptr<YControl> MakeControlHelpWindow(YControl& parent, const YTextPainterPtr& content,
                                                const YString& caption, HelpCaptionButtons captionButtons,
                                                TourButton tour)
{
    std::unique_ptr<YControl> window = BuildViewerWindow(parent, YString("help"), content, caption,
                                                         ViewerButtons::Close, YTextPainterPtr(), YTextPainterPtr());
    window->SetMinClientSize(LayoutAxis::X, 400);
    window->SetFlag(ControlFlag::autosavestate, false);
    // Full narrows the caption bar to the close button; Standard leaves the buttons that the
    // viewer window came with.
    if (captionButtons == HelpCaptionButtons::Full)
        window->SetCaptionButtons(HelpCaptionCloseOnly);
    InsertRowButton(*window, "Generate", "Display in web browser", ModalGenerate,
                    "<name>Display in web browser</name> button generates the documentation as an HTML page and "
                    "opens it in your web browser. That way it may be easier for you to read and you can browse it "
                    "offline without having the software open, on your mobile device for instance.",
                    0);
    // Relies on the previous insertion: the row is "Generate", "Close" by now, so position 1 puts
    // the tour between them.
    if (tour == TourButton::Offered)
        InsertRowButton(*window, "Tour", "Interactive tour", ModalTour,
                        "<name>Interactive tour</name> button closes the help and walks you through the main "
                        "controls of the window.",
                        1);
    return window;
}

bool BuildHelpWindow(YControl& parent, const YTextPainterPtr& content, const YString& caption,
                     HelpCaptionButtons captionButtons, bool* tourRequested)
{
    // The pointer serves as the request as well as the place for the answer: passing null leaves
    // the tour button out.
    std::unique_ptr<YControl> window = MakeControlHelpWindow(
        parent, content, caption, captionButtons, tourRequested != nullptr ? TourButton::Offered : TourButton::None);
    ForcedCursorSuspension suspension;
    const int32_t result = window->ShowModal();
    // Written for each outcome, so a true left over in the caller's variable is cleared when the
    // window is merely closed.
    if (tourRequested != nullptr)
        *tourRequested = result == ModalTour;
    return result == ModalGenerate;
}

HelpWindowAnswer ShowControlHelpWindow(YControl* window, const YString& title, const YString& page, bool offerTour)
{
    // Without a GUI there is nothing to show the page in.
    if (GuiRootOf(window) == nullptr)
        return HelpWindowAnswer::Closed;
    YTextPainterPtr content;
    content.Edit().SetStmlText(page);
    bool tour = false;
    // Without an offer null is passed and the local stays false, so the result can only be the
    // browser or closed. One run has one result, 3 or 4 or neither, so the browser and the tour
    // are never both requested.
    const bool browser =
        BuildHelpWindow(*window, content, title, HelpCaptionButtons::Full, offerTour ? &tour : nullptr);
    if (browser)
        return HelpWindowAnswer::DisplayInBrowser;
    return tour ? HelpWindowAnswer::StartTour : HelpWindowAnswer::Closed;
}

void BindHelpWindows()
{
    // Takes the current table, changes one entry and binds it again. Binding a fresh table instead
    // would drop the services that others have bound.
    ControlDialogs dialogs = GetControlDialogs();
    dialogs.showHelpWindow = &ShowControlHelpWindow;
    BindControlDialogs(dialogs);
}
