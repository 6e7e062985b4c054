#include "styles/StyleSheet.h"

#include "controls/YListBoxItem.h"
#include "controls/FixedSizeWindow.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YProgressBar.h"
#include "controls/standard/YScrollBar.h"
#include "controls/standard/YSelector.h"
#include "controls/standard/YSwitcher.h"
#include "controls/standard/YTracker.h"
#include "controls/standard/YValueButton.h"
#include "controls/values/IntegerValues.h"
#include "core/KeywordSwitch.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/YFont.h"
#include "gui/NativeWindowSystem.h"
#include "styles/YTexturedStyles.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

constexpr BlendMode BlendAlpha = BlendMode::AlphaBlend;

constexpr uint8_t Enabled = DrawState(DrawStateFlag::Enabled);
constexpr uint8_t Focused = DrawState(DrawStateFlag::Focused);
constexpr uint8_t Hover = DrawState(DrawStateFlag::Highlighted);
constexpr uint8_t Pressed = DrawState(DrawStateFlag::Pressed);

// The logical layout (scale 1): a margin, the row labels' column, then the cells' columns.
constexpr int32_t Margin = 8;
constexpr int32_t LabelWidth = 128;
constexpr int32_t ColumnStep = 84;
constexpr int32_t CellWidth = 78;
constexpr int32_t CellHeight = 22;
constexpr int32_t RowGap = 6;
constexpr int32_t IconStep = 18;
constexpr int32_t IconsPerRow = 22;
constexpr int32_t FontCellWidth = 100;
constexpr int32_t FontCellHeight = 40;
constexpr int32_t KnobFaceSize = 32;  // the default style's knob face on screen

struct Column {
    const char* name;
    uint8_t state;
};

// The states that pointer and keyboard give a control: pressed is shown under the pointer, as a
// press leaves it.
const Column ControlStates[] = {{"normal", Enabled},
                                {"hover", Enabled | Hover},
                                {"focused", Enabled | Focused},
                                {"pressed", Enabled | Hover | Pressed},
                                {"disabled", 0}};
const Column FieldStates[] = {
    {"normal", Enabled}, {"hover", Enabled | Hover}, {"focused", Enabled | Focused}, {"disabled", 0}};

// How an item cell shows its state: the control's draw state, and whether the item is chosen
// and enabled.
struct ItemColumn {
    const char* name;
    uint8_t state;
    bool selected;
    bool enabled;
};

// The state the column's item is painted in.
constexpr ElementState ItemState(const ItemColumn& column) noexcept
{
    return ElementState::If(column.selected, ElementFlag::Selected) |
           ElementState::If(column.enabled, ElementFlag::Enabled);
}
const ItemColumn ItemStates[] = {{"normal", Enabled, false, true},
                                 {"hover", Enabled | Hover, false, true},
                                 {"selected", Enabled, true, true},
                                 {"disabled", Enabled, false, false}};
// A tab has no state of its own: it is shown disabled in a disabled tab set, and the chosen one
// shows the focus of a focused tab set.
const ItemColumn TabStates[] = {{"normal", Enabled, false, true},
                                {"hover", Enabled | Hover, false, true},
                                {"selected", Enabled, true, true},
                                {"focused", Enabled | Focused, true, true},
                                {"disabled", 0, false, true}};
const ItemColumn MenuBarStates[] = {{"normal", Enabled, false, true},
                                    {"hover", Enabled | Hover, false, true},
                                    {"pressed", Enabled | Hover | Pressed, false, true},
                                    {"selected", Enabled, true, true},
                                    {"disabled", Enabled, false, false}};

// A scroll bar's states: pressed is the thumb held under the pointer.
const Column ScrollBarStates[] = {
    {"normal", Enabled}, {"hover", Enabled | Hover}, {"pressed", Enabled | Hover | Pressed}, {"disabled", 0}};

// A progress bar has no pointer or focus states: its value, and disabled.
struct ProgressColumn {
    const char* name;
    uint8_t state;
    double value;
};
const ProgressColumn ProgressStates[] = {
    {"empty", Enabled, 0}, {"part", Enabled, 37}, {"full", Enabled, 100}, {"disabled", 0, 37}};

// The rows of check boxes and radio buttons: a check state and the box's flags.
struct BoxRow {
    const char* name;
    int8_t checkState;
    uint8_t flags;
};
const BoxRow BoxRows[] = {{"check box off", 0, 0},
                          {"check box on", 1, 0},
                          {"check box grayed", 2, YCheckBox::ThreeState},
                          {"radio button off", 0, YCheckBox::RadioButtonLook},
                          {"radio button on", 1, YCheckBox::RadioButtonLook}};

// A standard control shown in a fixed draw state.
template <class T>
class StatedCell : public T {
public:
    template <class... Args>
    explicit StatedCell(uint8_t drawState, Args&&... args) : T(std::forward<Args>(args)...), state(drawState)
    {
    }
    uint8_t GetDrawState() override { return state; }
    uint8_t state;
};

// A switchable button that is on, as the style sheet's row of buttons shows it: the state the
// button gives itself without the pointer over it or the focus in it.
class SwitchedButtonCell : public YButton {
public:
    static constexpr uint8_t State = Enabled | Pressed;
    SwitchedButtonCell(YControl* parent, const YString& id)
        : YButton(parent, id, MakeTextPainter(YString("switched"), TextLayout::SingleLineCentered), nullptr)
    {
        SetFlag(ControlFlag::FixedMinimalSize, true);  // the cell's size, whatever its content asks
    }
    uint8_t GetDrawState() override { return YButton::GetDrawState() & uint8_t(~(Hover | Focused)); }
};

