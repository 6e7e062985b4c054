#include "controls/standard/ViewerWindows.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/ControlInternals.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/standard/DialogButtons.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YCaptionedControl.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "core/FloatConversion.h"
#include "gui/WindowSystem.h"
#include "gui/YWindowSystem.h"

namespace {

constexpr int32_t ViewerInset = 10;
constexpr int32_t MinimumTextWidth = 200;

// The work area of the monitor showing the control's window, the primary monitor's before the
// window has a native window; empty without a window system.
YRect WorkAreaFor(YControl& control)
{
    YWindows* windows = GetGuiObject();
    YWindowSystem* system = windows != nullptr ? windows->GetWindowSystem() : nullptr;
    if (system == nullptr)
        return NoRect;
    YControl* window = control.GetWindow();
    if (window != nullptr && window->HasNativeWindow())
        return system->GetWorkArea(window);
    return system->GetWorkAreaAt(std::nullopt);
}

// Half of an inclusive extent, rounded up, at least 1 (a divisor below).
int32_t HalfOf(int32_t first, int32_t last)
{
    const int64_t extent = std::max<int64_t>(int64_t(last) - first + 1, 0);
    return int32_t(std::max<int64_t>((extent + 1) >> 1, 1));
}

// The text's size in pixels within the half work area: wrapped at the half width when wider;
// then, unless its wrapped height passes the half height, reshaped to the half area's
// proportions with its area kept.
YPoint FitToHalfArea(const YTextPainterPtr& content, YDrawer& drawer, int32_t halfWidth, int32_t halfHeight)
{
    int32_t w = 0;
    int32_t h = 0;
    content->GetSize(content, drawer, w, h);
    if (w > halfWidth) {
        w = halfWidth;
        const int32_t wrapped = content->GetHeightForWidth(content, drawer, halfWidth, nullptr);
        h = std::min(wrapped, halfHeight);
        if (wrapped > halfHeight)
            return YPoint{w, h};
    }
    const double area = double(halfWidth) * double(h) * double(w) / double(halfHeight);
    w = std::min(halfWidth, TruncateToInt32(std::sqrt(std::max(area, 0.0))));
    h = content->GetHeightForWidth(content, drawer, w, nullptr);
    return YPoint{w, h};
}

// The fitted size of the viewer's text in unscaled units.
YPoint SizeToText(ScrollerContainer& viewer, const YTextPainterPtr& content)
{
    controlinternals::MeasuringDrawer measuring(viewer);
    const YRect work = WorkAreaFor(viewer);
    const YPoint fitted = FitToHalfArea(content, measuring.Get(), HalfOf(work.x0, work.x1), HalfOf(work.y0, work.y1));
    YStyles* style = viewer.GetScaledStyle();
    double scale = style != nullptr ? style->GetScale() : 1.0;
    if (!(scale > 0))
        scale = 1.0;
    return YPoint{RoundToInt32(fitted.x / scale), RoundToInt32(fitted.y / scale)};
}

}  // namespace

ScrollerContainer* BuildTextViewer(YControl* parent, const YString& id, YTextPainterPtr content, FitToText fit)
{
    auto* viewer = new ScrollerContainer(parent, id, ScrollerContainer::AllowVertical, ControlKind::Panel);
    new YAbsoluteLayout(viewer, ViewerInset, ViewerInset, ViewerInset, ViewerInset);
    YTextPainter& painter = content.Edit();
    painter.layoutFlags &= ~TextLayout::SingleLine;
    auto* text = new YCaptionedControl(viewer->Inner, YString("static"), content);
    ApplyLabelDefaults(*text);
    text->SetLayoutRatio(YPoint{100, 100});
    viewer->Inner->SetClientControl(text);
    text->SetMinClientSize(LayoutAxis::X, MinimumTextWidth);
    text->SetFlag(ControlFlag::plastic, true);
    text->SetFlag(ControlFlag::UpperCaseText, false);
    viewer->Options |= ScrollerContainer::WheelWithoutModifier;
    if (fit == FitToText::Yes) {
        const YPoint size = SizeToText(*viewer, text->ContentHandle());
        text->SetMinClientSize(size);
        // The viewer's room holds its insets around the text: without them a text that fits
        // would still scroll by their height.
        viewer->SetMinClientSize(YPoint{size.x + 2 * ViewerInset, size.y + 2 * ViewerInset});
    }
    return viewer;
}

std::unique_ptr<YControl> BuildViewerWindow(YControl& owner, const YString& id, YTextPainterPtr content,
                                            const YString& title, ViewerButtons buttons,
                                            const YTextPainterPtr& firstButtonContent,
                                            const YTextPainterPtr& secondButtonContent)
{
    auto window = std::make_unique<YControl>(GuiRootOf(&owner), id);
    YControl* ownerWindow = owner.TestFlag(ControlFlag::IsRoot) ? nullptr : &owner;
    window->InitWindow(ownerWindow, title.IsEmpty() ? YString("Information") : title);
    ScrollerContainer* viewer = BuildTextViewer(window.get(), YString("viewer"), std::move(content), FitToText::Yes);
    window->SetClientControl(viewer);
    viewer->SetControlType(ControlKind::NoBackground);
    if (buttons == ViewerButtons::OkCancel)
        AddOkCancelButtons(*window, OkCancelKey::Ok, nullptr, firstButtonContent, secondButtonContent);
    else
        AddCloseButton(*window, firstButtonContent);
    return window;
}
