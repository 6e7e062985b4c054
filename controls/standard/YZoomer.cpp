/*
 * Keeps a window of doubles inside a range and mirrors it on a scroll bar and buttons. Zooming,
 * loading and scrolling write the raw position and size and then call Update, which limits them,
 * sets the bar and enables the buttons. Movement of the bar comes back through OnScroll, which
 * turns bar units into a position and calls Update again. Position, size and lock are reached
 * through bindings, so linked zoomers work on the same storage and pass changes on by their change
 * events.
 */
#include "controls/standard/YZoomer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/FiniteNumbers.h"
#include "core/FloatConversion.h"
#include "text/YElement.h"

namespace {

constexpr int32_t RightSide = 1;
constexpr int32_t BottomSide = 3;
constexpr int16_t ButtonBorder = 4;
// Below EmptyRange, Update scales by 1 instead of the reciprocal of the range. Tiny is lost in
// rounding when added to a number such as 0.1, so it matters only next to zero.
constexpr double EmptyRange = 1e-10;
constexpr double Tiny = 2.3e-308;

const YKey MinimumKey("mmin");
const YKey MaximumKey("mmax");
const YKey MinimumSizeKey("minpagesize");
const YKey SizeKey("pagesize");
const YKey PositionKey("position");
const YKey StatePositionKey("pos");
const YKey VerticalKey("vertical");

}  // namespace

YZoomer::YZoomer(YControl* parent, const YString& id, ScrollOrientation orientation, double minimum, double maximum,
                 uint8_t buttons, double minimumSize)
    : YControl(parent, id), Minimum(minimum), Maximum(maximum), MinimumSize(minimumSize)
{
    position.own = minimum;
    size.own = maximum - minimum;
    SetFlag(ControlFlag::tabstop, false);
    SetControlType(ControlKind::Empty);
    MakeChildren(orientation, buttons);
    Update(ChangeNotification::Off);
}

YZoomer::YZoomer(YControl* parent) : YControl(parent, YString())
{
    position.own = 0;
    size.own = 1;
    SetFlag(ControlFlag::tabstop, false);
    SetControlType(ControlKind::Empty);
}

YZoomer::~YZoomer()
{
    ZoomInRequest.ClearPending();
    ZoomOutRequest.ClearPending();
}

void YZoomer::MakeChildren(ScrollOrientation orientation, uint8_t buttons)
{
    ScrollBar = new YScrollBar(this, YString("ScrollBar"), orientation, 0, ScrollUnits, 0, PageLimit);
    SetClientControl(ScrollBar);
    ScrollBar->OnChangeEvent.Connect(this, &YZoomer::OnScroll);
    const bool horizontal = orientation == ScrollOrientation::Horizontal;
    if ((buttons & ZoomDefaultButton) != 0)
        ZoomDefaultControl =
            CreateButton(horizontal, "ZoomDefault", StdIcon::ZoomDefault, &YZoomer::OnZoomDefault, false);
    if ((buttons & ZoomOutButton) != 0)
        ZoomOutControl = CreateButton(horizontal, "ZoomOut", StdIcon::ZoomOut, &YZoomer::OnZoomOut, false);
    if ((buttons & ZoomInButton) != 0)
        ZoomInControl = CreateButton(horizontal, "ZoomIn", StdIcon::ZoomIn, &YZoomer::OnZoomIn, false);
    if ((buttons & LockButton) != 0)
        LockControl = CreateButton(horizontal, "ZoomLock", StdIcon::Lock, &YZoomer::OnZoomLock, true);
}

YButton* YZoomer::CreateButton(bool horizontal, const char* id, StdIcon icon,
                               void (YZoomer::*handler)(ControlEventArgs&), bool lockButton)
{
    YTextPainterPtr content = MakeTextPainter(icon, FitPlacement::Centered);
    YTextPainter& painter = content.Edit();
    if (horizontal) {
        painter.borderX = ButtonBorder;
        painter.flags |= YTextPainter::ExplicitBorderX;
    } else {
        painter.borderY = ButtonBorder;
        painter.flags |= YTextPainter::ExplicitBorderY;
    }
    auto* button = new YButton(this, YString::FromLatin1(id), content);
    button->ClickEvent.Connect(this, handler);
    button->SetFlag(ControlFlag::UseParentHelp, true);
    button->SetControlType(ControlKind::NoBackground);
    button->SetFlag(ControlFlag::tabstop, false);
    button->SetLayoutPlacement(0);  // "center,center"
    if (lockButton) {
        button->ButtonFlags |= YButton::Switchable;
        YTextPainterPtr state = content;
        YTextPainter& coloured = state.Edit();
        coloured.colorIndex = StyleColor::Red;
        coloured.iconColorIndex = StyleColor::Red;
        button->SetStateContent(state);
        // BindLockButton returns at once while LockControl is null, so the field is set here; the
        // assignment in MakeChildren comes after this call.
        LockControl = button;
        BindLockButton();
    }
    auto* side = new YSideLayout(this, horizontal ? RightSide : BottomSide);
    side->AddControl(button);
    return button;
}

