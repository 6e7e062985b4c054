// YValueControl::ShowValueList: every value of a discrete descriptor at once, in one of three
// pickers. A descriptor that asks for columns gets a grid of buttons; otherwise the steps'
// texts decide: short lists and texts that do not group give a popup menu, texts of the form
// "group # item" and long lists whose texts share first words give a window of labelled rows.
// Whatever is picked comes back through OnValueChosen; the picker is the GUI's current popup,
// and the control keeps no reference to it.

#include <string>
#include <vector>

#include "controls/YPopupWindow.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "controls/values/YValueControl.h"

namespace {

constexpr uint8_t HeadingAlpha = 180;
constexpr int32_t MenuRowsPerColumn = 32;
constexpr int32_t MenuLimit = 20;  // fewer entries always make a menu
constexpr int32_t GroupRun = 5;    // equal first words in a row that make a group
// More steps than this offer no list: nobody picks among them, and building one would take
// the memory and the time of that many buttons.
constexpr int32_t MostSteps = 10000;

const YString GroupSeparator(" # ");

bool ShowsSomething(const YTextPainterPtr& content)
{
    return !content.IsEmpty() && ((content->flags & YTextPainter::HasIcon) != 0 || !content.GetText().IsEmpty());
}

void MarkCurrent(YTextPainterPtr& content)
{
    YTextPainter& edit = content.Edit();
    edit.fontIndex = StyleFont::Bold;
    edit.colorIndex = StyleColor::Red;
}

// A button of the pickers: the content as its face, no background, the step in its value cell
// 0; a click closes the popup with that step. The current step's button takes the focus, so that
// the keys start from the value the control holds.
YButton* AddStepButton(YPopupWindow& popup, YLayout& layout, int32_t index, const YTextPainterPtr& content,
                       int32_t step, int32_t current)
{
    auto* button = new YButton(&popup, YString::FromInteger(index), content);
    if (step == current)
        button->SetFocus();
    button->SetControlType(ControlKind::NoBackground);
    button->GetTaggedData().Insert(0, HashSetValue{1, reinterpret_cast<void*>(intptr_t(step)), 0});
    button->ClickEvent.Connect(&popup, &YPopupWindow::CloseWithItemValue);
    layout.AddControl(button);
    return button;
}

YLayout& LastLayout(YControl& window)
{
    const int32_t count = window.GetLayouts().GetCount();
    return count > 0 ? *window.GetLayouts()[count - 1] : *new YGridLayout(&window, 1);
}

// The first word of a step's text: up to its first space when that is not the first character,
// else the whole text.
YString FirstWord(const YString& text)
{
    const int32_t space = text.FindChar(u' ');
    return space > 0 ? text.Left(space) : text;
}

YString Trimmed(YString text)
{
    text.Trim();
    return text;
}

struct Entry {
    YTextPainterPtr content;
    int32_t step = 0;
    YString key;
};

// Whether somewhere GroupRun entries in a row have the same non-empty first word.
bool HasRun(const std::vector<Entry>& entries)
{
    int32_t run = 0;
    for (size_t j = 0; j < entries.size(); ++j) {
        const bool continues = j > 0 && !entries[j].key.IsEmpty() && entries[j].key.EqualsNoCase(entries[j - 1].key);
        run = continues ? run + 1 : 1;
        if (run >= GroupRun && !entries[j].key.IsEmpty())
            return true;
    }
    return false;
}

// The grouped window's rows, built entry by entry.
class GroupedRows {
public:
    GroupedRows(YPopupWindow& window, bool grouped) : window(window), grouped(grouped) {}

    void AddSpacer(YLayout& layout)
    {
        auto* spacer = new YControl(&window, YString());
        spacer->SetControlType(ControlKind::Empty);
        spacer->SetMinClientSize(YPoint{8, 8});
        spacer->SetLayoutRatio(YPoint{0, 0});
        spacer->SetFlag(ControlFlag::tabstop, false);
        layout.AddControl(spacer);
    }
    void NewGroup() { AddSpacer(*new YSideLayout(&window, SideLeft)); }
    void NewRow(const YString& heading)
    {
        auto* row = new YSideLayout(&window, SideLeft);
        auto* label = new YLabel(&window, YString(), MakeTextPainter(heading, TextLayout::SingleLineVCenter),
                                 LabelWidth::Natural);
        label->SetControlType(ControlKind::Static);
        label->ContentAlpha = HeadingAlpha;
        label->SetFlag(ControlFlag::UpperCaseText, false);
        label->SetFont(StyleFont::Large2);
        label->SetLayoutBorder(LayoutAxis::X, 10);
        label->SetLayoutPlacement(0);
        label->SetLayoutRatio(YPoint{0, 0});
        row->AddControl(label);
        AddSpacer(*row);
        same = 0;
    }

