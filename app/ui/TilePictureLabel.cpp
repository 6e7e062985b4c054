/*
 * Shows tile pictures while holding decoded pixels only for tiles on or near the screen. A
 * KeptTilePicture remembers the path, size, density and scaling of a picture loaded once. Its
 * painter asks Shown() for the bitmap and gets either the decoded picture or a clear one of the
 * same size, so the layout stays put. KeepTilePicturesNear decodes and releases as the grid's view
 * changes, and TilePictureLabel::Paint decodes a picture that is painted before that.
 */
#include "app/ui/TilePictureLabel.h"

#include <memory>

#include "controls/YControl.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YPanel.h"
#include "core/YException.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/text/TextPainterPtr.h"

namespace {

// The clear stand-in of a size and density, one for all pictures alike (they are mostly of one
// size); kept for the run.
YBitmap* ClearPicture(int32_t width, int32_t height, uint8_t density, bool scalable)
{
    // The list owns the bitmaps. Each is allocated on its own, so pointers handed out earlier stay
    // valid when the list grows.
    static auto* const made = new std::vector<std::unique_ptr<YBitmap>>();
    for (const auto& bitmap : *made)
        if (bitmap->width == width && bitmap->height == height && bitmap->density == density &&
            bitmap->IsScalable() == scalable)
            return bitmap.get();
    auto bitmap = std::make_unique<YBitmap>(width, height);
    bitmap->Fill(0);
    bitmap->density = density;
    bitmap->SetScalable(scalable);
    made->push_back(std::move(bitmap));
    return made->back().get();
}

YTextPainterPtr PicturePainter(KeptTilePicture& picture)
{
    if (!picture.HasPicture())
        return YTextPainterPtr();
    YTextPainterPtr handle;
    YTextPainter& painter = handle.Edit();
    painter.flags |= YTextPainter::HasIcon;
    painter.iconKind = YTextPainter::IconCallback;
    // Holds the picture by reference, so the picture must outlive each painter made from it.
    painter.iconCallback = [&picture](const YTextPainterPtr&, YDrawer&) { return picture.Shown(); };
    painter.iconPlacement = FitPlacement::Centered;
    return handle;
}

}  // namespace

KeptTilePicture::KeptTilePicture(const YBitmap& loaded, const YString& path)
    : path(path), width(loaded.width), height(loaded.height), density(loaded.density), scalable(loaded.IsScalable())
{
}

YBitmap* KeptTilePicture::Shown()
{
    if (!HasPicture())
        return nullptr;
    return IsDecoded() ? &decoded : ClearPicture(width, height, density, scalable);
}

// After a mismatch readFailed keeps each paint from reading the file again; Release clears it, so
// a tile that comes back gets a new try.
void KeptTilePicture::Decode()
{
    if (!HasPicture() || IsDecoded() || readFailed)
        return;
    try {
        LoadImageFile(decoded, path);
    } catch (const YException&) {
        decoded.Clear();
    }
    // A file changed since the start shows nothing rather than moving the tile's parts.
    if (decoded.width != width || decoded.height != height) {
        decoded.Clear();
        readFailed = true;
        return;
    }
    decoded.density = density;
    decoded.SetScalable(scalable);
}

void KeptTilePicture::Release()
{
    decoded.Clear();
    readFailed = false;
}

TilePictureLabel::TilePictureLabel(YControl* parent, KeptTilePicture& picture, std::function<void()> wanted)
    : YLabel(parent, YString(), PicturePainter(picture), LabelWidth::Natural), picture(picture),
      wanted(std::move(wanted))
{
}

TilePictureLabel::~TilePictureLabel() = default;

void TilePictureLabel::Paint(YDrawer& drawer)
{
    if (picture.HasPicture() && !picture.IsDecoded()) {
        if (wanted)
            wanted();
        picture.Decode();
    }
    YLabel::Paint(drawer);
}

void KeepTilePicturesNear(ScrollerContainer& grid, const std::vector<std::pair<YControl*, KeptTilePicture*>>& tiles)
{
    // The screen in the inner panel's coordinates, where the tiles are placed.
    const int64_t top = -int64_t(grid.Inner->GetScrollOffset().y);
    // The area's last row counts, hence + 1: offset -300 and rows 0 to 199 give 300 to 500.
    const int64_t bottom = top + (int64_t(grid.GetClientArea().y1) - grid.GetClientArea().y0 + 1);
    for (const auto& [tile, picture] : tiles) {
        if (picture == nullptr || !picture->HasPicture())
            continue;
        const int64_t height = tile->GetEffectiveSize().y;
        const int64_t from = int64_t(tile->GetPosition().y) - KeptPictureRows * height;
        const int64_t to = int64_t(tile->GetPosition().y) + height + KeptPictureRows * height;
        // A hidden tile is released wherever it lies, and so is one whose widened range merely
        // touches the screen's edge.
        if (tile->IsShownInTree(true) && from < bottom && to > top)
            picture->Decode();
        else
            picture->Release();
    }
}