// An integer of 0..100 at the value, for the value controls' cells to own.
YIntValue* Percent(int32_t value)
{
    auto* made = new YIntValue(YValueBinding<int32_t>(value));
    made->Min = 0;
    made->Max = 100;
    made->OnRangeChanged();
    made->Clamp();
    return made;
}

YRect Inclusive(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return YRect{x, y, x + w - 1, y + h - 1};
}

// The control's rectangle from (0, 0), inclusive.
YRect Local(YControl& control)
{
    return YRect{0, 0, control.GetSize().x - 1, control.GetSize().y - 1};
}

// A text in the style's colour 0 for the state (the control's own unless given).
void Text(YTexturedStyles& style, YControl& control, YDrawer& drawer, const YRect& rect, const std::string& text,
          StyleFont font = StyleFont::Normal, TextLayout layout = TextLayout::SingleLineCentered, int32_t state = -1)
{
    const uint8_t s = state < 0 ? drawer.GetState() : uint8_t(state);
    if (YFont* f = style.GetFont(font, &control, s))
        drawer.AlignedTextOut(*f, rect, YString::FromLatin1(text.c_str()), layout,
                              style.GetColor(StyleColor::Text, &control, s), BlendAlpha);
}

// The widest of the names in the font as the style draws it now (its upper case included, as
// for any control that leaves the style's upper case on).
int32_t WidestName(YTexturedStyles& style, StyleFont font, std::initializer_list<const char*> names)
{
    int32_t widest = 0;
    if (YFont* f = style.GetFont(font, nullptr, Enabled))
        for (const char* name : names)
            widest = std::max(widest, f->GetTextWidth(YString::FromLatin1(name)));
    return widest;
}

template <class Columns>
int32_t WidestColumn(YTexturedStyles& style, StyleFont font, const Columns& columns)
{
    int32_t widest = 0;
    for (const auto& c : columns)
        widest = std::max(widest, WidestName(style, font, {c.name}));
    return widest;
}

void Icon(YTexturedStyles& style, YControl& control, YDrawer& drawer, const YRect& rect, StdIcon shown)
{
    if (YAlphaMask* icon = style.GetStdIcon(shown, &control, drawer.GetState()))
        if (icon->width > 0 && icon->height > 0)
            drawer.DrawAlphaMaskFitted(rect, *icon, YRect{0, 0, icon->width - 1, icon->height - 1},
                                       FitPlacement::Centered, drawer.GetColor(StyleColor::Text), BlendAlpha);
}

}  // namespace

// A cell before the window exists: where it goes and how it paints.
struct YStyleSheet::Planned {
    StyleSheetCell cell;
    ControlKind controlType = ControlKind::Empty;
    std::function<void(YControl&, YDrawer&)> paint;
    // A standard control in the cell's state in place of a cell control, and the part it shows
    // its state by once made (window coordinates); both empty for the cell controls.
    std::function<std::unique_ptr<YControl>(YControl& window, const YString& id)> make;
    std::function<YRect(YControl&)> partOf;
    // The texts it writes, in window coordinates.
    std::vector<StyleSheetText> texts;
    bool rowLabel = false;
};

// The sheet's layout while its cells are planned: the top of the next row, the cells' columns
// and sizes, and the steps that add a cell, a label or a row of cells. Each row of the sheet is
// one Plan function, called in the order the sheet shows the rows; the cells' paint and make
// functions hold the style, never the planner, which is gone once the sheet is laid out.
class YStyleSheet::Planner {
public:
    explicit Planner(YStyleSheet& sheet);

    void PlanFrames();
    void PlanButtons();
    void PlanCaptionButtons();
    void PlanTextRows();
    void PlanValueControls();
    void PlanProgressBars();
    void PlanScrollBars();
    void PlanItems();
    void PlanCheckMarks();
    void PlanBoxes();
    void PlanSplitters();
    void PlanTree();
    void PlanIcons();
    void PlanFonts();
    // Widens the label column to its widest label; the window's size that holds every cell.
    YPoint Finish();

private:
    using Paint = std::function<void(YControl&, YDrawer&)>;
    using MakeInState = std::function<std::unique_ptr<YControl>(YControl&, const YString&, uint8_t)>;

    // A logical length scaled.
    int32_t sx(int32_t v) const { return style.ScaleX(v); }
    int32_t sy(int32_t v) const { return style.ScaleY(v); }
    int32_t ColumnX(int32_t i) const { return left + sx(i * ColumnStep) + i * grow; }
    void Next(int32_t height) { top += height + sy(RowGap); }
    void Add(const std::string& row, const std::string& column, ControlKind type, uint8_t state, const YRect& rect,
             StyleSheetContent content, Paint paint, const YRect& part);
    void Says(const std::string& text, const YRect& rect, StyleFont font);
    void Label(const std::string& text, const YRect& rect);
    void RowLabel(const std::string& text, int32_t height);
    template <class Columns>
    int32_t TextCells(const std::string& row, ControlKind type, const Columns& columns);
    template <class Columns>
    void TextRow(const std::string& row, ControlKind type, const Columns& columns);
    void ValueRow(const std::string& row, int32_t height, ControlKind controlType, StyleSheetContent content,
                  MakeInState make, std::function<YRect(YControl&)> partOf);
    template <class Columns, class PaintItem>
    void ItemRow(const std::string& row, ControlKind type, const Columns& columns, PaintItem paintItem);

