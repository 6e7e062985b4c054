#pragma once
// YMenuBar: a horizontal row of entries, each showing a text painter; most open a PopupMenu
// that hangs below them, a plain entry (without popup) is a command of its own. While a menu is
// open the bar is the popup's owner: the popup tells it when it closes (MessagePopupClosed) and
// hands it the Left and Right keys it does not use, so that the user walks from menu to menu.
//
//     auto* bar = new YMenuBar(window, YString("menu"));
//     auto* file = new PopupMenu(bar, YString());
//     file->AddItem(new PopupListItem(YString("Open"), StdIcon::NoIcon, 1, TextWeight::Normal));
//     YTextPainterPtr title;
//     title.Edit().SetText(YString("File"));
//     bar->AddEntry(new YMenuBarEntry(title, file, PopupOwnership::Owned, EntryEnabled::Yes));
//     bar->commandEvent.Connect(owner, &Owner::OnMenuCommand);
//
// Entry boxes: with the style's "MenuBarLeftSize" A, "MenuBarRightSize" B and
// "MenuBarOverlapSize" O, entry i spans [x_i, x_i + w_i + A + B - 1] from x_0 = the client's left
// edge, x_(i+1) = x_i + w_i + A + B - O; its painter goes between x_i + A and x_i + A + w_i - 1.
// The current entry is -1 or a valid index: a bar without entries never has one. The change
// event (ChangedEvent) is posted whenever the current entry changes; the command event when a
// plain entry is pressed or a menu row is chosen. GUI thread only.

#include <cstdint>

#include "controls/YControl.h"
#include "core/YArray.h"
#include "core/YEvent.h"
#include "graphics/text/TextPainterPtr.h"

class PopupListItem;
class PopupMenu;

enum class PopupOwnership : bool { Borrowed = false, Owned = true };
enum class EntryEnabled : bool { No = false, Yes = true };

class YMenuBarEntry : public YEventReceiver {
public:
    static constexpr uint8_t OwnsPopup = 0x01;
    static constexpr uint8_t Enabled = 0x02;
    // The tag of the link a popup keeps back to its entry.
    static constexpr uint32_t LinkTag = FourCharacterTag("MBEL");

    // Takes the painter handle over (the caller's is left empty); a popup gets a link back to
    // the entry that clears the entry's popup when the popup is destroyed. Throws YException
    // when the popup's tagged data has no free cell.
    YMenuBarEntry(YTextPainterPtr& painter, PopupMenu* popup, PopupOwnership ownership, EntryEnabled enabled);
    // Deletes an owned popup; a borrowed one forgets the link. Then the attachment and the event.
    ~YMenuBarEntry() override;
    YMenuBarEntry(const YMenuBarEntry&) = delete;
    YMenuBarEntry& operator=(const YMenuBarEntry&) = delete;

    bool IsEnabled() const { return (flags & Enabled) != 0; }
    // The popup, or none for a plain entry (also after its popup was destroyed).
    PopupMenu* GetPopup() const { return popup; }

    YTextPainterPtr painter;
    uint8_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    HashSetValue attachment{1, nullptr, 0};  // an owned object of kind 2 is deleted with the entry
    YEvent<ControlEventArgs> chosenEvent;    // a plain entry was pressed; the sender is the entry

private:
    friend class MenuBarEntryLink;
    PopupMenu* popup = nullptr;
};

// The command event's record: for a plain entry the entry (popup and item none); for a menu row
// the popup and its chosen row (entry none). The sender is the menu bar.
struct MenuBarCommandArgs : YEventArgs {
    intptr_t value = 0;
    PopupMenu* popup = nullptr;
    PopupListItem* item = nullptr;
    YMenuBarEntry* entry = nullptr;
};

class YMenuBar : public YControl {
public:
    // No entries, no current entry, menus closed; control type "menubar", no vertical layout
    // ratio (the bar keeps its own height), a hot state while hovered.
    YMenuBar(YControl* parent, const YString& id);
    // The command event, every entry (with their owned popups), then the control.
    ~YMenuBar() override;

    // The control's properties, then one entry per "item" child: its text-painter properties,
    // and a PopupMenu read from the child when the child has "item" children of its own.
    void LoadProperties(YElement& node) override;
    // 0 by 0 without entries; else the entries side by side (overlapping by O) and the tallest.
    void GetContentSize(int32_t& width, int32_t& height) override;
    // The control's update, then the entries measured for the client height.
    void UpdateVisualState() override;
    // Every entry but the current one from left to right, the current one last, on top.
    void Paint(YDrawer& drawer) override;
    int32_t OnMessage(ControlMessage& message) override;
    // "link" over an enabled entry.
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;
    // The entry's painter in its content rectangle with the draw state, opaque.
    virtual void PaintEntry(YDrawer& drawer, int32_t index, const YRect& content, uint8_t drawState);

    // Appends the entry, taken over.
    void AddEntry(YMenuBarEntry* entry);
    int32_t GetEntryCount() const { return entries.GetCount(); }
    YMenuBarEntry* GetEntry(int32_t index) const;
    int32_t GetCurrentEntry() const { return currentEntry; }
    bool AreMenusOpen() const { return menusOpen; }
    // Each entry's painter private and centred, sized naturally; a wrapping painter lower than
    // the limit takes the limit's height and the width it needs there.
    void MeasureEntries(int32_t heightLimit);
    // The entry's box (client rows), or the empty rectangle for an index outside the entries.
    YRect GetEntryBox(int32_t index);
    // The first entry whose box holds the point (bar coordinates), else -1.
    int32_t EntryAt(int32_t x, int32_t y);
    // Closes the current entry's menu when the index changes or no menu is open, makes the index
    // (-1, or an entry; anything else reads as -1) current, then opens its menu while menus are open.
    void SetCurrentEntry(int32_t index);
    // While menus are open, an enabled entry's popup laid out, hung below its box and shown with
    // the bar as owner.
    void OpenEntryMenu(int32_t index);

    YEvent<MenuBarCommandArgs> commandEvent;

private:
    bool IsEntry(int32_t index) const { return index >= 0 && index < entries.GetCount(); }
    PopupMenu* OpenablePopup(int32_t index) const;
    void CloseEntryMenu(int32_t index);
    void PaintEntryBox(YDrawer& drawer, YStyles& style, int32_t index, const YRect& clip);
    void PostCommand(PopupMenu* popup, PopupListItem* item, YMenuBarEntry* entry);
    void OnPress(ControlMessage& message);
    int32_t OnKeyDown(ControlMessage& message);
    void OnPopupClosed(ControlMessage& message);
    void MakeFirstEntryCurrent();
    int32_t PointerEntry(const ControlMessage& message);

    PtrArray<YMenuBarEntry> entries;  // owned
    int32_t currentEntry = -1;
    bool menusOpen = false;
};
