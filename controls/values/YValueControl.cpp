/*
 * Shows one value, or a lower and an upper one, as a caption with an optional bar, and edits it
 * through descriptors. Input arrives at entry points such as WheelValue, TapTempo or
 * ApplyAcceptedText, which change a descriptor, refresh the control and raise on-change last,
 * because a handler may destroy the control. UpdateDisplay is where descriptor state becomes the
 * caption. It runs again before painting and measuring, so a variable changed from outside shows
 * up without a notification. Loading window state writes the descriptors too, but announces itself
 * through StateLoadedEvent. One file-level tap start time is shared by all controls.
 */
#include "controls/values/YValueControl.h"

#include <algorithm>
#include <cmath>

#include "controls/ClickRules.h"
#include "controls/DeferredDeletion.h"
#include "controls/ForcedCursorSuspension.h"
#include "controls/StyleElements.h"
#include "controls/YPopupWindow.h"
#include "controls/lists/PopupList.h"
#include "controls/registry/ControlTypeRegistry.h"
#include "core/FloatConversion.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/software/BlendRules.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

uint32_t tapStartTime = 0;

YTextPainterPtr EmptyContent()
{
    return MakeTextPainter(YString(), TextLayout::SingleLineVCenter);
}

uint32_t Now()
{
    // Without a GUI object the clock reads 0, the same count that means no tap is running.
    YWindows* windows = GetGuiObject();
    return windows != nullptr ? windows->GetMillisecondClock() : 0;
}

// The value descriptor a node's child describes (its "type" through the registry), or null.
YValueDescriptor* DescriptorFromChild(YElement& node, const char* childName)
{
    YElement* child = node.FindSubItem(YString::FromLatin1(childName));
    return child != nullptr ? GetControlTypeRegistry().FindControlTypeByTypeAttribute(*child) : nullptr;
}

// The upper-case flag off for a paint, and back afterwards, also when the paint throws.
class UpperCaseOff {
public:
    // The previous state is remembered rather than assumed to be on, so a control whose flag was
    // already off stays that way.
    explicit UpperCaseOff(YControl& c) : control(c), saved(c.TestFlag(ControlFlag::UpperCaseText))
    {
        control.SetFlag(ControlFlag::UpperCaseText, false);
    }
    ~UpperCaseOff() { control.SetFlag(ControlFlag::UpperCaseText, saved); }
    // A copy would restore the flag a second time, at the end of its own scope.
    UpperCaseOff(const UpperCaseOff&) = delete;
    UpperCaseOff& operator=(const UpperCaseOff&) = delete;

private:
    YControl& control;
    bool saved;
};

// A position of the bar's axis: first + position × (last − first), rounded and limited to the
// axis, so that a position that is not a number (an outside variable holding NaN) gives first.
int32_t AxisPoint(int32_t first, int32_t last, double position)
{
    if (std::isnan(position))
        return first;
    // For an axis 0..99, position 0.25 gives 24.75 and so 25, and 0.5 gives 49.5 and so 50. first
    // may be greater than last: from 99 down to 0, position 0.25 gives 74.25 and so 74.
    const double at = double(first) + position * (double(last) - double(first));
    const int32_t rounded = RoundToInt32(std::round(at));  // halves away from zero
    return std::clamp(rounded, std::min(first, last), std::max(first, last));
}

}  // namespace

// ----- construction and destruction -----------------------------------------------------------

YValueControl::YValueControl(YControl* parent, const YString& id, YValueDescriptor* valueDescriptor,
                             DescriptorOwnership ownsValueDescriptor, YValueDescriptor* maximumDescriptor,
                             DescriptorOwnership ownsMaximumDescriptor)
    : YCaptionedControl(parent, id, EmptyContent()), value(valueDescriptor), maximum(maximumDescriptor),
      ownsValue(ownsValueDescriptor == DescriptorOwnership::Owned),
      ownsMaximum(ownsMaximumDescriptor == DescriptorOwnership::Owned)
{
    if (value == nullptr)
        return;
    // Both corners are inclusive: a size of 100 by 20 gives 0..99 and 0..19.
    YRect whole{0, 0, GetSize().x - 1, GetSize().y - 1};
    InvalidateRect(whole);
    // The public fields still have their defaults at this point. Opacity or colour settings an
    // owner assigns later reach the caption at the next UpdateDisplay.
    UpdateDisplay();
}

