/*
 * Draws a piano keyboard and turns mouse input into scrolling, zooming and key marks. The
 * constructor builds the children that the kind calls for, and UpdateVisualState then fits the
 * scroll range to the client area. Painting works out each key's rectangles and stores them, and
 * hit testing reads those stored rectangles, so clicks and hovering follow the last paint. Input
 * changes the marks, the current key or the view and asks for a repaint. Changes that reach the
 * bound values or borrowed arrays by another way are found at the timer tick, which compares a
 * signature of the displayed state with the previous one.
 */
#include "controls/standard/YPiano.h"

#include <algorithm>
#include <cstdlib>

#include "controls/ControlInternals.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YRepeaterButton.h"
#include "controls/standard/YZoomer.h"
#include "core/FloatConversion.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/YFont.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

constexpr int32_t OctaveUnits = 112;  // the design width of an octave
constexpr int32_t KeyHeight = 56;
constexpr int32_t StripHeight = 14;
// In design units, scaled by the style when the buttons are made; WheelScroll below is used as
// zoom-1 pixels without scaling.
constexpr int32_t BorderStep = 55;
constexpr int32_t WheelNotch = 120;
constexpr int32_t WheelScroll = 20;
constexpr double ZoomerMinimumSize = 1e-8;

constexpr int32_t LeftSide = 0;
constexpr int32_t RightSide = 1;
constexpr int32_t BottomSide = 3;

constexpr int32_t TopToBottom = 2;

// Per semitone of an octave: the right edges of the upper and of the lower part, in design
// units of the 112-unit octave, and whether the key is black.
struct Semitone {
    int32_t upper;
    int32_t lower;
    bool black;
};
// A black key repeats the lower edge of the white key before it (15 for both of the first two), so
// the left edge carried to the next white key's lower part is the same after the black key as
// before it.
constexpr Semitone Semitones[12] = {
    {9, 15, false}, {19, 15, true},  {27, 31, false}, {37, 31, true},  {46, 46, false}, {55, 62, false},
    {65, 62, true}, {73, 78, false}, {83, 78, true},  {91, 94, false}, {101, 94, true}, {110, 110, false},
};
constexpr int32_t SemitoneE = 4;
constexpr int32_t SemitoneB = 11;

// Saturates instead of wrapping, so an edge far outside the 32-bit range stays on its own side of
// the view.
int32_t Clamp32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// ----- colour arithmetic -----------------------------------------------------------------------

// The keys are painted as a piano looks whatever the style (near white, grey and near black, in
// the style's shape alpha); the style's red, green and blue only mark keys.
constexpr YColor WhiteKeyColor = 0x00F0F0F0u;
constexpr YColor GreyKeyColor = 0x00B4B4B4u;
constexpr YColor BlackKeyColor = 0x00141414u;

uint32_t AlphaOf(YColor c)
{
    return c >> 24;
}
YColor WithAlpha(YColor c, uint32_t alpha)
{
    return (alpha << 24) | (c & 0x00FFFFFFu);
}
YColor Rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t alpha)
{
    return (alpha << 24) | (r << 16) | (g << 8) | b;
}
uint32_t Red(YColor c)
{
    return (c >> 16) & 0xFF;
}
uint32_t Green(YColor c)
{
    return (c >> 8) & 0xFF;
}
uint32_t Blue(YColor c)
{
    return c & 0xFF;
}

// Red, green and blue times 0.6, truncated; the alpha stays.
YColor DarkForm(YColor c)
{
    auto part = [](uint32_t v) { return uint32_t(TruncateToInt32(v * 0.6)); };
    return Rgb(part(Red(c)), part(Green(c)), part(Blue(c)), AlphaOf(c));
}

