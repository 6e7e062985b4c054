// The contrast table: the style sheet (styles/StyleSheet.h) painted headless with the default
// style at scales 1, 1.5 and 2 and with the Contrast package at 1 (inverted, and as a user who
// only chose it sees it: dark, in upper case), and every cell measured from
// the painted pixels with WCAG 2's relative luminance:
// - a text against the fill under it: at least 4.5:1; a disabled text at least 2:1 and dimmer
//   than the text of the same row's normal cell;
// - an icon, a mark or a shape against what surrounds it: at least 3:1 (a disabled one 2:1); the
//   mark of a check box or radio button (its outline when empty, else the tick, dot or square
//   inside it) both against the box's fill and against the panel around the box;
// - an enabled control's boundary (its fill or its edge) against its parent's fill: at least 3:1;
// - the focus cue (what focus changes of the normal cell): at least 3:1 against what it
//   replaces, at least 2 pixels thick (shape line widths are display pixels at every scale);
// - the down mark of a switch that is on, and of the pressed cell of its row (what being down
//   changes of the normal cell): the same, so an on switch reads as on, not as a darker fill;
// - every state differs from normal, pressed differs from selected and from hover, a switch
//   that is on differs from hover and from disabled, and a box in each check state (off, on,
//   grayed) differs from the same box in the others, state by state, by 3:1 (2:1 disabled)
//   where it differs most;
// - every name and text the sheet writes fits its rectangle whole.
// A failure lists every row below its goal with the control, state, scale and ratio.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/YControl.h"
#include "controls/standard/YCheckBox.h"
#include "core/PathCodec.h"
#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/fonts/YFont.h"
#include "graphics/testsupport/ContrastRatio.h"
#include "gui/GuiHooks.h"
#include "gui/GuiTestSupport.h"
#include "io/BindCompressionStreams.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/StyleSheet.h"
#include "styles/YTexturedStyles.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

using testsupport::ContrastRatio;

double Ratio(YColor a, YColor b)
{
    return ContrastRatio(a, b);
}

YRect Clipped(const YBitmap& shot, YRect r)
{
    return YRect{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, shot.width - 1), std::min(r.y1, shot.height - 1)};
}

// The most frequent colour of the pixels that the predicate takes.
template <class Take>
YColor Mode(const YBitmap& shot, const YRect& rect, Take take)
{
    std::map<YColor, int32_t> counts;
    const YRect r = Clipped(shot, rect);
    for (int32_t y = r.y0; y <= r.y1; ++y)
        for (int32_t x = r.x0; x <= r.x1; ++x)
            if (take(x, y))
                ++counts[shot.At(x, y) | 0xFF000000u];
    YColor best = 0xFF000000u;
    int32_t most = -1;
    for (const auto& [color, count] : counts)
        if (count > most)
            best = color, most = count;
    return best;
}

YColor Fill(const YBitmap& shot, const YRect& r)
{
    return Mode(shot, r, [](int32_t, int32_t) { return true; });
}

// The fill of the ring of the width just outside the rectangle: what surrounds it.
YColor Surround(const YBitmap& shot, const YRect& r, int32_t width)
{
    const YRect outer{r.x0 - width, r.y0 - width, r.x1 + width, r.y1 + width};
    return Mode(shot, outer, [&](int32_t x, int32_t y) { return x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1; });
}

// The largest ratio of a pixel of the rectangle against the colour: the full-coverage colour of
// a text, an icon or a shape drawn there.
double Ink(const YBitmap& shot, const YRect& rect, YColor against)
{
    double best = 1;
    const YRect r = Clipped(shot, rect);
    for (int32_t y = r.y0; y <= r.y1; ++y)
        for (int32_t x = r.x0; x <= r.x1; ++x)
            best = std::max(best, Ratio(shot.At(x, y) | 0xFF000000u, against));
    return best;
}

YRect Inset(const YRect& r, int32_t d)
{
    return YRect{r.x0 + d, r.y0 + d, r.x1 - d, r.y1 - d};
}

YRect Moved(const YRect& r, YPoint by)
{
    return YRect{r.x0 + by.x, r.y0 + by.y, r.x1 + by.x, r.y1 + by.y};
}