YValueControl::~YValueControl()
{
    // A borrowed descriptor is only forgotten; its owner deletes it.
    if (ownsValue)
        delete value;
    // ApplyAcceptedText returns on a null descriptor, so clearing both pointers before the popup
    // is released keeps a late accept from using a deleted one.
    value = nullptr;
    if (ownsMaximum)
        delete maximum;
    maximum = nullptr;
    ReleaseOpenPopup();
}

// ----- YControl operations ----------------------------------------------------------------------

void YValueControl::LoadProperties(YElement& node)
{
    YCaptionedControl::LoadProperties(node);
    // The replacement is looked up before the old descriptor is deleted, so a lookup that yields
    // null leaves pointer and ownership flag untouched.
    if (YValueDescriptor* made = DescriptorFromChild(node, "value")) {
        if (ownsValue)
            delete value;
        value = made;
        // The control must delete what the registry handed over, even if the descriptor it
        // replaces was borrowed.
        ownsValue = true;
    }
    if (YValueDescriptor* made = DescriptorFromChild(node, "maxvalue")) {
        if (ownsMaximum)
            delete maximum;
        maximum = made;
        ownsMaximum = true;
    }
    Actualise();
}

void YValueControl::GetContentSize(int32_t& width, int32_t& height)
{
    // The base measures the caption, so it has to match the current value first; a text that grew
    // from 9 to 10 would otherwise be measured too narrow.
    UpdateDisplay();
    YCaptionedControl::GetContentSize(width, height);
}

void YValueControl::UpdateVisualState()
{
    YCaptionedControl::UpdateVisualState();
    Actualise();
}

void YValueControl::Actualise()
{
    Invalidate();
    UpdateDisplay();
}

void YValueControl::Paint(YDrawer& drawer)
{
    UpdateDisplay();
    YRect bar;
    // The bar is filled before the base paints the caption, so the text lies on top of it. Without
    // a style there is no colour, and the bar is left out.
    if (GetBarRect(bar))
        if (YStyles* style = GetStyle())
            drawer.FillRectangle(bar, style->GetValueControlColor(this), BlendModeAlphaBlend);
    UpperCaseOff plain(*this);
    YCaptionedControl::Paint(drawer);
}

bool YValueControl::GetBarRect(YRect& rect)
{
    if (value == nullptr || BarOpacity == 0)
        return false;
    const YRect area = GetClientArea();
    // The corners are inclusive, so x1 equal to x0 is still one column; only x1 below x0 means an
    // empty area.
    if (area.x1 < area.x0 || area.y1 < area.y0)
        return false;
    const double origin = value->GetOriginPosition();
    const double shown = value->GetDisplayPosition();
    const bool fromBottom = Bar == BarDirection::FromBottom;
    // Rows count downwards, so a bar from the bottom runs its axis from y1 to y0. With rows 0..99,
    // origin 0 and shown value 0.25 the points are 99 and 74, and the bar fills rows 74 to 99.
    const int32_t p0 = fromBottom ? AxisPoint(area.y1, area.y0, origin) : AxisPoint(area.x0, area.x1, origin);
    const int32_t p1 = fromBottom ? AxisPoint(area.y1, area.y0, shown) : AxisPoint(area.x0, area.x1, shown);
    // A value at the origin has no bar: one row or column would be a marker line through the
    // text (a centred panorama's "cen|ter").
    if (p0 == p1)
        return false;
    // The value may lie on either side of the origin. With columns 0..99, origin 0.5 and value
    // 0.25 the points are 50 and 25, so they are ordered to fill 25 to 50.
    rect = fromBottom ? YRect{area.x0, std::min(p0, p1), area.x1, std::max(p0, p1)}
                      : YRect{std::min(p0, p1), area.y0, std::max(p0, p1), area.y1};
    return true;
}

