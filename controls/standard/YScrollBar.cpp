#include "controls/standard/YScrollBar.h"

#include <algorithm>
#include <cmath>

#include "controls/ControlInternals.h"
#include "core/FloatConversion.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

constexpr int32_t WheelNotch = 120;

const YKey MinimumKey("mmin");
const YKey MaximumKey("mmax");
const YKey PageSizeKey("pagesize");
const YKey PositionKey("position");
const YKey StatePositionKey("pos");
const YKey VerticalKey("vertical");

// A computed target far outside every int32 range, but still exact and safe to add to one.
constexpr double TargetLimit = 1099511627776.0;  // 2^40

int64_t BoundedTarget(double value)
{
    if (std::isnan(value))
        return 0;
    return int64_t(std::clamp(value, -TargetLimit, TargetLimit));
}

int32_t ToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool IsPress(const ControlMessage& message)
{
    return message.type == MessageLeftDown || message.type == MessageLeftDoubleClick;
}

bool IsScrollKey(int32_t key)
{
    return key >= vk::PageUp && key <= vk::Down;
}

int32_t ReadInt(YElement& node, const YKey& key, int32_t current)
{
    return node.HasAttribute(key) ? node.GetAttribute().ToInt() : current;
}

}  // namespace

YScrollBar::YScrollBar(YControl* parent, const YString& id, ScrollOrientation orientation, int32_t minimum,
                       int32_t maximum, int32_t position, int32_t pageSize)
    : YControl(parent, id), pageSize(pageSize), minimum(minimum), maximum(maximum)
{
    SetOrientation(orientation);
    SetEnabled(true);
    SetFlag(ControlFlag::tabstop, false);
    SetFlag(ControlFlag::ShowsHoverState, true);
    SetFlag(ControlFlag::UseParentHelp, true);
    SetLayoutPlacement(0);  // "center,center"
    this->position = ClampPosition(position);
}

YScrollBar::~YScrollBar() = default;

// ----- orientation and properties ------------------------------------------------------------

ScrollOrientation YScrollBar::GetOrientation() const
{
    return IsHorizontal() ? ScrollOrientation::Horizontal : ScrollOrientation::Vertical;
}

void YScrollBar::SetOrientation(ScrollOrientation orientation)
{
    const bool horizontal = orientation == ScrollOrientation::Horizontal;
    SetControlType(horizontal ? ControlKind::HScrollBar : ControlKind::VScrollBar);
    SetLayoutRatio(horizontal ? YPoint{100, 0} : YPoint{0, 100});
}

void YScrollBar::LoadProperties(YElement& node)
{
    YControl::LoadProperties(node);
    const bool vertical = !node.HasAttribute(VerticalKey) || node.GetAttribute().ToBool();
    SetOrientation(vertical ? ScrollOrientation::Vertical : ScrollOrientation::Horizontal);
    minimum = ReadInt(node, MinimumKey, minimum);
    maximum = ReadInt(node, MaximumKey, maximum);
    pageSize = ReadInt(node, PageSizeKey, pageSize);
    position = ReadInt(node, PositionKey, position);
}

bool YScrollBar::SaveWindowState(YElement& node)
{
    YControl::SaveWindowState(node);
    // Properties may store a page and position outside the range rules; the state holds what a
    // load makes of them, so that it reads back as written.
    int64_t pos = position;
    int64_t page = pageSize;
    ApplyRangeRules(minimum, maximum, pos, page);
    node.SetAttribute(MinimumKey, YVariant(minimum));
    node.SetAttribute(MaximumKey, YVariant(maximum));
    node.SetAttribute(StatePositionKey, YVariant(ToInt32(pos)));
    node.SetAttribute(PageSizeKey, YVariant(ToInt32(page)));
    return true;
}

void YScrollBar::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    const int32_t page = ReadInt(node, PageSizeKey, pageSize);
    const int32_t pos = ReadInt(node, StatePositionKey, position);
    const int32_t high = ReadInt(node, MaximumKey, maximum);
    const int32_t low = ReadInt(node, MinimumKey, minimum);
    StoreRange(low, high, pos, page);
    Invalidate();
}

// ----- the numbers -----------------------------------------------------------------------------

int32_t YScrollBar::GetStep() const
{
    return std::max(pageSize / 16, 1);
}

int32_t YScrollBar::GetLength()
{
    const YPoint size = GetEffectiveSize();
    return IsHorizontal() ? size.x : size.y;
}

