/*
 * Keeps a list of items, one selected index and an optional value descriptor in step, and turns
 * clicks, arrow keys and stored state into selection changes. Clicks and arrow keys go through
 * SetSelection, which stores the index, clamps it to the items, sets the descriptor's step,
 * refreshes and queues the on-change event. Actualise runs the other way, from the descriptor's
 * position to the index, and posts nothing. UpdateVisualState computes the cells that painting and
 * hit testing read, so items added or columns changed since the last layout show up there after
 * the next one.
 */
#include "controls/standard/YSelector.h"

#include <algorithm>
#include <cmath>

#include "controls/ControlInternals.h"
#include "core/FloatConversion.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/software/BlendRules.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

constexpr uint8_t CentredAlignment = 0;
constexpr int32_t VerticalDirection = 2;
constexpr int32_t EmptySize = 16;

// Bounds are inclusive, so a cell one pixel wide has x1 == x0; emptiness needs x1 < x0, as in the
// initial {0, 0, -1, -1}.
bool IsEmptyCell(const YRect& cell)
{
    return cell.x1 < cell.x0 || cell.y1 < cell.y0;
}

// A shade of the colour for the middle row of the selected item: its brightest channel moved by
// the amount toward the middle of the range (darker for a light colour, lighter for a dark one),
// the others in proportion; the alpha kept.
YColor GradientShade(YColor c, int32_t amount)
{
    const int32_t r = int32_t((c >> 16) & 0xFF);
    const int32_t g = int32_t((c >> 8) & 0xFF);
    const int32_t b = int32_t(c & 0xFF);
    const int32_t largest = std::max({r, g, b});
    // For 0x80204060 and 32 the brightest channel is 96, below 128, so the target is 128; 0x20
    // becomes 32 × 128 / 96 = 42 and 0x40 becomes 85. The 64-bit sum keeps a huge amount from
    // overflowing before the limit applies.
    const int64_t target = largest >= 128 ? std::max<int64_t>(0, int64_t(largest) - amount)
                                          : std::min<int64_t>(255, int64_t(largest) + amount);
    // Black has no proportions to keep and would divide by zero, so its three channels take the
    // target and give a grey.
    auto scaled = [&](int32_t x) { return largest == 0 ? uint32_t(target) : uint32_t(x * target / largest); };
    return (c & 0xFF000000u) | scaled(r) << 16 | scaled(g) << 8 | scaled(b);
}

// The colour with its alpha A replaced by (30 × A + 30) >> 8, about an eighth.
YColor HoverTint(YColor c)
{
    const uint32_t a = c >> 24;
    // Alpha 128 gives 3870 >> 8 = 15 and 255 gives 30, so the result fits the top byte without
    // touching the colour bits.
    return (c & 0x00FFFFFFu) | ((30u * a + 30u) >> 8) << 24;
}

// Notes the control's destruction, so that code after an event that may destroy it can stop.
struct DestructionWatch : YEventReceiver {
    explicit DestructionWatch(YControl& control) { control.DestroyedEvent.Connect(this, &DestructionWatch::On); }
    void On(ControlEventArgs&) { destroyed = true; }
    bool destroyed = false;
};

int32_t Saturate(int64_t value)
{
    return controlinternals::ClampToInt32(value);
}

}  // namespace

// ----- the item list ----------------------------------------------------------------------------

void SelectorItemList::Clear(ItemRelease release, StorageRelease storage)
{
    // With DetachOnly the pointers are just dropped, so another owner must already hold the items
    // or they leak.
    if (release == ItemRelease::Delete)
        for (SelectorItem* item : items)
            delete item;
    items.clear();
    if (storage == StorageRelease::Free)
        items.shrink_to_fit();
}

// ----- construction -----------------------------------------------------------------------------

YSelector::YSelector(YControl* parent, const YString& id, YValueDescriptor* descriptor,
                     DescriptorOwnership ownsDescriptor, SelectorFill fill)
    : YValueControl(parent, id, descriptor, ownsDescriptor, nullptr, DescriptorOwnership::Borrowed)
{
    SetControlType(ControlKind::Selector);
    SetFlag(ControlFlag::ShowsHoverState, true);
    SetFlag(ControlFlag::UpperCaseText, false);
    // The selector colour's alpha comes from the style's metric: the value control's 0 would
    // make the selected item invisible.
    BarOpacity = -1;
    if (fill == SelectorFill::FromDescriptor && descriptor != nullptr)
        FillFromDescriptor(descriptor);
}