bool YValueControl::SaveWindowState(YElement& node)
{
    const bool base = YCaptionedControl::SaveWindowState(node);
    if (value == nullptr && maximum == nullptr)
        return base;
    if (value != nullptr) {
        YElementIO io{YElementIO::WriteFlag, node.GetOrAddSubItem(YString("Value"))};
        value->Serialize(io);
    }
    if (maximum != nullptr) {
        YElementIO io{YElementIO::WriteFlag, node.GetOrAddSubItem(YString("MaxValue"))};
        maximum->Serialize(io);
    }
    return true;
}

void YValueControl::LoadWindowState(YElement& node)
{
    YCaptionedControl::LoadWindowState(node);
    if (node.HasAttribute(YKey("selected"))) {
        // GetAttribute takes no key and relies on the HasAttribute call just before it, so no
        // other attribute lookup on the node belongs between them. The maximum is not loaded in
        // this branch.
        if (value != nullptr)
            value->SetStep(node.GetAttribute().ToInt());
    } else {
        if (value != nullptr) {
            YElement* child = node.FindSubItem(YString("Value"));
            YElementIO io{0, child != nullptr ? child : &node};
            value->Serialize(io);
        }
        if (maximum != nullptr) {
            // Where a missing value child falls back to the node itself, a missing maximum child
            // is created, so loading can add an element to the node.
            YElementIO io{0, node.GetOrAddSubItem(YString("MaxValue"))};
            maximum->Serialize(io);
        }
    }
    // Loaded values raise no on-change of their own. Only a range that loads upside down causes
    // one, through the swap in UpdateDisplay.
    Actualise();
    RaiseStateLoaded();
}

void YValueControl::NotifyStateLoaded()
{
    YCaptionedControl::NotifyStateLoaded();
    // The results of both resets are ignored: the refresh and the event follow even when the
    // defaults were already in place.
    if (value != nullptr)
        value->Reset();
    if (maximum != nullptr)
        maximum->Reset();
    Actualise();
    RaiseStateLoaded();
}

void YValueControl::RaiseStateLoaded()
{
    ControlEventArgs args;
    args.sender = this;
    StateLoadedEvent.ExecuteImmediately(args);
}

// ----- operations added here --------------------------------------------------------------------

void YValueControl::SetValueDescriptor(YValueDescriptor* descriptor, DescriptorOwnership owns)
{
    // Passing the current descriptor again only changes who owns it; deleting it here would leave
    // value pointing at freed memory.
    if (ownsValue && descriptor != value)
        delete value;
    value = descriptor;
    ownsValue = owns == DescriptorOwnership::Owned;
    Actualise();
}

YTextPainterPtr YValueControl::GetTitleContent()
{
    return EmptyContent();
}

YString YValueControl::GetEditTitle(ValueEnd)
{
    // The cast gives null both for no companion and for one that is not a captioned control, so
    // either case falls through to the title content.
    if (auto* label = dynamic_cast<YCaptionedControl*>(GetCompanion())) {
        YTextPainterPtr content = label->GetContent(nullptr, 0, 0);
        if (!content.IsEmpty()) {
            YString text = content.GetText();
            if (!text.IsEmpty())
                return text;
        }
    }
    YTextPainterPtr title = GetTitleContent();
    return title.IsEmpty() ? YString() : title.GetText();
}

// ----- display ------------------------------------------------------------------------------------