    YTexturedStyles& style;
    std::vector<Planned>& planned;
    int32_t top = 0;
    int32_t left = 0;
    int32_t cellH = 0;
    int32_t boxW = 0;
    int32_t splitterLabelW = 0;
    int32_t treeE = 0;
    int32_t treeX = 0;
    int32_t cellW = 0;
    int32_t grow = 0;
    int32_t itemH = 0;
    int32_t panelH = 0;
    // The row labels' column widens to the widest of them once all are known.
    int32_t widestRowLabel = 0;
};

YStyleSheet::Planner::Planner(YStyleSheet& sheet) : style(sheet.style), planned(sheet.planned)
{
    top = sy(Margin);
    left = sx(Margin + LabelWidth);
    cellH = sy(CellHeight);
    // The cells are as wide as the state names written beside or inside them need (see each
    // row for where its names stand), and no narrower than the logical layout.
    boxW = sx(28);
    splitterLabelW = std::max(sx(60), sx(4) + WidestName(style, StyleFont::Small, {"normal", "hover", "dragging"}));
    treeE = sx(17);
    treeX = sx(12);
    const int32_t controlNames = WidestColumn(style, StyleFont::Small, ControlStates);
    cellW = std::max({
        sx(CellWidth),
        sx(22) + controlNames,                                     // caption buttons
        boxW + sx(4) - sx(ColumnStep - CellWidth) + controlNames,  // check boxes
        sx(14) + std::max(style.vScrollBar.barSize, 1) +           // vertical scroll bars
            WidestColumn(style, StyleFont::Small, ScrollBarStates),
        sx(4) + sx(16) + sx(4) + WidestName(style, StyleFont::Small, {"off", "on", "grayed", "disabled"}),
        splitterLabelW + sx(16),  // the splitter's line
        treeX - treeE / 2 + treeE + sx(6) + WidestName(style, StyleFont::Small, {"closed", "open"}),
        treeX + sx(14) + sx(6) + WidestName(style, StyleFont::Small, {"lines"}),
    });
    grow = cellW - sx(CellWidth);
    // A panel keeps a minimal height of its frame, which grows a little faster than the scale:
    // rows on panels are tall enough for it at every scale.
    itemH = sy(CellHeight + 4);
    panelH = sy(CellHeight + 8);
}

void YStyleSheet::Planner::Add(const std::string& row, const std::string& column, ControlKind type, uint8_t state,
                               const YRect& rect, StyleSheetContent content, Paint paint, const YRect& part)
{
    Planned p;
    p.cell.row = row;
    p.cell.column = column;
    p.cell.rect = rect;
    p.cell.drawState = state;
    p.cell.content = content;
    p.cell.part = part;
    p.controlType = type;
    p.paint = std::move(paint);
    planned.push_back(std::move(p));
}

// The last planned cell writes the text in the rectangle (window coordinates).
void YStyleSheet::Planner::Says(const std::string& text, const YRect& rect, StyleFont font)
{
    planned.back().texts.push_back(StyleSheetText{text, rect, font, nullptr});
}

// A label on the window's background: a static control that paints a text.
void YStyleSheet::Planner::Label(const std::string& text, const YRect& rect)
{
    Add(
        "", text, ControlKind::Static, Enabled, rect, StyleSheetContent::Text,
        [&style = style, text](YControl& c, YDrawer& d) {
            Text(style, c, d, Local(c), text, StyleFont::Small, TextLayout::SingleLineVCenter);
        },
        rect);
    Says(text, rect, StyleFont::Small);
}

void YStyleSheet::Planner::RowLabel(const std::string& text, int32_t height)
{
    Label(text, Inclusive(sx(Margin), top, sx(LabelWidth) - sx(4), height));
    planned.back().rowLabel = true;
    widestRowLabel = std::max(widestRowLabel, WidestName(style, StyleFont::Small, {text.c_str()}));
}

// A row of controls of the type, each with the column's name as its text; the cells' count.
template <class Columns>
int32_t YStyleSheet::Planner::TextCells(const std::string& row, ControlKind type, const Columns& columns)
{
    RowLabel(row, cellH);
    int32_t i = 0;
    for (const Column& c : columns) {
        const YRect rect = Inclusive(ColumnX(i++), top, cellW, cellH);
        const std::string text = c.name;
        Add(
            row, c.name, type, c.state, rect, StyleSheetContent::Text,
            [&style = style, text](YControl& control, YDrawer& d) { Text(style, control, d, Local(control), text); },
            rect);
        Says(text, rect, StyleFont::Normal);
    }
    return i;
}

template <class Columns>
void YStyleSheet::Planner::TextRow(const std::string& row, ControlKind type, const Columns& columns)
{
    TextCells(row, type, columns);
    Next(cellH);
}

// Value controls: the standard controls on a value of 0..100, each in the column's state (and
// disabled with it).
void YStyleSheet::Planner::ValueRow(const std::string& row, int32_t height, ControlKind controlType,
                                    StyleSheetContent content, MakeInState make, std::function<YRect(YControl&)> partOf)
{
    RowLabel(row, height);
    int32_t i = 0;
    for (const Column& c : ControlStates) {
        const YRect rect = Inclusive(ColumnX(i++), top, cellW, height);
        Planned p;
        p.cell = StyleSheetCell{row, c.name, nullptr, rect, c.state, content, rect};
        p.controlType = controlType;
        const uint8_t state = c.state;
        p.make = [make, state](YControl& window, const YString& id) {
            std::unique_ptr<YControl> control = make(window, id, state);
            control->SetEnabled((state & Enabled) != 0);
            return control;
        };
        p.partOf = partOf;
        planned.push_back(std::move(p));
    }
    Next(height);
}