// A page below 1 (only properties store one) counts as 1, so the result lies in
// [minimum, maximum] for a range that is not empty and is the minimum otherwise.
int32_t YScrollBar::ClampPosition(int64_t v) const
{
    const int64_t low = minimum;
    const int64_t high = int64_t(maximum) - std::max<int64_t>(pageSize, 1) + 1;
    int64_t clamped = v < low ? low : std::min(v, high);
    clamped = std::max(clamped, low);
    return ToInt32(clamped);
}

bool YScrollBar::MoveTo(int64_t target, ChangeNotification notify)
{
    const int32_t clamped = ClampPosition(target);
    if (clamped == position)
        return false;
    position = clamped;
    Invalidate();
    if (notify == ChangeNotification::On)
        ExecuteOnChange();
    return true;
}

void YScrollBar::ApplyRangeRules(int64_t low, int64_t high, int64_t& pos, int64_t& page)
{
    page = std::min(page, high - low + 1);
    if (page < 2)
        page = 1;
    pos = std::max(std::min(pos, high - page + 1), low);
}

void YScrollBar::StoreRange(int64_t low, int64_t high, int64_t pos, int64_t page)
{
    minimum = ToInt32(low);
    maximum = ToInt32(high);
    ApplyRangeRules(low, high, pos, page);
    pageSize = ToInt32(page);
    position = ToInt32(pos);
    SetEnabled(high >= low + page);
}

void YScrollBar::SetRange(int32_t low, int32_t high, int32_t pos, int32_t page, ChangeNotification notify)
{
    StoreRange(low, high, pos, page);
    Invalidate();
    if (notify == ChangeNotification::On)
        ExecuteOnChange();
}

bool YScrollBar::SetPosition(int32_t pos, ChangeNotification notify)
{
    return MoveTo(pos, notify);
}

void YScrollBar::ScrollIntoView(int32_t first, int32_t end, ChangeNotification notify)
{
    const int64_t shownEnd = int64_t(position) + pageSize;
    if (first >= position && end <= shownEnd)
        return;
    const bool alignFirst = first < position || int64_t(end) - first >= pageSize;
    MoveTo(alignFirst ? int64_t(first) : int64_t(end) - pageSize, notify);
}

void YScrollBar::PageBack(ChangeNotification notify)
{
    MoveTo(int64_t(position) - pageSize, notify);
}

void YScrollBar::PageForward(ChangeNotification notify)
{
    MoveTo(int64_t(position) + pageSize, notify);
}

void YScrollBar::ScrollToStart(ChangeNotification notify)
{
    MoveTo(minimum, notify);
}

void YScrollBar::ScrollToEnd(ChangeNotification notify)
{
    MoveTo(maximum, notify);
}

void YScrollBar::Reset(ChangeNotification notify)
{
    position = 0;
    pageSize = 100;
    minimum = 0;
    maximum = 100;
    SetEnabled(true);
    Invalidate();
    if (notify == ChangeNotification::On)
        ExecuteOnChange();
    SetEnabled(false);
}

// ----- geometry and pointer ----------------------------------------------------------------------

ScrollBarRange YScrollBar::GetRange()
{
    return ScrollBarRange{minimum, maximum, position, pageSize, GetLength()};
}

void YScrollBar::Describe(ControlElement& element)
{
    YControl::Describe(element);
    element.scrollRange = GetRange();
}

bool YScrollBar::PaintBackground(YDrawer& drawer)
{
    const ControlPaint painted = PaintWithStyle(drawer);
    if (painted.thumb)
        thumb = *painted.thumb;
    return painted.paintFollows;
}

int64_t YScrollBar::AxisOffset(const ControlMessage& message) const
{
    return IsHorizontal() ? int64_t(message.x) - GetPlacedWindowOrigin().x
                          : int64_t(message.y) - GetPlacedWindowOrigin().y;
}

void YScrollBar::EndDrag()
{
    grabOffset = -1;
    dragging = 0;
}

void YScrollBar::DragTo(int64_t p, int64_t length, int64_t arrowLength)
{
    const int64_t span = length - 2 * arrowLength;
    if (span < 1)
        return;  // no track to drag along
    const double n = double(int64_t(maximum) - minimum + 1);
    const double v = std::trunc(double(p - grabOffset - arrowLength) * n / double(span));
    MoveTo(int64_t(minimum) + BoundedTarget(v), ChangeNotification::On);
}