YSelector::~YSelector()
{
    ClearItems();
}

void YSelector::ClearItems()
{
    items.Clear(ItemRelease::Delete, StorageRelease::Free);
    // The index refers to the list just emptied; left in place, it could tint an unrelated item
    // added later.
    hot = -1;
}

void YSelector::AddItem(const YTextPainterPtr& content)
{
    auto* item = new SelectorItem;
    // Edit makes the copy private (a default painter for an empty handle): the caller's painter
    // is never changed through the item.
    item->content = content;
    item->content.Edit().alignment = CentredAlignment;
    items.Add(item);
}

void YSelector::FillFromDescriptor(YValueDescriptor* descriptor)
{
    ClearItems();
    // Reset before the null check, so a null descriptor leaves index 0 with no items. Set writes
    // to the storage in use, which may be a bound outside integer.
    selection.Set(0);
    if (descriptor == nullptr)
        return;
    const int32_t n = descriptor->GetStepCount();
    for (int32_t i = 0; i < n; ++i)
        AddItem(descriptor->GetStepTextPainter(i));
    // Not passed through ClampSelection, which would set the descriptor's step: three steps at
    // position 0.25 select index 0, and the value has to stay at 0.25.
    selection.Set(StepOfPosition(*descriptor));
}

void YSelector::SetValueDescriptor(YValueDescriptor* descriptor, DescriptorOwnership owns)
{
    // Needed for a null descriptor, where the fill below is skipped and the old items would
    // otherwise remain.
    ClearItems();
    // The items and the selection come first, so that the Actualise of the replacement finds
    // them in step and writes nothing into the new descriptor.
    if (descriptor != nullptr)
        FillFromDescriptor(descriptor);
    YValueControl::SetValueDescriptor(descriptor, owns);
    Refresh();
}

void YSelector::LoadProperties(YElement& node)
{
    // Calling the captioned control directly bypasses YValueControl's version, so a "value" child
    // leaves the descriptor alone. Items are appended to those already there, and a second load
    // lists them twice.
    YCaptionedControl::LoadProperties(node);
    for (YElement* child = node.firstChild; child != nullptr; child = child->nextSibling)
        if (child->name.CompareNoCase(YString("item")) == 0)
            AddItem(MakeTextPainter(child->value.ToText(), TextLayout::SingleLineVCenter));
}

// ----- selection ----------------------------------------------------------------------------------

int32_t YSelector::StepOfPosition(const YValueDescriptor& descriptor)
{
    const int32_t n = descriptor.GetStepCount();
    // One step leaves no distance to divide, and with none the factor n - 1 would be -1.
    if (n < 2)
        return 0;
    // Five steps at 0.375 give 0.375 × 4 = 1.5, which rounds to 2; three steps at 0.25 give 0.5,
    // which rounds to 0.
    return RoundToInt32(descriptor.GetPosition() * double(n - 1));
}

void YSelector::ClampSelection()
{
    // std::clamp requires its lower bound not to exceed the upper one, so an empty list must yield
    // 0 here and not -1.
    const int32_t last = std::max(0, items.GetCount() - 1);
    selection.Set(std::clamp(selection.Get(), 0, last));
    // Done even when the index was already in range: SetSelection relies on this call to carry a
    // new index into the descriptor.
    if (YValueDescriptor* value = GetValueDescriptor())
        value->SetStep(selection.Get());
}

void YSelector::SetSelection(const YBinding<int32_t>& binding, ChangeNotice notify)
{
    if (binding.BindsOutside()) {
        if (selection.pointer == binding.pointer)
            return;
        // The outside integer's current value becomes the selection and is clamped in place below,
        // so binding can write to it. Just the pointer is kept; the integer must outlive the
        // binding.
        selection.pointer = binding.pointer;
    } else if (binding.StoresValue()) {
        if (selection.Get() == binding.value)
            return;
        selection.Set(binding.value);
    } else {
        if (selection.IsOwnStorage())
            return;
        // The own value was not written while an outside integer was bound, so the selection
        // returns to what it was before the binding.
        selection.pointer = &selection.value;
    }
    ClampSelection();
    Refresh();
    // Storing, clamping, the descriptor's step and the refresh are done by now; a silent change
    // lacks nothing but the event.
    if (notify == ChangeNotice::No)
        return;
    ControlEventArgs args;
    args.sender = this;
    OnChangeEvent.Post(&GetGlobalEventDispatcher(), args);
}

void YSelector::SelectByUser(int32_t index)
{
    // Passing a plain value keeps an existing binding: a pick is then written into the outside
    // integer.
    SetSelection(YBinding<int32_t>(index), ChangeNotice::Yes);
}

