/*
 * Decodes a cursor image into its record on the first request that succeeds, and returns the
 * record's cursor whether or not decoding worked.
 */
#include "styles/StyleCursors.h"

#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/TgaImage.h"
#include "io/YZlibStream.h"

StyleCursorRecord::~StyleCursorRecord()
{
    Reset();
}

void StyleCursorRecord::Reset() noexcept
{
    // The bitmap pointer doesn't own its target, so it is nulled before image frees the bitmap.
    cursor.cells.Clear();
    cursor.bitmap = nullptr;
    image.reset();
}

StyleCursor* StyleCursorRecord::Get(int32_t index, const EmbeddedCursor& entry) noexcept
{
    if (image != nullptr)
        return &cursor;
    auto decoded = std::make_unique<YBitmap>();
    try {
        YMemoryStream bytes(const_cast<uint8_t*>(entry.image.bytes), entry.image.size);
        YZlibStream inflater(&bytes, false, 0);
        LoadTGA(*decoded, inflater, true);
    } catch (const YException&) {
        return &cursor;
    } catch (...) {
        ReportSystemException(YString("Decode cursor"));
        return &cursor;
    }
    // Reached only after a complete decode, so a failed attempt changes nothing and the next call
    // tries again.
    Reset();
    image = std::move(decoded);
    cursor.bitmap = image.get();
    // The low 16 bits are kept as a signed value: 0x10021 gives 0x21, 0xFFFF gives -1.
    cursor.hotSpotX = int16_t(entry.hotSpotX & 0xFFFF);
    cursor.hotSpotY = int16_t(entry.hotSpotY & 0xFFFF);
    cursor.alphaThreshold = StyleCursorAlphaThreshold;
    try {
        cursor.cells.Insert(CursorIndexTag, HashSetValue{1, reinterpret_cast<void*>(intptr_t(index)), 0});
    } catch (const YException&) {
        // "The hash set is full.": the image is answered without its index.
    }
    return &cursor;
}
