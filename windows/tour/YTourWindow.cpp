/*
 * Builds the small floating window of a tour and fills it for the step being shown; which step
 * that is, and where the window goes, is left to the engine. The constructor makes the fixed rows
 * once, and ShowStep then replaces texts, visibility and enabling in the same controls. Buttons
 * and shortcuts both end in the engine's handlers, so a key and a click take the same path. The
 * window keeps a reference to its engine and must not outlive it.
 */
#include "windows/tour/YTourWindow.h"

#include <algorithm>

#include "controls/ControlInternals.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YPanel.h"
#include "core/YFormatter.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/text/StmlDocument.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "text/XmlEscape.h"
#include "windows/tour/YTour.h"

namespace {

// Without a scaled style the length comes back unscaled, so callers need no check of their own.
// ScaleX serves heights and borders here as well as widths.
int32_t ScaledOf(YControl& control, int32_t length)
{
    YStyles* style = control.GetScaledStyle();
    return style != nullptr ? style->ScaleX(length) : length;
}

// An empty control that only keeps room.
YControl* AddSpace(YControl* parent, const char* id, YPoint minimal)
{
    auto* space = new YControl(parent, YString::FromLatin1(id));
    space->SetControlType(ControlKind::Empty);
    space->SetMinClientSize(minimal);
    space->SetFlag(ControlFlag::tabstop, false);
    return space;
}

// The weight is the button's share of the row's width: 0 for the fixed buttons, 100 for the
// counter. Null help leaves the help text unset, as for Back and Next. The button passed in is the
// one returned, which is why the constructor may cast the result back to the pin type.
YButton* AddRowButton(YLayout& row, YButton* button, int32_t weight, const char* help)
{
    row.AddControl(button);
    button->SetLayoutRatio(LayoutAxis::X, weight);
    if (help != nullptr)
        button->SetHelpText(YString::FromLatin1(help));
    return button;
}

// Both states of the Pin button use this one builder, so their faces differ in the icon's colour
// alone.
YTextPainterPtr PinFace(StyleColor colorIndex)
{
    YTextPainterPtr face = MakeTextPainter(StdIcon::Pin, FitPlacement::Centered);
    face.Edit().iconColorIndex = colorIndex;
    return face;
}

}  // namespace

// ----- YStmlView --------------------------------------------------------------------------------

const YString YStmlView::HelpTagSets =
    "<tagset name=\"name\"><b></tagset><tagset name=\"reference\"><b></tagset><tagset name=\"value\"><cgreen>"
    "</tagset><tagset name=\"shortcut\"><cgreen></tagset><tagset name=\"shortcutnop\"><cgreen></tagset>"
    "<tagset name=\"control\"><cgreen></tagset><tagset name=\"symbol\"><cgreen></tagset><tagset name=\"range\">"
    "<cgreen></tagset><tagset name=\"example\"><i></tagset><tagset name=\"module\"><b></tagset>";

YStmlView::YStmlView(YControl* parent, const YString& id) : YControl(parent, id)
{
    SetControlType(ControlKind::NoBackground);
    SetFlag(ControlFlag::tabstop, false);
    // Help text reads as written, whatever the style does to captions.
    SetFlag(ControlFlag::UpperCaseText, false);
}

void YStmlView::GetContentSize(int32_t& width, int32_t& height)
{
    // Both results are set before the early return, so a view without a document still reports its
    // full width, with height 0.
    width = ScaledOf(*this, PreferredWidth);
    height = 0;
    if (content.IsEmpty())
        return;
    // Wrapping depends on the fonts, so the height is measured with a temporary drawer made for
    // this control.
    controlinternals::MeasuringDrawer measuring(*this);
    height = content->GetHeightForWidth(content, measuring.Get(), width, nullptr);
}

void YStmlView::Paint(YDrawer& drawer)
{
    if (content.IsEmpty())
        return;
    // A document taller than the client area is cut off at its edge instead of painting over the
    // neighbouring rows. When nothing of the area is left to paint, the document is not laid out
    // at all.
    DrawerClipGuard clip(drawer, GetClientArea(), ClipMode::Intersect);
    if (clip.IsEmpty())
        return;
    content->Paint(content, drawer, GetClientArea(), nullptr, 255);
}