void YSelector::Actualise()
{
    YValueControl::Actualise();
    YValueDescriptor* value = GetValueDescriptor();
    if (value == nullptr)
        return;
    const int32_t index = StepOfPosition(*value);
    // Leaving early matters beyond saving a repaint: ClampSelection sets the descriptor's step and
    // would move a value lying between two steps.
    if (selection.Get() == index)
        return;
    selection.Set(index);
    ClampSelection();
    Refresh();
}

// ----- layout -------------------------------------------------------------------------------------

int32_t YSelector::ColumnCount() const
{
    // At least 1 in both modes, because the layout and the measuring divide by it. Outside grid
    // mode the item count makes a single row.
    return GridMode ? std::max(1, Columns) : std::max(1, items.GetCount());
}

void YSelector::UpdateVisualState()
{
    // Runs before the cells are computed, so the selection already matches the descriptor when the
    // layout is done.
    Actualise();
    YValueControl::UpdateVisualState();
    const int32_t count = items.GetCount();
    if (count == 0)
        return;
    const YRect area = GetClientArea();
    const int64_t w = int64_t(area.x1) - area.x0 + 1;
    const int64_t h = int64_t(area.y1) - area.y0 + 1;
    const int64_t cols = ColumnCount();
    // Rounds up, so a partly filled last row counts: 7 items in 3 columns give (7 + 2) / 3 = 3.
    const int64_t rows = (count + cols - 1) / cols;
    for (int32_t k = 0; k < count; ++k) {
        const int64_t c = k % cols;
        const int64_t r = k / cols;
        // Each end is the next cell's start minus one, so rounding leaves neither gap nor overlap:
        // 100 pixels in 3 columns start at 0, 33 and 66. With more columns than pixels some cells
        // come out empty; 2 pixels in 3 columns make the first one 0..-1.
        items[k].cell = YRect{Saturate(area.x0 + c * w / cols), Saturate(area.y0 + r * h / rows),
                              Saturate(area.x0 + (c + 1) * w / cols - 1), Saturate(area.y0 + (r + 1) * h / rows - 1)};
    }
}

void YSelector::GetContentSize(int32_t& width, int32_t& height)
{
    const int32_t count = items.GetCount();
    if (count == 0) {
        YStyles* style = GetStyle();
        width = height = style != nullptr ? style->ScaleX(EmptySize) : EmptySize;
        return;
    }
    controlinternals::MeasuringDrawer measuring(*this);
    int32_t largestWidth = 0;
    int32_t largestHeight = 0;
    for (int32_t k = 0; k < count; ++k) {
        const YTextPainterPtr& content = items[k].content;
        if (content.IsEmpty())
            continue;
        int32_t w = 0;
        int32_t h = 0;
        content->GetSize(content, measuring.Get(), w, h);
        largestWidth = std::max(largestWidth, w);
        largestHeight = std::max(largestHeight, h);
    }
    const int64_t w = int64_t(largestWidth) + ItemMargin;
    const int64_t h = int64_t(largestHeight) + ItemMargin;
    const int64_t cols = ColumnCount();
    // The full column count is used even when fewer items exist, matching the cell widths
    // UpdateVisualState hands out.
    width = Saturate(w * cols);
    height = Saturate(h * ((count + cols - 1) / cols));
}

int32_t YSelector::GetResizableFlags()
{
    return GridMode ? 3 : YValueControl::GetResizableFlags();
}

int32_t YSelector::ItemAt(const YPoint& point) const
{
    // Reads the cells as the last layout left them; an item added since still has an empty cell
    // and cannot be hit.
    for (int32_t k = 0; k < items.GetCount(); ++k)
        if (!IsEmptyCell(items[k].cell) && controlinternals::RectContains(items[k].cell, point))
            return k;
    return -1;
}

// ----- painting -----------------------------------------------------------------------------------

void YSelector::PaintSelected(YDrawer& drawer, YRect& cell, YColor color)
{
    YStyles* style = GetScaledStyle();
    const int32_t amount = style != nullptr ? style->GetMetric(StyleMetric::SelectorGradient) : 0;
    if (amount == 0) {
        drawer.FillRectangle(cell, color, BlendModeAlphaBlend);
        return;
    }
    drawer.FillGradientMirrored(cell, color, GradientShade(color, amount), VerticalDirection, BlendModeAlphaBlend);
}