// The lock button shows and toggles the lock's storage.
void YZoomer::BindLockButton()
{
    if (LockControl == nullptr)
        return;
    // Both bindings point at the bool that the zoom methods test. They must be made again whenever
    // lock gets other storage, as SetLockBinding and LinkTo do.
    const BoolBinding shared = BoolBinding::To(*const_cast<bool*>(lock.Target()));
    LockControl->BindSwitched(shared);
    LockControl->BindState(shared);
}

// ----- properties and state ---------------------------------------------------------------------

void YZoomer::LoadProperties(YElement& node)
{
    YControl::LoadProperties(node);
    const bool vertical = !node.HasAttribute(VerticalKey) || node.GetAttribute().ToBool();
    ReadFiniteDouble(node, MinimumKey, Minimum);
    ReadFiniteDouble(node, MaximumKey, Maximum);
    ReadFiniteDouble(node, MinimumSizeKey, MinimumSize);
    double value = size.Get();
    if (ReadFiniteDouble(node, SizeKey, value))
        size.Set(value);
    value = position.Get();
    if (ReadFiniteDouble(node, PositionKey, value))
        position.Set(value);
    if (ScrollBar == nullptr) {
        MakeChildren(vertical ? ScrollOrientation::Vertical : ScrollOrientation::Horizontal, AllButtons);
    } else {
        ScrollBar->SetOrientation(vertical ? ScrollOrientation::Vertical : ScrollOrientation::Horizontal);
    }
    Update(ChangeNotification::Off);
}

void YZoomer::BuildHelpText(YElement& element)
{
    YControl::BuildHelpText(element);
    element.SetAttribute("controlname", YVariant(YString("Zoomer")));
    element.SetAttribute("control",
                         YVariant(YString("Zoomer provides a simple way to zoom and move in an enlargeable view. ")));
    for (const char* item : {"<control><img icon=zoomin> Plus button</control> zooms-in.",
                             "<control><img icon=zoomout> Minus button</control> zooms-out.",
                             "<control><img icon=zoomdefault> Zoom default button</control> zooms to the default "
                             "ratio, which typically means full zoom-out.",
                             "<control><img icon=lock> Lock button</control> locks the zoom ratio."})
        element.AddChild(YString("controlitem"))->SetAttribute("text", YVariant(YString::FromLatin1(item)));
}

bool YZoomer::SaveWindowState(YElement& node)
{
    YControl::SaveWindowState(node);
    node.SetAttribute(MinimumKey, YVariant(Minimum));
    node.SetAttribute(MaximumKey, YVariant(Maximum));
    node.SetAttribute(StatePositionKey, YVariant(position.Get()));
    node.SetAttribute(SizeKey, YVariant(size.Get()));
    return true;
}

void YZoomer::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    // The present values are the defaults, so an absent number keeps what it was. Limits are
    // applied once, after all four are read: a saved position 20 limited by an old range 0..1
    // would be lost.
    double page = size.Get();
    double start = position.Get();
    ReadFiniteDouble(node, SizeKey, page);
    ReadFiniteDouble(node, StatePositionKey, start);
    ReadFiniteDouble(node, MaximumKey, Maximum);
    ReadFiniteDouble(node, MinimumKey, Minimum);
    size.Set(page);
    position.Set(start);
    Update(ChangeNotification::Off);
}

// ----- the window ------------------------------------------------------------------------------