// Items: one item across a control of its container's type, in the container's state.
template <class Columns, class PaintItem>
void YStyleSheet::Planner::ItemRow(const std::string& row, ControlKind type, const Columns& columns,
                                   PaintItem paintItem)
{
    const int32_t h = type == ControlKind::Panel ? panelH : itemH;
    RowLabel(row, h);
    int32_t i = 0;
    for (const ItemColumn& c : columns) {
        const YRect rect = Inclusive(ColumnX(i++), top, cellW, h);
        const YRect item{rect.x0 + sx(3), rect.y0 + sy(2), rect.x1 - sx(3), rect.y1 - sy(2)};
        const YRect local{item.x0 - rect.x0, item.y0 - rect.y0, item.x1 - rect.x0, item.y1 - rect.y0};
        const std::string text = c.name;
        const ItemColumn column = c;
        Add(
            row, c.name, type, c.state, rect, StyleSheetContent::Text,
            [&style = style, text, local, column, paintItem](YControl& control, YDrawer& d) {
                paintItem(style, control, d, local, column);
                // A disabled item's text is the disabled text, whatever its container's state.
                const uint8_t state = column.enabled ? d.GetState() : uint8_t(d.GetState() & ~Enabled);
                Text(style, control, d, local, text, StyleFont::Normal, TextLayout::SingleLineCentered, state);
            },
            item);
        Says(text, item, StyleFont::Normal);
    }
    Next(h);
}

// Frames: containers with their name inside.
void YStyleSheet::Planner::PlanFrames()
{
    const int32_t h = sy(28);
    RowLabel("frames", h);
    int32_t i = 0;
    for (const auto& [name, type] : {std::pair<const char*, ControlKind>{"panel", ControlKind::Panel},
                                     {"control", ControlKind::Control},
                                     {"display", ControlKind::Display},
                                     {"editor", ControlKind::Editor},
                                     {"menu", ControlKind::Menu}}) {
        const YRect rect = Inclusive(ColumnX(i++), top, cellW, h);
        const std::string text = name;
        Add(
            "frame", name, type, Enabled, rect, StyleSheetContent::Text,
            [&style = style, text](YControl& control, YDrawer& d) { Text(style, control, d, Local(control), text); },
            rect);
        Says(text, rect, StyleFont::Normal);
    }
    Next(h);
}

// Push buttons, then a switch that is on: a switchable button in the state it gives itself.
void YStyleSheet::Planner::PlanButtons()
{
    const YRect rect = Inclusive(ColumnX(TextCells("button", ControlKind::Button, ControlStates)), top, cellW, cellH);
    Planned p;
    p.cell =
        StyleSheetCell{"button", "switched", nullptr, rect, SwitchedButtonCell::State, StyleSheetContent::Text, rect};
    p.controlType = ControlKind::Button;
    p.make = [](YControl& window, const YString& id) {
        auto button = std::make_unique<SwitchedButtonCell>(&window, id);
        button->SetSwitched(true);
        return std::unique_ptr<YControl>(std::move(button));
    };
    planned.push_back(std::move(p));
    Next(cellH);
}

// Caption buttons carry an icon; the state's name stands beside each.
void YStyleSheet::Planner::PlanCaptionButtons()
{
    RowLabel("caption button", cellH);
    int32_t i = 0;
    for (const Column& c : ControlStates) {
        const int32_t x = ColumnX(i++);
        const YRect rect = Inclusive(x, top + (cellH - sy(18)) / 2, sx(20), sy(18));
        Add(
            "caption button", c.name, ControlKind::CaptionButton, c.state, rect, StyleSheetContent::Icon,
            [&style = style](YControl& control, YDrawer& d) {
                Icon(style, control, d, InsetRect(Local(control), style.ScaleX(3), style.ScaleY(3)), StdIcon::Close);
            },
            rect);
        Label(c.name, Inclusive(x + sx(22), top, cellW - sx(22), cellH));
    }
    Next(cellH);
}

// Rows of controls with the column's name as their text.
void YStyleSheet::Planner::PlanTextRows()
{
    TextRow("value", ControlKind::Value, ControlStates);
    TextRow("switcher", ControlKind::Switcher, ControlStates);
    TextRow("selector", ControlKind::Selector, ControlStates);
    TextRow("edit", ControlKind::Edit, FieldStates);
}