ScrollBarHit YScrollBar::HitTest(int64_t along)
{
    YStyles* style = GetScaledStyle();
    if (style == nullptr)
        return {};
    return style->HitTestScrollBar(ScrollBarElement{IsHorizontal(), GetLength(), thumb.start, thumb.end}, along);
}

int32_t YScrollBar::HandleMouse(ControlMessage& message)
{
    const int64_t length = GetLength();
    const int64_t p = std::max<int64_t>(std::min(AxisOffset(message), length - 1), 0);
    const ScrollBarHit hit = HitTest(p);
    if (hit.part == ScrollBarPart::None)
        return 1;
    const bool press = IsPress(message);
    if (dragging == 0) {
        switch (hit.part) {
        case ScrollBarPart::BackArrow:
        case ScrollBarPart::ForwardArrow:
            if (press)
                MoveTo(int64_t(position) + (hit.part == ScrollBarPart::BackArrow ? -GetStep() : GetStep()),
                       ChangeNotification::On);
            return 1;
        case ScrollBarPart::BackPage:
        case ScrollBarPart::ForwardPage:
            grabOffset = -1;
            if (press)
                MoveTo(int64_t(position) + (hit.part == ScrollBarPart::BackPage ? -pageSize : pageSize),
                       ChangeNotification::On);
            return 1;
        default: break;
        }
    }
    if (press) {
        grabOffset = ToInt32(p - thumb.start);
        dragging = 1;
    } else if (message.type == MessageLeftUp) {
        EndDrag();
    } else if (message.type == MessagePointerMove) {
        if (grabOffset < 0)
            grabOffset = -1;
        else
            DragTo(p, length, hit.arrowLength);
    }
    return 1;
}

StdCursor YScrollBar::GetCursorAt(const YPoint& point, StyleCursor*& cursor)
{
    using namespace controlinternals;
    cursor = nullptr;
    if (dragging != 0)
        return StdCursor::Move;
    switch (HitTest(IsHorizontal() ? point.x : point.y).part) {
    case ScrollBarPart::BackArrow:
    case ScrollBarPart::ForwardArrow: return StdCursor::Link;
    case ScrollBarPart::Thumb: return StdCursor::Move;
    default: return StdCursor::Arrow;
    }
}

// ----- messages --------------------------------------------------------------------------------

void YScrollBar::OnWheel(int32_t delta)
{
    const double factor = std::abs(int64_t(delta)) >= WheelNotch ? delta / double(WheelNotch)
                          : delta > 0                            ? 1.0
                          : delta < 0                            ? -1.0
                                                                 : 0.0;
    const int64_t amount = BoundedTarget(std::nearbyint(GetStep() * factor));
    MoveTo(IsHorizontal() ? int64_t(position) + amount : int64_t(position) - amount, ChangeNotification::On);
}

int32_t YScrollBar::OnKeyDown(int32_t key)
{
    switch (key) {
    case vk::PageUp: PageBack(ChangeNotification::On); break;
    case vk::PageDown: PageForward(ChangeNotification::On); break;
    case vk::End: ScrollToEnd(ChangeNotification::On); break;
    case vk::Home: ScrollToStart(ChangeNotification::On); break;
    // Left and Down add a step, Up and Right take one, whatever the orientation.
    case vk::Left:
    case vk::Down: MoveTo(int64_t(position) + GetStep(), ChangeNotification::On); break;
    case vk::Up:
    case vk::Right: MoveTo(int64_t(position) - GetStep(), ChangeNotification::On); break;
    default: break;
    }
    return 1;
}

int32_t YScrollBar::OnMessage(ControlMessage& message)
{
    switch (message.type) {
    case MessageLeftDown:
    case MessageLeftDoubleClick:
    case MessageLeftUp: return HandleMouse(message);
    case MessagePointerMove: {
        const bool buttonHeld = (message.keyState & (keystate::LeftButton | keystate::RightButton)) != 0;
        if (dragging != 0 && message.touchPoint == 0 && !buttonHeld)
            EndDrag();  // the release went elsewhere
        if (TestFlag(ControlFlag::LeftPressed))
            return HandleMouse(message);
        return YControl::OnMessage(message);
    }
    case MessageWheel: OnWheel(message.wheelDelta); return 1;
    case MessageKeyDown:
        if (IsScrollKey(message.key))
            return OnKeyDown(message.key);
        return YControl::OnMessage(message);
    case MessageKeyUp:
        if (IsScrollKey(message.key))
            return 1;
        return YControl::OnMessage(message);
    default: return YControl::OnMessage(message);
    }
}