// Every component scaled so that the brightest becomes target; all three the target when the
// colour is black.
YColor WithBrightest(YColor c, int32_t target)
{
    const uint32_t x = std::max({Red(c), Green(c), Blue(c)});
    const uint32_t t = uint32_t(std::clamp(target, 0, 255));
    // A black colour has no proportions to keep, and dividing by its brightest component would
    // divide by zero.
    if (x == 0)
        return Rgb(t, t, t, AlphaOf(c));
    // Multiplying before dividing keeps the proportions: (100, 50, 0) with target 120 becomes
    // (120, 60, 0).
    return Rgb(Red(c) * t / x, Green(c) * t / x, Blue(c) * t / x, AlphaOf(c));
}
YColor Brighten(YColor c, int32_t n)
{
    return WithBrightest(c, int32_t(std::max({Red(c), Green(c), Blue(c)})) + n);
}
// A target below 0 is clamped, so darkening the black key colour, whose brightest component is 20,
// by 40 gives plain black.
YColor Darken(YColor c, int32_t n)
{
    return WithBrightest(c, int32_t(std::max({Red(c), Green(c), Blue(c)})) - n);
}
uint32_t ScaleAlpha(uint32_t alpha, uint32_t by)
{
    // Adding 1 makes 255 the neutral factor: 256 * by >> 8 is by itself, while 128 by 128 gives
    // 64.
    return ((alpha + 1) * by) >> 8;
}
uint32_t DisabledAlpha(uint32_t alpha)
{
    // The same scaling with a fixed 80: full alpha 255 becomes 80.
    return (alpha * 80 + 80) >> 8;
}

}  // namespace

YPiano::YPiano(YControl* parent, const YString& id, PianoKind kind) : YControl(parent, id)
{
    SetControlType(ControlKind::NoBackground);
    SetFlag(ControlFlag::tabstop, true);
    PianoFlags = kind == PianoKind::Fitted ? uint8_t(FitToWidth | LabelStrip) : uint8_t(LabelStrip | UnitContentWidth);
    switch (kind) {
    case PianoKind::BorderButtons: MakeBorderButtons(); break;
    case PianoKind::Zoomer:
    case PianoKind::ZoomerWithButtons: MakeZoomer(kind); break;
    default: break;
    }
    // Without a GUI object there is no tick, and changes made directly to bound storage appear
    // with the next repaint that something else causes.
    if (YWindows* gui = GetGuiObject())
        gui->GuiTimerTick.Connect(this, &YPiano::CheckDisplaySignature);
}

YPiano::~YPiano()
{
    OnPress.ClearPending();
}

void YPiano::MakeBorderButtons()
{
    // Scaled to pixels once, as the buttons are built; the sign gives the direction, negative
    // towards the first key.
    const int32_t step = StyleScaleX(BorderStep);
    LeftButton = MakeBorderButton(LeftSide, StdIcon::LeftTriangle, -step);
    RightButton = MakeBorderButton(RightSide, StdIcon::RightTriangle, step);
}

YRepeaterButton* YPiano::MakeBorderButton(int32_t side, StdIcon icon, int32_t step)
{
    auto* button = new YRepeaterButton(this, YString(), MakeTextPainter(icon, FitPlacement::Centered));
    button->SetFlag(ControlFlag::UseParentHelp, true);
    // The step itself is stored in the pointer field, so there is nothing to free. Going through
    // intptr_t keeps the sign, and OnBorderButton converts it back the same way.
    button->GetTaggedData().Insert(BorderStepTag, HashSetValue{1, reinterpret_cast<void*>(intptr_t(step)), 0});
    button->ClickEvent.Connect(this, &YPiano::OnBorderButton);
    auto* layout = new YSideLayout(this, side);
    layout->AddControl(button);
    return button;
}

void YPiano::MakeZoomer(PianoKind kind)
{
    const uint8_t buttons =
        kind == PianoKind::ZoomerWithButtons ? uint8_t(YZoomer::ZoomInButton | YZoomer::ZoomOutButton) : uint8_t(0);
    // The range of 0 to 1 is a placeholder until UpdateVisualState calls SetZoomerRange with the
    // keyboard's width.
    Zoomer = new YZoomer(this, YString("Zoomer"), ScrollOrientation::Horizontal, 0, 1, buttons, ZoomerMinimumSize);
    Zoomer->ZoomFlags |= YZoomer::ZoomThroughRequests;
    Zoomer->OnChangeEvent.Connect(this, &YPiano::OnZoomerChange);
    // The piano holds the zoom factor: a request from the zoomer ends in ZoomIn or ZoomOut, which
    // changes the factor and then gives the zoomer a new range.
    Zoomer->ZoomInRequest.Connect(this, &YPiano::OnZoomInRequest);
    Zoomer->ZoomOutRequest.Connect(this, &YPiano::OnZoomOutRequest);
    auto* layout = new YSideLayout(this, BottomSide);
    layout->AddControl(Zoomer);
}

// ----- numbers ---------------------------------------------------------------------------------