// Value controls: the standard controls on a value of 0..100, each in the column's state (and
// disabled with it). The value button, switcher and selector show their text over their bar or
// box (the value button full, so its whole text lies on the bar); a knob's state shows on its
// face and a slider's on its handle, which are their parts.
void YStyleSheet::Planner::PlanValueControls()
{
    ValueRow(
        "value button", cellH, ControlKind::Value, StyleSheetContent::Text,
        [](YControl& window, const YString& id, uint8_t state) {
            return std::unique_ptr<YControl>(std::make_unique<StatedCell<YValueButton>>(
                state, &window, id, Percent(100), DescriptorOwnership::Owned));
        },
        nullptr);
    // The knob's cell is as high as its face, which stands at its left; at its default value it
    // shows no value arc, which would cover the ring where its states show.
    const int32_t face = sy(KnobFaceSize);
    ValueRow(
        "knob", face, ControlKind::Knob, StyleSheetContent::Icon,
        [](YControl& window, const YString& id, uint8_t state) {
            return std::unique_ptr<YControl>(std::make_unique<StatedCell<YKnob>>(
                state, &window, id, YString("Gain"), Percent(0), DescriptorOwnership::Owned));
        },
        [face](YControl& control) { return MovedRect(Inclusive(0, 0, face, face), control.GetPosition()); });
    ValueRow(
        "slider", cellH, ControlKind::Tracker, StyleSheetContent::Shape,
        [](YControl& window, const YString& id, uint8_t state) {
            return std::unique_ptr<YControl>(std::make_unique<StatedCell<YTracker>>(
                state, &window, id, Percent(60), DescriptorOwnership::Owned, nullptr, DescriptorOwnership::Borrowed));
        },
        [&style = style](YControl& control) {
            // The handle at 60 %, centred across the track.
            const SelectorGeometryResult g = style.TrackerGeometry(control);
            const int32_t x0 = SelectorPosition(g, 0.6) - g.pointerWidth / 2;
            const int32_t y0 = (g.rect.y0 + g.rect.y1 + 1 - g.pointerHeight) / 2;
            return MovedRect(Inclusive(x0, y0, g.pointerWidth, g.pointerHeight), control.GetPosition());
        });
    ValueRow(
        "value switcher", cellH, ControlKind::Switcher, StyleSheetContent::Text,
        [](YControl& window, const YString& id, uint8_t state) {
            return std::unique_ptr<YControl>(std::make_unique<StatedCell<YSwitcher>>(
                state, &window, id, Percent(60), DescriptorOwnership::Owned, SwitcherArrows::Shown));
        },
        nullptr);
    ValueRow(
        "value selector", cellH, ControlKind::Selector, StyleSheetContent::Text,
        [](YControl& window, const YString& id, uint8_t state) {
            auto selector = std::make_unique<StatedCell<YSelector>>(state, &window, id, nullptr,
                                                                    DescriptorOwnership::Borrowed, SelectorFill::Empty);
            for (const char* text : {"A", "B", "C"})
                selector->AddItem(MakeTextPainter(YString::FromLatin1(text), TextLayout::SingleLineCentered));
            selector->SetSelection(YBinding<int32_t>(1), ChangeNotice::No);
            return std::unique_ptr<YControl>(std::move(selector));
        },
        nullptr);
}

// Progress bars: the percentage over the bar, empty, in part, full and disabled.
void YStyleSheet::Planner::PlanProgressBars()
{
    for (int32_t i = 0; i < int32_t(std::size(ProgressStates)); ++i) {
        if (i == 0)
            RowLabel("progress bar", cellH);
        const ProgressColumn c = ProgressStates[i];
        const YRect rect = Inclusive(ColumnX(i), top, cellW, cellH);
        Planned p;
        p.cell = StyleSheetCell{"progress bar", c.name, nullptr, rect, c.state, StyleSheetContent::Text, rect};
        p.controlType = ControlKind::ProgressBar;
        p.make = [c](YControl& window, const YString& id) {
            auto bar = std::make_unique<StatedCell<YProgressBar>>(c.state, &window, id, 0.0, 100.0);
            bar->SetValue(c.value, Repaint::Paced);
            return std::unique_ptr<YControl>(std::move(bar));
        };
        planned.push_back(std::move(p));
    }
    Next(cellH);
}

// Scroll bars on the window's background: a quarter page shown from the second quarter, its
// thumb the part that shows the state; the state's name under the horizontal bar and beside
// the vertical one.
void YStyleSheet::Planner::PlanScrollBars()
{
    for (const ScrollOrientation orientation : {ScrollOrientation::Horizontal, ScrollOrientation::Vertical}) {
        const bool horizontal = orientation == ScrollOrientation::Horizontal;
        const ScrollBarRecord& record = horizontal ? style.hScrollBar : style.vScrollBar;
        const std::string row = horizontal ? "scroll bar" : "vertical scroll bar";
        const int32_t thickness = std::max(record.barSize, 1);
        const int32_t h = horizontal ? thickness + sy(16) : sy(56);
        RowLabel(row, h);
        int32_t i = 0;
        for (const Column& c : ScrollBarStates) {
            const int32_t x = ColumnX(i++);
            const YRect rect =
                horizontal ? Inclusive(x, top, cellW, thickness) : Inclusive(x + sx(8), top, thickness, h);
            const uint8_t state = c.state;
            Planned p;
            p.cell = StyleSheetCell{row, c.name, nullptr, rect, state, StyleSheetContent::Shape, rect};
            p.controlType = horizontal ? ControlKind::HScrollBar : ControlKind::VScrollBar;
            p.make = [state, orientation](YControl& window, const YString& id) {
                return std::unique_ptr<YControl>(
                    std::make_unique<StatedCell<YScrollBar>>(state, &window, id, orientation, 0, 99, 25, 25));
            };
            const int32_t arrow = horizontal ? record.arrowSizeX : record.arrowSizeY;
            const int32_t minimum = horizontal ? record.minLocatorX : record.minLocatorY;
            p.partOf = [arrow, minimum, horizontal](YControl& control) {
                // The thumb the style paints in the cell.
                const ControlElement element = control.Described();
                assert(element.scrollRange);  // made above as a scroll bar
                const ThumbSpan thumb = PlaceScrollBarThumb(*element.scrollRange, arrow, minimum);
                const YPoint at = control.GetPosition();
                return horizontal ? YRect{at.x + thumb.start, at.y, at.x + thumb.end, at.y + control.GetSize().y - 1}
                                  : YRect{at.x, at.y + thumb.start, at.x + control.GetSize().x - 1, at.y + thumb.end};
            };
            planned.push_back(std::move(p));
            Label(c.name, horizontal ? Inclusive(x, top + thickness, cellW, h - thickness)
                                     : Inclusive(x + sx(8) + thickness + sx(6), top, cellW - sx(14) - thickness, h));
        }
        Next(h);
    }
}