void YZoomer::Update(ChangeNotification notify)
{
    // Values set by code or through a shared binding may be anything: the range and the window
    // are made finite first, so that every bound below is a number.
    if (!std::isfinite(Minimum))
        Minimum = 0;
    if (!std::isfinite(Maximum))
        Maximum = Minimum;
    if (!std::isfinite(MinimumSize))
        MinimumSize = 0;
    // Two finite ends can still overflow here: 1e308 less -1e308 is infinity. That is why the size
    // is tested again after its limits.
    const double range = Maximum - Minimum;
    double s = size.Get();
    if (!std::isfinite(s))
        s = range;
    // The lower limit comes second so that it wins: with a range of 1 and a minimum size of 2 the
    // size becomes 2.
    s = std::min(s, range);
    s = std::max(s, MinimumSize);
    if (!std::isfinite(s))
        s = MinimumSize;
    size.Set(s);
    double p = position.Get();
    if (!std::isfinite(p))
        p = Minimum;
    // In the range 10..20 with size 2 a position of 19 becomes 18. Minimum is applied last, so a
    // window larger than the range starts at Minimum.
    p = std::min(p, Maximum - s);
    p = std::max(p, Minimum);
    if (!std::isfinite(p))
        p = Minimum;
    position.Set(p);

    if (ScrollBar != nullptr) {
        // Turns the view into fractions of the range. For the range 0..100 and the window 20..50,
        // t is 0.01: the page is 322122546.9 rounded to 322122547, and the start is 214748364.6
        // cut to 214748364.
        const double t = std::fabs(range) < EmptyRange || !std::isfinite(1 / range) ? 1.0 : 1 / range;
        const double u = s * t * ScrollUnits;
        // Page and start are limited as doubles, so that only numbers within int32 are converted.
        const double rawPage = std::floor(std::max(u, 1.0) + 0.5);
        const double page = std::isnan(rawPage) ? PageLimit : std::clamp(rawPage, 1.0, double(PageLimit));
        const double scroll = (p - Minimum) * t * ScrollUnits;
        const double start = std::isnan(scroll) ? 0 : std::clamp(std::trunc(scroll), 0.0, PageLimit - page);
        // Notification stays off because the bar's change event leads to OnScroll, which would
        // replace the exact position by one rounded to bar units and enter Update again.
        ScrollBar->SetRange(0, ScrollUnits, TruncateToInt32(start), TruncateToInt32(page), ChangeNotification::Off);
        // The full view has a page of ScrollUnits, one below PageLimit, so the bar stays enabled
        // there; a minimum size well above the range turns it off.
        ScrollBar->SetEnabled(rawPage < PageLimit);
        ScrollBar->Invalidate();
    }
    const bool locked = lock.Get();
    if (ZoomInControl != nullptr)
        ZoomInControl->SetEnabled(s > MinimumSize + Tiny && !locked);
    const bool canZoomOut = s < range - Tiny && !locked;
    if (ZoomOutControl != nullptr)
        ZoomOutControl->SetEnabled(canZoomOut);
    if (ZoomDefaultControl != nullptr)
        ZoomDefaultControl->SetEnabled(canZoomOut);
    if (notify == ChangeNotification::On)
        ExecuteOnChange();
}

void YZoomer::SetRange(double minimum, double maximum, double start, double page, ChangeNotification notify)
{
    Minimum = minimum;
    Maximum = maximum;
    position.Set(start);
    size.Set(page);
    Update(notify);
}

void YZoomer::FireRequest(YEvent<ControlEventArgs>& request)
{
    ControlEventArgs args;
    args.sender = this;
    // The handlers run before this returns; Zoom relies on that when it reads the size afterwards.
    request.ExecuteImmediately(args);
}

void YZoomer::ZoomIn(double x, ChangeNotification notify, ZoomForce force)
{
    if (lock.Get() && force == ZoomForce::Off)
        return;
    if ((ZoomFlags & ZoomThroughRequests) != 0) {
        FireRequest(ZoomInRequest);
        return;
    }
    // Scales the distance from the window's start to x as much as the size. In the window 0..1
    // with x = 1 the start becomes 0.2 and the size 0.8, so x is still at the right end. Update
    // may then shift the window back into the range.
    position.Set(x - (x - position.Get()) * ZoomFactor);
    size.Set(size.Get() * ZoomFactor);
    Update(notify);
}

void YZoomer::ZoomOut(double x, ChangeNotification notify, ZoomForce force)
{
    if (lock.Get() && force == ZoomForce::Off)
        return;
    if ((ZoomFlags & ZoomThroughRequests) != 0) {
        FireRequest(ZoomOutRequest);
        return;
    }
    size.Set(size.Get() / ZoomFactor);
    position.Set(x - (x - position.Get()) / ZoomFactor);
    Update(notify);
}