int32_t YPiano::StyleScaleX(int32_t length) const
{
    YStyles* style = const_cast<YPiano*>(this)->GetScaledStyle();
    return style != nullptr ? style->ScaleX(length) : length;
}

int32_t YPiano::StyleScaleY(int32_t length) const
{
    YStyles* style = const_cast<YPiano*>(this)->GetScaledStyle();
    return style != nullptr ? style->ScaleY(length) : length;
}

// Clamping at every read means that a bound zoom of 0 counts as 1, so the divisions by the zoom
// cannot divide by zero.
int32_t YPiano::GetZoom() const
{
    return std::clamp(zoom.Get(), 1, MaximumZoom);
}

int64_t YPiano::KeyboardWidth() const
{
    // Multiplied in 64 bits before the division: 128 keys at 112 pixels an octave give 14336 / 12
    // = 1194. A negative key count counts as no keys.
    return int64_t(StyleScaleX(OctaveUnits)) * std::max(KeyCount, 0) / 12;
}

int32_t YPiano::ClientWidth() const
{
    // Both edges belong to the area, hence the 1: x from 0 to 49 is 50 pixels wide.
    return Clamp32(int64_t(GetClientArea().x1) - GetClientArea().x0 + 1);
}

int32_t YPiano::GetScrollInUse() const
{
    if ((PianoFlags & FitToWidth) != 0)
        return 0;
    if (Zoomer != nullptr)
        return RoundToInt32(Zoomer->GetViewPosition());
    return scrollPosition.Get();
}

// Copies the zoomer's position into scrollPosition so that a bound owner sees it. The signature
// uses GetScrollInUse instead, which writes nothing.
int32_t YPiano::TakeScrollInUse()
{
    const int32_t p = GetScrollInUse();
    if (Zoomer != nullptr && (PianoFlags & FitToWidth) == 0)
        scrollPosition.Set(p);
    return p;
}

// Needs a zoomer; the callers check for one. Notification is off because the piano makes this
// change itself and need not be told of it.
void YPiano::SetZoomerRange()
{
    const double view = double(ClientWidth() / GetZoom());
    Zoomer->SetRange(0, double(KeyboardWidth()), Zoomer->GetViewPosition(), view, ChangeNotification::Off);
}

// ----- scrolling and zooming -------------------------------------------------------------------

void YPiano::ScrollTo(int64_t position)
{
    if ((PianoFlags & FitToWidth) == 0) {
        const int64_t width = KeyboardWidth();
        const int32_t view = ClientWidth() / GetZoom();
        if (Zoomer != nullptr) {
            Zoomer->SetRange(0, double(width), double(position), double(view), ChangeNotification::Off);
        } else {
            // The view shows W / Z zoom-1 pixels, so the last position shows the keyboard's end.
            const int64_t last = width - view;
            // The lower bound is applied last, so a keyboard narrower than the view rests at 0.
            // With a width of 1194 and a view of 200, a request for 1100 becomes 994; with a view
            // of 1500, last is -306 and the result 0.
            scrollPosition.Set(Clamp32(std::max<int64_t>(std::min(position, last), 0)));
        }
    }
    Invalidate();
}

void YPiano::EnsureKeyVisible(int32_t key)
{
    const int32_t width = ClientWidth();
    if ((PianoFlags & FitToWidth) != 0 || width < 0)
        return;
    // Before its first layout the piano has no view to bring the key into: the layout that
    // gives it one does.
    if (GetClientArea().IsEmpty()) {
        // A later request replaces an earlier one; UpdateVisualState tries it again.
        keyAwaitingView = key;
        return;
    }
    // The request is being met now. Left in place, it would pull the view back to this key at
    // later updates, after the user has scrolled away.
    keyAwaitingView.reset();
    const int32_t z = GetZoom();
    // Both left and x are in zoomed pixels, and ScrollTo takes zoom-1 pixels, hence the division
    // by z at the end. Unscaled at zoom 2, key 69 starts at 224 * 69 / 12 = 1288; in a view 400
    // wide that begins at 0 it is outside, so the position becomes (1288 - 200) / 2 = 544 and the
    // key appears at x 200.
    const int64_t left = int64_t(TakeScrollInUse()) * z;
    const int64_t x = TruncateToInt64(double(StyleScaleX(z * OctaveUnits)) * key / 12);
    if (x < left || x >= left + width)
        ScrollTo((x - width / 2) / z);
}