void YSelector::Paint(YDrawer& drawer)
{
    YStyles* style = GetScaledStyle();
    // Without a style the colour is 0; its alpha stays 0 in HoverTint as well, since 30 >> 8 is 0,
    // so just the contents are visible.
    const YColor color = style != nullptr ? style->GetSelectorColor(this) : 0;
    const int32_t selected = selection.Get();
    for (int32_t k = 0; k < items.GetCount(); ++k) {
        SelectorItem& item = items[k];
        if (IsEmptyCell(item.cell))
            continue;
        // PaintSelected takes a non-const reference, so the fills get a copy and the content below
        // is still placed in the cell as laid out.
        YRect cell = item.cell;
        // The selection wins over the hover: an item that is both gets no tint on top.
        if (k == selected) {
            PaintSelected(drawer, cell, color);
        } else if (k == hot) {
            drawer.FillRectangle(cell, HoverTint(color), BlendModeAlphaBlend);
        }
        if (!item.content.IsEmpty())
            item.content->Paint(item.content, drawer, item.cell, nullptr, 255);
    }
}

// ----- input --------------------------------------------------------------------------------------

void YSelector::TrackHover(const YPoint& point)
{
    const int32_t now = ItemAt(point);
    // Movement within one cell ends here, so the control is repainted only when the item under the
    // pointer changes.
    if (now == hot)
        return;
    hot = now;
    Invalidate();
}

StdCursor YSelector::GetCursorAt(const YPoint&, StyleCursor*&)
{
    return StdCursor::Link;
}

int32_t YSelector::OnMessage(ControlMessage& message)
{
    // Messages carry window coordinates, while the cells and the client area are relative to the
    // control.
    const YPoint point{message.x - GetWindowOrigin().x, message.y - GetWindowOrigin().y};
    switch (message.type) {
    case MessageLeftDown:
        // The cells may stem from an earlier, larger layout, so the point is also checked against
        // the present client area.
        if (controlinternals::RectContains(GetClientArea(), point)) {
            const int32_t index = ItemAt(point);
            if (index >= 0)
                SelectByUser(index);
        }
        // Members may still be used after SelectByUser because its event is queued, unlike the one
        // in the right-click case.
        TrackHover(point);
        return 1;
    case MessagePointerMove: TrackHover(point); return 1;
    case MessageRightUp: {
        // A reset runs on-change at once, whose handler may destroy the selector.
        DestructionWatch watch(*this);
        // The watch lives on the stack and outlives the control; its flag must be tested before
        // GetValueDescriptor touches any member.
        if (ResetToDefault(&message) && !watch.destroyed)
            if (YValueDescriptor* value = GetValueDescriptor())
                SelectByUser(StepOfPosition(*value));
        return 1;
    }
    case MessageMouseLeft:
        if (hot >= 0) {
            hot = -1;
            Invalidate();
        }
        return 1;
    case MessageKeyDown:
        if (message.key == vk::Right) {
            if (selection.Get() < items.GetCount() - 1)
                SelectByUser(selection.Get() + 1);
            // Consumed at the last item too, so the value control does not act on the key there.
            return 1;
        }
        if (message.key == vk::Left) {
            if (selection.Get() > 0)
                SelectByUser(selection.Get() - 1);
            return 1;
        }
        return YValueControl::OnMessage(message);
    // The releases are consumed like the presses, so the value control does not see half of a key
    // stroke.
    case MessageKeyUp:
        if (message.key == vk::Right || message.key == vk::Left)
            return 1;
        return YValueControl::OnMessage(message);
    default: return YValueControl::OnMessage(message);
    }
}

// ----- window state -------------------------------------------------------------------------------

bool YSelector::SaveWindowState(YElement& node)
{
    YCaptionedControl::SaveWindowState(node);
    node.SetAttribute(YKey("selected"), YVariant(selection.Get()));
    return true;
}

void YSelector::LoadWindowState(YElement& node)
{
    if (!node.HasAttribute(YKey("selected"))) {
        YValueControl::LoadWindowState(node);
        return;
    }
    YCaptionedControl::LoadWindowState(node);
    // GetAttribute takes no key and reads the attribute found last; the base class may have looked
    // up others, so the lookup is repeated.
    if (!node.HasAttribute(YKey("selected")))
        return;
    const int32_t index = std::clamp(node.GetAttribute().ToInt(), 0, std::max(0, items.GetCount() - 1));
    if (selection.Get() == index)
        return;
    selection.Set(index);
    // The index is already in range; this call is here to set the descriptor's step.
    ClampSelection();
    Refresh();
}