void YValueControl::UpdateDisplay()
{
    if (value == nullptr) {
        ScopedLock hold(CaptionLock());
        SetContentShared(EmptyContent());
        // Forgetting the painter makes the next call with a descriptor fetch a new one instead of
        // comparing against the old address.
        descriptorContent = nullptr;
        return;
    }
    if (maximum != nullptr) {
        const double a = value->GetPosition();
        const double b = maximum->GetPosition();
        // A value at 0.7 with a maximum at 0.3 becomes 0.3 and 0.7. Both positions are read before
        // either is written. If one is not a number the comparison is false and nothing is
        // swapped.
        if (a > b) {
            value->SetPosition(b);
            maximum->SetPosition(a);
            ExecuteOnChange();
        }
    }
    const uint8_t opacity = GetTextOpacity();
    // The lock is taken only after the possible swap, so on-change handlers do not run while this
    // function holds it.
    ScopedLock hold(CaptionLock());
    if (maximum != nullptr) {
        ContentHandle().Edit().SetText(value->GetText() + YString(" .. ") + maximum->GetText());
        descriptorContent = nullptr;
    } else if (!ShowsDescriptorText(value->GetText())) {
        SetContentShared(value->GetTextPainter());
    }
    // Opacity, colour and layout are applied on every call, even to a painter that was kept,
    // because the fields or the style may have changed while the text did not.
    YTextPainter& content = ContentHandle().Edit();
    content.painterAlpha = opacity;
    content.iconAlpha = opacity;
    if (TextColorMetric) {
        ApplyTextColor(content);
    } else {
        // A kept painter may still carry the explicit colour from a time when TextColorMetric was
        // set, so both colour fields are put back. The static painter is built once for all
        // controls and only read.
        static const YTextPainterPtr fresh = EmptyContent();  // a new painter's own colour
        content.colorIndex = fresh->colorIndex;
        content.explicitColor = fresh->explicitColor;
    }
    content.layoutFlags = TextLayout::SingleLineCentered;
    // The address is taken from the painter Edit returned, after the last change, so the next call
    // compares against the object that really is the content. A range's joined text comes from no
    // single descriptor and is never recorded.
    if (maximum == nullptr)
        descriptorContent = &content;
}

bool YValueControl::ShowsDescriptorText(const YString& text)
{
    YTextPainterPtr& content = ContentHandle();
    // Each test is needed: the address shows that nobody else has set a content since, the text
    // shows that the value still reads the same, and the emptiness check comes before the pointer
    // is dereferenced.
    return descriptorContent != nullptr && !content.IsEmpty() && &*content == descriptorContent &&
           content.GetText() == text;
}

uint8_t YValueControl::GetTextOpacity()
{
    if (!TextOpacityMetric)
        return TextOpacity;
    YStyles* style = GetStyle();
    // The mask wraps rather than limits: a metric of 300 gives 44, and -1 gives 255.
    return style != nullptr ? uint8_t(style->GetMetric(*TextOpacityMetric) & 0xFF) : TextOpacity;
}

void YValueControl::ApplyTextColor(YTextPainter& content)
{
    YStyles* style = GetStyle();
    if (style == nullptr)
        return;
    YColor c1 = GetColor(StyleColor::Shape);
    const YColor c2 = style->GetValueControlColor(this);
    const uint32_t m = uint32_t(style->GetMetric(*TextColorMetric)) & 0xFF;
    // The bar colour's alpha scales the metric. Alpha 255 with metric 128 gives 256 * 128 >> 8 =
    // 128. The result stays within 0..255, so 255 - a below cannot underflow.
    const uint32_t a = (((c2 >> 24) + 1) * m) >> 8;
    // Full strength is a case of its own because the shift divides by 256 while the weights add up
    // to 255: mixing 255 at full weight would give 254. For the same reason a strength of 0 leaves
    // the colour alone.
    if (a == 255) {
        c1 = (c1 & 0xFF000000u) | (c2 & 0x00FFFFFFu);
    } else if (a != 0) {
        YColor mixed = c1 & 0xFF000000u;
        for (int32_t shift = 0; shift <= 16; shift += 8) {
            const uint32_t from = (c1 >> shift) & 0xFF;
            const uint32_t to = (c2 >> shift) & 0xFF;
            // With from 0, to 255 and a 128 the channel becomes 32640 >> 8 = 127. The loop covers
            // the three low bytes; the top byte stays that of the shape colour.
            mixed |= (((from * (255 - a) + to * a) >> 8) & 0xFF) << shift;
        }
        c1 = mixed;
    }
    content.colorIndex = std::nullopt;
    content.explicitColor = c1;
}

