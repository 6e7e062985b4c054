#include "controls/standard/YComboEdit.h"

#include "controls/ControlFlags.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"
#include "text/YVariant.h"

// ----- ComboListItem ---------------------------------------------------------------------------

ComboListItem::ComboListItem(const YString& text)
    : ComboListItem(text, MakeTextPainter(text, TextLayout::SingleLineVCenter))
{
}

// The popup row takes the painter over and leaves the handle empty.
ComboListItem::ComboListItem(const YString& text, YTextPainterPtr&& painter) : PopupListItem(painter, 0), text(text) {}

// ----- YComboEdit ------------------------------------------------------------------------------

YComboEdit::YComboEdit(YControl* parent, const YString& id, const YString& text)
    : YEdit(parent, id, text, EditKeyboardButton::Shown)
{
    AddMenuButton();
}

// The list goes before the edit: a list still open is closed, and its closed event, which it
// posts then, dies with it.
YComboEdit::~YComboEdit()
{
    list.reset();
}

void YComboEdit::AddMenuButton()
{
    MenuButton = new YButton(this, YString("Menu"), MakeTextPainter(StdIcon::DownTriangle, FitPlacement::Centered));
    // The edit keeps the focus: Up and Down reach the list without the button.
    MenuButton->SetFlag(ControlFlag::tabstop, false);
    MenuButton->SetFlag(ControlFlag::UseParentHelp, true);
    (new YSideLayout(this, SideRight))->AddControl(MenuButton);
    MenuButton->ClickEvent.Connect(this, &YComboEdit::OnMenuClicked);
}

void YComboEdit::OnMenuClicked(ControlEventArgs&)
{
    OpenList();
}

void YComboEdit::OpenList()
{
    if (GetGuiModule() == nullptr)
        return;
    if (!list) {
        list = std::make_unique<YComboList>(this);
        list->ClosedEvent.Connect(this, &YComboEdit::OnListClosed);
        FillList();
    }
    // The edit may have moved to another window, or its window got its native one since the
    // list was made: the list belongs to the window the edit is in now, in its style.
    list->SetOwnerWindow(this);
    list->Open();
    // A list ended before keeps its result; a new opening starts without one, or a loss of the
    // focus would not close it.
    ControlWindow* window = list->GetControlWindow();
    window->StartModalRun();
    // The keys go to the rows: a window showing without a focused control would give the focus
    // to its first tab stop, the "Close" button, where Down does nothing and Enter cancels.
    window->SetFocusedControl(list.get());
    list->ShowWindow();
}

void YComboEdit::OnListClosed(ControlEventArgs&)
{
    if (!list || list->chosenId < 0)
        return;
    if (auto* item = dynamic_cast<ComboListItem*>(list->chosenItem))
        SetText(item->text);
}

void YComboEdit::SetItems(const std::vector<YString>& newTexts)
{
    texts = newTexts;
    if (list)
        FillList();
}

void YComboEdit::FillList()
{
    PtrArray<YListBoxItem>* items = list->GetItems()->items;
    for (int32_t i = 0; i < items->GetCount(); ++i)
        delete (*items)[i];
    items->Clear();
    // The chosen row of an earlier opening is gone with the rows.
    list->chosenItem = nullptr;
    list->chosenId = -1;
    for (const YString& text : texts)
        list->AddItem(new ComboListItem(text));
    list->SelectItem(0, false);
}

void YComboEdit::LoadProperties(YElement& node)
{
    YEdit::LoadProperties(node);
    YElement* items = node.GetOrAddSubItem(YString("items"));
    std::vector<YString> read;
    for (YElement* child = items->firstChild; child != nullptr; child = child->nextSibling)
        if (child->name.CompareNoCase(YString("item")) == 0)
            read.push_back(child->GetRequiredAttribute(YKey("text")).ToText());
    SetItems(read);
}

void YComboEdit::BuildHelpText(YElement& element)
{
    YEdit::BuildHelpText(element);
    element.SetAttribute(YKey("controlname"), YVariant(YString("Combo-edit")));
    element.SetAttribute(YKey("control"),
                         YVariant(YString("Combo-edit control is editable like a normal editor, however you can use "
                                          "button located on the right-hand side to show a menu containing the "
                                          "predefined values.")));
    element.AddChild(YString("controlitem"))->value =
        YString("<control>Up, Down or Space key</control> or a click on the button shows the menu.");
}

int32_t YComboEdit::OnMessage(ControlMessage& message)
{
    const bool arrow = message.key == vk::Up || message.key == vk::Down;
    if (message.type == MessageKeyDown && arrow) {
        OpenList();
        return 1;
    }
    if (message.type == MessageKeyUp && arrow)
        return 1;
    return YEdit::OnMessage(message);
}