// One item across a control of its container's type, in the container's state.
void YStyleSheet::Planner::PlanItems()
{
    ItemRow("tab", ControlKind::TabSet, TabStates,
            [](YTexturedStyles& s, YControl& control, YDrawer& d, const YRect& r, const ItemColumn& c) {
                control.SetInvertedContent(
                    s.PaintTabItem(&control, d, r, ElementState::If(c.selected, ElementFlag::Selected))
                        .inverted.value_or(control.GetSavedInvertedContent()));
            });
    ItemRow(
        "menu bar item", ControlKind::MenuBar, MenuBarStates,
        [](YTexturedStyles& s, YControl& control, YDrawer& d, const YRect& r, const ItemColumn& c) {
            control.SetInvertedContent(
                s.PaintMenuBarItem(&control, d, r, ItemState(c)).inverted.value_or(control.GetSavedInvertedContent()));
        });
    ItemRow("menu item", ControlKind::Menu, ItemStates,
            [](YTexturedStyles& s, YControl& control, YDrawer& d, const YRect& r, const ItemColumn& c) {
                control.SetInvertedContent(s.PaintListItem(&control, d, r, ItemState(c) | ElementFlag::Current)
                                               .inverted.value_or(control.GetSavedInvertedContent()));
            });
    ItemRow("list item", ControlKind::Panel, ItemStates,
            [](YTexturedStyles& s, YControl& control, YDrawer& d, const YRect& r, const ItemColumn& c) {
                control.SetInvertedContent(s.PaintListItem(&control, d, r, ItemState(c) | ElementFlag::Current)
                                               .inverted.value_or(control.GetSavedInvertedContent()));
            });
}

// List check marks on a panel: off, on, grayed, and on in a disabled list.
void YStyleSheet::Planner::PlanCheckMarks()
{
    RowLabel("check mark", panelH);
    const Column marks[] = {{"off", Enabled}, {"on", Enabled}, {"grayed", Enabled}, {"disabled", 0}};
    const int32_t checkStates[] = {0, 1, 2, 1};
    for (int32_t i = 0; i < 4; ++i) {
        const YRect rect = Inclusive(ColumnX(i), top, cellW, panelH);
        const YRect mark = Inclusive(rect.x0 + sx(4), rect.y0 + (rect.y1 - rect.y0 + 1 - sy(16)) / 2, sx(16), sy(16));
        const YRect local{mark.x0 - rect.x0, mark.y0 - rect.y0, mark.x1 - rect.x0, mark.y1 - rect.y0};
        const int32_t check = checkStates[i];
        const std::string text = marks[i].name;
        const int32_t textLeft = local.x1 + sx(4);
        Add(
            "check mark", marks[i].name, ControlKind::Panel, marks[i].state, rect, StyleSheetContent::Icon,
            [&style = style, check, local, text, textLeft](YControl& control, YDrawer& d) {
                style.PaintCheckIcon(&control, d, check, local);
                const YRect r = Local(control);
                Text(style, control, d, YRect{textLeft, r.y0, r.x1, r.y1}, text, StyleFont::Small,
                     TextLayout::SingleLineVCenter);
            },
            mark);
        Says(text, YRect{rect.x0 + textLeft, rect.y0, rect.x1, rect.y1}, StyleFont::Small);
    }
    Next(panelH);
}

// Check boxes off, on and grayed, then radio buttons off and on: the standard control in
// the column's state without a text of its own (the state's name stands beside it, as the
// caption buttons' do), its part the mark the style paints for its check state.
void YStyleSheet::Planner::PlanBoxes()
{
    const int32_t h = sy(CellHeight + 4);  // the mark and the box's borders
    for (const BoxRow& r : BoxRows) {
        RowLabel(r.name, h);
        int32_t i = 0;
        for (const Column& c : ControlStates) {
            const int32_t x = ColumnX(i++);
            const YRect rect = Inclusive(x, top, boxW, h);
            Planned p;
            p.cell = StyleSheetCell{r.name, c.name, nullptr, rect, c.state, StyleSheetContent::Icon, rect};
            p.controlType = ControlKind::CheckBox;
            p.make = [r, c](YControl& window, const YString& id) {
                auto box = std::make_unique<StatedCell<YCheckBox>>(c.state, &window, id, YTextPainterPtr(),
                                                                   YBinding<int8_t>(r.checkState));
                box->BoxFlags = r.flags;
                box->SetFlag(ControlFlag::FixedMinimalSize, true);  // the cell's size
                return std::unique_ptr<YControl>(std::move(box));
            };
            p.partOf = [&style = style](YControl& control) {
                const YRect mark = style.GetCheckBoxMarkRect(control.Described(), Local(control));
                return MovedRect(mark, control.GetPosition());
            };
            planned.push_back(std::move(p));
            Label(c.name, Inclusive(x + boxW + sx(2), top, sx(ColumnStep) + grow - boxW - sx(4), h));
        }
        Next(h);
    }
}

