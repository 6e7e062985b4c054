/*
 * Checks the text viewer and the window around it, first against sizes worked out by hand, then in
 * windows that are really shown. The fixture sets the monitor's work area before a viewer is
 * built, because the fitted size is measured during the build and stored. A text block of constant
 * area replaces real glyphs, so the numbers do not depend on a font. Tests that need a finished
 * layout queue a function with RunSoon, enter ShowModal, and let that function read the state and
 * end the window; the results are compared afterwards.
 */
#include "controls/standard/ViewerWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YScrollBar.h"

namespace {

using standardtest::ButtonsOf;
using standardtest::StandardControlTest;

// A text block of a natural width and one line height that wraps into as many lines as the
// width asks for: its area stays, so the viewer's reshaping can be computed by hand.
class BlockContent : public TextPainterContent {
public:
    // Width is that of the whole text on one line, so width times line height is the area the
    // reshaping tries to keep.
    BlockContent(int32_t width, int32_t lineHeight) : width(width), lineHeight(lineHeight) {}
    std::unique_ptr<TextPainterContent> Clone() const override { return std::make_unique<BlockContent>(*this); }
    void Paint(const YTextPainterPtr&, YDrawer&, const YRect&, uint8_t) override {}
    // Reports the unwrapped line; the viewer compares this width with half the work area to decide
    // whether to wrap first.
    void GetSize(const YTextPainterPtr&, YDrawer&, int32_t& w, int32_t& h) override
    {
        w = width;
        h = lineHeight;
    }
    bool CanWrap(const YTextPainterPtr&) override { return true; }
    int32_t GetWidthForHeight(const YTextPainterPtr&, YDrawer&, int32_t) override { return width; }
    int32_t GetHeightForWidth(const YTextPainterPtr&, YDrawer&, int32_t at, int32_t* usedWidth) override
    {
        // The used width is optional; the viewer's sizing code passes null.
        if (usedWidth != nullptr)
            *usedWidth = at;
        // Rounds the line count up: 300 wide at 103 gives (300 + 102) / 103 = 3 lines, 60 pixels
        // high. A width below 1 counts as one pixel per line, which avoids a division by zero, and
        // the 64-bit sum cannot overflow for large widths.
        const int64_t lines = at < 1 ? width : (int64_t(width) + at - 1) / at;
        return int32_t(lines * lineHeight);
    }
    int32_t GetMinWidth(const YTextPainterPtr&, YDrawer&) override { return 1; }
    int32_t GetHeight(const YTextPainterPtr&, YDrawer&) override { return lineHeight; }

private:
    int32_t width;
    int32_t lineHeight;
};

// The painter starts out single-line on purpose of the test: BuildTextViewer has to clear that
// flag for the text to wrap.
YTextPainterPtr Block(int32_t width, int32_t lineHeight)
{
    YTextPainterPtr content = MakeTextPainter(YString(), TextLayout::SingleLineVCenter);
    content.Edit().SetContent(new BlockContent(width, lineHeight), true);
    return content;
}

class ViewerTest : public StandardControlTest {
protected:
    // One monitor of 1920 x 1080 pixels whose work area is the given one.
    void WorkArea(int32_t width, int32_t height)
    {
        // Only the work area varies between cases. The bounds stay at 1920 x 1080 even where a
        // case asks for 1921 x 1081, as the sizing reads the work area alone.
        platform::NativeMonitor monitor;
        monitor.bounds = platform::NativeRect{0, 0, 1920, 1080};
        monitor.workArea = platform::NativeRect{0, 0, width, height};
        monitor.primary = true;
        Display().SetMonitors({monitor});
    }
};

}  // namespace