void YPiano::ZoomIn()
{
    // Capping at one below the maximum before adding keeps 16 at 16; ZoomOut does the mirror image
    // at 1. No repaint is requested here: the zoom is part of the signature, so the next tick sees
    // the change.
    zoom.Set(std::min(GetZoom(), MaximumZoom - 1) + 1);
    if (Zoomer != nullptr && (PianoFlags & FitToWidth) == 0)
        SetZoomerRange();
}

void YPiano::ZoomOut()
{
    zoom.Set(std::max(GetZoom(), 2) - 1);
    if (Zoomer != nullptr && (PianoFlags & FitToWidth) == 0)
        SetZoomerRange();
}

void YPiano::SetCurrentKey(const Int32Request& request, EnsureVisible ensure)
{
    // The key is not compared with KeyCount here; a value outside the keyboard simply matches no
    // painted key.
    if (!request.ApplyTo(currentKey))
        return;
    Invalidate();
    if (ensure == EnsureVisible::Yes)
        EnsureKeyVisible(currentKey.Get());
}

// ----- the control -----------------------------------------------------------------------------

void YPiano::GetContentSize(int32_t& width, int32_t& height)
{
    width = (PianoFlags & UnitContentWidth) != 0
                ? 1
                : Clamp32(int64_t(StyleScaleX(GetZoom() * OctaveUnits)) * std::max(KeyCount, 0) / 12);
    height = StyleScaleY(KeyHeight);
}

void YPiano::UpdateVisualState()
{
    YControl::UpdateVisualState();
    // The range is brought up to date first, because EnsureKeyVisible below starts from the scroll
    // position and must not read one that no longer fits the client area.
    if ((PianoFlags & FitToWidth) == 0) {
        if (Zoomer != nullptr)
            SetZoomerRange();
        else
            ScrollTo(scrollPosition.Get());
    }
    // The current key goes before a waiting one, and once the piano has a view, bringing it in
    // also drops the waiting request.
    if ((PianoFlags & KeepCurrentKeyVisible) != 0 && MarkMode != 0 && ModeArray() == nullptr)
        EnsureKeyVisible(currentKey.Get());
    else if (keyAwaitingView.has_value())
        EnsureKeyVisible(*keyAwaitingView);
}

void YPiano::BuildHelpText(YElement& element)
{
    YControl::BuildHelpText(element);
    element.SetAttribute("controlname", YVariant(YString("Piano")));
    element.SetAttribute("control",
                         YVariant(YString("Piano provides an easy way to mark a set of keys for some purpose.")));
    element.AddChild(YString("controlitem"))->value =
        YString("<control>Left mouse button</control> marks or unmarks a particular key.");
    element.AddChild(YString("controlitem"))->value =
        YString("<control>Mouse-wheel</control> or <control>border buttons</control> scroll the piano if the display "
                "does not fit in the available space.");
}

// ----- marks -----------------------------------------------------------------------------------

uint8_t* YPiano::ModeArray() const
{
    return MarkMode >= 1 && MarkMode <= 3 ? MarkArrays[MarkMode - 1] : nullptr;
}

// Neither argument is checked: layer must be 1 to 3 and key below KeyCount, which GetMarkCode
// ensures. A layer that has an array ignores the current key.
bool YPiano::IsMarked(int32_t layer, int32_t key) const
{
    if (const uint8_t* marks = MarkArrays[layer - 1])
        return marks[key] != 0;
    return MarkMode == layer && key == currentKey.Get();
}

int32_t YPiano::GetMarkCode(int32_t key) const
{
    if (key < 0 || key >= KeyCount)
        return 0;
    // The lowest layer wins, so a key marked in layers 1 and 3 answers 1 and gets the first
    // layer's colour.
    for (int32_t layer = 1; layer <= 3; ++layer)
        if (IsMarked(layer, key))
            return layer;
    return 0;
}

bool YPiano::IsKeyDisabled(int32_t key) const
{
    return EnabledKeys != nullptr && key >= 0 && key < KeyCount && EnabledKeys[key] == 0;
}

YString YPiano::GetOctaveLabel(int32_t octave) const
{
    // The index is not checked, so the names must cover the last, possibly partial octave: 128
    // keys need 11 of them, as 127 / 12 is 10.
    if (OctaveNames != nullptr)
        return YString::FromLatin1(OctaveNames[octave]);
    return YString("C") + YString::FromInteger(int64_t(BaseOctave) + octave);
}

