#pragma once
// The picture of a plug-in tile, decoded only while its tile is on the grid's screen or near it,
// and the label that shows it.
//
//     KeptTilePicture kept(pictures.Load(name).picture, pictures.LocalPath(name));  // released
//     auto* label = new TilePictureLabel(tile, kept, [this] { KeepPicturesNearView(); });
//     ...
//     KeepTilePicturesNear(*grid, shown);   // decodes the near ones, releases the others
//
// A kept picture starts released: it keeps the loaded picture's size and density, so its label
// measures as with the picture in memory, and reads the picture's file again when it is wanted
// (the file stays in the pictures folder). A label that paints a released picture first lets the
// window choose the pictures to keep, then decodes its own. Released, or when its file no longer
// loads, a picture shows nothing in its place: a clear picture of its size. GUI thread only.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "controls/standard/YLabel.h"
#include "core/YString.h"
#include "graphics/bitmaps/YBitmap.h"

class ScrollerContainer;
class YControl;

class KeptTilePicture {
public:
    // The picture as the picture step loaded it (empty: none) and the file it came from.
    KeptTilePicture(const YBitmap& loaded, const YString& path);

    bool HasPicture() const { return width > 0 && height > 0; }
    bool IsDecoded() const { return decoded.HasPixels(); }
    // What the label measures and paints: the decoded picture, else a clear one of its size;
    // null without a picture.
    YBitmap* Shown();
    // Reads the file again unless decoded (or its last read failed since the last release).
    void Decode();
    // Frees the pixels; the size stays.
    void Release();

private:
    YString path;
    YBitmap decoded;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t density = 1;
    bool scalable = true;
    bool readFailed = false;
};

// The tile's picture label: a natural-width label showing the kept picture (an empty one
// without a picture). Before it paints a released picture it calls wanted, then decodes it.
class TilePictureLabel : public YLabel {
public:
    TilePictureLabel(YControl* parent, KeptTilePicture& picture, std::function<void()> wanted);
    ~TilePictureLabel() override;
    void Paint(YDrawer& drawer) override;

private:
    KeptTilePicture& picture;
    std::function<void()> wanted;
};

// The rows of tiles on either side of the grid's screen whose pictures stay decoded.
inline constexpr int32_t KeptPictureRows = 2;

// Each tile's picture is decoded while the tile is shown and lies on the grid's screen or within
// KeptPictureRows of its own heights above or below it, and released otherwise.
void KeepTilePicturesNear(ScrollerContainer& grid, const std::vector<std::pair<YControl*, KeptTilePicture*>>& tiles);