TEST_F(ViewerTest, ATextViewerIsAVerticalScrollerAroundOneWrappedPlasticText)
{
    YTextPainterPtr content = MakeTextPainter(YString("One line"), TextLayout::SingleLineVCenter);
    // Without fitting, the viewer's own minimum size stays 0 by 0 and the text keeps only its
    // minimum width of 200.
    ScrollerContainer* viewer = BuildTextViewer(window.get(), YString("viewer"), content, FitToText::No);
    EXPECT_EQ(viewer->Kind(), ControlKind::Panel);
    EXPECT_EQ(viewer->Allowed, ScrollerContainer::AllowVertical);
    EXPECT_NE(viewer->Options & ScrollerContainer::WheelWithoutModifier, 0);
    EXPECT_EQ(viewer->GetMinClientSize(), (YPoint{0, 0}));
    auto* text = dynamic_cast<YCaptionedControl*>(viewer->Inner->GetClientControl());
    // Proves both that the inner panel has a client control and that it is a captioned one.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetId(), YString("static"));
    EXPECT_EQ(text->GetLayoutRatio(), (YPoint{100, 100}));
    EXPECT_EQ(text->GetMinClientSize().x, 200);
    EXPECT_TRUE(text->TestFlag(ControlFlag::plastic));
    EXPECT_FALSE(text->TestFlag(ControlFlag::UpperCaseText));
    // The text wraps; the caller's handle keeps its own painter.
    EXPECT_FALSE(Has(text->ContentHandle()->layoutFlags, TextLayout::SingleLine));
    // The build edits the layout flags through its own handle, which must leave the painter seen
    // by the caller as it was.
    EXPECT_EQ(content->layoutFlags, TextLayout::SingleLineVCenter);
    EXPECT_EQ(text->ContentHandle().GetText(), YString("One line"));
}

TEST_F(ViewerTest, AFittedTextTakesTheProportionsOfHalfTheWorkArea)
{
    // One sizing case. The size is the text's minimum in unscaled units; the viewer's own minimum
    // is derived from it in the loop.
    struct Case {
        const char* name;
        YPoint work;     // the work area
        YPoint natural;  // the text's one-line width and line height
        double scale;
        YPoint size;  // the minimum client size stored
    } cases[] = {
        // sqrt(960 * 20 * 300 / 540) = 103.3; three lines of 20 at 103 pixels.
        {"a short line", {1920, 1080}, {300, 20}, 1.0, {103, 60}},
        // Wider than 960: wrapped to 80 there, then sqrt(960 * 80 * 960 / 540) = 369.5.
        {"a wrapped text that fits", {1920, 1080}, {3000, 20}, 1.0, {369, 180}},
        {"a text taller than half the area", {1920, 1080}, {100000, 20}, 1.0, {960, 540}},
        // 103 / 2 = 51.5 and 60 / 2 = 30, to even.
        {"halved on a scale of 2", {1920, 1080}, {300, 20}, 2.0, {52, 30}},
        {"odd extents round the half up", {1921, 1081}, {300, 20}, 1.0, {103, 60}},
        // A work area one pixel high: the half height counts as 1.
        {"a work area one pixel high", {1920, 1}, {300, 20}, 1.0, {960, 20}},
        {"a work area of one pixel", {1, 1}, {300, 20}, 1.0, {1, 1}},
        {"no work area", {0, 0}, {300, 20}, 1.0, {1, 1}},
    };
    for (const Case& c : cases) {
        // Work area and scale have to be set before the build, which reads both once; changing
        // them later would not alter the stored size.
        WorkArea(c.work.x, c.work.y);
        fontStyle.scale = c.scale;
        ScrollerContainer* viewer =
            BuildTextViewer(window.get(), YString("viewer"), Block(c.natural.x, c.natural.y), FitToText::Yes);
        // The tall case by numbers: 100000 pixels at width 960 need 105 lines, 2100 pixels, which
        // passes 540, so the half area itself is stored. With a half height of 1 the square root
        // gives 2400, cut to 960, where the text fits on one line of 20.
        EXPECT_EQ(viewer->Inner->GetClientControl()->GetMinClientSize(), c.size) << c.name;
        // The insets of 10 on each side add 20 per axis, and they are added after the division by
        // the scale.
        EXPECT_EQ(viewer->GetMinClientSize(), (YPoint{c.size.x + 20, c.size.y + 20}))
            << c.name << ": the insets around";
    }
}

