#pragma once
// The style sheet: one window that shows every control type the textured style paints, in every
// state that the style tells apart, for a person to look at (tools/style_sheet) and for the
// tests that measure and compare what the style paints (the screenshots, the contrast table).
//
//     YStyleSheet sheet(style);                        // laid out for the style's scale
//     auto window = MakeStyleSheetWindow(root, style, sheet);
//     window->ShowWindow();                            // ... paint, take the screenshot
//     for (const StyleSheetCell& cell : sheet.GetCells()) ...
//
// Rules:
// - Every length is a logical length through the style's ScaleX and ScaleY, so at scale 1.5 and
//   2 each cell and the window are 1.5 and 2 times their size at 1 (within a pixel of rounding),
//   and everything in them is painted at the target scale.
// - A row is one control type (or one shared painting service), labelled on the left in the
//   style's small font; a column is one draw state, named in the row above its cells.
// - A cell is a child control of the window of its control type in a fixed draw state; what a
//   control of the type draws over its background (a text, an icon, an item) the cell draws as
//   that control would, with the style's font and the drawer's colours.
// - Only what the style paints today is shown: frames, buttons and caption buttons, the value,
//   switcher and selector boxes, text fields, progress bars, horizontal and vertical scroll bars,
//   tab set and menu bar items, menu and list items, list check marks, check boxes and radio
//   buttons, the value controls (value button, knob, slider, switcher, selector), splitters,
//   tree expanders and lines, the size grip of the window, the standard icons and the eight
//   fonts.
// - The value controls are the standard controls on a value of 0..100 in each draw state; the
//   text each shows over its bar, track or box is the cell's part (the value button full).
// - Progress bars, scroll bars, check boxes and radio buttons are the standard controls
//   themselves (the style paints them from their value, thumb or check state), each in a fixed
//   draw state; a scroll bar's part is its thumb, a box's part the mark of its check state (one
//   row a check state: off, on and grayed boxes, off and on radio buttons).
//   The button row ends with a switch that is on ("switched"): a switchable button in the draw
//   state it gives itself with no pointer over it and no focus, at the cell's size.
// - Every name is whole: the label column is as wide as the widest row name and the cells as
//   wide as the widest state name beside or inside them needs, measured in the style's fonts as
//   it draws them (an upper-case style writes wider), never narrower than the logical layout.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/YControl.h"

class YDrawer;
class YHeadlessWindowSystem;
class YTexturedStyles;

// What a cell shows over its control's background, for the tests that measure it.
enum class StyleSheetContent : uint8_t {
    Text,   // a text in the drawer's colour 0
    Icon,   // an icon or mark in the drawer's colour 0 or 1
    Shape,  // the style's own shape (splitter, tree expander), nothing drawn over it
};

// One cell: its row and column names, the control that paints it (a child of the window, its
// rectangle in window coordinates), the draw state it is painted in, and what it shows.
struct StyleSheetCell {
    std::string row;
    std::string column;
    YControl* control = nullptr;
    YRect rect{};  // the control's rectangle in the window's client coordinates, inclusive
    uint8_t drawState = 0;
    StyleSheetContent content = StyleSheetContent::Text;
    // Frames: the cell stands for a container whose boundary is its whole rectangle; items and
    // services: the part that shows the state lies inside a control of another type (the
    // item's rectangle, in window coordinates).
    YRect part{};
};

// A text the sheet writes for a person to read (a row's or a state's name, a cell's text): the
// rectangle it is drawn in (window coordinates, inclusive), which it must fit whole, its font,
// and the control that draws it (its font's upper case follows the control).
struct StyleSheetText {
    std::string text;
    YRect rect{};
    StyleFont font = StyleFont::Small;
    YControl* control = nullptr;
};

// A cell's control: a control of a type in a fixed draw state, painting its content through a
// function after the style painted its background.
class YStyleSheetCellControl : public YControl {
public:
    YStyleSheetCellControl(YControl* parent, const YString& id, uint8_t drawState)
        : YControl(parent, id), state(drawState)
    {
    }
    uint8_t GetDrawState() override { return state; }
    void Paint(YDrawer& drawer) override
    {
        if (paint)
            paint(*this, drawer);
    }
    uint8_t state;
    std::function<void(YControl&, YDrawer&)> paint;
};

class YStyleSheet {
public:
    // Lays the sheet out for the style as it is read now (its scale and fonts).
    explicit YStyleSheet(YTexturedStyles& style);
    ~YStyleSheet();  // the cells, which must go before their window
    YStyleSheet(const YStyleSheet&) = delete;
    YStyleSheet& operator=(const YStyleSheet&) = delete;

    // The window's size that holds every cell (logical lengths scaled).
    YPoint GetWindowSize() const { return windowSize; }
    // Makes the cells as children of the window (a window of control type 2 with a size grip);
    // call once.
    void AddTo(YControl& window);
    // Destroys the cells; call before the window goes (a window does not own its children).
    void RemoveCells();
    const std::vector<StyleSheetCell>& GetCells() const { return cells; }
    // Every name and text the cells and labels write; filled by AddTo.
    const std::vector<StyleSheetText>& GetTexts() const { return texts; }

private:
    struct Planned;
    class Planner;
    YTexturedStyles& style;
    YPoint windowSize{0, 0};
    std::vector<Planned> planned;
    std::vector<StyleSheetCell> cells;
    std::vector<StyleSheetText> texts;
    std::vector<std::unique_ptr<YControl>> owned;
};

// A window for the sheet under the root: its own size (no layout changes it), resizable, with
// the size grip shown, at (20, 20), not shown yet, captioned "Style sheet".
std::unique_ptr<YControl> MakeStyleSheetWindow(YControl* root, YTexturedStyles& style, YStyleSheet& sheet);

// Gives the headless window system one screen large enough for the sheet at any scale, so that
// no window is cut to the default screen.
void MakeRoomForStyleSheet(YHeadlessWindowSystem& system);