// ----- painting --------------------------------------------------------------------------------

void YPiano::Paint(YDrawer& drawer)
{
    PrepareDisplaySignature();
    const YRect client = GetClientArea();
    const int32_t bottom = (PianoFlags & LabelStrip) != 0 ? Clamp32(int64_t(client.y1) - StripHeight) : client.y1;
    // The upper parts take two thirds of the height above the strip: with y0 at 0 and bottom at
    // 41, they end at 27 and the lower parts begin at 28.
    const int32_t blackBottom = Clamp32(client.y0 + (int64_t(bottom) - client.y0) * 2 / 3);
    DrawerClipGuard clip(drawer, client, ClipMode::Intersect);
    // Leaving here keeps the rectangles of the previous paint for hit testing.
    if (clip.IsEmpty())
        return;
    PaintKeys(drawer, bottom, blackBottom);
}

void YPiano::PaintKeys(YDrawer& drawer, int32_t bottom, int32_t blackBottom)
{
    const YRect client = GetClientArea();
    const int32_t n = std::max(KeyCount, 0);
    // Starts from empty rectangles for the present key count, so nothing remains of an earlier,
    // longer keyboard.
    upperRects.assign(size_t(n), NoRect);
    lowerRects.assign(size_t(n), NoRect);

    const YColor layerColor[4] = {0, drawer.GetColor(StyleColor::Red), drawer.GetColor(StyleColor::Green),
                                  drawer.GetColor(StyleColor::Blue)};
    const uint32_t a = AlphaOf(drawer.GetColor(StyleColor::Shape));
    const YColor white = WithAlpha(WhiteKeyColor, a);
    const YColor grey = WithAlpha(GreyKeyColor, a);
    const YColor nearBlack = WithAlpha(BlackKeyColor, a);
    const bool fit = (PianoFlags & FitToWidth) != 0;
    const bool strip = (PianoFlags & LabelStrip) != 0;
    const int32_t stripTop = Clamp32(int64_t(client.y1) - StyleScaleY(StripHeight) + 1);
    const int32_t z = GetZoom();
    const int32_t width = ClientWidth();
    // The x of key 0's left edge, left of the client area once the view is scrolled.
    const int64_t origin = client.x0 - int64_t(TakeScrollInUse()) * z;
    const int64_t octaveWidth = fit ? OctaveUnits : StyleScaleX(z * OctaveUnits);
    const int64_t fitUnits = int64_t(n) * OctaveUnits / 12;
    // When fitting, the factor turns design units into pixels: 128 keys span 1194 units, so a
    // width of 597 gives 0.5. The test for 0 units covers a piano without keys.
    const double factor = fit ? (fitUnits > 0 ? double(width) / double(fitUnits) : 0.0) : 1.0;
    YFont* font = GetFont();

    int64_t start = origin, upperLeft = origin, lowerLeft = origin;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t s = k % 12;
        const int64_t octave = k / 12;
        const Semitone& shape = Semitones[s];
        if (s == 0) {
            // Each octave is placed from the origin and not from the previous octave's end, so
            // rounding errors do not add up along the keyboard.
            start = origin + RoundToInt64(double(octave) * double(octaveWidth) * factor);
            upperLeft = lowerLeft = start;
        }
        int64_t upper, lower;
        if (fit) {
            upper = origin + RoundToInt64(double(octave * OctaveUnits + shape.upper) * factor);
            lower = origin + RoundToInt64(double(octave * OctaveUnits + shape.lower) * factor);
        } else {
            // Scaled first and multiplied by the zoom afterwards, so a key's offset within its
            // octave at zoom 2 is exactly twice that at zoom 1.
            upper = start + int64_t(z) * StyleScaleX(shape.upper);
            lower = start + int64_t(z) * StyleScaleX(shape.lower);
        }
        // No black key follows E or B, so their upper part ends one pixel earlier, flush with the
        // lower part, and the dividing gap runs the whole height.
        const int64_t upperRight = s == SemitoneE || s == SemitoneB ? upper - 1 : upper;
        const YRect rectA{Clamp32(upperLeft), client.y0, Clamp32(upperRight), blackBottom};
        // Ending at lower - 1 while the next part begins at lower + 1 leaves one pixel between
        // white keys: unscaled at zoom 1, the first covers 0 to 14 and the second starts at 16.
        const YRect rectB =
            shape.black ? NoRect
                        : YRect{Clamp32(lowerLeft), Clamp32(int64_t(blackBottom) + 1), Clamp32(lower - 1), bottom};
        upperRects[size_t(k)] = rectA;
        lowerRects[size_t(k)] = rectB;

        const int32_t mark = GetMarkCode(k);
        YColor base;
        // A marked black key takes the darkened layer colour, which tells it from a marked white
        // key. An unmarked C is grey only when there are at least 13 keys, enough for a second C.
        if (shape.black)
            base = mark != 0 ? DarkForm(layerColor[mark]) : nearBlack;
        else
            base = mark != 0 ? layerColor[mark] : (s == 0 && n >= 13 ? grey : white);
        YColor key = base;
        if (k == HoveredKey)
            key = WithAlpha(Brighten(base, 20), std::min(AlphaOf(base), 235u) + 20);
        uint32_t topAlpha = ScaleAlpha(AlphaOf(key), a);
        uint32_t bottomAlpha = ScaleAlpha(AlphaOf(base), a);
        if (IsKeyDisabled(k)) {
            topAlpha = DisabledAlpha(topAlpha);
            bottomAlpha = DisabledAlpha(bottomAlpha);
        }
        // The upper part runs from light to the key's colour and the lower part from there to
        // dark, so the two gradients meet in the same colour.
        const YColor light = Brighten(key, 20);
        const YColor dark = Darken(key, 40);
        drawer.FillRectangleGradient(rectA, WithAlpha(light, topAlpha), WithAlpha(key, topAlpha), TopToBottom,
                                     BlendModeAlphaBlend);
        if (!shape.black)
            drawer.FillRectangleGradient(rectB, WithAlpha(key, topAlpha), WithAlpha(dark, bottomAlpha), TopToBottom,
                                         BlendModeAlphaBlend);
        upperLeft = upper + 1;
        lowerLeft = lower + 1;

        // Drawn with the last key of an octave, when the right edge is known. The second condition
        // labels an octave that the keyboard's end cuts short, such as the last 8 of 128 keys.
        if (strip && (s == SemitoneB || k == n - 1)) {
            YRect label{Clamp32(start), stripTop, Clamp32(lower - 1), client.y1};
            drawer.FillRectangle(label, nearBlack, BlendModeAlphaBlend);
            if (font != nullptr)
                drawer.AlignedTextOut(*font, label, GetOctaveLabel(int32_t(octave)),
                                      OctaveNames != nullptr ? TextLayout::Center | TextLayout::VCenter
                                                             : TextLayout::VCenter,
                                      0xFFFFFFFFu, BlendModeAlphaBlend);
        }
    }
}

