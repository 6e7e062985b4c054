/*
 * Shows progress as a centred percentage text. The range and value sit in one snapshot under
 * snapshotLock, which the setters change from the GUI thread or another one before they ask for a
 * repaint. A call on the GUI thread goes straight to PacedRepaint; one from another thread posts a
 * request to the event dispatcher, and further changes join a request still waiting. PacedRepaint
 * limits how often painting happens and records a skipped repaint in repaintOwed, which a later
 * unchanged SetValue or SetRange tries to make good.
 */
#include "controls/standard/YProgressBar.h"

#include "controls/StyleElements.h"
#include "controls/standard/FiniteNumbers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/FloatConversion.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/YFont.h"
#include "graphics/software/BlendRules.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

constexpr double SameValue = 1e-10;

// The negated comparison makes NaN count as different, since a comparison with NaN is false.
bool Differs(double a, double b)
{
    return !(std::fabs(a - b) < SameValue);
}

}  // namespace

YProgressBar::YProgressBar(YControl* parent, const YString& id, double minimum, double maximum) : YControl(parent, id)
{
    snapshot = Snapshot{minimum, maximum, minimum};
    SetControlType(ControlKind::ProgressBar);
    SetLayoutRatio(LayoutAxis::Y, 0);
    SetFlag(ControlFlag::tabstop, false);
    SetFlag(ControlFlag::ShowsHoverState, false);
    SetFlag(ControlFlag::ParentCursor, true);
    SetFlag(ControlFlag::UpperCaseText, false);
    // Pacing counts from construction, so a paced change within the first RepaintIntervalMs is
    // owed, not painted.
    lastRepaint = Now();
    repaintRequest.Connect(this, &YProgressBar::OnRepaintRequest);
}

YProgressBar::~YProgressBar() = default;

uint32_t YProgressBar::Now() const
{
    YWindows* windows = GetGuiObject();
    auto* system = windows == nullptr ? nullptr : dynamic_cast<YNativeWindowSystem*>(windows->GetWindowSystem());
    return system != nullptr ? system->GetDisplay().Now() : platform::GetSystemMillisecondClock().Now();
}

void YProgressBar::LoadProperties(YElement& node)
{
    YControl::LoadProperties(node);
    std::lock_guard<std::mutex> hold(snapshotLock);
    ReadFiniteDouble(node, YKey("min"), snapshot.minimum);
    ReadFiniteDouble(node, YKey("max"), snapshot.maximum);
    ReadFiniteDouble(node, YKey("value"), snapshot.value);
}

YProgressBar::Snapshot YProgressBar::GetSnapshot() const
{
    std::lock_guard<std::mutex> hold(snapshotLock);
    return snapshot;
}

// Not clamped: in the range 0 to 10, 15 gives 1.5. A reversed range works too: from 10 to 0, 4
// gives -6 / -10 = 0.6.
double YProgressBar::GetFraction(double x) const
{
    const Snapshot range = GetSnapshot();
    const double span = range.maximum - range.minimum;
    // An empty range counts as complete, which also avoids dividing by zero.
    if (std::fabs(span) < SameValue)
        return 1;
    return (x - range.minimum) / span;
}

int32_t YProgressBar::Percentage(const Snapshot& shown)
{
    const double span = shown.maximum - shown.minimum;
    if (std::fabs(span) < SameValue)
        return 100;
    // In the range 0 to 8, the value 2 gives 200 / 8 = 25, and 12 gives 150.
    return RoundToInt32(100 * (shown.value - shown.minimum) / span);
}

YString YProgressBar::PercentageText(const Snapshot& shown)
{
    return YString::FromLatin1((std::to_string(Percentage(shown)) + "%").c_str());
}

// ----- setters ---------------------------------------------------------------------------------

void YProgressBar::SetValue(double value, Repaint repaint)
{
    bool changed = false;
    {
        // The lock must end before the repaint request: Paint locks the same non-recursive mutex
        // through GetSnapshot.
        std::lock_guard<std::mutex> hold(snapshotLock);
        changed = Differs(value, snapshot.value);
        if (changed)
            snapshot.value = value;
    }
    if (changed)
        RequestRepaint(repaint);
    else
        RepaintIfOwed();
}

double YProgressBar::AddValue(double delta, Repaint repaint)
{
    double sum;
    {
        // Reading and storing under one lock keeps concurrent additions from losing each other's
        // steps.
        std::lock_guard<std::mutex> hold(snapshotLock);
        sum = snapshot.value + delta;
        if (!Differs(sum, snapshot.value))
            return sum;
        snapshot.value = sum;
    }
    RequestRepaint(repaint);
    return sum;
}

