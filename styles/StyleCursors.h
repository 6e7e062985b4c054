#pragma once
// The style's cursor records: one StyleCursor per cursor index with the image the record owns,
// decoded on first use from the built-in cursor table (zlib-compressed TGA images with their
// hot spots). The record's cells carry the cursor index under "Scri" beside the window system's
// display cursor.

#include "gui/StyleCursor.h"
#include "platform/StdCursor.h"
#include "styles/StyleBitmaps.h"

#include <cstdint>
#include <memory>

constexpr int32_t StyleCursorCount = StdCursorCount;  // one record for each standard shape
constexpr uint8_t StyleCursorAlphaThreshold = 50;

// One entry of the built-in cursor table (only the low 16 bits of the hot spot count).
struct EmbeddedCursor {
    int32_t hotSpotX;
    int32_t hotSpotY;
    EmbeddedImage image;
};

class StyleCursorRecord {
public:
    StyleCursorRecord() = default;
    StyleCursorRecord(const StyleCursorRecord&) = delete;
    StyleCursorRecord& operator=(const StyleCursorRecord&) = delete;
    virtual ~StyleCursorRecord();

    // The record, its image decoded from the entry when it has none yet. An image that does not
    // decode leaves the record without one (the window system then shows its own cursor); all
    // cells taken leave the index unrecorded. Never throws.
    StyleCursor* Get(int32_t index, const EmbeddedCursor& entry) noexcept;

    bool HasImage() const noexcept { return image != nullptr; }
    StyleCursor cursor;

private:
    // Releases the cells (the display cursor made from the old image) and the image.
    void Reset() noexcept;

    std::unique_ptr<YBitmap> image;
};

constexpr uint32_t CursorIndexTag = uint32_t('S') | uint32_t('c') << 8 | uint32_t('r') << 16 | uint32_t('i') << 24;
