// The layout pass of a control (minimal sizes bottom-up, areas top-down) and its geometry: the
// placement in a layout's rectangle, the size setters, the effective border and the resizable
// flags.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "controls/YControl.h"
#include "controls/YLayout.h"
#include "gui/WindowSystem.h"

namespace {

// A MaximalSize of this value on an axis means no limit there. It is compared before scaling, so
// the marker itself is never scaled.
constexpr int32_t Unlimited = 2147483647;

// Sizes, borders and positions come from outside text (element nodes): every sum is taken in 64
// bits and saturated to int32, so no tree of values overflows.
int32_t Clamp32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The parameters are 64 bits wide so that callers can negate or double a value before the sum:
// Add(2147483647, 1) gives 2147483647 instead of wrapping.
int32_t Add(int64_t a, int64_t b)
{
    return Clamp32(a + b);
}

YPoint Max(const YPoint& a, const YPoint& b)
{
    return YPoint{std::max(a.x, b.x), std::max(a.y, b.y)};
}

int32_t ScaleX(YStyles* style, int32_t value)
{
    return style != nullptr ? style->ScaleX(value) : value;
}

int32_t ScaleY(YStyles* style, int32_t value)
{
    return style != nullptr ? style->ScaleY(value) : value;
}

// The control's extent along an axis for the given length along the other: the plastic
// conversion without the border.
int32_t Convert(YControl& control, LayoutAxis along, int32_t length)
{
    return control.PlasticConversion(along, length);
}

// Rounds to the nearest integer, halves away from zero, saturated to int32.
int32_t RoundAway(double value)
{
    // NaN is the one value that differs from itself. It and the out-of-range values are handled
    // before the cast, because converting them to int32_t is undefined. For ordinary values 2.5
    // gives 3 and -2.5 gives -3.
    if (!(value == value))
        return 0;
    double r = std::round(value);
    if (r >= 2147483647.0)
        return Unlimited;
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    return int32_t(r);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Sizes
// ---------------------------------------------------------------------------------------------

YPoint YControl::GetEffectiveSize()
{
    if (!IsCollapsed())
        return Size;
    // Collapsing replaces the height but keeps a larger width: Size 200 x 100 with CollapsedSize
    // 80 x 20 gives 200 x 20.
    return YPoint{std::max(Size.x, CollapsedSize.x), CollapsedSize.y};
}

// Measures bottom-up: the children finish first, because the layouts, the client control and the
// free children are then read through their fresh sizes. The layouts' needs are kept in two parts,
// border for the fixed and content for the flexible one, and are joined when the outer size is
// built. MinimalSize is stored before the control's own size is derived from it.
void YControl::RecalcLayout()
{
    UpdateEffectiveBorder();
    YStyles* style = GetScaledStyle();
    if (style != nullptr)
        style->CreateCaptionControls(this);
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        Children[i]->RecalcLayout();

    const bool useLayouts = Flags.Test(ControlFlag::UseLayouts);
    YPoint border{0, 0};
    YPoint content{0, 0};
    LayoutAccumulators measured;
    if (useLayouts) {
        for (int32_t i = 0; i < Layouts.GetCount(); ++i)
            Layouts[i]->MeasureMinimum(this, measured);
        border = YPoint{measured.fixedWidth, measured.fixedHeight};
        content = YPoint{measured.flexibleWidth, measured.flexibleHeight};
    }
    // MinClientSize covers the fixed parts of the layouts too, so these are taken off first: a
    // scaled minimum of 100 with a border of 30 asks for 70 of content. Zero means no minimum on
    // that axis.
    if (MinClientSize.x != 0)
        content.x = std::max({content.x, Add(ScaleX(style, MinClientSize.x), -int64_t(border.x)), 0});
    if (MinClientSize.y != 0)
        content.y = std::max({content.y, Add(ScaleY(style, MinClientSize.y), -int64_t(border.y)), 0});

    // Becomes true when a client control or a free child lies in the middle of the layouts; their
    // margins are then kept.
    bool inside = false;
    if (useLayouts && ClientControl != nullptr && ClientControl->IsVisible()) {
        content = ContentAroundClient(*ClientControl, content);
        inside = true;
    }
    // If several visible children have InputOverride, the last one is taken. Its minimal size
    // later becomes a lower bound for the outer size.
    YControl* floorChild = nullptr;
    for (int32_t i = 0; i < Children.GetCount(); ++i) {
        YControl* child = Children[i];
        if (child->IsVisible() && child->Flags.Test(ControlFlag::InputOverride))
            floorChild = child;
    }
    if (Flags.Test(ControlFlag::SizeIncludesChildren) && CoverFreeChildren(content))
        inside = true;
    // AddOwnContent has to stand first in the condition, since it also enlarges content; behind a
    // test of inside it would be skipped. With nothing in the middle, the layouts' margins
    // separate nothing and are taken off.
    if (!AddOwnContent(content) && !inside) {
        border.x = Clamp32(int64_t(border.x) - measured.marginLeft - measured.marginRight);
        border.y = Clamp32(int64_t(border.y) - measured.marginTop - measured.marginBottom);
    }

    TakeMinimalSize(OuterSize(style, YPoint{Add(border.x, content.x), Add(border.y, content.y)}, floorChild));
    if (Flags.Test(ControlFlag::SizeFromLayout))
        SizeFromMinimalSize();
}

// Runs the measurement with arranging set on this control and its parent. SetSize then does not
// invalidate the parent's tree again for a size change that belongs to the running pass.
void YControl::RecalcLayoutWithinPass()
{
    struct Arranging {
        bool* flag;
        bool before;
        explicit Arranging(bool* f) : flag(f), before(f != nullptr && *f)
        {
            if (flag != nullptr)
                *flag = true;
        }
        // Puts back the earlier value rather than false, so a call nested in another pass leaves
        // that pass marked. This also holds when RecalcLayout throws.
        ~Arranging()
        {
            if (flag != nullptr)
                *flag = before;
        }
    } own(&arranging), parent(Parent != nullptr ? &Parent->arranging : nullptr);
    RecalcLayout();
}

// The margin counts on both sides: a client minimum of 100 x 50 with a margin of 5 needs 110 x 60.
// ComputeAreas takes the same margin off again when it places the client.
YPoint YControl::ContentAroundClient(YControl& client, YPoint content)
{
    if (client.IsPlastic()) {
        content = FitPlasticClient(client, content);
    } else {
        content = Max(content, client.IsCollapsed() ? client.CollapsedSize : client.MinimalSize);
    }
    content.x = Add(content.x, 2 * int64_t(client.ClientMargin.x));
    content.y = Add(content.y, 2 * int64_t(client.ClientMargin.y));
    return content;
}

bool YControl::CoverFreeChildren(YPoint& content)
{
    // Free children (placed by no layout, not the client control, not overlays) keep their
    // positions; the content covers them. Children placed by a layout are measured by it: their
    // positions come from the last arrange and would keep the control from ever shrinking.
    bool covered = false;
    for (int32_t i = 0; i < Children.GetCount(); ++i) {
        YControl* child = Children[i];
        if (!child->IsVisible() || child == ClientControl || child->OwnerLayout != nullptr ||
            child->Flags.Test(ControlFlag::overlaycontrol))
            continue;
        YPoint extent = child->GetEffectiveSize();
        // A free child's position counts from the client area's origin, so position plus extent is
        // the content it needs: a 50 x 20 child at (30, 40) needs 80 x 60. The scroll offset is
        // left out.
        content = Max(content, YPoint{Add(child->Position.x, extent.x), Add(child->Position.y, extent.y)});
        covered = true;
    }
    return covered;
}

// Enlarges content by the control's own content and tells whether that content has an extent on
// both axes. In the plasticadaptsize case the answer is false, even though content may have grown.
bool YControl::AddOwnContent(YPoint& content)
{
    YPoint own{content.x, 0};
    const bool adapt = Flags.Test(ControlFlag::plasticadaptsize);
    if (adapt) {
        YPoint fitted = content;
        FitPlasticSize(fitted.x, fitted.y);
        content = Max(content, fitted);
    } else {
        GetContentSize(own.x, own.y);
        content = Max(content, own);
    }
    return !adapt && own.x != 0 && own.y != 0;
}

// The order decides which bound wins. The caption size is applied before the style adds its
// borders, the collapsed size and floorChild's minimum after that, and MaximalSize last, so the
// maximum overrides every floor before it.
YPoint YControl::OuterSize(YStyles* style, YPoint total, YControl* floorChild)
{
    YPoint outer = total;
    if (style != nullptr) {
        total = Max(total, style->GetCaptionSize(this));
        outer = style->GetOuterSize(this, total, false);
    }
    if (IsCollapsed()) {
        CollapsedSize = StyleCollapsedSize();
        outer = Max(outer, CollapsedSize);
    }
    if (floorChild != nullptr)
        outer = Max(outer, floorChild->MinimalSize);
    AdjustMinimalSize(outer);
    if (MaximalSize.x != Unlimited)
        outer.x = std::min(outer.x, ScaleX(style, MaximalSize.x));
    if (MaximalSize.y != Unlimited)
        outer.y = std::min(outer.y, ScaleY(style, MaximalSize.y));
    return outer;
}

// The two axes follow their own flags, and FixedMinimalSize holds both. The ratio is taken from
// whatever MinimalSize holds afterwards, including one that was fixed.
void YControl::TakeMinimalSize(const YPoint& outer)
{
    if (!Flags.Test(ControlFlag::FixedMinimalSize)) {
        if (Flags.Test(ControlFlag::AutoMinimalWidth))
            MinimalSize.x = outer.x;
        if (Flags.Test(ControlFlag::AutoMinimalHeight))
            MinimalSize.y = outer.y;
    }
    if (Flags.Test(ControlFlag::RatioFromMinimalSize))
        LayoutRatio = MinimalSize;
}

// Without the WidthIsMinimal and HeightIsMinimal flags the size can grow here but not shrink: Size
// 300 x 10 with MinimalSize 100 x 40 gives 300 x 40, and with WidthIsMinimal 100 x 40. A window
// that takes resizability from its content falls back to the minimum on each axis that cannot be
// resized.
void YControl::SizeFromMinimalSize()
{
    YPoint size{Flags.Test(ControlFlag::WidthIsMinimal) || Size.x < MinimalSize.x ? MinimalSize.x : Size.x,
                Flags.Test(ControlFlag::HeightIsMinimal) || Size.y < MinimalSize.y ? MinimalSize.y : Size.y};
    if (IsWindow() && !Flags.Test(ControlFlag::KeepNonResizableSize) && Flags.Test(ControlFlag::ResizableFromContent)) {
        int32_t resizable = GetResizableFlags();
        if ((resizable & 1) == 0)
            size.x = MinimalSize.x;
        if ((resizable & 2) == 0)
            size.y = MinimalSize.y;
    }
    SetSize(size.x, size.y);
}

YPoint YControl::FitPlasticClient(YControl& client, const YPoint& content)
{
    // Width for a given height and height for a given width, each from the larger of the
    // client's minimal size and the content so far; the candidate that grows the content least.
    YPoint start = Max(client.MinimalSize, content);
    YPoint byWidth{start.x, Convert(client, LayoutAxis::X, start.x)};
    YPoint byHeight{Convert(client, LayoutAxis::Y, start.y), start.y};
    YPoint a = Max(content, byWidth);
    YPoint b = Max(content, byHeight);
    // Growth is the sum over both axes, and a tie goes to the fit by width. With content 100 x 50,
    // a result of 100 x 120 grows by 70 and one of 150 x 80 by 80, so the first is taken.
    int64_t growA = int64_t(a.x - content.x) + (a.y - content.y);
    int64_t growB = int64_t(b.x - content.x) + (b.y - content.y);
    return growA <= growB ? a : b;
}

YPoint YControl::StyleCollapsedSize()
{
    YStyles* style = GetScaledStyle();
    return style != nullptr ? style->GetCaptionSize(this) : YPoint{0, 0};
}

// ComputeVisibleArea reads the parent's visible, layout and client areas, so a parent has to be
// updated before its children.
void YControl::UpdateVisualState()
{
    UpdateEffectiveBorder();
    if (YStyles* style = GetScaledStyle())
        style->CreateCaptionControls(this);
    Flags.Set(ControlFlag::Prepared, true);
    ComputeAreas();
    ComputeVisibleArea();
}

void YControl::ComputeVisibleArea()
{
    YPoint size = GetEffectiveSize();
    // Rectangles include their last pixel, hence the -1: a width of 100 runs from 0 to 99.
    YRect own{0, 0, Add(size.x, -1), Add(size.y, -1)};
    if (Parent == nullptr) {
        VisibleArea = own;
        return;
    }
    YPoint offset = GetOffsetInParent();
    YRect placed = IntersectRect(MovedRect(own, offset), Parent->VisibleArea);
    // Chooses the parent area that clips this control. The parent's VisibleArea has been applied
    // already, so a visible area lies inside its parent's in all three cases; the origin lag
    // relies on this.
    if (Flags.Test(ControlFlag::overlaycontrol) || (OwnerLayout != nullptr && OwnerLayout->outsideFrame)) {
        // Placed over the parent's whole area, or in a band outside its frame.
    } else if (IsLaidOut()) {
        placed = IntersectRect(placed, Parent->LayoutArea);
    } else {
        placed = IntersectRect(placed, Parent->ClientArea);
    }
    // Back to the control's own coordinates: placed at 180 to 199 with an offset of 180, the
    // visible part is 0 to 19.
    VisibleArea = YRect{Add(placed.x0, -int64_t(offset.x)), Add(placed.y0, -int64_t(offset.y)),
                        Add(placed.x1, -int64_t(offset.x)), Add(placed.y1, -int64_t(offset.y))};
    // Out of sight is one rectangle wherever the control lies, so that a subtree out of sight
    // keeps the same areas when it moves (UpdatePlacement).
    if (VisibleArea.IsEmpty())
        VisibleArea = NoRect;
}

// The ancestors are settled once at the top. The recursion below can read the parent's
// WindowOrigin directly, because that parent was placed just before.
void YControl::UpdatePlacement()
{
    SettleParentOrigin();
    PlaceFromParent();
}

// Works together with GetWindowOrigin: asking the parent for its origin climbs while the ancestors
// are out of sight, and on the way back each one hands its lag one level down until this control's
// origin is current.
void YControl::SettleParentOrigin()
{
    if (Parent == nullptr)
        return;
    Parent->GetWindowOrigin();
    Parent->PushOriginLag();
}

void YControl::PlaceFromParent()
{
    if (!Flags.Test(ControlFlag::Visible))
        return;
    // The old origin and the old visibility are read before both are overwritten; the difference
    // of the origins is what the children will lag by. A move from y 500 to 460 adds -40 to
    // OriginLag.y.
    const YPoint before = WindowOrigin;
    const bool outOfSight = VisibleArea.IsEmpty();
    WindowOrigin = YPoint{0, 0};
    if (Parent != nullptr) {
        const YPoint offset = GetOffsetInParent();
        WindowOrigin = YPoint{Add(Parent->WindowOrigin.x, offset.x), Add(Parent->WindowOrigin.y, offset.y)};
    }
    ComputeVisibleArea();
    if (outOfSight && VisibleArea.IsEmpty()) {
        // Out of sight before and after: every visible area below stays empty (each lies inside
        // its parent's), and the origins below move as this one did. They are moved when they
        // are asked for or come into sight: a long grid's tiles off screen cost a step each, not
        // a pass over their contents.
        if (Children.GetCount() > 0)
            OriginLag = YPoint{Add(OriginLag.x, Add(WindowOrigin.x, -int64_t(before.x))),
                               Add(OriginLag.y, Add(WindowOrigin.y, -int64_t(before.y)))};
        return;
    }
    // Clears a lag left from the time out of sight. The children are placed afresh below, and a
    // lag still standing would later be added to their new origins a second time.
    PushOriginLag();
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        Children[i]->PlaceFromParent();
}

// Moves the lag down by one level. The children's origins become current, while their own children
// stay behind and the amount is added to each child's OriginLag.
void YControl::PushOriginLag()
{
    if (OriginLag.x == 0 && OriginLag.y == 0)
        return;
    for (int32_t i = 0; i < Children.GetCount(); ++i) {
        YControl* child = Children[i];
        if (!child->Flags.Test(ControlFlag::Visible))
            continue;  // a hidden subtree's origins are placed again when it shows
        child->WindowOrigin = YPoint{Add(child->WindowOrigin.x, OriginLag.x), Add(child->WindowOrigin.y, OriginLag.y)};
        if (child->Children.GetCount() > 0)
            child->OriginLag = YPoint{Add(child->OriginLag.x, OriginLag.x), Add(child->OriginLag.y, OriginLag.y)};
    }
    OriginLag = YPoint{0, 0};
}

YPoint YControl::GetWindowOrigin()
{
    // Only a control out of sight can lie below a lagging one: each visible area lies inside its
    // parent's, and a control that comes into sight hands its lag on. The ancestors settle from
    // the topmost one out of sight down.
    if (VisibleArea.IsEmpty())
        SettleParentOrigin();
    return WindowOrigin;
}

// Works from the outside in: style rectangles, bands outside the frame, the origin in the window,
// then the layouts and the client control in what remains. A hidden control keeps its old areas.
void YControl::ComputeAreas()
{
    if (!Flags.Test(ControlFlag::Visible))
        return;
    YStyles* style = GetScaledStyle();
    YPoint size = GetEffectiveSize();
    YRect active{0, 0, Add(size.x, -1), Add(size.y, -1)};
    YRect client = active;
    if (style != nullptr)
        style->GetContentRects(this, active, client);
    AdjustAreas(active, client);
    // Layouts outside the frame take their bands of the whole control first; the frame, the
    // active and the client areas lie inside what they leave.
    FrameBands = YRect{0, 0, 0, 0};
    if (Flags.Test(ControlFlag::UseLayouts)) {
        const YRect whole{0, 0, Add(size.x, -1), Add(size.y, -1)};
        YRect rest = whole;
        for (int32_t i = 0; i < Layouts.GetCount(); ++i)
            if (Layouts[i]->outsideFrame)
                rest = Layouts[i]->Arrange(this, rest);
        // FrameBands holds four thicknesses in a YRect, not a rectangle: left, top, right and
        // bottom. A control of 200 x 100 whose layout takes 20 at the top leaves y 20 to 99, which
        // gives (0, 20, 0, 0).
        FrameBands = YRect{Add(rest.x0, -int64_t(whole.x0)), Add(rest.y0, -int64_t(whole.y0)),
                           Add(whole.x1, -int64_t(rest.x1)), Add(whole.y1, -int64_t(rest.y1))};
        const auto inset = [this](const YRect& r) {
            return YRect{Add(r.x0, FrameBands.x0), Add(r.y0, FrameBands.y0), Add(r.x1, -int64_t(FrameBands.x1)),
                         Add(r.y1, -int64_t(FrameBands.y1))};
        };
        active = inset(active);
        client = inset(client);
    }
    ActiveArea = active;
    ClientArea = client;
    // The laid-out children show inside the client area; those in the bands outside the frame
    // anywhere in the whole control.
    LayoutArea = client;

    WindowOrigin = YPoint{0, 0};
    if (Parent != nullptr) {
        SettleParentOrigin();
        YPoint offset = GetOffsetInParent();
        WindowOrigin = YPoint{Add(Parent->WindowOrigin.x, offset.x), Add(Parent->WindowOrigin.y, offset.y)};
    }
    PushOriginLag();  // the children are placed from this origin; their own children lag on
    // Refreshed before the layouts run, because a collapsed child's effective size is taken from
    // CollapsedSize when it is placed.
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        if (Children[i]->IsCollapsed())
            Children[i]->CollapsedSize = Children[i]->StyleCollapsedSize();
    if (!Flags.Test(ControlFlag::UseLayouts))
        return;
    // While arranging is set, a laid-out child that changes size does not invalidate this
    // control's tree. The guard restores the earlier value, also when a layout throws.
    struct ArrangingGuard {
        bool& flag;
        bool before;
        ~ArrangingGuard() { flag = before; }
    } guard{arranging, arranging};
    arranging = true;
    // ClientArea shrinks to what the layouts leave, while LayoutArea keeps the full area from
    // before. The laid-out children are clipped to LayoutArea and would be cut away by the smaller
    // one.
    ClientArea = ArrangeLayouts(ClientArea);
    ActiveArea = IntersectRect(ActiveArea, ClientArea);
    if (ClientControl != nullptr) {
        const YPoint& margin = ClientControl->ClientMargin;
        // With a margin of 5, a client area from 0 to 99 becomes 5 to 94.
        ClientControl->PlaceInRect(YRect{Add(ClientArea.x0, margin.x), Add(ClientArea.y0, margin.y),
                                         Add(ClientArea.x1, -int64_t(margin.x)),
                                         Add(ClientArea.y1, -int64_t(margin.y))});
    }
}

// Each layout gets the area its predecessor left, so the order in Layouts decides who takes the
// outer parts. Those outside the frame were served by ComputeAreas.
YRect YControl::ArrangeLayouts(const YRect& client)
{
    YRect area = client;
    for (int32_t i = 0; i < Layouts.GetCount(); ++i)
        if (!Layouts[i]->outsideFrame)
            area = Layouts[i]->Arrange(this, area);
    return area;
}

// The whole control less its bands: 200 x 100 with bands (0, 20, 0, 0) gives x 0 to 199 and y 20
// to 99.
YRect YControl::GetFrameRect()
{
    const YPoint extent = GetEffectiveSize();
    return YRect{FrameBands.x0, FrameBands.y0, Add(int64_t(extent.x) - 1, -int64_t(FrameBands.x1)),
                 Add(int64_t(extent.y) - 1, -int64_t(FrameBands.y1))};
}

// SizeFromMinimalSize normally keeps a size above the minimum, so client controls could not shrink
// in the next pass without this zero. Size is written directly: nothing is invalidated and
// OnSizeChanged is not called.
void YControl::ResetClientSizes()
{
    if (Flags.Test(ControlFlag::IsClientControl) && Flags.Test(ControlFlag::SizeFromLayout))
        Size = YPoint{0, 0};
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        Children[i]->ResetClientSizes();
}

// Zeroing Size lets the pass arrive at the minimal size. With grow, neither axis ends below its
// earlier extent: 300 x 50 before and 200 x 80 after gives 300 x 80. The control must have its
// Window set.
void YControl::AdaptSizeToContent(bool grow)
{
    YPoint before = GetEffectiveSize();
    if (Flags.Test(ControlFlag::SizeFromLayout))
        Size = YPoint{0, 0};
    Flags.Set(ControlFlag::LayoutValid, false);
    {
        // Painting held off: WindowLive cleared, restored on every way out.
        struct LiveGuard {
            YControl* window;
            bool live;
            ~LiveGuard() { window->Flags.Set(ControlFlag::WindowLive, live); }
        } guard{Window, Window->Flags.Test(ControlFlag::WindowLive)};
        Window->Flags.Set(ControlFlag::WindowLive, false);
        RecalcLayout();
    }
    if (grow) {
        YPoint after = GetEffectiveSize();
        SetSize(std::max(before.x, after.x), std::max(before.y, after.y));
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry and placement
// ---------------------------------------------------------------------------------------------

void YControl::PlaceInRect(const YRect& rect)
{
    const int64_t bx = EffectiveBorder.x;
    const int64_t by = EffectiveBorder.y;
    // Both ends belong to the rectangle, hence the + 1. The arithmetic stays in 64 bits until the
    // results are clamped at the end.
    const int64_t rectWidth = int64_t(rect.x1) - rect.x0 + 1;
    const int64_t rectHeight = int64_t(rect.y1) - rect.y0 + 1;
    const bool aspectX = Flags.Test(ControlFlag::layoutsaveratiox);
    const bool aspectY = Flags.Test(ControlFlag::layoutsaveratioy);
    int64_t x = Position.x, y = Position.y, width = Size.x, height = Size.y;
    if (aspectX && aspectY && MinimalSize.x > 0 && MinimalSize.y > 0) {
        const int64_t aw = std::clamp<int64_t>(rectWidth - 2 * bx, 0, INT32_MAX);
        const int64_t ah = std::clamp<int64_t>(rectHeight - 2 * by, 0, INT32_MAX);
        // Picks the tighter axis without fractions. For a 200 x 100 rectangle, no border and a
        // MinimalSize of 40 x 10, p is min(2000, 4000) = 2000, so the size is 200 x 50. The test
        // above keeps both divisors above zero.
        const int64_t p = std::min(aw * MinimalSize.y, ah * MinimalSize.x);
        width = p / MinimalSize.y;
        height = p / MinimalSize.x;
        // Centred, but not before the border. In that example x comes to 99 - 100 = -1 and is
        // raised to 0, and y is 49 - 25 = 24.
        x = std::max((int64_t(rect.x0) + rect.x1) / 2 - (width + 1) / 2, rect.x0 + bx);
        y = std::max((int64_t(rect.y0) + rect.y1) / 2 - (height + 1) / 2, rect.y0 + by);
    } else if (aspectX || aspectY || LayoutPlacement == 16) {
        x = rect.x0 + bx;
        y = rect.y0 + by;
        width = std::max<int64_t>(rectWidth - 2 * bx, 0);
        height = std::max<int64_t>(rectHeight - 2 * by, 0);
    } else {
        const YPoint effective = GetEffectiveSize();
        // A ratio or a plastic control fills the axis; otherwise the effective size is kept and
        // the placement bits choose the side. For a width of 40 in 0 to 99 with a border of 5, bit
        // 1 gives x = 5, bit 2 gives 55, and neither gives 30.
        if (LayoutRatio.x != 0 || IsPlastic()) {
            x = rect.x0 + bx;
            width = std::max<int64_t>(rectWidth - 2 * bx, 0);
        } else {
            width = effective.x;
            if (LayoutPlacement & 1)
                x = rect.x0 + bx;
            else if (LayoutPlacement & 2)
                x = int64_t(rect.x1) + 1 - width - bx;
            else
                x = rect.x0 + (rectWidth - width) / 2;
        }
        int64_t placedHeight = effective.y;
        if (LayoutRatio.y != 0 || IsPlastic()) {
            y = rect.y0 + by;
            placedHeight = std::max<int64_t>(rectHeight - 2 * by, 0);
        } else if (LayoutPlacement & 4) {
            y = rect.y0 + by;
        } else if (LayoutPlacement & 8) {
            y = int64_t(rect.y1) + 1 - placedHeight - by;
        } else {
            y = rect.y0 + (rectHeight - placedHeight) / 2;
        }
        // A collapsed control is positioned by its collapsed height, but Size.y keeps the full
        // height for when it opens again.
        if (!IsCollapsed())
            height = placedHeight;
    }
    Position = YPoint{Clamp32(x), Clamp32(y)};
    SetSize(Clamp32(width), Clamp32(height));
    // The parent may be out of sight with an origin that lags, so it is settled before the new
    // origin is built on it.
    SettleParentOrigin();
    const YPoint offset = GetOffsetInParent();
    WindowOrigin = Parent == nullptr
                       ? YPoint{0, 0}
                       : YPoint{Add(Parent->WindowOrigin.x, offset.x), Add(Parent->WindowOrigin.y, offset.y)};
}

// Laid-out and overlay positions are already in the parent's coordinates, while a free child's
// position counts from the parent's client area. At position 10, with a scroll offset of -20 and a
// client area starting at 5, a free child gets -5 and a laid-out one -10. Overlays ignore
// scrolling.
YPoint YControl::GetOffsetInParent()
{
    if (Parent == nullptr)
        return YPoint{0, 0};
    if (Flags.Test(ControlFlag::overlaycontrol))
        return Position;
    if (IsLaidOut()) {
        if (Flags.Test(ControlFlag::IgnoresScrollOffset))
            return Position;
        return YPoint{Add(Position.x, ScrollOffset.x), Add(Position.y, ScrollOffset.y)};
    }
    return YPoint{Clamp32(int64_t(Position.x) + ScrollOffset.x + Parent->ClientArea.x0),
                  Clamp32(int64_t(Position.y) + ScrollOffset.y + Parent->ClientArea.y0)};
}

void YControl::SetSize(int32_t width, int32_t height)
{
    if (Size.x == width && Size.y == height)
        return;
    YPoint old = Size;
    Size = YPoint{width, height};
    if (!IsWindow()) {
        if (IsLive()) {
            if (IsLaidOut() && Parent != nullptr) {
                // A parent that is arranging is placing this child right now, so its tree is not
                // invalidated again; it is still repainted, since the child may uncover part of
                // it.
                if (!Parent->arranging)
                    Parent->InvalidateTree();
                Parent->Invalidate();
            } else {
                Invalidate();
            }
        }
        OnSizeChanged(old, Size);
        return;
    }
    if (HasNativeWindow()) {
        YWindows* windows = GetGuiObject();
        if (YWindowSystem* system = windows != nullptr ? windows->GetWindowSystem() : nullptr) {
            // A native window is cut to the work area of the screen: x 0 to 1919 allows a width of
            // at most 1920. This comes before the native window is synchronised, and OnSizeChanged
            // gets the cut size.
            YRect work = system->GetWorkArea(this);
            if (!work.IsEmpty()) {
                Size.x = std::min(Size.x, work.x1 - work.x0 + 1);
                Size.y = std::min(Size.y, work.y1 - work.y0 + 1);
            }
        }
    }
    if (IsLive()) {
        InvalidateWindow();
        SyncNativeWindow();
    }
    OnSizeChanged(old, Size);
}

// A width or height of zero or less asks for the minimal size on both axes. A collapsed control
// keeps its Size here but is still invalidated. Unlike SetSize, this does not call OnSizeChanged.
void YControl::SetSizeWithMinimum(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) {
        Size = MinimalSize;
    } else if (Size.x == width && Size.y == height) {
        return;
    } else if (!IsCollapsed()) {
        Size = YPoint{std::max(width, MinimalSize.x), std::max(height, MinimalSize.y)};
    }
    if (!IsLive())
        return;
    if (IsWindow()) {
        InvalidateWindow();
    } else if (IsVisible()) {
        Invalidate();
        InvalidateTree();
    }
}

// Ends on the last pixel, so a zero width gives x1 = x0 - 1. Position is used as stored, without
// scrolling or the parent's client origin.
YRect YControl::GetRect() const
{
    return YRect{Position.x, Position.y, Clamp32(int64_t(Position.x) + Size.x - 1),
                 Clamp32(int64_t(Position.y) + Size.y - 1)};
}

void YControl::UpdateEffectiveBorder()
{
    // Looks at the button just while its bit is set. Once cleared here, the bit comes back through
    // SetHelpText, not through a later call of this method.
    if (CaptionType != CaptionKind::None && (CaptionButtons & 8) != 0 && !Flags.Test(ControlFlag::UseParentHelp)) {
        // The help button stays exactly while the control has help.
        if (HasHelp(true))
            CaptionButtons |= 8;
        else
            CaptionButtons &= uint8_t(~8u);
    }
    EffectiveBorder = LayoutBorder;
    if (YStyles* style = GetScaledStyle())
        EffectiveBorder = Max(EffectiveBorder, style->GetDefaultLayoutBorders(this));
}

// Bit 1 stands for the width and bit 2 for the height. A visible client control that resizes both
// ways settles the answer; otherwise the layouts' flags are combined, and a client's partial
// answer is not added.
int32_t YControl::GetResizableFlags()
{
    UpdateEffectiveBorder();
    if (ClientControl != nullptr && ClientControl->IsVisible() && ClientControl->GetResizableFlags() == 3)
        return 3;
    int32_t flags = 0;
    for (int32_t i = 0; i < Layouts.GetCount(); ++i)
        flags |= Layouts[i]->GetResizableFlags();
    return flags;
}

void YControl::FitPlasticSize(int32_t& width, int32_t& height)
{
    const bool wasPlastic = Flags.Test(ControlFlag::plastic);
    // The content methods called below have to see a plastic control, even if this one is not.
    // Restore puts the flag back on every way out.
    Flags.Set(ControlFlag::plastic, true);
    struct Restore {
        YControl* control;
        bool plastic;
        ~Restore() { control->Flags.Set(ControlFlag::plastic, plastic); }
    } restore{this, wasPlastic};

    // Candidate A: the given width with its content's height by the plastic conversion (the
    // content size is asked as the classes expect, its answer is not used).
    int32_t contentWidth = width, contentHeight = 0;
    GetContentSize(contentWidth, contentHeight);
    YPoint a{width, Convert(*this, LayoutAxis::X, width)};

    double scale = 1.0;
    YRect work = NoRect;
    YWindows* windows = GetGuiObject();
    if (YWindowSystem* system = windows != nullptr ? windows->GetWindowSystem() : nullptr) {
        work = system->GetWorkArea(Window);
        scale = system->GetWindowScale(Window);
    }
    if (work.IsEmpty()) {
        // No screen to take the proportion from: the content's own height for the width.
        width = std::max(width, a.x);
        height = std::max(height, a.y);
        return;
    }
    if (!(scale > 0))
        scale = 1.0;
    // The work area is taken back to unscaled units: 1920 pixels at a scale of 1.5 give 1280.
    const int32_t wl = RoundAway((work.x1 - work.x0 + 1) / scale);
    const int32_t hl = RoundAway((work.y1 - work.y0 + 1) / scale);
    const int32_t m = std::min(wl, hl);
    // The wanted proportion of width to height. A screen at least as wide as high gives
    // PlasticFactor itself; one of 1080 x 1920 gives 0.5625 times that.
    const double v = hl > 0 ? double(m) / hl * PlasticFactor : double(PlasticFactor);

    YStyles* style = GetScaledStyle();
    YPoint b;
    // Candidate B starts from the screen's shorter side: the height for that width, then the width
    // that this height needs.
    b.y = Convert(*this, LayoutAxis::X, style != nullptr ? style->RemoveBorders(this, false, m) : m);
    b.x = Convert(*this, LayoutAxis::Y, b.y);

    // How far a candidate is from the wanted proportion, 1 being exact. Values below 1 are
    // inverted, so half and double the proportion both count as 2.
    auto distance = [v](const YPoint& c) {
        double d = v * c.y / std::max(c.x, 1);
        return d < 1 && d > 0 ? 1 / d : d;
    };
    // Narrows the two candidates in four rounds; the one farther from the proportion gives way to
    // one between them. The width tried is v times the mean height: with v = 1 and heights of 300
    // and 500 it is 400.
    for (int32_t round = 0; round < 4; ++round) {
        int32_t first = RoundAway(v * a.y + v * b.y) / 2;
        YPoint middle;
        middle.y = Convert(*this, LayoutAxis::X, first);
        middle.x = Convert(*this, LayoutAxis::Y, middle.y);
        // A width equal to one of the candidates would bring no progress, so the mean of their
        // widths is tried instead.
        if (middle.x == a.x || middle.x == b.x) {
            middle.y = Convert(*this, LayoutAxis::X, int32_t((int64_t(a.x) + b.x) / 2));
            middle.x = Convert(*this, LayoutAxis::Y, middle.y);
        }
        if (distance(a) > distance(b))
            a = middle;
        else
            b = middle;
    }
    // The result can raise the caller's width and height but not lower them.
    width = std::max(width, b.x);
    height = std::max(height, b.y);
}

// The control owns its layouts: they are deleted before the array of pointers is freed.
void YControl::DeleteLayouts()
{
    for (int32_t i = 0; i < Layouts.GetCount(); ++i)
        delete Layouts[i];
    Layouts.Free();
}

// Asks the window's flags, whereas the overload for one axis below asks the control's own.
bool YControl::IsResizable(bool both)
{
    if (IsCollapsed())
        return false;
    const bool x = Window->Flags.Test(ControlFlag::ResizableX);
    const bool y = Window->Flags.Test(ControlFlag::ResizableY);
    return both ? x && y : x || y;
}

// ---------------------------------------------------------------------------------------------
// LayoutItem
// ---------------------------------------------------------------------------------------------

bool YControl::KeepsAspect()
{
    return Flags.Test(ControlFlag::layoutsaveratiox) || Flags.Test(ControlFlag::layoutsaveratioy);
}

bool YControl::IsResizable(LayoutAxis axis)
{
    return Flags.Test(axis == LayoutAxis::X ? ControlFlag::ResizableX : ControlFlag::ResizableY);
}

int32_t YControl::GetLayoutRatio(LayoutAxis axis)
{
    return AxisOf(LayoutRatio, axis);
}

int32_t YControl::GetEffectiveBorder(LayoutAxis axis)
{
    return AxisOf(EffectiveBorder, axis);
}

int32_t YControl::GetSize(LayoutAxis axis)
{
    return AxisOf(Size, axis);
}

// Goes through the full SetSize with the other axis unchanged, so invalidation and OnSizeChanged
// follow. The setter for the minimal size just stores its value.
void YControl::SetSize(LayoutAxis axis, int32_t extent)
{
    YPoint size = Size;
    AxisOf(size, axis) = extent;
    SetSize(size);
}

int32_t YControl::GetMinimalSize(LayoutAxis axis)
{
    return AxisOf(MinimalSize, axis);
}

void YControl::SetMinimalSize(LayoutAxis axis, int32_t extent)
{
    AxisOf(MinimalSize, axis) = extent;
}

int32_t YControl::GetMaximalSize(LayoutAxis axis)
{
    return AxisOf(MaximalSize, axis);
}

int32_t YControl::GetCollapsedSize(LayoutAxis axis)
{
    return AxisOf(CollapsedSize, axis);
}

// The style's borders are taken off along the given axis and added along the other, because the
// plastic size concerns the bare content. If a width of 100 has borders of 10, the content is 90
// wide; should that need a height of 40, the result is 40 plus the vertical borders.
int32_t YControl::PlasticConversion(LayoutAxis along, int32_t length)
{
    YStyles* style = GetScaledStyle();
    const bool vertical = along == LayoutAxis::Y;
    int32_t content = style != nullptr ? style->RemoveBorders(this, vertical, length) : length;
    int32_t other = ComputePlasticSize(vertical ? 1 : 0, content);
    return style != nullptr ? style->AddBorders(this, !vertical, other) : other;
}

int32_t YControl::Scale(LayoutAxis axis, int32_t value)
{
    YStyles* style = GetScaledStyle();
    return axis == LayoutAxis::X ? ScaleX(style, value) : ScaleY(style, value);
}