TEST_F(ViewerTest, AViewerWindowIsTitledAndEndsThroughItsButtonRow)
{
    WorkArea(1920, 1080);
    // Faces and results run in parallel, one entry per button in row order.
    struct Case {
        const char* title;
        ViewerButtons buttons;
        const char* expectedTitle;
        std::vector<std::string> faces;
        std::vector<int32_t> results;
    } cases[] = {
        {"", ViewerButtons::Close, "Information", {"Close"}, {1}},
        {"About", ViewerButtons::OkCancel, "About", {"Ok", "Cancel"}, {1, 2}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<YControl> made =
            BuildViewerWindow(*window, YString("help"), Block(300, 20), YString::FromLatin1(c.title), c.buttons,
                              YTextPainterPtr(), YTextPainterPtr());
        EXPECT_TRUE(made->IsWindow()) << c.title;
        EXPECT_EQ(made->GetGuiModule(), module.get()) << c.title;
        // The fixture's window is not the GUI root, so it becomes the owner itself.
        EXPECT_EQ(made->GetOwner(), window.get()) << c.title;
        EXPECT_EQ(made->GetCaptionText(), YString::FromLatin1(c.expectedTitle)) << c.title;
        auto* viewer = dynamic_cast<ScrollerContainer*>(made->GetClientControl());
        ASSERT_NE(viewer, nullptr) << c.title;
        EXPECT_EQ(viewer->GetId(), YString("viewer"));
        EXPECT_EQ(viewer->Kind(), ControlKind::NoBackground);
        // The fitted 103 x 60 of the short line plus 20 for the insets on each axis.
        EXPECT_EQ(viewer->GetMinClientSize(), (YPoint{123, 80}));
        const std::vector<YButton*> buttons = ButtonsOf(*made);
        // Fatal on a mismatch, because the loop indexes the faces and results by button.
        ASSERT_EQ(buttons.size(), c.faces.size()) << c.title;
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->ContentHandle().GetText(), YString::FromLatin1(c.faces[i].c_str())) << c.title;
            EXPECT_EQ(buttons[i]->ModalValue, c.results[i]) << c.title;
        }
        EXPECT_TRUE(buttons[0]->KeyButton) << "the first button is the default one";
        if (buttons.size() > 1) {
            EXPECT_FALSE(buttons[1]->KeyButton);
        }

        // Shown modally, a click on the last button ends it with that button's result.
        YButton* last = buttons.back();
        made->SetMinClientSize(YPoint{500, 250});
        YPoint textSize;
        YPoint windowSize;
        // Queued before ShowModal, since that call does not return until the window is ended. The
        // captured locals live in this loop pass and so outlast the function's run.
        RunSoon([&] {
            textSize = viewer->Inner->GetClientControl()->GetSize();
            windowSize = made->GetSize();
            last->Click(YPoint{0, 0});
        });
        // The click ends the modal state with the button's modal value: 1 for the lone Close, 2
        // for Cancel.
        EXPECT_EQ(made->ShowModal(), c.results.back()) << c.title;
    }
}

TEST_F(ViewerTest, GivenButtonContentsReplaceTheFaces)
{
    WorkArea(1920, 1080);
    std::unique_ptr<YControl> made =
        BuildViewerWindow(*window, YString("q"), Block(300, 20), YString("Question"), ViewerButtons::OkCancel,
                          MakeTextPainter(YString("Install"), TextLayout::SingleLineVCenter),
                          MakeTextPainter(YString(), TextLayout::SingleLineVCenter));
    const std::vector<YButton*> buttons = ButtonsOf(*made);
    // Two buttons are needed before the indexing below.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->ContentHandle().GetText(), YString("Install"));
    EXPECT_EQ(buttons[1]->ContentHandle().GetText(), YString("Cancel")) << "an empty content keeps the face";

    // A root owner: the window is owned by none.
    std::unique_ptr<YControl> free = BuildViewerWindow(*Root(), YString("free"), Block(300, 20), YString(),
                                                       ViewerButtons::Close, YTextPainterPtr(), YTextPainterPtr());
    // The root only supplies the GUI module, checked next; it is not passed on as an owner window.
    EXPECT_EQ(free->GetOwner(), nullptr);
    EXPECT_EQ(free->GetGuiModule(), module.get());
}