// ----- editing entry points ---------------------------------------------------------------------

bool YValueControl::ResetToDefault(const ControlMessage* message)
{
    if (message != nullptr && value != nullptr) {
        // The answer is true even when ShowContextMenu opens nothing because the menu is disabled,
        // so such a click does not turn into a reset.
        if (!RightClickResets(message->keyState)) {
            ShowContextMenu();
            return true;
        }
    }
    return ResetBoth();
}

bool YValueControl::ResetBoth()
{
    bool changed = false;
    if (value != nullptr)
        changed = value->Reset();
    // Reset stands on the left of the || so that it runs even when the value has already changed;
    // the other way round, short-circuiting would skip the maximum.
    if (maximum != nullptr)
        changed = maximum->Reset() || changed;
    if (changed)
        Actualise();
    // Only the local result is used after the event, so returning it works even if a handler
    // destroyed the control.
    ExecuteOnChange();
    return changed;
}

void YValueControl::WheelValue(int32_t amount, ValueEnd end)
{
    YValueDescriptor* descriptor = GetDescriptor(end);
    if (descriptor == nullptr || amount == 0)
        return;
    if (descriptor->Wheel(amount))
        Actualise();
    ExecuteOnChange();
}

void YValueControl::SetValuePosition(double position, ValueEnd end)
{
    YValueDescriptor* descriptor = GetDescriptor(end);
    if (descriptor == nullptr)
        return;
    // Not-a-number is tested first because clamp's comparisons are all false for it and would pass
    // it through.
    const double x = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
    if (descriptor->SetPosition(x))
        Actualise();
    ExecuteOnChange();
}

uint32_t YValueControl::GetTapStartTime()
{
    return tapStartTime;
}

void YValueControl::SetTapStartTime(uint32_t milliseconds)
{
    tapStartTime = milliseconds;
}

void YValueControl::TapTempo(TapPhase phase, ValueEnd end)
{
    YValueDescriptor* descriptor = GetDescriptor(end);
    if (descriptor == nullptr)
        return;
    if (phase == TapPhase::Start) {
        tapStartTime = Now();
        return;
    }
    // This also covers a start made while Now returned 0.
    if (tapStartTime == 0)
        return;
    // Unsigned subtraction survives the clock's overflow: a start at 4294967290 and a stop at 10
    // give 16 ms, or 0.016 seconds.
    const double seconds = double(Now() - tapStartTime) * 0.001;  // wrap-around difference
    // Cleared before the event, so a handler sees no tap under way and a second stop does nothing.
    tapStartTime = 0;
    if (descriptor->SetFromTapInterval(seconds))
        Actualise();
    ExecuteOnChange();
}

int32_t YValueControl::CurrentStep(const YValueDescriptor& descriptor)
{
    const int32_t n = descriptor.GetStepCount();
    if (n < 2)
        return 0;
    const double position = descriptor.GetPosition();
    // With 5 steps, position 0.6 gives 2.4 and so step 2. The clamp keeps a position outside 0..1
    // within the valid steps.
    return std::clamp(int32_t(std::lround(std::isnan(position) ? 0.0 : position * double(n - 1))), 0, n - 1);
}

