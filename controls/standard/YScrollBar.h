#pragma once
// YScrollBar: the horizontal or vertical integer scroll bar. It shows a page of PageSize values
// of the inclusive range [Minimum, Maximum], starting at the scroll position, with an arrow at
// each end and a thumb between them. Owners set the range, read the position and connect to
// OnChangeEvent; the style paints the bar from its description (the range, and where the bar
// keeps the thumb the style paints) and says which part lies under the pointer (arrows, page
// areas, thumb); the bar handles the pointer itself.
//
//     auto* bar = new YScrollBar(panel, "rows", ScrollOrientation::Vertical, 0, 999, 0, 10);
//     bar->SetRange(0, count - 1, bar->GetScrollPosition(), visibleRows, ChangeNotification::Off);
//     bar->OnChangeEvent.Connect(this, &Owner::OnScrolled);
//
// Rules. Clamping a position v gives the minimum when v is below it, else Maximum - PageSize + 1
// when the page would end past the maximum, else v; it never goes below the minimum, and a page
// below 1 (which only LoadProperties stores) counts as 1. Every move clamps and, when the
// position changed, invalidates the bar; moves made by the user run the on-change event at
// once, moves made by code only when asked. After SetRange and LoadWindowState,
// 1 <= PageSize <= Maximum - Minimum + 1 and Minimum <= position <= Maximum - PageSize + 1; an
// empty range (Maximum < Minimum) keeps page 1 and the minimum, and disables the bar.
// LoadProperties stores its four numbers as read. All range arithmetic runs in 64 bits, so no
// stored int32 combination overflows; a thumb drag is ignored while the bar is too short to hold
// a track (length - 2 arrows < 1).
//
// Steps: arrows, arrow keys and the wheel move by PageSize / 16, at least 1.
// Threads: GUI thread only.

#include <cstdint>

#include "controls/StyleElements.h"
#include "controls/YControl.h"

enum class ScrollOrientation : int32_t { Vertical = 0, Horizontal = 1 };

// Whether a change made by code runs the on-change event.
enum class ChangeNotification : bool { Off = false, On = true };

class YScrollBar : public YControl {
public:
    // Minimum, maximum and page size as given, the position clamped; enabled, not a tab stop,
    // hover highlighting, help from the parent, placed "center,center", stretched along the axis.
    YScrollBar(YControl* parent, const YString& id, ScrollOrientation orientation, int32_t minimum, int32_t maximum,
               int32_t position, int32_t pageSize);
    ~YScrollBar() override;

    // The control's properties, then "vertical" (absent: vertical), "mmin", "mmax", "pagesize" and
    // "position" as read: no clamping, repaint or on-change.
    void LoadProperties(YElement& node) override;
    int32_t OnMessage(ControlMessage& message) override;
    // For the part the style finds at the point (relative to the bar): move while dragging or on
    // the thumb, link over the arrows, arrow over the page area and without a style.
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;
    bool ShowsHover() override { return true; }
    // The control's, then the range the thumb is placed from.
    void Describe(ControlElement& element) override;
    // The style's paint; the bar keeps the thumb it placed for its next hit tests.
    bool PaintBackground(YDrawer& drawer) override;
    // The control's state, then "mmin", "mmax", "pos" and "pagesize".
    bool SaveWindowState(YElement& node) override;
    // The control's state, then the four numbers (each absent one keeps its value) stored with the
    // rules of SetRange; invalidates, never runs on-change.
    void LoadWindowState(YElement& node) override;

    ScrollOrientation GetOrientation() const;
    bool IsHorizontal() const { return Kind() == ControlKind::HScrollBar; }
    // Control type and layout ratios follow the orientation.
    void SetOrientation(ScrollOrientation orientation);

    // The first value shown (GetPosition is the control's place in its parent).
    int32_t GetScrollPosition() const { return position; }
    int32_t GetPageSize() const { return pageSize; }
    int32_t GetMinimum() const { return minimum; }
    int32_t GetMaximum() const { return maximum; }
    // PageSize / 16, at least 1.
    int32_t GetStep() const;
    // The bar's length along its axis (width or height of its current size).
    int32_t GetLength();
    bool IsDragging() const { return dragging != 0; }
    int32_t GetThumbStart() const { return thumb.start; }
    int32_t GetThumbEnd() const { return thumb.end; }
    // The range, position, page and length the thumb is placed from.
    ScrollBarRange GetRange();

    // Stores the range with the page limited to [1, Maximum - Minimum + 1] and the position to
    // [Minimum, Maximum - PageSize + 1]; enabled while scrolling is possible. Always invalidates,
    // and with notification on always runs on-change.
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t pageSize, ChangeNotification notify);
    // False when the clamped position is the current one (nothing else happens then).
    bool SetPosition(int32_t position, ChangeNotification notify);
    using YControl::SetPosition;  // the control's place in its parent
    // Scrolls so that [first, end] is inside [position, position + PageSize]: to first when it lies
    // before the page or the span is at least a page long, else to end - PageSize.
    void ScrollIntoView(int32_t first, int32_t end, ChangeNotification notify);
    void PageBack(ChangeNotification notify);
    void PageForward(ChangeNotification notify);
    void ScrollToStart(ChangeNotification notify);
    void ScrollToEnd(ChangeNotification notify);
    // Range 0..100, page 100, position 0, runs on-change when asked, then disables the bar: for
    // owners whose content needs no scrolling.
    void Reset(ChangeNotification notify);

private:
    // The clamped position for v, computed in 64 bits.
    int32_t ClampPosition(int64_t v) const;
    // Moves to the clamped position; a change invalidates and, when asked, runs on-change.
    bool MoveTo(int64_t target, ChangeNotification notify);
    // The page and position the rules of SetRange give a range, page and position.
    static void ApplyRangeRules(int64_t minimum, int64_t maximum, int64_t& position, int64_t& pageSize);
    // Stores a range, page and position by the rules of SetRange and sets the enabled state.
    void StoreRange(int64_t minimum, int64_t maximum, int64_t position, int64_t pageSize);
    void EndDrag();
    // The pointer's offset along the axis from the bar's start, not limited.
    int64_t AxisOffset(const ControlMessage& message) const;
    void DragTo(int64_t p, int64_t length, int64_t arrowLength);
    // The part the style finds at the offset along the axis, from the thumb of the last paint;
    // no part without a style.
    ScrollBarHit HitTest(int64_t along);
    // The pointer rules for the part under the pointer: arrows step, the page area pages, the
    // thumb drags along the track between the arrows. Returns 1.
    int32_t HandleMouse(ControlMessage& message);
    int32_t OnKeyDown(int32_t key);
    void OnWheel(int32_t delta);

    int32_t position = 0;
    int32_t pageSize = 10;
    int32_t minimum = 0;
    int32_t maximum = 100;
    ThumbSpan thumb;          // as the style's last paint placed it
    int32_t grabOffset = -1;  // pixels from the thumb start to the grab point; -1: no drag
    int32_t dragging = 0;
};