// ----- input -----------------------------------------------------------------------------------

int32_t YPiano::KeyAt(const YPoint& point) const
{
    // KeyCount may have changed since the last paint, so the smaller count keeps the result valid
    // both for the rectangles and for arrays of the present length. The gaps between keys give -1.
    const size_t n = std::min(upperRects.size(), size_t(std::max(KeyCount, 0)));
    for (size_t k = 0; k < n; ++k)
        if (controlinternals::RectContains(upperRects[k], point) ||
            controlinternals::RectContains(lowerRects[k], point))
            return int32_t(k);
    return -1;
}

YRect YPiano::GetUpperRect(int32_t key) const
{
    return key >= 0 && size_t(key) < upperRects.size() ? upperRects[size_t(key)] : NoRect;
}

YRect YPiano::GetLowerRect(int32_t key) const
{
    return key >= 0 && size_t(key) < lowerRects.size() ? lowerRects[size_t(key)] : NoRect;
}

void YPiano::PostOwnEvent(YEvent<ControlEventArgs>& event)
{
    ControlEventArgs args;
    args.sender = this;
    // Handlers run when the dispatcher delivers the event, not inside this call.
    event.Post(&GetGlobalEventDispatcher(), args);
}

void YPiano::ClickAt(const YPoint& point)
{
    if (MarkMode == 0)
        return;
    const int32_t key = KeyAt(point);
    if (key >= 0) {
        bool changed = false;
        // With an array the click flips the key's byte, any non-zero value going to 0, and so
        // counts as a change each time. Without one, clicking the key that is already current
        // changes nothing and posts no change event.
        if (uint8_t* marks = ModeArray()) {
            marks[key] = marks[key] == 0 ? 1 : 0;
            changed = true;
        } else if (currentKey.Get() != key) {
            currentKey.Set(key);
            changed = true;
        }
        if (changed) {
            PostOwnEvent(OnChangeEvent);
            Invalidate();
        }
    }
    // Posted also when the point hits no key, and after any change event.
    PostOwnEvent(OnPress);
}