// The mark-up is remembered as given, while the document gets the tag sets in front, because the
// tags used in the text must be defined before they occur. The text is taken as mark-up, so a
// caller with plain text has to escape it first, as ShowStep does for titles.
void YStmlView::SetText(const YString& text)
{
    markup = text;
    // Starting from an empty pointer gives Edit a fresh painter, so no setting of the previous
    // text carries over.
    content = YTextPainterPtr();
    auto document = std::make_unique<YStmlDocument>();
    document->SetText(HelpTagSets + text);
    YTextPainter& painter = content.Edit();
    painter.SetStmlDocument(std::move(document));
    painter.SetBorders(YPoint{0, 0});
    // The alignment is copied into the painter here, so a change to the field shows only after the
    // next SetText. The constructor of the tour window therefore sets it before any text arrives.
    painter.alignment = Alignment;
    SetFlag(ControlFlag::LayoutValid, false);
    InvalidateLayout();
    Invalidate();
}

// ----- YTourPinButton -----------------------------------------------------------------------------

YTourPinButton::YTourPinButton(YControl* parent, const YString& id)
    : YButton(parent, id, PinFace(StyleColor::Text), &PinnedFlag)
{
    // The face given to the base class is the one for off; this one replaces it while the flag is
    // on. The button works on the address of the shared flag, so it keeps no state of its own.
    SetSwitchedContent(PinFace(StyleColor::Green));
}

// ----- YTourWindow --------------------------------------------------------------------------------

YTourWindow::YTourWindow(YControl& target, YTour& tour) : YControl(GuiRootOf(&target), YString("Tour")), tour(tour)
{
    SetControlType(ControlKind::Menu);
    InitWindow(&target, YString("Tour"), {.inTaskBar = false});
    SetCaptionType(CaptionKind::None);
    SetCaptionButtons(0);
    // The engine computes the position for each step, so centring or restoring a saved place would
    // only work against it.
    SetFlag(ControlFlag::movetoscreencenter, false);
    SetFlag(ControlFlag::autosavestate, false);
    SetFlag(ControlFlag::ResizableFromContent, false);
    SetFlag(ControlFlag::ResizableX, false);
    SetFlag(ControlFlag::ResizableY, false);
    // With this off a press need not hit a special drag area, which a window without caption does
    // not have.
    SetFlag(ControlFlag::MoveFromDragAreaOnly, false);
    SetFlag(ControlFlag::HelpKeys, false);

    // The margin of 4 unscaled pixels is wider than the frame of 2 that Paint draws, so the
    // contents stay clear of the frame.
    const int32_t border = ScaledOf(target, 4);
    body = new YPanel(this, YString("Body"), PanelFrame::None);
    SetClientControl(body);
    body->SetClientMargin(YPoint{border, border});

    auto* titleRow = new YSideLayout(body, SideTop);
    title = new YStmlView(body, YString("Title"));
    titleRow->AddControl(title);
    auto* titleSpaceRow = new YSideLayout(body, SideTop);
    titleSpace = AddSpace(body, "TitleSpace", YPoint{8, 12});
    titleSpaceRow->AddControl(titleSpace);

    // The bottom rows are made from the edge inward: first the buttons, then the gap of 10 above
    // them. The text becomes the body's client control and gets the room left between the title
    // rows and these.
    auto* buttons = new YSideLayout(body, SideBottom);
    auto* buttonSpaceRow = new YSideLayout(body, SideBottom);
    buttonSpace = AddSpace(body, "ButtonSpace", YPoint{8, 10});
    buttonSpaceRow->AddControl(buttonSpace);

    text = new YStmlView(body, YString("Text"));
    // The text starts at the body's left edge in every step, whatever the width of its lines.
    text->Alignment = YStmlView::LeftTop;
    body->SetClientControl(text);

    skip = AddRowButton(
        *buttons, new YButton(body, YString("Skip"), MakeTextPainter("Skip", TextLayout::SingleLineCentered)), 0,
        "<name>Skip</name> ends the tour. The <name>Tour</name> button in the caption starts it again.");
    pin = static_cast<YTourPinButton*>(AddRowButton(
        *buttons, new YTourPinButton(body, YString("Pin")), 0,
        "<name><img icon=pin> Pin</name> keeps this window where it is for the following steps, so that "
        "<name>Next</name> stays under the mouse. Drag the window by its text to put it elsewhere. The arrow keys "
        "step through the tour as well."));
    // As the only button with a weight, the counter takes the spare width, which keeps Back and
    // Next together at the right end. Its caption stays empty until the first ShowStep.
    counter = AddRowButton(*buttons,
                           new YButton(body, YString("Counter"), MakeTextPainter("", TextLayout::SingleLineCentered)),
                           100, "Click the step counter to see all the steps of the tour and jump to any of them.");
    counter->SetControlType(ControlKind::NoBackground);
    back = AddRowButton(*buttons,
                        new YButton(body, YString("Back"), MakeTextPainter("Back", TextLayout::SingleLineCentered)), 0,
                        nullptr);
    next = AddRowButton(*buttons,
                        new YButton(body, YString("Next"), MakeTextPainter("Next", TextLayout::SingleLineCentered)), 0,
                        nullptr);

    skip->ClickEvent.Connect(this, &YTourWindow::OnSkip);
    pin->ClickEvent.Connect(this, &YTourWindow::OnPin);
    counter->ClickEvent.Connect(this, &YTourWindow::OnCounter);
    back->ClickEvent.Connect(this, &YTourWindow::OnBack);
    next->ClickEvent.Connect(this, &YTourWindow::OnNext);
    AddShortcut(vk::Escape, &YTour::OnSkip);
    AddShortcut(vk::Left, &YTour::OnBack);
    AddShortcut(vk::Right, &YTour::OnNext);
}