void YValueControl::StepCyclic(int32_t direction)
{
    if (value == nullptr || value->Discrete == 0 || maximum != nullptr)
        return;
    const int32_t n = value->GetStepCount();
    if (n <= 0)
        return;
    const int64_t current = CurrentStep(*value);
    // The remainder of a negative number is negative in C++, hence the added n: with 5 steps, -1
    // from step 0 gives -1, then 4. The sum is formed in 64 bits so that a large direction cannot
    // overflow.
    value->SetStep(int32_t(((int64_t(direction) + current) % n + n) % n));
    RepaintAfterStep();
    ExecuteOnChange();
}

void YValueControl::RepaintAfterStep()
{
    // Unlike Actualise, this leaves the caption as it is; Paint rebuilds it from the new step.
    if (IsWindow()) {
        InvalidateWindow();
        return;
    }
    if (GetWindow() != nullptr && GetWindow()->HasNativeWindow() && GetWindow()->IsNativeWindowVisible() &&
        IsVisible()) {
        Invalidate();
        InvalidateTree();
    }
}

// ----- text entry -------------------------------------------------------------------------------

YString YValueControl::GetEntryPrompt(ValueEnd end)
{
    const YString title = GetEditTitle(end);
    YString prompt = YString::FromLatin1(end == ValueEnd::Maximum ? "Enter new maximum value" : "Enter new value");
    if (!title.IsEmpty())
        prompt += YString(" : ") + title;
    return prompt;
}

void YValueControl::EnterValueByText(ValueEnd end)
{
    YValueDescriptor* descriptor = GetDescriptor(end);
    if (descriptor == nullptr)
        return;
    ForcedCursorSuspension suspension;
    ValueEntryRequest request;
    request.parent = this;
    request.kind = end == ValueEnd::Maximum ? ValueEntryKind::EditDialog : ValueEntryKind::ValueByText;
    request.prompt = GetEntryPrompt(end);
    request.text = descriptor->GetText();
    request.filter = &descriptor->GetCharacterFilter();
    ValueEntryWindow* entry = OpenValueEntryWindow(request);
    if (entry == nullptr)
        return;
    // Closes an entry window that is still open and starts watching the new dialog's destruction,
    // before the new one is shown.
    TakeOpenPopup(entry);
    if (end == ValueEnd::Maximum) {
        entry->acceptedEvent.Connect(this, &YValueControl::OnMaximumTextAccepted);
        entry->GetDialog().ShowModeless();
        return;
    }
    descriptor->AddEditorControls(*entry);
    entry->GetDialog().PlaceNextTo(this, false);
    entry->acceptedEvent.Connect(this, &YValueControl::OnValueTextAccepted);
    entry->GetDialog().ShowModeless();
}

void YValueControl::OnValueTextAccepted(ValueTextArgs& args)
{
    // The descriptor is looked up when the text is accepted, not when the window opened, so one
    // set in between receives the text.
    ApplyAcceptedText(value, args);
}

void YValueControl::OnMaximumTextAccepted(ValueTextArgs& args)
{
    ApplyAcceptedText(maximum, args);
}

void YValueControl::ApplyAcceptedText(YValueDescriptor* descriptor, const ValueTextArgs& args)
{
    if (descriptor == nullptr || args.text == nullptr)
        return;
    descriptor->SetFromText(*args.text);
    // Typed text may lie outside the allowed range, so it is limited before the caption is
    // rebuilt. In a range, a lower end typed above the maximum is then swapped by UpdateDisplay.
    descriptor->Clamp();
    Actualise();
    ExecuteOnChange();  // may destroy this control: nothing follows
}

void YValueControl::TakeOpenPopup(ValueEntryWindow* entry)
{
    // Releasing first would close the very window being handed over.
    if (entry == openPopup)
        return;
    // Must come before the pointers are overwritten, or the previous dialog would stay open with
    // nothing referring to it.
    ReleaseOpenPopup();
    openPopup = entry;
    openPopupDialog = entry != nullptr ? &entry->GetDialog() : nullptr;
    if (openPopupDialog != nullptr)
        openPopupDialog->DestroyedEvent.Connect(this, &YValueControl::OnOpenPopupDestroyed);
}