void YZoomer::Zoom(bool in, ChangeNotification notify, ZoomForce force)
{
    if (lock.Get() && force == ZoomForce::Off)
        return;
    if ((ZoomFlags & ZoomThroughRequests) != 0) {
        // The centre is taken before the request, since a handler may change the size. If it sets
        // 0.8 in the window 0..1, the position becomes 0.5 - 0.4 = 0.1. Unlike ZoomIn and ZoomOut,
        // this path goes on to Update.
        const double centre = position.Get() + size.Get() / 2;
        FireRequest(in ? ZoomInRequest : ZoomOutRequest);
        position.Set(centre - size.Get() / 2);
    } else if (in) {
        // Zooming in shifts the start by the old size, so it precedes the size change: 0 + 1 * 0.2
        // / 2 = 0.1, then size 0.8. Zooming out needs the new size and sets that first: 1, then
        // 0.1 - 0.2 * 1 / 2 = 0.
        position.Set(position.Get() + size.Get() * (1 - ZoomFactor) / 2);
        size.Set(size.Get() * ZoomFactor);
    } else {
        size.Set(size.Get() / ZoomFactor);
        position.Set(position.Get() - (1 - ZoomFactor) * size.Get() / 2);
    }
    Update(notify);
}

void YZoomer::ZoomInCentred(ChangeNotification notify, ZoomForce force)
{
    Zoom(true, notify, force);
}

void YZoomer::ZoomOutCentred(ChangeNotification notify, ZoomForce force)
{
    Zoom(false, notify, force);
}

void YZoomer::ScrollSteps(int32_t count, ChangeNotification notify)
{
    if (ScrollBar == nullptr)
        return;
    // Widened to 64 bits so that neither the sum with the position nor the absolute value of the
    // least int32 count overflows.
    const int64_t step = count < 0 ? ScrollBar->GetStep() : -int64_t(ScrollBar->GetStep());
    // A step that no longer moves the bar ends the walk: the rest would not move it either.
    for (int64_t i = 0, n = std::abs(int64_t(count)); i < n; ++i) {
        const int64_t target = std::clamp<int64_t>(ScrollBar->GetScrollPosition() + step, INT32_MIN, INT32_MAX);
        if (!ScrollBar->SetPosition(int32_t(target), notify))
            break;
    }
}

void YZoomer::SetLockBinding(const BoolBinding& binding, ChangeNotification notify)
{
    // Taken before Bind replaces them. Other storage or another value leads to Update; the lock
    // button is bound again regardless of that test.
    const bool* before = lock.Target();
    const bool wasLocked = lock.Get();
    lock.Bind(binding);
    if (lock.Target() != before || lock.Get() != wasLocked)
        Update(notify);
    if (LockControl != nullptr) {
        BindLockButton();
        LockControl->Invalidate();
    }
}

void YZoomer::LinkTo(YZoomer& other)
{
    // Only pointers are copied, so the doubles still belong to the zoomer they came from. Minimum,
    // Maximum and MinimumSize are not shared: each Update limits the common values by its own
    // range, so linked zoomers need equal ranges to agree.
    if (position.value != other.position.value) {
        position.value = other.position.value;
        position.changed = true;
    }
    if (size.value != other.size.value) {
        size.value = other.size.value;
        size.changed = true;
    }
    lock = BoolBinding::To(*const_cast<bool*>(other.lock.Target()));
    BindLockButton();
    OnChangeEvent.Connect(&other, &YZoomer::OnLinkedChange);
    other.OnChangeEvent.Connect(this, &YZoomer::OnLinkedChange);
}

// ----- handlers --------------------------------------------------------------------------------

void YZoomer::OnScroll(ControlEventArgs&)
{
    // The reverse of the mapping in Update: in the range 10..20 a bar at half of ScrollUnits gives
    // 15.
    position.Set(Minimum + (Maximum - Minimum) * ScrollBar->GetScrollPosition() / ScrollUnits);
    Update(ChangeNotification::On);
}

void YZoomer::OnZoomIn(ControlEventArgs&)
{
    ZoomInCentred(ChangeNotification::On, ZoomForce::Off);
}

void YZoomer::OnZoomOut(ControlEventArgs&)
{
    ZoomOutCentred(ChangeNotification::On, ZoomForce::Off);
}

void YZoomer::OnZoomDefault(ControlEventArgs&)
{
    // Update disables the button while locked, but a lock in shared storage can change without an
    // Update, so it is tested here too.
    if (lock.Get())
        return;
    size.Set(Maximum - Minimum);
    position.Set(Minimum);
    Update(ChangeNotification::On);
}

void YZoomer::OnZoomLock(ControlEventArgs&)
{
    Update(ChangeNotification::Off);
}

void YZoomer::OnLinkedChange(ControlEventArgs&)
{
    // Linked zoomers listen to each other, so notifying here would send the event back and forth
    // without end.
    Update(ChangeNotification::Off);
    Invalidate();
}
