/*
 * Runs a guided tour over a target window: each step lights some controls through holes in a dark
 * overlay and shows a small tour window beside them. Start hooks the target's pointer messages and
 * overlay, probes the steps and enters GoToStep, which walks to the nearest available one.
 * ShowStep then activates what the step needs, scrolls, fills the tour window and calls Update,
 * which recomputes the holes and places the window. The timer repeats Update while the tour runs.
 * Stop undoes all of it, and EndTour adds the TourEnded event.
 */
#include "windows/tour/YTour.h"

#include <algorithm>

#include "controls/lists/PopupList.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YScrollBar.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "gui/WindowSystem.h"
#include "gui/YWindowSystem.h"
#include "windows/tour/TourSpotlight.h"
#include "windows/tour/YTourWindow.h"

// Shared by all tours. While it is set, ShowStep keeps the tour window where it last stood instead
// of placing it beside the new holes.
bool PinnedFlag = false;

namespace {

constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyLeft = 37;
constexpr int32_t KeyRight = 39;
YWindowSystem* SystemOf()
{
    YWindows* windows = GetGuiObject();
    return windows != nullptr ? windows->GetWindowSystem() : nullptr;
}

// Edges are inclusive, so x1 == x0 is a valid rectangle one pixel wide.
bool IsValid(const YRect& r)
{
    return r.x1 >= r.x0 && r.y1 >= r.y0;
}

YRect Unite(const YRect& a, const YRect& b)
{
    return YRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The control's visible rectangle in its window's coordinates.
YRect VisibleInWindow(YControl& control)
{
    return MovedRect(control.GetVisibleArea(), control.GetWindowOrigin());
}

// A valid rectangle joins the union; the first one starts it.
void Join(YRect& united, const YRect& rect)
{
    // An invalid rectangle can land here too. That does no harm: the next call finds the union
    // still invalid and replaces it.
    if (!IsValid(united))
        united = rect;
    else if (IsValid(rect))
        united = Unite(united, rect);
}

// An extra rectangle close to the union (no farther than its own shorter side) along a shared
// column or row range is stretched to touch it, so that the two read as one spotlight.
YRect StretchTowards(YRect e, const YRect& u)
{
    // The reach is the shorter side in pixels, computed in 64 bits so that the differences cannot
    // overflow. For e = {10, 0, 29, 9} it is 10: a union starting at y 19 has gap 10 and pulls
    // e.y1 to 18, while one starting at y 20 has gap 11 and leaves e alone.
    const int64_t s = std::min(int64_t(e.x1) - e.x0, int64_t(e.y1) - e.y0) + 1;
    auto near = [s](int64_t gap) { return gap > 0 && gap <= s; };
    if (e.x0 <= u.x1 && e.x1 >= u.x0) {
        if (near(int64_t(u.y0) - e.y1))
            e.y1 = u.y0 - 1;
        else if (near(int64_t(e.y0) - u.y1))
            e.y0 = u.y1 + 1;
    } else if (e.y0 <= u.y1 && e.y1 >= u.y0) {
        if (near(int64_t(u.x0) - e.x1))
            e.x1 = u.x0 - 1;
        else if (near(int64_t(e.x0) - u.x1))
            e.x0 = u.x1 + 1;
    }
    // A rectangle that already overlaps the union has no positive gap, and one lying diagonally to
    // it shares no range; both come back unchanged.
    return e;
}

// Collects holes into the caller's vector, each grown by the margins and cut to the window. A hole
// is dropped only when an earlier one contains it, so the order of the calls matters.
struct HoleList {
    std::vector<YRect>& holes;
    int32_t mx;
    int32_t my;
    YRect bounds;

    void Add(const YRect& r)
    {
        // With margins of 4 in a 100 by 100 window, {0, 10, 19, 29} grows to {-4, 6, 23, 33} and
        // is cut to {0, 6, 23, 33}.
        const YRect grown = IntersectRect(YRect{r.x0 - mx, r.y0 - my, r.x1 + mx, r.y1 + my}, bounds);
        if (!IsValid(grown))
            return;
        for (const YRect& hole : holes)
            if (RectContains(hole, grown))
                return;
        holes.push_back(grown);
    }
};

// The rectangle around every hole. The tour window is placed beside the whole spotlight: placed
// by the first hole alone it would cover an extra hole above or beside it, such as a tab over
// its page.
YRect SpotlightBounds(const std::vector<YRect>& holes)
{
    // The list must not be empty; PlaceWindow handles the case without holes before it calls this.
    YRect bounds = holes.front();
    for (const YRect& h : holes)
        bounds = Unite(bounds, h);
    return bounds;
}

// The top-left corner of a window of the size for the spotlight (screen coordinates): inside it
// at its top when it is large, else below, above, right or left of it where the work area has
// room, else centred on it.
YPoint PlaceBeside(const YRect& h, const YPoint& size, const YPoint& gap, const YRect& work)
{
    const int32_t cx = (h.x0 + h.x1) / 2;
    const int32_t cy = (h.y0 + h.y1) / 2;
    // For a 200 by 100 window with gaps of 8, the spotlight must be at least 216 wide and 200 high
    // to hold the window inside.
    if (h.y1 - h.y0 + 1 >= 2 * size.y && h.x1 - h.x0 + 1 >= size.x + 2 * gap.x)
        return YPoint{cx - size.x / 2, h.y0 + gap.y};
    // Each test looks only along the axis in which the window is moved away. The centred axis can
    // still stick out of the work area, which ClampInto corrects afterwards.
    if (h.y1 + gap.y + size.y <= work.y1)
        return YPoint{cx - size.x / 2, h.y1 + gap.y};
    if (h.y0 - gap.y - size.y >= work.y0)
        return YPoint{cx - size.x / 2, h.y0 - gap.y - size.y};
    if (h.x1 + gap.x + size.x <= work.x1)
        return YPoint{h.x1 + gap.x, cy - size.y / 2};
    if (h.x0 - gap.x - size.x >= work.x0)
        return YPoint{h.x0 - gap.x - size.x, cy - size.y / 2};
    return YPoint{cx - size.x / 2, cy - size.y / 2};
}

// The corner moved so that the window lies inside the work area, its left and top edges first.
YPoint ClampInto(YPoint at, const YPoint& size, const YRect& work)
{
    // Without a window system WorkArea gives NoRect, and the position is kept as it is.
    if (!IsValid(work))
        return at;
    // The far edge is pulled in before the near edge is enforced, so a window larger than the area
    // keeps its top-left corner visible. With columns 0 to 99, width 120 and x 10, x becomes -20
    // here and 0 on the next line.
    if (at.x + size.x - 1 > work.x1)
        at.x -= at.x + size.x - 1 - work.x1;
    at.x = std::max(at.x, work.x0);
    if (at.y + size.y - 1 > work.y1)
        at.y -= at.y + size.y - 1 - work.y1;
    at.y = std::max(at.y, work.y0);
    return at;
}

// Takes window coordinates with inclusive edges. With no holes the answer is false everywhere, so
// a step without targets blocks every press on the target window.
bool IsInside(const std::vector<YRect>& holes, int32_t x, int32_t y)
{
    for (const YRect& h : holes)
        if (x >= h.x0 && x <= h.x1 && y >= h.y0 && y <= h.y1)
            return true;
    return false;
}

// The wheel counts as a press because it would scroll the content under the holes. Types not
// listed pass FilterPointer unchanged.
bool IsPress(int32_t type)
{
    switch (type) {
    case MessageLeftDown:
    case MessageRightDown:
    case MessageMiddleDown:
    case MessageLeftDoubleClick:
    case MessageRightDoubleClick:
    case MessageMiddleDoubleClick:
    case MessageWheel: return true;
    default: return false;
    }
}

void SetBarPosition(YScrollBar* bar, int32_t position)
{
    if (bar == nullptr)
        return;
    try {
        bar->SetPosition(position, ChangeNotification::On);
    } catch (const YException&) {
        // A handler of the scroll refused; the other positions are restored all the same.
    }
}

}  // namespace

// ----- targets ----------------------------------------------------------------------------------

YControl* YTourTarget::GetControl(YControl&)
{
    // The defaults describe a target that lights, reveals and activates nothing, so a subclass
    // overrides just the parts it has.
    return nullptr;
}

YControl* YTourTarget::GetControlToReveal(YControl&)
{
    return nullptr;
}

YControl* YTourTarget::GetRevealedControl(YControl&)
{
    return nullptr;
}

bool YTourTarget::CanActivate(YControl&)
{
    return false;
}

bool YTourTarget::Activate(YControl&)
{
    // False means there is nothing to undo: RememberActivation then does not record the target,
    // and Deactivate is not called for it.
    return false;
}

void YTourTarget::Deactivate(YControl&) {}

const void* YTourTarget::GetActivationKey(YControl&)
{
    // An activation with a null key is never treated as stale by DeactivateStale; it stays in
    // force until the tour stops.
    return nullptr;
}

YRect YTourTarget::GetHighlightRect(YControl&)
{
    return NoRect;
}

// ----- the overlay --------------------------------------------------------------------------------

void YTour::Overlay::Paint(GuiControl*, YDrawer& drawer, const YRect& rect)
{
    // Paints the holes as Update last stored them and computes none itself, so whatever changes
    // the holes must also invalidate the target.
    PaintOverlay(tour.holes, SpotlightMetricsFor(tour.target), drawer, rect);
}

bool YTour::Overlay::HandleKey(GuiControl*, ControlMessage& message)
{
    return tour.FilterKey(message);
}

// ----- construction -----------------------------------------------------------------------------

YTour::YTour(YControl& targetWindow) : target(targetWindow), timer(std::make_unique<YTimer>())
{
    // Both connections are made once for the life of the tour; the timer itself runs only between
    // Start and Stop.
    timer->Tick.Connect(this, &YTour::OnTimer);
    target.DestroyedEvent.Connect(this, &YTour::OnTargetDestroyed);
}

void YTour::OnTargetDestroyed(ControlEventArgs&)
{
    // The window is still whole here: the tour ends as if it had been hidden, and nothing of the
    // window is touched afterwards.
    targetGone = true;
    // With targetGone already set, HideTourWindow does not activate the dying window, and a Start
    // called from a TourEnded handler returns at once.
    if (running)
        EndTour(false);
}

// Calls Stop rather than EndTour, so no TourEnded is sent. Stop comes before the reset because
// hiding still needs the tour window.
YTour::~YTour()
{
    try {
        Stop();
    } catch (const YException&) {
        // The tour ends with the engine whatever a restore reported.
    }
    tourWindow.reset();
}

// The tour owns the step. Each step is its own allocation, so the returned pointer stays valid
// when the vector grows.
YTourStep* YTour::AddStep(const YString& title, const YString& text)
{
    auto step = std::make_unique<YTourStep>();
    step->title = title;
    step->text = text;
    steps.push_back(std::move(step));
    return steps.back().get();
}

// Answers from the last recorded probe without probing again. The negative test comes first
// because the cast would turn -1 into a huge index.
bool YTour::WasAvailable(int32_t index) const
{
    return index >= 0 && size_t(index) < availability.size() && availability[size_t(index)] != 0;
}

// ----- holes and availability ---------------------------------------------------------------------

bool YTour::IsSeenControl(YControl* control)
{
    return control != nullptr && control->GetWindow() == &target && control->GetSize().x > 0 &&
           control->GetSize().y > 0 && control->IsShownInTree(true);
}

// Joins the visible parts of the step's controls and their companions into one rectangle, then
// adds the highlights as extra holes. The result is in window coordinates.
std::vector<YRect> YTour::ComputeHoles(YTourStep& step)
{
    std::vector<YRect> result;
    YRect united = NoRect;
    std::vector<YRect> extra;
    for (const auto& t : step.targets) {
        YControl* c = t->GetControl(target);
        if (!IsSeenControl(c))
            continue;
        Join(united, VisibleInWindow(*c));
        YControl* companion = c->GetCompanion();
        if (companion != nullptr && companion->GetSize().x > 0 && companion->GetSize().y > 0 &&
            companion->IsShownInTree(true))
            Join(united, VisibleInWindow(*companion));
        const YRect highlight = t->GetHighlightRect(target);
        if (IsValid(highlight))
            extra.push_back(highlight);
    }
    // Highlights alone light nothing: unless a target's control is seen, the step has no holes,
    // whatever its activators offer.
    if (!IsValid(united))
        return result;
    for (const auto& a : step.activators) {
        const YRect highlight = a->GetHighlightRect(target);
        if (IsValid(highlight))
            extra.push_back(highlight);
    }
    YStyles* style = target.GetScaledStyle();
    HoleList list{result, style != nullptr ? style->ScaleX(4) : 4, style != nullptr ? style->ScaleY(4) : 4,
                  YRect{0, 0, target.GetSize().x - 1, target.GetSize().y - 1}};
    // The union goes in first, so extras lying within it disappear. Extras are stretched towards
    // the ungrown union and grown afterwards, which makes the two overlap: a union from y 40 and
    // an extra stretched to y 39 become 36 and 43 with margins of 4.
    list.Add(united);
    for (const YRect& e : extra)
        list.Add(StretchTowards(e, united));
    return result;
}

// Predicts, without activating anything, whether the step's activations would bring the control
// into view. Every hidden control on the way up to the target must be a revealed control or the
// direct child of one. For a button on a hidden tab page, it suffices that a tab reveals that
// page.
bool YTour::CanReveal(YTourStep& step, YControl* control)
{
    if (control == nullptr || control->GetWindow() != &target)
        return false;
    std::vector<YControl*> revealed;
    for (const auto& a : step.activators)
        if (YControl* r = a->GetRevealedControl(target))
            revealed.push_back(r);
    for (const auto& t : step.targets)
        if (YControl* r = t->GetRevealedControl(target))
            revealed.push_back(r);
    auto isRevealed = [&](YControl* c) {
        return c != nullptr && std::find(revealed.begin(), revealed.end(), c) != revealed.end();
    };
    for (YControl* c = control; c != nullptr && c != &target; c = c->GetParent()) {
        if (c->IsVisible())
            continue;
        if (revealed.empty() || (!isRevealed(c) && !isRevealed(c->GetParent())))
            return false;
    }
    return true;
}

// A step without targets is always available and is shown centred. Otherwise one target is enough:
// lit already, able to activate, or revealable.
bool YTour::IsStepAvailable(YTourStep& step)
{
    if (step.targets.empty())
        return true;
    if (!ComputeHoles(step).empty())
        return true;
    for (const auto& t : step.targets) {
        if (t->CanActivate(target))
            return true;
        if (CanReveal(step, t->GetControlToReveal(target)))
            return true;
    }
    return false;
}

// ----- the life of a tour -------------------------------------------------------------------------

void YTour::Start(int32_t index)
{
    if (targetGone)
        return;
    // A running tour left without steps ends as completed; one that was not running sends no
    // event.
    if (steps.empty()) {
        if (running)
            EndTour(true);
        return;
    }
    // The setup runs once. Start on a running tour merely moves it to the given index.
    if (!running) {
        running = true;
        holes.clear();
        target.MessageHookEvent.Connect(this, &YTour::OnPointerHook);
        if (ControlWindow* window = target.GetControlWindow())
            window->SetOverlay(&overlay);
        target.Invalidate();
        timer->Start(TimerIntervalMs);
        if (!tourWindow)
            CreateTourWindow();
        // All steps are probed before the first is shown, so that its counter and the step menu
        // already know the total. GoToStep refreshes single entries later.
        availability.assign(steps.size(), 0);
        for (size_t i = 0; i < steps.size(); ++i)
            availability[i] = IsStepAvailable(*steps[i]) ? 1 : 0;
    }
    GoToStep(index, +1);
}

void YTour::Stop()
{
    if (!running)
        return;
    // Cleared before anything is torn down, so that handlers set off by the calls below find the
    // tour stopped and return.
    running = false;
    timer->Stop();
    target.MessageHookEvent.Disconnect(this);
    // Removes the overlay only if it is still this tour's own; one set by someone else since then
    // stays.
    if (ControlWindow* window = target.GetControlWindow(); window != nullptr && window->GetOverlay() == &overlay)
        window->SetOverlay(nullptr);
    target.Invalidate();
    holes.clear();
    if (windowShown) {
        windowShown = false;
        HideTourWindow();
    }
    // The reverse of ShowStep, which activates first and scrolls second: the bars are put back
    // while the revealed pages are still open.
    RestoreScrollPositions();
    UndoActivations();
}

void YTour::EndTour(bool completed)
{
    // Stop comes first, so receivers of the event find the window restored and may start the tour
    // again.
    Stop();
    TourEndedArgs args;
    args.sender = this;
    args.completed = completed;
    TourEnded.ExecuteImmediately(args);
}

// Skips unavailable steps in the direction of travel: with steps 0 and 2 available, Next from 0
// shows 2. Running off the end completes the tour, while running off the front does nothing, so
// Back on the first available step keeps it.
void YTour::GoToStep(int32_t index, int32_t direction)
{
    if (!running)
        return;
    const int32_t step = direction < 0 ? -1 : 1;
    const int32_t count = int32_t(steps.size());
    int32_t i = index;
    for (; i >= 0 && i < count; i += step) {
        const bool available = IsStepAvailable(*steps[size_t(i)]);
        availability[size_t(i)] = available ? 1 : 0;
        if (available) {
            ShowStep(i);
            return;
        }
    }
    if (i >= count)
        EndTour(true);
}

void YTour::FillTourWindow(const YTourStep& step, int32_t index)
{
    int32_t count = 0;
    int32_t position = 0;
    bool last = true;
    // Counts available steps only, with a position from zero. For availability 1, 0, 1, 1 and
    // index 2 the count is 3, the position 1, and the step is not the last.
    for (size_t i = 0; i < availability.size(); ++i) {
        if (availability[i] == 0)
            continue;
        ++count;
        if (int32_t(i) < index)
            ++position;
        if (int32_t(i) > index)
            last = false;
    }
    tourWindow->ShowStep(step, position, count, position == 0, last);
    // The window takes the size of its new content, smaller as well as larger, and its
    // controls are arranged at once: the focus goes only to a control with an area.
    tourWindow->AdaptSizeToContent(false);
    tourWindow->SetSizeWithMinimum(0, 0);
    tourWindow->ComputeAreas();
}

void YTour::ShowStep(int32_t index)
{
    current = index;
    YTourStep& step = *steps[size_t(index)];
    // Old activations go before new ones are made, except those whose key the new step also uses:
    // that step's own Activate takes over the same tab set or container.
    DeactivateStale(step);
    for (const auto& a : step.activators)
        RememberActivation(*a);
    for (const auto& t : step.targets)
        RememberActivation(*t);
    ScrollTargetIntoView();

    FillTourWindow(step, index);
    // A pinned window turns its last place into a user placement. Otherwise a drag lasts only for
    // the step in which it was made.
    if (PinnedFlag && windowShown && lastPlacement.IsValid()) {
        if (!userPlacement)
            SetUserPlacementFromLast();
    } else {
        userPlacement = false;
    }
    // Must follow the branch above, which reads the old value. An invalid placement keeps
    // DetectUserDrag from taking the resize for a drag and makes PlaceWindow set the rectangle
    // anew.
    lastPlacement = Placement();
    Update();
    // Set after the Update above, so the second scroll waits for a later one, when controls that
    // were just revealed may have their final layout.
    scrollPending = true;
    tourWindow->Refresh();
    tourWindow->Invalidate();
    if (!windowShown) {
        windowShown = true;
        ShowTourWindow();
    }
    tourWindow->next->SetFocus();
}

// Returns whether anything moved; OnTimer lets the timer sleep on false.
bool YTour::Update()
{
    if (!running)
        return false;
    bool changed = false;
    if (scrollPending) {
        scrollPending = false;
        ScrollTargetIntoView();
        changed = true;
    }
    std::vector<YRect> found = ComputeHoles(*steps[size_t(current)]);
    if (found != holes) {
        holes = std::move(found);
        target.Invalidate();
        changed = true;
    }
    // PlaceWindow stands first because the operator would otherwise skip it whenever changed is
    // already true.
    return PlaceWindow() || changed;
}

void YTour::OnTimer(EventArgument&)
{
    if (!running)
        return;
    YWindowSystem* system = SystemOf();
    // A target that is hidden or has lost its native window ends the tour as not completed.
    if (!target.HasNativeWindow() || system == nullptr || !system->IsWindowVisible(&target)) {
        EndTour(false);
        return;
    }
    // What moves the holes or the window reaches the GUI thread first (input, a layout's paint,
    // a configure, the tick of the timer that refreshes the tiles): until then the tick sleeps.
    if (!Update())
        timer->IdleUntilActivity();
}

// ----- activations and scrolling ------------------------------------------------------------------

void YTour::DeactivateStale(YTourStep& step)
{
    auto usesKey = [&](const void* key) {
        for (const auto& a : step.activators)
            if (a->GetActivationKey(target) == key)
                return true;
        for (const auto& t : step.targets)
            if (t->GetActivationKey(target) == key)
                return true;
        return false;
    };
    // Runs backwards so that erasing an entry does not shift those still to be visited, and so
    // that later activations are undone first. An entry is erased even when its Deactivate threw,
    // so it is not tried again.
    for (size_t i = activated.size(); i-- > 0;) {
        YTourTarget* done = activated[i];
        const void* key = done->GetActivationKey(target);
        if (key == nullptr || usesKey(key))
            continue;
        try {
            done->Deactivate(target);
        } catch (const YException&) {
            // Undoing is best effort: the control may have changed meanwhile.
        }
        activated.erase(activated.begin() + std::ptrdiff_t(i));
    }
}

void YTour::RememberActivation(YTourTarget& t)
{
    // Activate runs each time the step is shown, but the target is recorded once, so it is undone
    // once.
    if (t.Activate(target) && std::find(activated.begin(), activated.end(), &t) == activated.end())
        activated.push_back(&t);
}

void YTour::UndoActivations()
{
    // Last in, first out: an inner tab is undone before the outer one that made it reachable.
    for (size_t i = activated.size(); i-- > 0;) {
        try {
            activated[i]->Deactivate(target);
        } catch (const YException&) {
            // Undoing is best effort; the remaining activations are undone all the same.
        }
    }
    activated.clear();
}

void YTour::ScrollTargetIntoView()
{
    if (current < 0 || size_t(current) >= steps.size())
        return;
    YControl* control = nullptr;
    // Only the first seen target is scrolled to; the others may stay out of view.
    for (const auto& t : steps[size_t(current)]->targets) {
        YControl* c = t->GetControl(target);
        if (IsSeenControl(c)) {
            control = c;
            break;
        }
    }
    if (control == nullptr)
        return;
    for (YControl* a = control->GetParent(); a != nullptr; a = a->GetParent()) {
        ScrollerContainer* scroller = a->AsScrollerContainer();
        if (scroller == nullptr)
            continue;
        // A scroller is saved just once, before its first scroll, so that later steps do not
        // replace the position the user had left.
        const bool saved =
            std::any_of(savedScrolls.begin(), savedScrolls.end(), [&](const SavedScroll& s) { return s.control == a; });
        if (!saved)
            savedScrolls.push_back(
                SavedScroll{a, scroller, scroller->HorizontalBar ? scroller->HorizontalBar->GetScrollPosition() : 0,
                            scroller->VerticalBar ? scroller->VerticalBar->GetScrollPosition() : 0});
        scroller->EnsureVisible(control);
    }
}

void YTour::RestoreScrollPositions()
{
    for (size_t i = savedScrolls.size(); i-- > 0;) {
        const SavedScroll& s = savedScrolls[i];
        if (!target.Contains(s.control))
            continue;  // destroyed since: nothing to restore
        SetBarPosition(s.container->HorizontalBar, s.horizontal);
        SetBarPosition(s.container->VerticalBar, s.vertical);
    }
    savedScrolls.clear();
}

// ----- the tour window --------------------------------------------------------------------------

void YTour::CreateTourWindow()
{
    tourWindow = std::make_unique<YTourWindow>(target, *this);
    tourWindow->ClosedEvent.Connect(this, &YTour::OnTourWindowClosed);
}

void YTour::ShowTourWindow()
{
    YWindowSystem* system = SystemOf();
    // HideTourWindow closes the native window but keeps the object, so a restarted tour creates
    // the native window again here.
    if (!tourWindow->HasNativeWindow())
        tourWindow->CreateNativeWindow(
            YString("Tour"), {.position = tourWindow->GetPosition(), .size = tourWindow->GetSize(), .inTaskBar = false},
            &target);
    if (system != nullptr && tourWindow->HasNativeWindow())
        system->SetAnchor(tourWindow.get(), &target);
    tourWindow->ShowWindow();
}

void YTour::HideTourWindow()
{
    if (!tourWindow)
        return;
    // The keys the tour window had go back to the window it showed round (no window manager
    // may be there to hand them on).
    const bool hadTheKeys = tourWindow->TestFlag(ControlFlag::Active);
    // The anchor is released while the native window still exists, hence before CloseNativeWindow.
    if (YWindowSystem* system = SystemOf(); system != nullptr && tourWindow->HasNativeWindow())
        system->SetAnchor(tourWindow.get(), nullptr);
    tourWindow->HideWindow();
    tourWindow->CloseNativeWindow();
    if (hadTheKeys && !targetGone)
        target.Activate();
}

void YTour::OnTourWindowClosed(ControlEventArgs&)
{
    // The event is posted: a window hidden by Stop and shown again by a new start is not closed.
    if (running && tourWindow && !tourWindow->IsVisible())
        EndTour(false);
}

// ----- placement ----------------------------------------------------------------------------------

YPoint YTour::TargetOrigin()
{
    YWindowSystem* system = SystemOf();
    if (system != nullptr && target.HasNativeWindow()) {
        const YRect rect = system->GetWindowRect(&target);
        if (IsValid(rect))
            return YPoint{rect.x0, rect.y0};
    }
    return target.GetPosition();
}

YRect YTour::WorkArea()
{
    YWindowSystem* system = SystemOf();
    if (system == nullptr)
        return NoRect;
    return target.HasNativeWindow() ? system->GetWorkArea(&target) : system->GetWorkAreaAt(std::nullopt);
}

// Stores the bottom-left corner relative to the target, so steps of different heights keep the
// lower edge fixed. For origin (100, 100) and rectangle {150, 300, 349, 399} the offset is (50,
// 300); a window 140 high then goes to y 260 and still ends at 399.
void YTour::SetUserPlacementFromLast()
{
    userPlacement = true;
    userOffset =
        YPoint{lastPlacement.rect.x0 - lastPlacement.origin.x, lastPlacement.rect.y1 + 1 - lastPlacement.origin.y};
}

// Compares the window's real position with the one last set. If target and window both moved by
// 20, the offset is unchanged and this is no drag.
void YTour::DetectUserDrag(const YPoint& origin, const YPoint& size)
{
    YWindowSystem* system = SystemOf();
    if (!windowShown || !lastPlacement.IsValid() || system == nullptr || !tourWindow->HasNativeWindow())
        return;
    const YRect now = system->GetWindowRect(tourWindow.get());
    const YPoint lastOffset{lastPlacement.rect.x0 - lastPlacement.origin.x,
                            lastPlacement.rect.y0 - lastPlacement.origin.y};
    const bool moved = now.x0 != lastPlacement.rect.x0 || now.y0 != lastPlacement.rect.y0;
    // A window that moved with the target window keeps its offset: only a move of its own is the
    // user's.
    if (moved && YPoint{now.x0 - origin.x, now.y0 - origin.y} != lastOffset) {
        userPlacement = true;
        userOffset = YPoint{now.x0 - origin.x, now.y0 + size.y - origin.y};
    }
    // Records where the window really is, so that PlaceWindow compares its wish with the actual
    // position.
    lastPlacement.rect = YRect{now.x0, now.y0, now.x0 + size.x - 1, now.y0 + size.y - 1};
    lastPlacement.origin = origin;
}

bool YTour::PlaceWindow()
{
    if (!tourWindow)
        return false;
    // The window system's scale factors are 1 on this platform: screen pixels and the windows'
    // pixels agree, so no product with a scale is taken here.
    const YPoint o = TargetOrigin();
    const YRect work = WorkArea();
    const YPoint size = tourWindow->GetSize();
    YStyles* style = target.GetScaledStyle();
    const YPoint gap{style != nullptr ? style->ScaleX(8) : 8, style != nullptr ? style->ScaleY(8) : 8};
    // Must run before the placement is chosen, since a drag found here switches userPlacement on
    // for this same pass.
    DetectUserDrag(o, size);

    YPoint at;
    if (userPlacement) {
        at = YPoint{o.x + userOffset.x, o.y + userOffset.y - size.y};
    } else if (holes.empty()) {
        // Centres on the middle of the target's first and last pixel: for origin 100, width 800
        // and a window 300 wide, 999 / 2 - 150 gives 349.
        at = YPoint{(target.GetSize().x + 2 * o.x - 1) / 2 - size.x / 2,
                    (target.GetSize().y + 2 * o.y - 1) / 2 - size.y / 2};
    } else {
        at = PlaceBeside(MovedRect(SpotlightBounds(holes), o), size, gap, work);
    }
    // A user placement is clamped too, but userOffset stays as it was, so the window returns to
    // its place once there is room.
    at = ClampInto(at, size, work);
    const YRect placed{at.x, at.y, at.x + size.x - 1, at.y + size.y - 1};
    if (placed != lastPlacement.rect || o != lastPlacement.origin) {
        tourWindow->SetWindowRect(placed);
        lastPlacement.rect = placed;
        lastPlacement.origin = o;
        return true;
    }
    return false;
}

// ----- handlers -----------------------------------------------------------------------------------

void YTour::OnSkip()
{
    if (running)
        EndTour(false);
}

void YTour::OnBack()
{
    GoToStep(current - 1, -1);
}

void YTour::OnNext()
{
    GoToStep(current + 1, +1);
}

void YTour::OnCounter()
{
    ShowStepMenu();
}

void YTour::OnPin()
{
    if (PinnedFlag && windowShown && lastPlacement.IsValid() && !userPlacement)
        SetUserPlacementFromLast();
}

// While the tour runs every key message is reported as handled, not just the three keys with a
// meaning here. This includes the Escape that has just ended the tour.
bool YTour::FilterKey(const ControlMessage& message)
{
    if (!running)
        return false;
    if (message.type == MessageKeyDown) {
        if (message.key == KeyEscape)
            EndTour(false);
        else if (message.key == KeyLeft)
            OnBack();
        else if (message.key == KeyRight)
            OnNext();
    }
    return true;
}

void YTour::FilterPointer(MessageHookArgs& args)
{
    if (!running || !IsPress(args.message.type))
        return;
    // Holes and message are both in window coordinates. Outside the holes the type is overwritten,
    // so the message no longer counts as a press.
    if (!IsInside(holes, args.message.x, args.message.y))
        args.message.type = -1;
}

// ----- the step menu ------------------------------------------------------------------------------

std::vector<YTour::StepMenuEntry> YTour::GetStepMenuEntries() const
{
    // Numbers the available steps from 1 and marks repeated titles, ignoring case: "Files", an
    // empty title and "files" give "1. Files", "2. Step" and "3. files (2)". The labels are kept
    // without number or suffix, so that repeats compare equal.
    std::vector<StepMenuEntry> entries;
    std::vector<YString> labels;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!WasAvailable(int32_t(i)))
            continue;
        YString label = steps[i]->title.IsEmpty() ? YString("Step") : steps[i]->title;
        int32_t same = 1;
        for (const YString& earlier : labels)
            if (earlier.EqualsNoCase(label))
                ++same;
        labels.push_back(label);
        YString text = YFormatter(YString("{0}. {1}")).Arg(int32_t(labels.size())).Arg(label).Result();
        if (same > 1)
            text = YFormatter(YString("{0} ({1})")).Arg(text).Arg(same).Result();
        entries.push_back(StepMenuEntry{int32_t(i), text, int32_t(i) == current});
    }
    return entries;
}

void YTour::ShowStepMenu()
{
    if (!running || !tourWindow || tourWindow->GetGuiModule() == nullptr)
        return;
    auto* menu = new PopupList(tourWindow.get(), YString("Menu"));
    MakeCurrentPopup(*menu);
    for (const StepMenuEntry& entry : GetStepMenuEntries()) {
        // The current step carries the check mark in the icon column; the others show nothing.
        auto* item = new PopupListItem(entry.text, entry.current ? StdIcon::Ok : StdIcon::NoIcon, entry.step,
                                       TextWeight::Normal);
        item->SetCheckState(entry.current ? 1 : 0);
        menu->AddItem(item);
    }
    menu->choiceEvent.Connect(this, &YTour::OnStepMenu);
    menu->Open();
    menu->ShowModeless();
}

void YTour::OnStepMenu(PopupChoiceArgs& args)
{
    const int64_t j = args.value;
    if (j < 0 || j >= int64_t(steps.size()) || j == current)
        return;
    // The direction follows the jump, so if the chosen step is no longer available the search goes
    // on away from the current one.
    GoToStep(int32_t(j), j < current ? -1 : +1);
}
