#pragma once
// YListBoxItem: the interface of every row of a list box, a popup list or menu and the file
// browser's file list. The list controls never look at a row's class: they ask the item for its
// state, its height, its painter and its text through these 23 operations (in this slot order),
// and reach the items by index through a YListItemSource (controls/YListItemSource.h).
//
// Every item keeps five state bytes of its own, built as check 0, enabled, not selected, fourth
// flag clear, check box allowed. GetItemFlags packs them into one byte (the ItemFlag bits); the
// styles read its enabled and selected bits when they paint a row.
//
//     class MyItem : public YListBoxItem {
//         YTextPainterPtr GetPainter(YControl* list, uint8_t state) override { return painter; }
//         int32_t GetHeightForWidth(YControl* list, int32_t width, uint8_t state) override
//         {
//             return MeasureHeightForWidth(list, width, state);
//         }
//         ...
//     };
//
// GUI thread only.

#include <cstdint>

#include "core/YString.h"
#include "controls/StyleElements.h"
#include "graphics/base/DrawingTypes.h"
#include "graphics/text/TextPainterPtr.h"

class YControl;
class YDrawer;
struct ControlMessage;

// The bits of GetItemFlags: the check state's two low bits, then one bit for each flag.
enum : uint8_t {
    ItemFlagCheckMask = 0x03,
    ItemFlagEnabled = 0x04,
    ItemFlagSelected = 0x08,
    ItemFlagFourth = 0x10,
    ItemFlagHasCheckBox = 0x20,
};

// The state a style paints a row with these item flags in: enabled and selected as they say.
constexpr ElementState ListItemState(uint8_t itemFlags) noexcept
{
    return ElementState::If((itemFlags & ItemFlagEnabled) != 0, ElementFlag::Enabled) |
           ElementState::If((itemFlags & ItemFlagSelected) != 0, ElementFlag::Selected);
}

class YListBoxItem {
public:
    YListBoxItem() = default;
    YListBoxItem(const YListBoxItem&) = delete;
    YListBoxItem& operator=(const YListBoxItem&) = delete;

    virtual ~YListBoxItem() = default;
    // The five state bytes packed (ItemFlag bits); a flag counts when its byte is not 0.
    virtual uint8_t GetItemFlags();
    // Whether the row shows a check box when its list shows item check boxes.
    virtual bool HasCheckBox() { return hasCheckBox != 0; }
    virtual void SetHasCheckBox(bool has) { hasCheckBox = has ? 1 : 0; }
    // 0 "off", 1 "on", 2 "grayed"; only the two low bits are reported in the flags.
    virtual int8_t GetCheckState() { return checkState; }
    virtual void SetCheckState(int8_t state) { checkState = state; }
    virtual bool IsEnabled() { return enabled != 0; }
    virtual void SetEnabled(bool value) { enabled = value ? 1 : 0; }
    virtual bool IsSelected() { return selected != 0; }
    virtual void SetSelected(bool value) { selected = value ? 1 : 0; }
    // Whether the row may be moved inside its list, and dragged out of it.
    virtual bool CanMove() { return true; }
    virtual bool CanDrag() { return true; }
    // The row height the item needs in the list control at the width (below 1: no limit).
    virtual int32_t GetHeightForWidth(YControl* list, int32_t width, uint8_t state) = 0;
    // A new shared handle to the row's content; the caller releases it.
    virtual YTextPainterPtr GetPainter(YControl* list, uint8_t state) = 0;
    // True when the item answers a row colour (alpha not 0 fills the row's background).
    virtual bool GetRowColour(YControl* list, uint8_t state, const YRect& row, YColor& colour, uint32_t& flags);
    // True when the item painted the row itself.
    virtual bool PaintRow(YControl* list, YDrawer& drawer, const YRect& row, uint8_t state, int32_t index);
    // Whether GetText gives the row's text, so that the list may find rows by text.
    virtual bool HasText() { return true; }
    virtual YString GetText() = 0;
    // The list control's pointer messages (left press, left double click, right
    // press) offered to the item before the list handles them; true consumes the message.
    virtual bool OnLeftPressed(YControl* list, ControlMessage& message);
    virtual bool OnLeftDoubleClicked(YControl* list, ControlMessage& message);
    virtual bool OnRightPressed(YControl* list, ControlMessage& message);
    // The order of the item against another item and against a text (negative, 0 or
    // positive); the interface's items are all equal.
    virtual int32_t CompareItem(YListBoxItem& other);
    virtual int32_t CompareText(const YString& text);

    int8_t checkState = 0;
    uint8_t enabled = 1;
    uint8_t selected = 0;
    uint8_t fourthFlag = 0;  // reported as ItemFlagFourth; no operation of the interface sets it
    uint8_t hasCheckBox = 1;

protected:
    // The height of the item's content for the list control: its painter (`GetPainter`) measured
    // with the list's scaled style and draw state, through the drawer of the window's painter
    // when the window has one (given back even when the measurement throws). Width below 1:
    // the content's natural height; otherwise its height wrapped to the width.
    int32_t MeasureHeightForWidth(YControl* list, int32_t width, uint8_t state);
};
