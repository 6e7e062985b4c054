#pragma once
// StyleElements: the values a control hands its style to have a part of itself painted or
// hit-tested, so that the style needs no knowledge of the concrete control. The control fills
// the value; the style answers from it and its own records. Behaviour stays in the control: the
// style says where a part lies, the control decides what a pointer there does.
//
//     style->PaintMenuBarItem(this, drawer, box, ElementFlag::Enabled | ElementFlag::Selected);
//
//     const ScrollBarHit hit = style->HitTestScrollBar(element, along);
//     if (hit.part == ScrollBarPart::BackArrow) ...
//
//     const ControlPaint painted = style->PaintControl(this, Described(), drawer);
//     if (painted.thumb) thumb = *painted.thumb;            // the bar keeps what it needs
//     control.DescribeTexts(TextsRequest{.refreshDisplay = true, .content = true}, texts);
//
// The style reads the element and writes nothing into the control: what it decides that the
// control needs later (the content's inversion, a scroll bar's thumb) is its answer, and the
// control keeps it. Describe leaves the control as it is; only DescribeTexts, asked to refresh,
// rebuilds a value control's display, so the display is rebuilt where the style asks for the
// texts.
//
// Rectangles are inclusive, in the control's coordinates; offsets along a scroll bar count from
// its start (left or top).

#include <cstdint>
#include <optional>

#include "controls/CaptionKind.h"
#include "core/Flags.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/base/DrawingTypes.h"
#include "graphics/text/TextPainterPtr.h"
#include "gui/ControlKind.h"

class YDrawer;

// The state of an element a shared painter draws: any set of the flags (ElementState::If fills
// one from a control's answers).
enum class ElementFlag : uint8_t {
    Enabled = 0x01,
    Selected = 0x02,
    Pressed = 0x04,  // held down, or being dragged
    Current = 0x08,  // the row that has the keyboard's place in a list
    Open = 0x10,     // an expanded node of a tree
};

template <>
inline constexpr bool FlagsEnum<ElementFlag> = true;

using ElementState = Flags<ElementFlag>;

// ----- scroll bars -------------------------------------------------------------------------------

// The parts of a scroll bar along its axis, from its start; None where the style lays out no
// parts (the pointer does nothing there).
enum class ScrollBarPart : int32_t { None, BackArrow, BackPage, Thumb, ForwardPage, ForwardArrow };

// A scroll bar as its style hit-tests it: its axis, its length along it and the thumb's first
// and last pixel along it, as the bar's last paint placed them.
struct ScrollBarElement {
    bool horizontal = false;
    int64_t length = 0;
    int64_t thumbStart = 0;
    int64_t thumbEnd = 0;
};

// A scroll bar as its style places the thumb: its inclusive range, the first value shown, the
// page and the bar's length along its axis.
struct ScrollBarRange {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t position = 0;
    int32_t pageSize = 0;
    int64_t length = 0;
};

// A thumb's first and last pixel along its bar.
struct ThumbSpan {
    int32_t start = 0;
    int32_t end = 0;
};

// The thumb for arrows and a smallest thumb of the given lengths: the page's share of the track
// between the arrows (the whole track for an empty range), grown about its middle to the
// smallest length and kept on the track.
ThumbSpan PlaceScrollBarThumb(const ScrollBarRange& bar, int32_t arrowLength, int32_t minimumThumbLength);

// Whether the page holds less than the whole range: only then does a bar show a thumb, since a
// thumb over the whole track would look like a bar that can scroll.
constexpr bool HasSomethingToScroll(const ScrollBarRange& bar) noexcept
{
    return int64_t(bar.maximum) - bar.minimum + 1 > bar.pageSize;
}

// The style's answer for an offset along a bar: the part there and the length of each arrow,
// the track lying between the arrows (a thumb drag is measured along it).
struct ScrollBarHit {
    ScrollBarPart part = ScrollBarPart::None;
    int32_t arrowLength = 0;
};

// The part at an offset for arrows of the given length at both ends: before arrowLength the
// back arrow, past length - arrowLength the forward arrow, else the page areas before and after
// the thumb and the thumb itself.
constexpr ScrollBarPart ScrollBarPartAt(const ScrollBarElement& bar, int64_t arrowLength, int64_t along) noexcept
{
    if (along < arrowLength)
        return ScrollBarPart::BackArrow;
    if (along > bar.length - arrowLength)
        return ScrollBarPart::ForwardArrow;
    if (along < bar.thumbStart)
        return ScrollBarPart::BackPage;
    if (along > bar.thumbEnd)
        return ScrollBarPart::ForwardPage;
    return ScrollBarPart::Thumb;
}

