#pragma once
// YFileListItem: one entry of the file browser's file list, a folder or a file. The file list
// box builds the items, fills their fields, keeps them in its item array (which deletes them)
// and orders them itself; it finds an entry by its name with CompareText.
//
// The item owns its two texts and its image; the icon source is the picture the file list
// looked up for the entry (it may be the item's own image) and is never deleted through the
// item. GUI thread only.

#include <cstdint>

#include "controls/YListBoxItem.h"
#include "core/YString.h"
#include "graphics/bitmaps/YBitmap.h"

class YFileListItem : public YListBoxItem {
public:
    static constexpr uint8_t FolderEntry = 0x01;  // in entryFlags; clear for a file
    // The style bitmap a folder shows when it has no picture of its own.
    static constexpr int32_t FolderBitmap = 42;

    YFileListItem() = default;
    ~YFileListItem() override = default;

    // The content's height for the list at the width, by the interface's measuring rule.
    int32_t GetHeightForWidth(YControl* list, int32_t width, uint8_t state) override;
    // A new painter of the display text with the entry's picture: the icon source, else the
    // image when it has pixels, else for a folder the style's folder bitmap.
    YTextPainterPtr GetPainter(YControl* list, uint8_t state) override;
    // The name (sharing its text).
    YString GetText() override { return name; }
    // Natural order of the name against the text (core's CompareNatural over both texts).
    int32_t CompareText(const YString& text) override;

    bool IsFolder() const { return (entryFlags & FolderEntry) != 0; }

    YString name;         // relative to the folder the list shows
    YString displayText;  // what the row shows: the name, or the name without its extension
    uint8_t entryFlags = 0;
    YBitmap image;
    YBitmap* iconSource = nullptr;
};