    YPopupWindow& window;
    bool grouped;
    int32_t same = 0;
};

// The steps as a grid of buttons, columns to a row.
void ShowStepGrid(YValueControl& control, YValueDescriptor& value, int32_t n, int32_t current, int32_t columns)
{
    auto* popup = new YPopupWindow(&control, YString());
    MakeCurrentPopup(*popup);
    YLayout* row = nullptr;
    for (int32_t i = 0, k = 0; i < n; ++i) {
        // A new row every columns buttons, looked at before the step: a step skipped at a
        // row's start leaves that row empty.
        if (k % columns == 0)
            row = new YSideLayout(popup, SideTop);
        YTextPainterPtr content = value.GetStepTextPainter(i);
        if (!ShowsSomething(content))
            continue;
        AddStepButton(*popup, *row, i, content, i, current);
        ++k;
    }
    popup->valueEvent.Connect(&control, &YValueControl::OnValueChosenFromWindow);
    popup->ShowModelessAtMouse();
}

// The entries, with their first words as group keys; a " # " anywhere makes the whole list
// grouped by the part before it, and then no entries are returned.
std::vector<Entry> CollectEntries(YValueDescriptor& value, int32_t n, int32_t current, bool& grouped)
{
    std::vector<Entry> entries;
    for (int32_t i = 0; i < n; ++i) {
        YTextPainterPtr content = value.GetStepTextPainter(i);
        if (!ShowsSomething(content))
            continue;
        const YString text = content.GetText();
        if (i == current)
            MarkCurrent(content);
        if (text.Find(GroupSeparator) >= 0) {
            grouped = true;
            entries.clear();
            break;
        }
        entries.push_back(Entry{content, i, FirstWord(text)});
    }
    return entries;
}

// The entries as a menu, in columns of MenuRowsPerColumn.
void ShowStepMenu(YValueControl& control, std::vector<Entry>& entries, int32_t count)
{
    auto* menu = new PopupList(&control, YString("Menu"));
    MakeCurrentPopup(*menu);
    for (Entry& entry : entries)
        menu->AddItem(new PopupListItem(entry.content, entry.step));
    if (count > MenuRowsPerColumn)
        menu->columnCount = count / MenuRowsPerColumn;
    menu->choiceEvent.Connect(&control, &YValueControl::OnValueChosenFromMenu);
    menu->Open();
    menu->ShowModeless();
}

// Under a group a button shows only the rest of its text, when that rest begins with a capital
// letter or a digit.
void ShowRestUnderGroup(YTextPainterPtr& content, const YString& key)
{
    const YString text = content.GetText();
    const int32_t cut = key.Length() + 1;
    if (text.Length() > cut) {
        const char16_t next = text[cut];
        if ((next >= u'A' && next <= u'Z') || (next >= u'0' && next <= u'9'))
            content.SetText(text.Mid(cut));
    }
}

// The steps as a window of buttons in rows: a row for each group, and one for the lone entries.
void ShowGroupedSteps(YValueControl& control, YValueDescriptor& value, const std::vector<Entry>& entries, bool grouped,
                      int32_t count, int32_t current)
{
    auto* popup = new YPopupWindow(&control, YString());
    MakeCurrentPopup(*popup);
    GroupedRows rows(*popup, grouped);
    YString previousKey;
    const int32_t last = count - 1;
    for (int32_t j = 0; j < count; ++j) {
        YTextPainterPtr content;
        YString key;
        int32_t step = j;
        if (grouped) {
            content = value.GetStepTextPainter(j);
            const YString text = content.IsEmpty() ? YString() : content.GetText();
            if (text.IsEmpty())
                continue;
            const int32_t at = text.Find(GroupSeparator);
            if (at >= 0) {
                content.SetText(Trimmed(text.Mid(at + GroupSeparator.Length())));
                key = Trimmed(text.Left(at));
            }
            if (step == current)
                MarkCurrent(content);
        } else {
            content = entries[size_t(j)].content;
            key = entries[size_t(j)].key;
            step = entries[size_t(j)].step;
        }
        auto keyAt = [&](int32_t index) { return entries[size_t(index)].key; };
        bool startsRow = j == 0;
        if (j > 0) {
            if ((!key.IsEmpty() || grouped) && key.EqualsNoCase(previousKey)) {
                ++rows.same;
            } else if (grouped || rows.same > 0) {
                rows.NewGroup();
                startsRow = true;
            } else if (j < last && !key.IsEmpty() && key.EqualsNoCase(keyAt(j + 1))) {
                rows.NewGroup();
                startsRow = true;
            } else {
                key = YString();  // a lone entry joins the row of lone entries
            }
        }
        if (startsRow) {
            const bool startsRun = grouped || j + 1 >= count || key.EqualsNoCase(keyAt(j + 1));
            rows.NewRow(startsRun ? key : YString());
        }
        previousKey = key;
        if (!grouped && !key.IsEmpty() && (content->flags & YTextPainter::HasIcon) == 0)
            ShowRestUnderGroup(content, key);
        AddStepButton(*popup, LastLayout(*popup), j, content, step, current)->SetMinClientSize(LayoutAxis::Y, 20);
    }
    popup->valueEvent.Connect(&control, &YValueControl::OnValueChosenFromWindow);
    popup->ShowModelessAtMouse();
}

}  // namespace

void YValueControl::ShowValueList()
{
    if (value == nullptr || GetGuiModule() == nullptr)
        return;
    const int32_t n = value->GetStepCount();
    if (n > MostSteps)
        return;
    const int32_t current = CurrentStep(*value);
    const int32_t columns = value->GetListColumns();
    if (columns > 0) {
        ShowStepGrid(*this, *value, n, current, columns);
        return;
    }
    bool grouped = false;
    std::vector<Entry> entries = CollectEntries(*value, n, current, grouped);
    const int32_t count = grouped ? n : int32_t(entries.size());
    if (!grouped && (count < MenuLimit || !HasRun(entries))) {
        ShowStepMenu(*this, entries, count);
        return;
    }
    ShowGroupedSteps(*this, *value, entries, grouped, count, current);
}