// ----- trackers ----------------------------------------------------------------------------------

// Where a horizontal tracker's track runs along x: a pointer at start means the track's lowest
// position, at end its highest. A track without length has end not above start.
struct TrackSpan {
    int32_t start = 0;
    int32_t end = 0;
};

// ----- texts -------------------------------------------------------------------------------------

// Which texts a style asks a control for (YControl::DescribeTexts). The control takes them when
// asked, so a display update runs where the style asks for the texts and nowhere else.
struct TextsRequest {
    // A value control rebuilds its display text from its value first, as its own paint does.
    bool refreshDisplay = false;
    // The face's content, as chosen for the drawer (may be null) and the room (may be 0 x 0).
    bool content = false;
    YDrawer* drawer = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // A value control's title (a knob's label).
    bool title = false;
};

// The texts of a control's face: copies taken under the control's caption lock, so a text
// replaced meanwhile leaves them whole. A text the control does not have stays empty.
struct ElementTexts {
    YTextPainterPtr content;
    YTextPainterPtr title;
};

// How a knob face shows a control's value text: None for a control that is no value control
// (it has no texts there), Clipped to the half the face leaves for it, or Sized: counted in the
// control's size and painted whole (a knob showing its value).
enum class ValueTextRoom : uint8_t { None, Clipped, Sized };

// What a style's paint of an item inside a control (a list row, a tab, a menu bar item) leaves
// for the control: the inversion of the item's content, whose text follows the item's look;
// empty: the control's own, as its paint began.
struct ItemPaint {
    std::optional<bool> inverted;
};

// ----- whole controls ----------------------------------------------------------------------------

// What a style paints a control's background or frame from, and measures its parts by: the
// control fills it (YControl::Describe) with its kind and draw state and what its kind shows. A
// field the control has no answer for keeps its default; an empty optional is a part the
// control does not have (a control of a kind without the class behind it paints without it).
// The fields down to captionStrip are every control's (YControl::DescribeCommon); the rest
// belong to a kind.
struct ControlElement {
    ControlKind kind = ControlKind::Empty;
    DrawState drawState;  // the control's draw state (YControl::GetDrawState)
    // The caption it shows, and the kind of the nearest panel above it (a window when there
    // is none): a knob takes its look from the panel it sits in.
    CaptionKind caption = CaptionKind::None;
    ControlKind panelKind = ControlKind::Window;

    // What the content's inversion is decided from: the colorize colour its background is
    // recoloured by, whether the parent's content is inverted, and the mark of the caption panel
    // and its text area, whose inversion is the caption's.
    YColor colorize = 0;
    bool parentInverted = false;
    bool captionStrip = false;

    // Value controls: the display positions (0..1) of the value and of an interval's top
    // limit, and where the value's origin lies (a knob's centre image shows there).
    std::optional<double> value;
    std::optional<double> maximum;
    double origin = 0;
    bool showsValueBox = false;
    ValueTextRoom valueText = ValueTextRoom::None;
    // The value bar's colorization and opacity; negative: the style's metric.
    int32_t barColorization = -1;
    int32_t barOpacity = -1;

    // Progress bars: the share of the range filled.
    std::optional<double> fraction;

    // Check boxes and radio buttons: the check state (a state outside 0..2 is not drawn), the
    // radio look, and the box's own image for its state (null: the style's mark).
    std::optional<int32_t> checkState;
    bool radio = false;
    const YTextPainterPtr* stateImage = nullptr;

    // Scroll bars: what the thumb is placed from.
    std::optional<ScrollBarRange> scrollRange;
};

// What a style's paint of a whole control leaves for the control to keep (YStyles::PaintControl).
struct ControlPaint {
    // The control's own Paint follows (false: the style painted the whole face).
    bool paintFollows = true;
    // A scroll bar's thumb as painted: the bar's next hit tests use it.
    std::optional<ThumbSpan> thumb;
    // The content inversion the paint chose (a caption strip's): its text took it, and the
    // control keeps it for what it paints after the style, until its paint ends.
    std::optional<bool> inverted;
};