void YValueControl::ReleaseOpenPopup()
{
    YControl* dialog = openPopupDialog;
    // Both pointers are cleared before closing, so anything that runs during the close already
    // finds no open popup, and the dialog's later destruction matches nothing.
    openPopup = nullptr;
    openPopupDialog = nullptr;
    if (dialog != nullptr)
        CloseAndDeleteLater(*dialog);
}

void YValueControl::OnOpenPopupDestroyed(ControlEventArgs& args)
{
    // The entry window is partly destroyed by now: only its address is compared.
    if (args.sender == openPopupDialog) {
        // A replaced dialog is destroyed later, when openPopupDialog may already name its
        // successor. The address comparison keeps that late event from clearing the new pointers.
        openPopup = nullptr;
        openPopupDialog = nullptr;
    }
}

// ----- context menu -----------------------------------------------------------------------------

void YValueControl::ShowContextMenu()
{
    if (!ContextMenuEnabled || GetGuiModule() == nullptr)
        return;
    auto* menu = new PopupList(this, YString("Menu"));
    MakeCurrentPopup(*menu);
    menu->AddItem(new PopupListItem(YString("Default value"), YString("Resets the parameter to its default value."),
                                    StdIcon::Reset, DefaultValueEntry));
    // The help entry appears only when there is a text to show.
    if (!GetHelpText().IsEmpty())
        menu->AddItem(new PopupListItem(YString("Help"), YString("Displays information about the parameter."),
                                        StdIcon::Help, HelpEntry));
    menu->choiceEvent.Connect(this, &YValueControl::OnContextMenuItem);
    menu->Open();
    menu->ShowModeless();
}

void YValueControl::OnContextMenuItem(PopupChoiceArgs& args)
{
    if (args.value == DefaultValueEntry) {
        ResetBoth();
        return;
    }
    if (args.value == HelpEntry)
        ShowHelpPopup(this, true);
}

// ----- the chosen value of a value list -----------------------------------------------------------

void YValueControl::OnValueChosen(int32_t step)
{
    if (step < 0 || value == nullptr)
        return;
    value->SetStep(step);
    RepaintAfterStep();
    ExecuteOnChange();
}

void YValueControl::OnValueChosenFromMenu(PopupChoiceArgs& args)
{
    // Menu values can be wider than a step. Anything outside 0..INT32_MAX becomes -1, which
    // OnValueChosen ignores, instead of being narrowed to some other step.
    OnValueChosen(args.value < 0 || args.value > INT32_MAX ? -1 : int32_t(args.value));
}

void YValueControl::OnValueChosenFromWindow(PopupValueArgs& args)
{
    OnValueChosen(args.value);
}

void YValueControl::Describe(ControlElement& element)
{
    YControl::Describe(element);
    // Without a descriptor the element keeps what the base wrote for these fields.
    if (value != nullptr) {
        element.value = value->GetDisplayPosition();
        element.origin = value->GetOriginPosition();
    }
    if (maximum != nullptr)
        element.maximum = maximum->GetDisplayPosition();
    element.showsValueBox = ShowsValueBox;
    element.barColorization = BarColorization;
    element.barOpacity = BarOpacity;
    element.valueText = ValueTextRoom::Clipped;
}

void YValueControl::DescribeTexts(const TextsRequest& request, ElementTexts& texts)
{
    // Without a refresh the texts are those of the last UpdateDisplay and may lag behind the
    // variable.
    if (request.refreshDisplay)
        UpdateDisplay();
    YCaptionedControl::DescribeTexts(request, texts);
    // Set after the base call, so this title replaces one the base may have written.
    if (request.title)
        texts.title = GetTitleContent();
}