void YPiano::SetHoveredKey(int32_t key)
{
    // Pointer moves within one key stop here and cause no repaint.
    if (HoveredKey == key)
        return;
    HoveredKey = key;
    Invalidate();
}

void YPiano::OnWheel(const ControlMessage& message)
{
    const int32_t delta = message.wheelDelta;
    if ((GetKeyModifiers(*this) & keystate::Ctrl) != 0 && Zoomer != nullptr) {
        if (delta > 0)
            Zoomer->ZoomInCentred(ChangeNotification::On, ZoomForce::Off);
        else
            Zoomer->ZoomOutCentred(ChangeNotification::On, ZoomForce::Off);
        Invalidate();
        return;
    }
    // Whole notches count, and a smaller turn counts as one step in its direction: 240 gives 2,
    // 180 gives 1, -60 gives -1 and 0 gives 0. Widening before abs matters because the smallest
    // 32-bit value has no positive counterpart.
    const int64_t steps = std::abs(int64_t(delta)) >= WheelNotch ? delta / WheelNotch : (delta > 0) - (delta < 0);
    ScrollTo(int64_t(TakeScrollInUse()) + WheelScroll * steps);
}

int32_t YPiano::OnMessage(ControlMessage& message)
{
    // Messages carry window coordinates, while the stored key rectangles are relative to the
    // control.
    const YPoint local{message.x - GetWindowOrigin().x, message.y - GetWindowOrigin().y};
    switch (message.type) {
    case MessageLeftDown: ClickAt(local); return 1;
    case MessagePointerMove: SetHoveredKey(KeyAt(local)); return 1;
    case MessageWheel:
        if ((message.keyState & keystate::Alt) != 0)
            return YControl::OnMessage(message);
        OnWheel(message);
        return 1;
    case MessageMouseLeft: SetHoveredKey(-1); return 1;
    default: return YControl::OnMessage(message);
    }
}

void YPiano::OnBorderButton(ControlEventArgs& args)
{
    // The cast relies on this handler being connected to the buttons from MakeBorderButton.
    auto* button = static_cast<YButton*>(args.sender);
    const HashSetSlot* cell = button != nullptr ? button->GetTaggedData().Find(BorderStepTag) : nullptr;
    if (cell == nullptr)
        return;
    ScrollTo(int64_t(TakeScrollInUse()) + int32_t(reinterpret_cast<intptr_t>(cell->pointer)));
}

void YPiano::OnZoomerChange(ControlEventArgs&)
{
    Actualise();
}

void YPiano::OnZoomInRequest(ControlEventArgs&)
{
    ZoomIn();
}

void YPiano::OnZoomOutRequest(ControlEventArgs&)
{
    ZoomOut();
}

// ----- the display signature -------------------------------------------------------------------

void YPiano::PrepareDisplaySignature() {}

void YPiano::AppendDisplaySignature(std::vector<int32_t>& signature)
{
    const int32_t n = std::max(KeyCount, 0);
    signature.push_back(KeyCount);
    signature.push_back(IsEffectivelyEnabled() ? 1 : 0);
    signature.push_back(GetZoom());
    signature.push_back(currentKey.Get());
    signature.push_back(HoveredKey);
    signature.push_back(GetScrollInUse());
    signature.push_back(MarkMode);
    for (int32_t k = 0; k < n; ++k)
        signature.push_back(GetMarkCode(k) + (IsKeyDisabled(k) ? 4 : 0));
}

void YPiano::CheckDisplaySignature(EventArgument&)
{
    // The previous signature is kept while the piano is hidden, so a change made meanwhile is
    // found at the first tick after it is shown again.
    if (!HasPaintableSize() || !IsShownInTree(true))
        return;
    PrepareDisplaySignature();
    currentSignature.clear();
    AppendDisplaySignature(currentSignature);
    const bool differs = currentSignature != previousSignature;
    // Swapping keeps both buffers allocated for the next tick. Before the first comparison the
    // previous signature is empty, so that tick requests a repaint.
    previousSignature.swap(currentSignature);
    if (differs)
        Invalidate();
}
