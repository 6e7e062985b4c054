/*
 * Holds a direction as a unit vector or zero, and draws it as a line from the centre of a circle.
 * Layouts, window states and callers go through SetVector, which cleans, compares and normalises
 * the numbers and posts nothing. The pointer goes through OnMessage, which normalises by itself
 * and posts ChangedEvent. Painting and pointer input share Centre, so the line points where the
 * user pressed.
 */
#include "windows/editors/YVectorEditor.h"

#include <algorithm>
#include <cmath>

#include "graphics/drawing/YDrawer.h"
#include "text/FormatScanner.h"
#include "text/YElement.h"

namespace {

constexpr double SameVector = 1e-10;
constexpr int32_t CentreDotRadius = 3;

double FiniteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// The two numbers of a "value": "x,y", else "x;y"; a number not read is 0.
YPointD ScanVector(const YString& text)
{
    YPointD read;
    {
        // The comma form is tried first. A text such as "3;4" does not fill both places here and
        // falls through to the semicolon form, where "7" gives x = 7 and leaves y at 0.
        YFormatScanner comma("{0},{1}", text);
        if (comma.GetPlaceholderCount() == 2) {
            comma.Get(read.x).Get(read.y);
            return read;
        }
    }
    YFormatScanner("{0};{1}", text).Get(read.x).Get(read.y);
    return read;
}

// A coordinate of the line's end: the product truncated, kept inside the 32-bit range.
int32_t LineEnd(int32_t centre, int32_t radius, double component)
{
    // Converting a double outside the int32_t range is undefined, so the clamp comes before the
    // cast. Centre 41, radius 32 and component 0.6 give 60.2, thus 60.
    const double end = double(centre) + double(radius) * component;
    return int32_t(std::clamp(std::trunc(end), -2147483648.0, 2147483647.0));
}

}  // namespace

YVectorEditor::YVectorEditor(YControl* parent, const YString& id, const YValueBinding<YPointD>& binding)
    : YControl(parent, id), vector(binding)
{
    SetControlType(ControlKind::Display);
    SetLayoutRatio(YPoint{0, 0});
}

YVectorEditor::~YVectorEditor() = default;

void YVectorEditor::SetVector(double x, double y)
{
    // Must come before the comparison and the division: a NaN compares false with everything, and
    // infinity divided by an infinite length is NaN.
    x = FiniteOrZero(x);
    y = FiniteOrZero(y);
    vector.assigned = 1;
    const YPointD old = vector.Get();
    // The numbers are compared as given, before normalising. With (1, 0) stored, (2, 0) passes
    // this test, becomes (1, 0) and is assigned and repainted.
    if (std::fabs(old.x - x) < SameVector && std::fabs(old.y - y) < SameVector)
        return;
    const double length = std::hypot(x, y);
    // The zero vector has no direction and would divide by zero, so it is stored as it is.
    if (length != 0.0) {
        x /= length;
        y /= length;
    }
    vector.Assign(YPointD{x, y});
    Invalidate();
}

void YVectorEditor::LoadProperties(YElement& node)
{
    YControl::LoadProperties(node);
    if (!node.HasAttribute("value"))
        return;
    const YPointD read = ScanVector(node.GetAttributeText("value"));
    SetVector(read.x, read.y);
}

void YVectorEditor::GetContentSize(int32_t& width, int32_t& height)
{
    YStyles* style = GetScaledStyle();
    width = style != nullptr ? style->ScaleX(64) : 64;
    height = style != nullptr ? style->ScaleY(64) : 64;
}

YPoint YVectorEditor::Centre() const
{
    const YRect& r = GetClientArea();
    // Summed in 64 bits, since two large coordinates could overflow 32. Edges 10 and 73 give 41.
    return YPoint{int32_t((int64_t(r.x0) + r.x1) / 2), int32_t((int64_t(r.y0) + r.y1) / 2)};
}

int32_t YVectorEditor::Radius() const
{
    const YRect& r = GetClientArea();
    const int64_t extent = std::min(int64_t(r.x1) - r.x0, int64_t(r.y1) - r.y0);
    // Half the shorter side, rounded up: 63 gives 32. An inverted area gives 0, and the upper
    // bound is 1048576.
    return int32_t(std::clamp<int64_t>((extent + 1) / 2, 0, 1 << 20));
}

void YVectorEditor::Paint(YDrawer& drawer)
{
    const YColor k = drawer.GetColor(StyleColor::Shape);
    // Scales the alpha by 120/256 and keeps the colour: alpha 255 gives 256 * 120 / 256 = 120.
    const YColor faint = (k & 0x00FFFFFFu) | ((((k >> 24) + 1) * 120) >> 8) << 24;
    const YPoint c = Centre();
    const int32_t radius = Radius();
    drawer.FillCircle(c, CentreDotRadius, faint, BlendModeAlphaBlend);
    drawer.Circle(c, radius, faint, BlendModeAlphaBlend);
    const YPointD v = vector.Get();
    // Checked again because a bound variable can be written without SetVector.
    const YPoint end{LineEnd(c.x, radius, FiniteOrZero(v.x)), LineEnd(c.y, radius, FiniteOrZero(v.y))};
    drawer.Line(c, end, YPen{k, 1, BlendModeAlphaBlend});
}

void YVectorEditor::BuildHelpText(YElement& element)
{
    YControl::BuildHelpText(element);
    element.SetAttribute("controlname", YString("Vector editor"));
    element.SetAttribute("control", YString("Vector editor is a simple control used to specify a 2D vector."));
    element.AddChild(YString("controlitem"))->value =
        YString("<control>Click and drag using the left mouse button</control> to set the vector direction.");
}

int32_t YVectorEditor::OnMessage(ControlMessage& message)
{
    if (message.type != MessageLeftDown && message.type != MessagePointerMove)
        return YControl::OnMessage(message);
    Invalidate();
    // A press also needs this flag, so it must be set before the message arrives here.
    if (!TestFlag(ControlFlag::LeftPressed))
        return 1;
    const YPoint c = Centre();
    // The message is in window coordinates and Centre in the control's own, hence both
    // subtractions.
    const double dx = double(message.x) - GetWindowOrigin().x - c.x;
    const double dy = double(message.y) - GetWindowOrigin().y - c.y;
    const double length = std::hypot(dx, dy);
    // Assigned without SetVector's tolerance, so each press or drag step posts an event even when
    // the direction stays the same.
    vector.Assign(length == 0.0 ? YPointD{0, 0} : YPointD{dx / length, dy / length});
    Invalidate();
    ControlEventArgs args;
    args.sender = this;
    ChangedEvent.Post(&GetGlobalEventDispatcher(), args);
    return 1;
}

bool YVectorEditor::SaveWindowState(YElement& node)
{
    YControl::SaveWindowState(node);
    const YPointD v = vector.Get();
    node.SetAttribute("x", v.x);
    node.SetAttribute("y", v.y);
    return true;
}

void YVectorEditor::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    const YPointD v = vector.Get();
    const AttributeNode* x = node.FindAttribute("x");
    const AttributeNode* y = node.FindAttribute("y");
    // A missing component keeps its current value and the pair is normalised together: (0, 1)
    // loaded with only x = 1 becomes about (0.707, 0.707).
    SetVector(x != nullptr ? x->value.ToDouble() : v.x, y != nullptr ? y->value.ToDouble() : v.y);
}