// A control's boundary against its parent: its fill, or the weakest of its four edges (the
// strongest pixel of the outer two pixels at the middle of each side).
double Boundary(const YBitmap& shot, const YRect& r, YColor parent, int32_t depth)
{
    const double fill = Ratio(Fill(shot, Inset(r, depth)), parent);
    const int32_t mx = (r.x0 + r.x1) / 2, my = (r.y0 + r.y1) / 2;
    const double edges = std::min({Ink(shot, YRect{mx, r.y0, mx, r.y0 + depth - 1}, parent),
                                   Ink(shot, YRect{mx, r.y1 - depth + 1, mx, r.y1}, parent),
                                   Ink(shot, YRect{r.x0, my, r.x0 + depth - 1, my}, parent),
                                   Ink(shot, YRect{r.x1 - depth + 1, my, r.x1, my}, parent)});
    return std::max(fill, edges);
}

// The largest ratio between two pixels at the same place of the two rectangles: how strongly
// the one differs from the other where it differs most.
double MostDiffering(const YBitmap& shot, const YRect& a, const YRect& b)
{
    double most = 1;
    for (int32_t y = 0; y <= a.y1 - a.y0 && b.y0 + y <= b.y1; ++y)
        for (int32_t x = 0; x <= a.x1 - a.x0 && b.x0 + x <= b.x1; ++x)
            most = std::max(
                most, Ratio(shot.At(a.x0 + x, a.y0 + y) | 0xFF000000u, shot.At(b.x0 + x, b.y0 + y) | 0xFF000000u));
    return most;
}

int64_t Differing(const YBitmap& shot, const YRect& a, const YRect& b)
{
    int64_t n = 0;
    for (int32_t y = 0; y <= a.y1 - a.y0 && b.y0 + y <= b.y1; ++y)
        for (int32_t x = 0; x <= a.x1 - a.x0 && b.x0 + x <= b.x1; ++x)
            n += shot.At(a.x0 + x, a.y0 + y) != shot.At(b.x0 + x, b.y0 + y);
    return n;
}

// A state's cue (focus, or a button being down): the pixels of the edge ring of the given depth
// that the state changes against what they are in the normal cell, and how many of them in a row
// meet 3:1 inward from the left edge and from the top at the middle, the thinner counting. The
// ring leaves out the cells' texts, which name the states and so always differ.
struct StateCue {
    double ratio = 1;
    int32_t thickness = 0;
};

StateCue MeasureCue(const YBitmap& shot, const YRect& stated, const YRect& normal, int32_t depth)
{
    StateCue cue;
    const int32_t h = std::min(stated.y1 - stated.y0, normal.y1 - normal.y0);
    const int32_t w = std::min(stated.x1 - stated.x0, normal.x1 - normal.x0);
    const auto ratioAt = [&](int32_t x, int32_t y) {
        const YColor f = shot.At(stated.x0 + x, stated.y0 + y), n = shot.At(normal.x0 + x, normal.y0 + y);
        return Ratio(f | 0xFF000000u, n | 0xFF000000u);
    };
    for (int32_t y = 0; y <= h; ++y)
        for (int32_t x = 0; x <= w; ++x)
            if (std::min({x, y, w - x, h - y}) < depth)
                cue.ratio = std::max(cue.ratio, ratioAt(x, y));
    const auto run = [&](bool across) {
        int32_t best = 0, current = 0;
        for (int32_t i = 0; i < std::min(depth, (across ? w : h) / 2); ++i) {
            current = (across ? ratioAt(i, h / 2) : ratioAt(w / 2, i)) >= 3 ? current + 1 : 0;
            best = std::max(best, current);
        }
        return best;
    };
    cue.thickness = std::min(run(true), run(false));
    return cue;
}

struct Case {
    const char* name;
    bool contrastPackage;
    double scale;
    styletest::ContrastLook look = styletest::ContrastLook::Inverted;
};

