#pragma once
// YComboEdit: an edit with a "Menu" button on its right that opens a list of predefined texts;
// picking one puts it into the edit, whose text stays freely editable. The list, a YComboList,
// is a popup list of ComboListItem rows that the combo-edit owns and opens at the mouse.
//
//     auto* rate = new YComboEdit(dialog, "rate", YString("44100"));
//     rate->SetItems({YString("44100"), YString("48000"), YString("96000")});
//
// Rules:
// - The "Menu" button, or Up or Down in the edit (also in a multi-line one, where they do not
//   move the cursor), opens the list. Only a choice (a release over a row, Enter or Space in the
//   list) changes the text; Escape, the list's "Close" button and a click outside leave it.
// - A pick goes through YEdit::SetText: the 16-bit units are compared exactly (a change of case
//   is a change), the cursor is clamped, the selection collapses, and no on-change is posted.
//   Picking the text the edit holds leaves cursor and selection untouched.
// - The combo-edit keeps the texts; its list is made at the first opening (a popup needs the
//   window system, which a combo-edit built from a node may not have yet), then lives as long as
//   the combo-edit, its rows following the texts. It is a top-level window only while open;
//   every way of closing it posts its closed event once.
//
// Errors: an "item" element without "text" makes LoadProperties throw the element's
// missing-attribute failure. Threads: GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/lists/PopupList.h"
#include "controls/standard/YEdit.h"

// A row of the combo list: a popup row showing one plain text (single line, vertically
// centred), id 0, keeping the text that a pick copies into the edit.
class ComboListItem : public PopupListItem {
public:
    explicit ComboListItem(const YString& text);

    YString text;

private:
    ComboListItem(const YString& text, YTextPainterPtr&& painter);
};

// The drop-down list of a combo-edit: a popup list under the GUI root owned by the edit's
// window, behaving in every respect as the popup list does.
class YComboList : public PopupList {
public:
    explicit YComboList(YControl* edit) : PopupList(edit, YString()) {}
};

class YComboEdit : public YEdit {
public:
    // A single-line edit with the keyboard button and the "Menu" button, and an empty list.
    YComboEdit(YControl* parent, const YString& id, const YString& text);
    ~YComboEdit() override;

    // The edit's properties, then the "text" of every "item" child of the "items" child (added
    // when missing) as the list's items.
    void LoadProperties(YElement& node) override;
    // The edit's help with the combo-edit's name, sentence and one more usage line.
    void BuildHelpText(YElement& element) override;
    // Key-down Up or Down opens the list; their key-ups are taken; the rest is the edit's.
    int32_t OnMessage(ControlMessage& message) override;

    // Opens the list at the mouse, inside the work area there, and shows it; nothing without a
    // GUI.
    void OpenList();
    // Replaces the texts, and the list's rows with one row per text, in order.
    void SetItems(const std::vector<YString>& texts);
    const std::vector<YString>& GetItems() const { return texts; }
    // The list, or null before the first opening.
    YComboList* GetList() { return list.get(); }

    YButton* MenuButton = nullptr;

private:
    void AddMenuButton();
    void OnMenuClicked(ControlEventArgs& args);
    void FillList();
    // A choice copies the chosen row's text into the edit.
    void OnListClosed(ControlEventArgs& args);

    std::vector<YString> texts;
    std::unique_ptr<YComboList> list;
};
