/*
 * Checks how a vector editor reads, normalises, stores and paints its direction. Some tests build
 * a bare editor with its own storage; others show one bound to the fixture's vector and send it
 * pointer input. That second kind counts repaint requests and change events, which separates
 * updates from code, which post nothing, from the user's, which post one event each. Events are
 * posted, so Settle comes before their count is read.
 */
#include "windows/editors/YVectorEditor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/drawing/RecordingDrawer.h"
#include "text/YElement.h"
#include "windows/editors/EditorTestHelpers.h"

namespace {

using editortest::EditorTest;

// A vector editor that counts its repaint requests.
class CountingVectorEditor : public YVectorEditor {
public:
    using YVectorEditor::YVectorEditor;
    // Counts requests and not paintings, so several calls before one repaint each add to the
    // number.
    void Invalidate() override
    {
        ++invalidations;
        YVectorEditor::Invalidate();
    }
    int32_t invalidations = 0;
};

class VectorEditorTest : public EditorTest {
protected:
    CountingVectorEditor* ShownEditor()
    {
        // Bound to the fixture's variable, so a test can read the stored vector directly and also
        // change it without the editor noticing.
        auto* editor = Show(new CountingVectorEditor(window.get(), YString("dir"), YValueBinding<YPointD>(&vector)));
        changes.Connect(editor->ChangedEvent);
        // Showing the editor may ask for repaints of its own; the tests count from here.
        editor->invalidations = 0;
        return editor;
    }
    static void LoadValue(YVectorEditor& editor, const char* text)
    {
        YElement node("vector2deditor");
        node.SetAttribute("value", YString::FromLatin1(text));
        editor.LoadProperties(node);
    }
    YPointD vector{1, 0};
    EventCounter changes;
};

TEST_F(VectorEditorTest, ValueTextsAreReadWithCommaOrSemicolonAndNormalised)
{
    // "7" fills only x, so (7, 0) becomes (1, 0). In "inf;0" the infinite part counts as 0, which
    // leaves the zero vector and not a direction along x.
    struct Case {
        const char* text;
        double x, y;
    } cases[] = {
        {"3,4", 0.6, 0.8},
        {"3;4", 0.6, 0.8},
        {"0,0", 0, 0},
        {"-5;0", -1, 0},
        {"0.5;-0.5", std::sqrt(0.5), -std::sqrt(0.5)},
        {"7", 1, 0},
        {"", 0, 0},
        // Numbers that are not finite count as 0; huge ones do not overflow the length.
        {"nan,1", 0, 1},
        {"inf;0", 0, 0},
        {"1e200,1e200", std::sqrt(0.5), std::sqrt(0.5)},
        {"-inf,-1e308", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The start vector matches none of the expected results, so a text that was not applied
        // would show.
        YVectorEditor editor(window.get(), YString(), YValueBinding<YPointD>(YPointD{0.25, 0.25}));
        LoadValue(editor, c.text);
        EXPECT_NEAR(editor.GetVector().x, c.x, 1e-12);
        EXPECT_NEAR(editor.GetVector().y, c.y, 1e-12);
        RecordingDrawer drawer;
        drawer.colors[StyleColor::Shape] = 0xFF000000u;
        editor.SetClientArea(YRect{0, 0, 63, 63});
        editor.Paint(drawer);
        ASSERT_EQ(drawer.Count("Line"), 1);
    }
}

TEST_F(VectorEditorTest, SetVectorWithNonFiniteOrHugeComponentsStaysFinite)
{
    // The tiny 1e-300 still gives (1, 0) because the stored (0.5, 0.5) is far from it. From a
    // stored zero vector it would lie within the tolerance and change nothing.
    struct Case {
        double x, y, ex, ey;
    } cases[] = {
        {NAN, 1, 0, 1},
        {INFINITY, 0, 0, 0},
        {1e200, 1e200, std::sqrt(0.5), std::sqrt(0.5)},
        {-1e308, 1e308, -std::sqrt(0.5), std::sqrt(0.5)},
        {1e-300, 0, 1, 0},
    };
    for (const Case& c : cases) {
        YVectorEditor editor(window.get(), YString(), YValueBinding<YPointD>(YPointD{0.5, 0.5}));
        editor.SetVector(c.x, c.y);
        EXPECT_NEAR(editor.GetVector().x, c.ex, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(editor.GetVector().y, c.ey, 1e-12) << c.x << "," << c.y;
    }
}

TEST_F(VectorEditorTest, SameVectorAgainNeitherRepaintsNorChanges)
{
    CountingVectorEditor* editor = ShownEditor();
    LoadValue(*editor, "0.6,0.8");
    EXPECT_EQ(editor->invalidations, 1);
    // Written straight to the variable, 5e-11 away in each component: half the tolerance of 1e-10.
    // Loading the same text must then leave these slightly different numbers in place.
    vector = YPointD{0.6 + 5e-11, 0.8 - 5e-11};
    LoadValue(*editor, "0.6,0.8");
    EXPECT_EQ(editor->invalidations, 1);
    EXPECT_EQ(vector.x, 0.6 + 5e-11);  // not rewritten
    LoadValue(*editor, "0,0");
    EXPECT_EQ(vector.x, 0);
    EXPECT_EQ(vector.y, 0);
    // The zero vector is already stored, so the second load adds no repaint: one for (0.6, 0.8)
    // and one for the first zero make two.
    LoadValue(*editor, "0;0");
    EXPECT_EQ(editor->invalidations, 2);
    // Runs whatever is queued; without it a posted event could still be waiting and the count of 0
    // would prove nothing.
    Settle();
    EXPECT_EQ(changes.count, 0);  // SetVector posts nothing
}

TEST_F(VectorEditorTest, PressOnTheCentreGivesZeroAndDraggingGivesUnitVectors)
{
    CountingVectorEditor* editor = ShownEditor();
    const YPoint c = editor->Centre();
    // Both distances are 0 here, the one press that has no direction.
    Press(*editor, c.x, c.y);
    EXPECT_EQ(vector.x, 0);
    EXPECT_EQ(vector.y, 0);
    // The offset (3, 4) has length 5, which gives exactly the direction (0.6, 0.8).
    Drag(*editor, c.x + 3, c.y + 4);
    EXPECT_DOUBLE_EQ(vector.x, 0.6);
    EXPECT_DOUBLE_EQ(vector.y, 0.8);
    Drag(*editor, c.x - 500, c.y);  // outside the control: still a direction
    EXPECT_DOUBLE_EQ(vector.x, -1);
    EXPECT_DOUBLE_EQ(vector.y, 0);
    Release(*editor, c.x - 500, c.y);
    Settle();
    // One event for the press and one for each of the two drags; the release posts none.
    EXPECT_EQ(changes.count, 3);
    // Cast to YControl first, since the address of an object's base part may differ from that of
    // the whole object.
    EXPECT_EQ(changes.last.sender, static_cast<void*>(static_cast<YControl*>(editor)));
}

TEST_F(VectorEditorTest, MoveWithoutTheButtonOnlyRepaints)
{
    CountingVectorEditor* editor = ShownEditor();
    const YPoint c = editor->Centre();
    // No press came before, so the editor asks for a repaint and returns before it touches the
    // vector.
    Move(*editor, c.x + 10, c.y);
    EXPECT_EQ(vector.x, 1);
    EXPECT_EQ(vector.y, 0);
    // A lower bound, because a pointer entering the control may cause further repaint requests.
    EXPECT_GE(editor->invalidations, 1);
    Settle();
    EXPECT_EQ(changes.count, 0);
}

TEST_F(VectorEditorTest, PaintDrawsDotCircleAndLineTowardsTheVector)
{
    YVectorEditor editor(window.get(), YString(), YValueBinding<YPointD>(YPointD{0, -1}));
    // Edges away from zero show that the centre is a midpoint and not half the size: (10 + 73) / 2
    // = 41 and (20 + 83) / 2 = 51. Both sides are 63, so the radius is 32.
    editor.SetClientArea(YRect{10, 20, 73, 83});
    RecordingDrawer drawer;
    drawer.colors[StyleColor::Shape] = 0xFF204060u;
    editor.Paint(drawer);
    // 256 * 120 / 256 is 120, or 0x78, so the dot and the circle are expected in 0x78204060 while
    // the line keeps the full alpha.
    const YColor faint = 0x00204060u | (((255u + 1) * 120) >> 8) << 24;
    ASSERT_EQ(drawer.Count("FillCircle"), 1);
    EXPECT_EQ(drawer.Of("FillCircle")[0].color, faint);
    EXPECT_EQ(drawer.Of("FillCircle")[0].value, 3);
    ASSERT_EQ(drawer.Count("Circle"), 1);
    EXPECT_EQ(drawer.Of("Circle")[0].value, 32);
    EXPECT_EQ(drawer.Of("Circle")[0].point.x, 41);
    EXPECT_EQ(drawer.Of("Circle")[0].point.y, 51);
    const auto line = drawer.Of("Line");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].color, 0xFF204060u);
}

TEST_F(VectorEditorTest, WindowStateAndHelp)
{
    YVectorEditor editor(window.get(), YString("dir"), YValueBinding<YPointD>(YPointD{0, 1}));
    YElement state;
    editor.SaveWindowState(state);
    EXPECT_EQ(state.GetRequiredAttribute("y").ToDouble(), 1.0);
    YElement onlyX;
    onlyX.SetAttribute("x", 1.0);
    editor.LoadWindowState(onlyX);  // y stays 1: (1, 1) normalised
    EXPECT_NEAR(editor.GetVector().x, std::sqrt(0.5), 1e-12);
    // Not-finite numbers in a saved state are present, so they count as 0 and replace the current
    // components; they are not treated as missing.
    YElement bad;
    bad.SetAttribute("x", YString("nan"));
    bad.SetAttribute("y", YString("-inf"));
    editor.LoadWindowState(bad);
    EXPECT_EQ(editor.GetVector().x, 0);
    EXPECT_EQ(editor.GetVector().y, 0);

    YElement help;
    editor.BuildHelpText(help);
    EXPECT_EQ(help.GetAttributeText("controlname").ToUTF8StdString(), "Vector editor");
    ASSERT_NE(help.FindSubItem(YString("controlitem")), nullptr);
    int32_t w = 0, h = 0;
    editor.GetContentSize(w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(editor.GetLayoutRatio().x, 0);
    EXPECT_EQ(editor.Kind(), ControlKind::Display);
}

}  // namespace