class StyleContrast : public GuiSettingsTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        fonttest::FontSet::Get();  // "DejaVu Serif" for the Contrast fonts
        fontlibrary::Start();
        GpuEnabled = 0;
        BindCompressionStreams();
        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        styletest::LoadBuiltInStyleBlock();
    }
    void TearDown() override
    {
        Release();
        BindRootControlFactory(nullptr);
        fontlibrary::Stop();
        GuiSettingsTest::TearDown();
    }

    void Release()
    {
        if (sheet)
            sheet->RemoveCells();
        window.reset();
        sheet.reset();
        module.reset();
        style.reset();
    }

    // The sheet painted headless with the style at the scale.
    void Paint(const Case& c)
    {
        auto made = std::make_unique<YHeadlessWindowSystem>();
        made->GetHeadlessDisplay().SetDpi(96.0 * c.scale);
        MakeRoomForStyleSheet(*made);
        YHeadlessWindowSystem* headless = made.get();
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::move(made));
        style = std::make_unique<YTexturedStyles>();
        if (c.contrastPackage)
            styletest::LoadContrastPackage(*style, stylesFolder, c.look);
        style->ReadDefinition(module.get());
        sheet = std::make_unique<YStyleSheet>(*style);
        window = MakeStyleSheetWindow(module->rootControl->GetControl(), *style, *sheet);
        window->ShowWindow();
        for (int32_t round = 0, quiet = 0; round < 200 && quiet < 3; ++round) {
            quiet = headless->ProcessPendingMessages() == 0 ? quiet + 1 : 0;
            GetGlobalEventDispatcher().Drain();
        }
        headless->TakeScreenshot(window.get(), shot);
    }

    // A cell's rectangles in the screenshot: the control's and its part's.
    YRect Shown(const StyleSheetCell& cell, const YRect& r)
    {
        const YPoint origin = cell.control->GetWindowOrigin();
        return Moved(r, YPoint{origin.x - cell.rect.x0, origin.y - cell.rect.y0});
    }

    std::unique_ptr<YWindowsModule> module;
    std::unique_ptr<YTexturedStyles> style;
    std::unique_ptr<YStyleSheet> sheet;
    std::unique_ptr<YControl> window;
    YBitmap shot;
    testsupport::TempFolder stylesFolder{"quarrio-styles-"};
};

// The control types whose cells stand for operable controls with a boundary of their own. A
// scroll bar's operable part is its thumb, measured as a shape against the track around it.
bool HasBoundary(const std::string& row)
{
    return row == "button" || row == "value" || row == "switcher" || row == "selector" || row == "edit" ||
           row == "progress bar";
}

// The Contrast package's definition gives knobs and sliders no state looks of their own: their
// states are not told apart there.
bool StatelessIn(const Case& c, const std::string& row)
{
    return c.contrastPackage && (row == "knob" || row == "slider");
}

// A check box or radio button cell: its part is the mark of its check state.
const YCheckBox* BoxOf(const StyleSheetCell& cell)
{
    return dynamic_cast<const YCheckBox*>(cell.control);
}

}  // namespace