void YProgressBar::SetRange(double minimum, double maximum, double value, Repaint repaint)
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> hold(snapshotLock);
        // Compared before the stores below overwrite the old range.
        changed =
            Differs(minimum, snapshot.minimum) || Differs(maximum, snapshot.maximum) || Differs(value, snapshot.value);
        snapshot.minimum = minimum;
        snapshot.maximum = maximum;
        if (Differs(value, snapshot.value))
            snapshot.value = value;
    }
    if (changed)
        RequestRepaint(repaint);
    else
        RepaintIfOwed();
}

void YProgressBar::RepaintIfOwed()
{
    if (repaintOwed.load())
        RequestRepaint(Repaint::Paced);
}

// ----- repainting ------------------------------------------------------------------------------

void YProgressBar::RequestRepaint(Repaint repaint)
{
    if (IsGuiThread()) {
        PacedRepaint(repaint, Events::Run);
        return;
    }
    // Set before requestPending is tested, so that a request already waiting picks up the force.
    if (repaint == Repaint::Forced)
        requestForced = true;
    if (requestPending.exchange(true))
        return;  // the waiting request shows this snapshot too
    EventArgument args;
    args.sender = this;
    repaintRequest.Post(&GetGlobalEventDispatcher(), args);
}

void YProgressBar::OnRepaintRequest(EventArgument&)
{
    // Cleared before the snapshot is painted: a change arriving from now on posts a new request
    // and is not lost.
    requestPending = false;
    const bool forced = requestForced.exchange(false);
    PacedRepaint(forced ? Repaint::Forced : Repaint::Paced, Events::Running);
}

void YProgressBar::PacedRepaint(Repaint repaint, Events events)
{
    int32_t expected = 0;
    // Also stops re-entry, as when an event handled by ProcessEvents below sets the value again.
    if (!busy.compare_exchange_strong(expected, 1)) {
        // The repaint in progress may have read the snapshot before this change reached it.
        repaintOwed = true;
        return;
    }
    // Frees busy on every way out, including the early return for pacing.
    struct Release {
        std::atomic<int32_t>& flag;
        ~Release() { flag = 0; }
    } release{busy};
    const uint32_t now = Now();
    const uint32_t elapsed = now - lastRepaint;
    // Survives the clock's wrap: from 4294967290 to 5, elapsed is 11. A clock reading 3 behind
    // lastRepaint gives 4294967293, whose distance is 3.
    const uint32_t since = std::min(elapsed, uint32_t(0) - elapsed);  // the wrap-around distance
    if (repaint == Repaint::Paced && since < RepaintIntervalMs) {
        repaintOwed = true;
        return;
    }
    lastRepaint = now;
    // Cleared before painting, so a change that comes in meanwhile can set it again.
    repaintOwed = false;
    NoteInvalid();  // handed to the window system below
    YWindows* windows = GetGuiObject();
    // Only a direct call runs events; a posted request is already being handled as one.
    if (events == Events::Run && windows != nullptr)
        windows->ProcessEvents();
    UpdateWindow();
}

// ----- measuring, painting, help ---------------------------------------------------------------

void YProgressBar::GetContentSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (YFont* font = GetFont()) {
        // Measured for the widest usual text, so the size does not change as progress advances.
        const auto extent = font->GetTextExtent(YString("100%"));
        width = extent.first;
        height = extent.second;
    }
}

void YProgressBar::Paint(YDrawer& drawer)
{
    YFont* font = GetFont();
    YStyles* style = GetScaledStyle();
    if (font == nullptr || style == nullptr)
        return;
    YColor color = drawer.GetColor(StyleColor::Shape);
    const uint32_t opacity = uint32_t(std::clamp(style->GetMetric(StyleMetric::UnitAlphaProgressBar), 0, 255));
    // Adding 1 lets full alpha keep the opacity exact: 256 * 128 >> 8 = 128.
    const uint32_t alpha = (((color >> 24) + 1) * opacity) >> 8;
    color = (alpha << 24) | (color & 0x00FFFFFFu);
    drawer.AlignedTextOut(*font, GetClientArea(), PercentageText(GetSnapshot()), TextLayout::SingleLineCentered, color,
                          BlendModeAlphaBlend);
}

void YProgressBar::BuildHelpText(YElement& element)
{
    YControl::BuildHelpText(element);
    element.SetAttribute("controlname", YVariant(YString("Progress-bar")));
    element.SetAttribute("control",
                         YVariant(YString("Progress bar shows the state during a time-consuming operation. The "
                                          "operation is finished when the progress percentage reaches 100%.")));
}

void YProgressBar::Describe(ControlElement& element)
{
    YControl::Describe(element);
    element.fraction = GetFraction(GetSnapshot().value);
}