// Splitters on the window's background, horizontal then vertical, as a pointer finds them.
void YStyleSheet::Planner::PlanSplitters()
{
    for (const int32_t orientation : {1, 2}) {
        const std::string row = orientation == 1 ? "splitter" : "vertical splitter";
        RowLabel(row, cellH);
        const Column columns[] = {{"normal", Enabled}, {"hover", Enabled | Hover}, {"dragging", Enabled | Hover}};
        for (int32_t i = 0; i < 3; ++i) {
            const YRect rect = Inclusive(ColumnX(i), top, cellW, cellH);
            // The splitter's own thickness, as the style gives it to the split layouts.
            const int32_t size =
                style.GetMetric(orientation == 1 ? StyleMetric::HSplitterSize : StyleMetric::VSplitterSize);
            const int32_t labelWidth = splitterLabelW;
            const YRect local =
                orientation == 1 ? YRect{0, (cellH - size) / 2, cellW - 1 - labelWidth, (cellH - size) / 2 + size - 1}
                                 : YRect{sx(8), 0, sx(8) + size - 1, cellH - 1};
            const bool dragging = i == 2;
            const std::string text = columns[i].name;
            Add(
                row, text, ControlKind::NoBackground, columns[i].state, rect, StyleSheetContent::Shape,
                [&style = style, orientation, local, dragging, text, labelWidth](YControl& control, YDrawer& d) {
                    style.PaintSplitter(&control, d, local, orientation,
                                        ElementState::If(dragging, ElementFlag::Pressed));
                    const YRect r = Local(control);
                    Text(style, control, d, YRect{r.x1 - labelWidth + style.ScaleX(4), r.y0, r.x1, r.y1}, text,
                         StyleFont::Small, TextLayout::SingleLineVCenter);
                },
                YRect{rect.x0 + local.x0, rect.y0 + local.y0, rect.x0 + local.x1, rect.y0 + local.y1});
            Says(text, YRect{rect.x1 - labelWidth + sx(4), rect.y0, rect.x1, rect.y1}, StyleFont::Small);
        }
        Next(cellH);
    }
}

// Tree expanders on a panel: a closed node, an open one with its child on the lines, and the
// lines of a parent with two children.
void YStyleSheet::Planner::PlanTree()
{
    const int32_t h = sy(44);
    RowLabel("tree", h);
    for (int32_t i = 0; i < 2; ++i) {
        const bool open = i == 1;
        const YRect rect = Inclusive(ColumnX(i), top, cellW, h);
        const int32_t e = treeE, cx = treeX, cy = sy(12);
        const YRect expander = Inclusive(cx - e / 2, cy - e / 2, e, e);
        const std::string text = open ? "open" : "closed";
        Add(
            "tree", text, ControlKind::Panel, Enabled, rect, StyleSheetContent::Shape,
            [&style = style, open, expander, cx, cy, text](YControl& control, YDrawer& d) {
                YTexturedStyles& s = style;
                if (open) {
                    const int32_t childY = cy + s.ScaleY(20);
                    s.PaintTreeLine(&control, d, cx, expander.y1 + 1, cx, childY);
                    s.PaintTreeLine(&control, d, cx, childY, cx + s.ScaleX(14), childY);
                }
                s.PaintTreeExpander(&control, d, expander, cx, cy, ElementState::If(open, ElementFlag::Open));
                const YRect r = Local(control);
                Text(s, control, d, YRect{expander.x1 + s.ScaleX(6), expander.y0, r.x1, expander.y1}, text,
                     StyleFont::Small, TextLayout::SingleLineVCenter);
            },
            YRect{rect.x0 + expander.x0, rect.y0 + expander.y0, rect.x0 + expander.x1, rect.y0 + expander.y1});
        Says(text, YRect{rect.x0 + expander.x1 + sx(6), rect.y0 + expander.y0, rect.x1, rect.y0 + expander.y1},
             StyleFont::Small);
    }
    // The lines alone, from a parent down to two children, measured on their own.
    const YRect rect = Inclusive(ColumnX(2), top, cellW, h);
    const int32_t x = treeX, y0 = sy(6), y1 = h - sy(10), y2 = (y0 + y1) / 2, x1 = x + sx(14);
    Add(
        "tree", "lines", ControlKind::Panel, Enabled, rect, StyleSheetContent::Shape,
        [&style = style, x, y0, y1, y2, x1](YControl& control, YDrawer& d) {
            YTexturedStyles& s = style;
            s.PaintTreeLine(&control, d, x, y0, x, y1);
            s.PaintTreeLine(&control, d, x, y2, x1, y2);
            s.PaintTreeLine(&control, d, x, y1, x1, y1);
            const YRect r = Local(control);
            Text(s, control, d, YRect{x1 + s.ScaleX(6), y0, r.x1, y1}, "lines", StyleFont::Small,
                 TextLayout::SingleLineVCenter);
        },
        YRect{rect.x0 + x, rect.y0 + y0, rect.x0 + x1, rect.y0 + y1});
    Says("lines", YRect{rect.x0 + x1 + sx(6), rect.y0 + y0, rect.x1, rect.y0 + y1}, StyleFont::Small);
    Next(h);
}

// The standard icons on the window's background, in the text colour.
void YStyleSheet::Planner::PlanIcons()
{
    const int32_t rows = (StdIconCount + IconsPerRow - 1) / IconsPerRow;
    const int32_t h = sy(rows * IconStep);
    RowLabel("icons", sy(IconStep));
    const YRect rect = Inclusive(left, top, sx(IconsPerRow * IconStep), h);
    Add(
        "icons", "all", ControlKind::NoBackground, Enabled, rect, StyleSheetContent::Icon,
        [&style = style](YControl& control, YDrawer& d) {
            YTexturedStyles& s = style;
            const int32_t size = s.ScaleX(16);
            for (int32_t i = 0; i < StdIconCount; ++i)
                Icon(s, control, d,
                     Inclusive(s.ScaleX((i % IconsPerRow) * IconStep), s.ScaleY((i / IconsPerRow) * IconStep), size,
                               size),
                     FromStyleNumber<StdIcon>(i));
        },
        rect);
    Next(h);
}