TEST_P(StyleContrast, EveryCellMeetsItsGoal)
{
    const Case c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Paint(c));
    const int32_t px = std::max(1, int32_t(std::lround(c.scale)));
    std::ostringstream below;
    int32_t rows = 0;
    const auto expect = [&](const StyleSheetCell& cell, const char* what, double ratio, double goal) {
        ++rows;
        if (ratio + 1e-9 < goal)
            below << "  " << cell.row << " / " << cell.column << " at " << c.scale << ": " << what << " "
                  << std::round(ratio * 100) / 100 << ":1, goal " << goal << ":1\n";
    };

    // The normal cell of each row, for the disabled texts and the focus cues.
    std::map<std::string, const StyleSheetCell*> normal;
    for (const StyleSheetCell& cell : sheet->GetCells())
        if (cell.column == "normal")
            normal[cell.row] = &cell;

    std::map<std::string, double> normalText;
    for (const StyleSheetCell& cell : sheet->GetCells()) {
        const YRect part = Shown(cell, cell.part);
        const bool disabled = cell.column == "disabled";
        switch (cell.content) {
        case StyleSheetContent::Text: {
            const YColor fill = Fill(shot, part);
            const double ratio = Ink(shot, Inset(part, 2 * px), fill);
            if (cell.column == "normal")
                normalText[cell.row] = ratio;
            if (disabled)
                expect(cell, "disabled text", ratio, 2);
            else
                expect(cell, "text", ratio, 4.5);
            break;
        }
        case StyleSheetContent::Icon: {
            if (const YCheckBox* box = BoxOf(cell)) {
                // The mark against the box's fill inside it, and against the panel around the
                // box. An empty box's mark is its outline; a tick, dot or square is measured
                // inside the outline, which would pass for it.
                const double goal = disabled ? 2 : 3;
                const YRect mark = box->GetState() == 0 ? part : Inset(part, 2 * px);
                expect(cell, disabled ? "disabled mark on its box" : "mark on its box",
                       Ink(shot, mark, Fill(shot, part)), goal);
                expect(cell, disabled ? "disabled mark on the panel" : "mark on the panel",
                       Ink(shot, mark, Surround(shot, Shown(cell, cell.rect), 2 * px)), goal);
                break;
            }
            // Against the fill under it where it sits on a control, else against its parent.
            const YColor under = cell.row == "check mark" ? Surround(shot, part, 2 * px) : Fill(shot, part);
            expect(cell, disabled ? "disabled icon" : "icon", Ink(shot, part, under), disabled ? 2 : 3);
            break;
        }
        case StyleSheetContent::Shape:
            expect(cell, disabled ? "disabled shape" : "shape", Ink(shot, part, Surround(shot, part, 2 * px)),
                   disabled ? 2 : 3);
            break;
        }
        if (HasBoundary(cell.row) && !disabled) {
            const YRect r = Shown(cell, cell.rect);
            expect(cell, "boundary", Boundary(shot, r, Surround(shot, r, 2 * px), 2 * px), 3);
        }
    }
    // Disabled texts are dimmer than the normal ones of their row.
    for (const StyleSheetCell& cell : sheet->GetCells())
        if (cell.column == "disabled" && cell.content == StyleSheetContent::Text && normalText.count(cell.row)) {
            const YRect part = Shown(cell, cell.part);
            const double ratio = Ink(shot, Inset(part, 2 * px), Fill(shot, part));
            ++rows;
            if (ratio >= normalText[cell.row])
                below << "  " << cell.row << " / disabled at " << c.scale << ": the text is not dimmer than normal ("
                      << ratio << " against " << normalText[cell.row] << ")\n";
        }
    // The focus cue of every focused cell; the down mark of every switched cell and of the
    // pressed cell of a row with a switch.
    std::map<std::string, bool> switches;
    for (const StyleSheetCell& cell : sheet->GetCells())
        if (cell.column == "switched")
            switches[cell.row] = true;
    for (const StyleSheetCell& cell : sheet->GetCells()) {
        const bool down = cell.column == "switched" || (cell.column == "pressed" && switches.count(cell.row));
        if ((cell.column != "focused" && !down) || !normal.count(cell.row))
            continue;
        if (StatelessIn(c, cell.row))
            continue;
        const char* what = down ? "down mark" : "focus cue";
        // A knob shows its state on its face, a slider on its handle and a tab on its item, their
        // parts; a box's part is its mark, and the cue is around the whole box.
        const StyleSheetCell& plain = *normal[cell.row];
        const bool onPart = cell.row == "knob" || cell.row == "slider" || cell.row == "tab";
        const StateCue cue = MeasureCue(shot, Shown(cell, onPart ? cell.part : cell.rect),
                                        Shown(plain, onPart ? plain.part : plain.rect), 4 * px);
        expect(cell, what, cue.ratio, 3);
        ++rows;
        if (cue.thickness < 2)
            below << "  " << cell.row << " / " << cell.column << " at " << c.scale << ": the " << what << " is "
                  << cue.thickness << " px thick, goal 2 px\n";
    }
    EXPECT_GT(rows, 100);
    EXPECT_TRUE(below.str().empty()) << "rows below their goal:\n" << below.str();
}