// A fitted text that fits leaves the bar nothing to scroll at every scale: the viewer's room
// counts its insets around the text.
TEST_F(ViewerTest, AFittedTextThatFitsGetsADisabledBarAtEachScale)
{
    WorkArea(1920, 1080);
    // The stored size is rounded after dividing by the scale, 103 x 60 becoming 69 x 40 at 1.5 and
    // 52 x 30 at 2. Both scale back to at least 103 across, so the text still needs only three
    // lines.
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        fontStyle.scale = scale;
        std::unique_ptr<YControl> made = BuildViewerWindow(*window, YString("fits"), Block(300, 20), YString(),
                                                           ViewerButtons::Close, YTextPainterPtr(), YTextPainterPtr());
        auto* viewer = dynamic_cast<ScrollerContainer*>(made->GetClientControl());
        ASSERT_NE(viewer, nullptr);
        YScrollBar* bar = viewer->VerticalBar;
        // Starts as true so that the test fails if the queued function does not run.
        bool enabled = true;
        // The bar's state is read while the window is shown, after it has been laid out; Dismiss
        // then lets ShowModal return.
        RunSoon([&] {
            enabled = bar->IsEffectivelyEnabled();
            made->Dismiss();
        });
        made->ShowModal();
        EXPECT_FALSE(enabled) << "nothing to scroll";
    }
}

TEST_F(ViewerTest, ATextTallerThanHalfTheWorkAreaScrollsInItsWindow)
{
    WorkArea(1920, 1080);
    std::unique_ptr<YControl> made = BuildViewerWindow(*window, YString("long"), Block(100000, 20), YString(),
                                                       ViewerButtons::Close, YTextPainterPtr(), YTextPainterPtr());
    auto* viewer = dynamic_cast<ScrollerContainer*>(made->GetClientControl());
    ASSERT_NE(viewer, nullptr);
    // Half the work area, 960 x 540, plus 20 for the insets; the full text height of 2100 does not
    // enter the minimum size.
    EXPECT_EQ(viewer->GetMinClientSize(), (YPoint{980, 560}));
    YControl* text = viewer->Inner->GetClientControl();
    YScrollBar* bar = viewer->VerticalBar;
    std::vector<int32_t> seen;
    RunSoon([&] {
        // The values are collected here and compared after the window has closed. The enabled
        // state goes into the same vector as 1 or 0.
        seen = {text->GetSize().x, text->GetSize().y, bar->GetMaximum(), bar->GetPageSize(),
                bar->IsEffectivelyEnabled()};
        // The plain wheel over the text scrolls it by a sixteenth of the page.
        ControlMessage wheel;
        // Addressed to the window and sent through its routing, so the wheel has to find its way
        // from the point 100, 100 to the scroller. No modifier key is set, which the viewer allows
        // through its wheel option.
        wheel.target = made.get();
        wheel.type = MessageWheel;
        wheel.x = 100;
        wheel.y = 100;
        wheel.wheelDelta = -120;
        made->RouteMessage(wheel);
        // One wheel step down moves 540 / 16 = 33 whole pixels; the position is read before the
        // window is dismissed.
        seen.push_back(bar->GetScrollPosition());
        made->Dismiss();
    });
    made->ShowModal();
    // The text wrapped at the fitted width and the bar scrolling it page by page.
    EXPECT_EQ(seen, (std::vector<int32_t>{960, 2100, 2100, 540, 1, 33}));
}