// The eight fonts.
void YStyleSheet::Planner::PlanFonts()
{
    const int32_t h = sy(2 * FontCellHeight);
    RowLabel("fonts", sy(FontCellHeight));
    const YRect rect = Inclusive(left, top, sx(4 * FontCellWidth), h);
    Add(
        "fonts", "all", ControlKind::NoBackground, Enabled, rect, StyleSheetContent::Text,
        [&style = style](YControl& control, YDrawer& d) {
            YTexturedStyles& s = style;
            for (int32_t i = 0; i < StyleFontCount; ++i)
                Text(s, control, d,
                     Inclusive(s.ScaleX((i % 4) * FontCellWidth), s.ScaleY((i / 4) * FontCellHeight),
                               s.ScaleX(FontCellWidth), s.ScaleY(FontCellHeight)),
                     "Ag", FromStyleNumber<StyleFont>(i), TextLayout::SingleLineVCenter);
        },
        rect);
    Next(h);
}

YPoint YStyleSheet::Planner::Finish()
{
    // The label column as wide as its widest label: the labels widen, everything right of them
    // moves over.
    const int32_t extra = std::max(0, widestRowLabel - (sx(LabelWidth) - sx(4)));
    if (extra > 0)
        for (Planned& p : planned) {
            const auto widen = [&](YRect& r) {
                r = p.rowLabel ? YRect{r.x0, r.y0, r.x1 + extra, r.y1} : MovedRect(r, {extra, 0});
            };
            widen(p.cell.rect);
            widen(p.cell.part);
            for (StyleSheetText& t : p.texts)
                widen(t.rect);
        }

    int32_t right = 0;
    for (const Planned& p : planned)
        right = std::max(right, p.cell.rect.x1 + 1);
    return YPoint{right + sx(Margin), top};
}

YStyleSheet::YStyleSheet(YTexturedStyles& style) : style(style)
{
    Planner plan(*this);
    plan.PlanFrames();
    plan.PlanButtons();
    plan.PlanCaptionButtons();
    plan.PlanTextRows();
    plan.PlanValueControls();
    plan.PlanProgressBars();
    plan.PlanScrollBars();
    plan.PlanItems();
    plan.PlanCheckMarks();
    plan.PlanBoxes();
    plan.PlanSplitters();
    plan.PlanTree();
    plan.PlanIcons();
    plan.PlanFonts();
    windowSize = plan.Finish();
}

YStyleSheet::~YStyleSheet() = default;

void YStyleSheet::RemoveCells()
{
    cells.clear();
    texts.clear();
    owned.clear();
}

void YStyleSheet::AddTo(YControl& window)
{
    window.SetControlType(ControlKind::Window);
    window.SetFlag(ControlFlag::SizeGrip, true);
    for (Planned& p : planned) {
        const YString id = YString::FromLatin1(("cell" + std::to_string(owned.size())).c_str());
        std::unique_ptr<YControl> control;
        if (p.make) {
            control = p.make(window, id);
        } else {
            auto cellControl = std::make_unique<YStyleSheetCellControl>(&window, id, p.cell.drawState);
            cellControl->paint = p.paint;
            control = std::move(cellControl);
        }
        control->SetControlType(p.controlType);
        control->SetPosition(YPoint{p.cell.rect.x0, p.cell.rect.y0});
        control->StoreSize(YPoint{p.cell.rect.x1 - p.cell.rect.x0 + 1, p.cell.rect.y1 - p.cell.rect.y0 + 1});
        StyleSheetCell cell = p.cell;
        cell.control = control.get();
        if (p.partOf)
            cell.part = p.partOf(*control);
        for (StyleSheetText text : p.texts) {
            text.control = control.get();
            texts.push_back(text);
        }
        owned.push_back(std::move(control));
        if (!cell.row.empty())
            cells.push_back(cell);
    }
}

std::unique_ptr<YControl> MakeStyleSheetWindow(YControl* root, YTexturedStyles& style, YStyleSheet& sheet)
{
    auto window = std::make_unique<YControl>(root, YString("stylesheet"));
    window->SetWindowStyle(&style);
    SetFixedSizeWindowFlags(*window);
    // The sheet's size is the window's content; the frame and caption come around it.
    window->SetControlType(ControlKind::Window);
    const YPoint outer = style.GetOuterSize(window.get(), sheet.GetWindowSize(), false);
    window->SetMinimalSize(outer);
    window->SetPosition(YPoint{20, 20});
    window->StoreSize(outer);
    window->InitWindow(nullptr, YString("Style sheet"));
    // The caption is known once the window is made.
    const YPoint made = style.GetOuterSize(window.get(), sheet.GetWindowSize(), false);
    window->SetMinimalSize(made);
    window->StoreSize(made);
    sheet.AddTo(*window);
    return window;
}

void MakeRoomForStyleSheet(YHeadlessWindowSystem& system)
{
    platform::NativeMonitor monitor;
    monitor.bounds = platform::NativeRect{0, 0, 8192, 8192};
    monitor.workArea = monitor.bounds;
    monitor.primary = true;
    system.GetHeadlessDisplay().SetMonitors({monitor});
}