// Every state reads at a glance: it differs from the row's normal cell, and pressed differs
// from selected and from hover.
TEST_P(StyleContrast, EveryStateDiffersFromNormal)
{
    const Case c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Paint(c));
    std::map<std::string, std::map<std::string, const StyleSheetCell*>> rows;
    for (const StyleSheetCell& cell : sheet->GetCells())
        rows[cell.row][cell.column] = &cell;
    const auto differs = [&](const StyleSheetCell& a, const StyleSheetCell& b) {
        // The state's name is the cell's text: only the part around the text counts, a ring of
        // the cell's edge (where boundaries, fills and focus show) and its fill. A box has no
        // text (its state's name stands beside it): the whole box counts, ring and mark.
        const bool boxes = BoxOf(a) != nullptr && BoxOf(b) != nullptr;
        const YRect ra = Shown(a, boxes ? a.rect : a.part), rb = Shown(b, boxes ? b.rect : b.part);
        if (a.content != StyleSheetContent::Text)
            return Differing(shot, ra, rb) > 0;
        // A dimmer text tells a state too (a disabled item keeps its fill).
        const YColor fa = Fill(shot, ra), fb = Fill(shot, rb);
        if (std::fabs(Ink(shot, ra, fa) - Ink(shot, rb, fb)) > 0.25)
            return true;
        return Fill(shot, ra) != Fill(shot, rb) ||
               Differing(shot, YRect{ra.x0, ra.y0, ra.x1, ra.y0 + 2}, YRect{rb.x0, rb.y0, rb.x1, rb.y0 + 2}) > 0;
    };
    for (const auto& [row, columns] : rows) {
        if (!columns.count("normal") || StatelessIn(c, row))
            continue;
        const StyleSheetCell& plain = *columns.at("normal");
        for (const auto& [column, cell] : columns) {
            if (column != "normal") {
                EXPECT_TRUE(differs(*cell, plain)) << row << " / " << column << " looks as normal at " << c.scale;
            }
        }
        if (columns.count("pressed") && columns.count("selected")) {
            EXPECT_TRUE(differs(*columns.at("pressed"), *columns.at("selected")))
                << row << ": pressed looks as selected at " << c.scale;
        }
        if (columns.count("pressed") && columns.count("hover")) {
            EXPECT_TRUE(differs(*columns.at("pressed"), *columns.at("hover")))
                << row << ": pressed looks as hover at " << c.scale;
        }
        if (columns.count("switched")) {
            for (const char* other : {"hover", "disabled"})
                if (columns.count(other)) {
                    EXPECT_TRUE(differs(*columns.at("switched"), *columns.at(other)))
                        << row << ": switched looks as " << other << " at " << c.scale;
                }
        }
    }
    // On differs from off and grayed from both: boxes of one look, state by state, by their marks.
    int32_t pairs = 0;
    for (const StyleSheetCell& a : sheet->GetCells())
        for (const StyleSheetCell& b : sheet->GetCells()) {
            const YCheckBox *boxA = BoxOf(a), *boxB = BoxOf(b);
            if (boxA == nullptr || boxB == nullptr || boxA->GetState() >= boxB->GetState() ||
                boxA->IsRadioButton() != boxB->IsRadioButton() || a.column != b.column)
                continue;
            ++pairs;
            // Where the marks differ, they differ as a mark from its box: 3:1 (2:1 disabled).
            const double goal = a.column == "disabled" ? 2 : 3;
            EXPECT_GE(MostDiffering(shot, Shown(a, a.part), Shown(b, b.part)) + 1e-9, goal)
                << b.row << " looks as " << a.row << " when " << a.column << " at " << c.scale;
        }
    if (!c.contrastPackage) {
        EXPECT_EQ(pairs, 4 * 5) << "off, on and grayed check boxes and off and on radio buttons in five states";
    }
}

// The states a person must tell apart where they follow each other (the pointer arriving, a press
// on a switch that is on, a drag starting, the focus arriving on the chosen tab): the fill of the
// part that changes (a shape's own colour) differs by at least 1.3:1 in luminance (3:1 for a press
// on a switch that is on, whose outline stays), or the state draws an outline of at least 3:1
// against what was there.
TEST_P(StyleContrast, NeighbouringStatesDifferByLuminanceOrAnOutline)
{
    const Case c = GetParam();
    if (c.contrastPackage)
        GTEST_SKIP() << "a rule of the default style; the Contrast package tells its states apart by its own";
    ASSERT_NO_FATAL_FAILURE(Paint(c));
    std::map<std::string, std::map<std::string, const StyleSheetCell*>> rows;
    for (const StyleSheetCell& cell : sheet->GetCells())
        rows[cell.row][cell.column] = &cell;
    // A press on a switch that is on keeps the outline of being down: the fill alone tells the
    // two apart, at the 3:1 an outline would need.
    const struct Pair {
        const char* row;
        const char* from;
        const char* to;
        double fillGoal = 1.3;
    } pairs[] = {
        {"value", "normal", "hover"},          {"switcher", "normal", "hover"},
        {"selector", "normal", "hover"},       {"edit", "normal", "hover"},
        {"value button", "normal", "hover"},   {"value switcher", "normal", "hover"},
        {"value selector", "normal", "hover"}, {"button", "switched", "pressed", 3},
        {"splitter", "hover", "dragging"},     {"vertical splitter", "hover", "dragging"},
        {"tab", "selected", "focused"},
    };
    const int32_t px = std::max(1, int32_t(std::lround(c.scale)));
    std::ostringstream below;
    for (const Pair& pair : pairs) {
        if (!rows.count(pair.row) || !rows[pair.row].count(pair.from) || !rows[pair.row].count(pair.to)) {
            ADD_FAILURE() << "the sheet has no " << pair.row << " / " << pair.from << " and " << pair.to;
            continue;
        }
        const StyleSheetCell& a = *rows[pair.row][pair.from];
        const StyleSheetCell& b = *rows[pair.row][pair.to];
        // A shape (a splitter's line) is the part's pixels that are not what surrounds it.
        const auto colourOf = [&](const StyleSheetCell& cell) {
            const YRect part = Shown(cell, cell.part);
            if (cell.content != StyleSheetContent::Shape)
                return Fill(shot, part);
            const YColor around = Surround(shot, part, 2 * px);
            return Mode(shot, part, [&](int32_t x, int32_t y) { return (shot.At(x, y) | 0xFF000000u) != around; });
        };
        const double fill = Ratio(colourOf(a), colourOf(b));
        const StateCue outline = MeasureCue(shot, Shown(b, b.rect), Shown(a, a.rect), 4 * px);
        if (fill + 1e-9 >= pair.fillGoal || (outline.ratio + 1e-9 >= 3 && outline.thickness >= 1))
            continue;
        below << "  " << pair.row << " / " << pair.from << " to " << pair.to << " at " << c.scale << ": fill "
              << std::round(fill * 100) / 100 << ":1, outline " << std::round(outline.ratio * 100) / 100 << ":1 "
              << outline.thickness << " px\n";
    }
    EXPECT_TRUE(below.str().empty()) << "states that look alike:\n" << below.str();
}