// Hides the base method of the same name, hence the qualified call below. Modifiers 0 without
// subset matching asks for the bare key. The handler captures the engine's pointer, which stays
// valid because the engine owns this window.
void YTourWindow::AddShortcut(int32_t key, void (YTour::*handler)())
{
    YTour* engine = &tour;
    // Matched before the focused button sees the key, so the arrows step whatever has the focus.
    const auto run = [engine, handler](YControl&) { (engine->*handler)(); };
    YControl::AddShortcut(
        ControlShortcut{.key = key, .modifiers = 0, .subsetMatch = false, .preFilter = true, .handler = run});
}

void YTourWindow::Paint(YDrawer& drawer)
{
    const int32_t count = std::max(ScaledOf(*this, 2), 1);
    const YColor color = drawer.GetColor(StyleColor::Red);
    // The corners are inclusive, hence the -1: a window of 300 by 200 gets its first frame from
    // 0,0 to 299,199 and the second from 1,1 to 298,198. The loop ends early once a tiny window
    // has no room for another frame.
    YRect r{0, 0, GetSize().x - 1, GetSize().y - 1};
    for (int32_t i = 0; i < count && !r.IsEmpty(); ++i) {
        drawer.Rectangle(r, color, BlendMode::AlphaBlend);
        r = YRect{r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1};
    }
}

// The position counts from 0 among the steps the engine counts, so 0 of 3 reads "1 / 3". First and
// last may both be true: a single step shows "1 / 1" with Back disabled, Skip hidden and "Done".
void YTourWindow::ShowStep(const YTourStep& step, int32_t position, int32_t count, bool first, bool last)
{
    const bool titled = !step.title.IsEmpty();
    // Only the title is escaped; the step's text below is passed on as mark-up.
    title->SetText(YString("<l1>") + EscapeXmlText(step.title));
    title->SetVisible(titled);
    titleSpace->SetVisible(titled);
    text->SetText(step.text);
    counter->SetContent(
        MakeTextPainter(YFormatter(YString("{0} / {1}")).Arg(position + 1).Arg(count), TextLayout::SingleLineCentered));
    back->SetEnabled(!first);
    skip->SetVisible(!last);
    next->SetContent(MakeTextPainter(last ? "Done" : "Next", TextLayout::SingleLineCentered));
    // Both captions may have changed width, as from "9 / 12" to "10 / 12", so their old
    // measurements must be dropped before the row is laid out again.
    counter->SetFlag(ControlFlag::LayoutValid, false);
    next->SetFlag(ControlFlag::LayoutValid, false);
    InvalidateLayout();
}

// Ending the tour hides this window but does not delete it, since the engine keeps it for another
// start.
void YTourWindow::OnSkip(ControlEventArgs&)
{
    tour.OnSkip();
}

void YTourWindow::OnPin(ControlEventArgs&)
{
    tour.OnPin();
}

void YTourWindow::OnCounter(ControlEventArgs&)
{
    tour.OnCounter();
}

void YTourWindow::OnBack(ControlEventArgs&)
{
    tour.OnBack();
}

void YTourWindow::OnNext(ControlEventArgs&)
{
    tour.OnNext();
}