// Every name and text the sheet writes fits its rectangle whole, in the font as the style draws
// it for the control that writes it (an upper-case style writes wider).
TEST_P(StyleContrast, EveryTextIsWhole)
{
    const Case c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Paint(c));
    ASSERT_FALSE(sheet->GetTexts().empty());
    for (const StyleSheetText& text : sheet->GetTexts()) {
        YFont* font = style->GetFont(text.font, text.control, DrawState(DrawStateFlag::Enabled));
        ASSERT_NE(font, nullptr);
        const int32_t width = font->GetTextWidth(YString::FromLatin1(text.text.c_str()));
        EXPECT_LE(width, text.rect.x1 - text.rect.x0 + 1)
            << "\"" << text.text << "\" is cut at " << c.scale << ": " << width << " px wide in "
            << text.rect.x1 - text.rect.x0 + 1 << " px";
    }
}

// Every cell as shown and the window at the scale are the scale times their size at 1, within a
// pixel of rounding (the window's height adds up the rows' roundings).
TEST_P(StyleContrast, CellsFollowTheScale)
{
    const Case c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Paint(Case{"one", c.contrastPackage, 1.0, c.look}));
    std::vector<YPoint> atOne;
    for (const StyleSheetCell& cell : sheet->GetCells())
        atOne.push_back(cell.control->GetSize());
    const YPoint windowAtOne = sheet->GetWindowSize();
    Release();
    ASSERT_NO_FATAL_FAILURE(Paint(c));
    const auto near = [&](int32_t scaled, int32_t one) { return std::abs(scaled - one * c.scale) <= 1.0; };
    ASSERT_EQ(sheet->GetCells().size(), atOne.size());
    for (size_t i = 0; i < atOne.size(); ++i) {
        const StyleSheetCell& cell = sheet->GetCells()[i];
        const YPoint size = cell.control->GetSize();  // as shown, after the window's layout
        EXPECT_TRUE(near(size.x, atOne[i].x) && near(size.y, atOne[i].y))
            << cell.row << " / " << cell.column << ": " << size.x << " x " << size.y << " at " << c.scale << ", "
            << atOne[i].x << " x " << atOne[i].y << " at 1";
    }
    // The window's content grows with its cells (rows add their roundings up).
    EXPECT_NEAR(sheet->GetWindowSize().x, windowAtOne.x * c.scale, 2);
    EXPECT_NEAR(sheet->GetWindowSize().y, windowAtOne.y * c.scale, 20);
    EXPECT_GE(shot.width, sheet->GetWindowSize().x);
    EXPECT_GE(shot.height, sheet->GetWindowSize().y);
}

INSTANTIATE_TEST_SUITE_P(Styles, StyleContrast,
                         ::testing::Values(Case{"DefaultAtOne", false, 1.0}, Case{"DefaultAtOneAndAHalf", false, 1.5},
                                           Case{"DefaultAtTwo", false, 2.0}, Case{"ContrastAtOne", true, 1.0},
                                           Case{"ContrastAsChosenAtOne", true, 1.0, styletest::ContrastLook::AsChosen}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
