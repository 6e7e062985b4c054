#pragma once
// YOpenGLTexture: the OpenGL drawer's cache of bitmaps and masks as GL textures. Every image
// holds at most one texture object of its own, its descriptor (YBitmapBase::texture, owned by
// the image); a descriptor owns its tiles, each showing one rectangle of its bitmap, made for a
// repeating pattern or for part of a bitmap larger than the maximum texture size.
//
// Rules:
// - An image uploads once and again only after it was marked modified (its descriptor is then
//   reset: same name, tiles dropped) or lost its descriptor.
// - A texture whose last upload failed remembers it: the drawer draws nothing with it, and it
//   is tried again only after the image is modified (a quad with no pixels would show a box of
//   the current colour).
// - Before each upload whose GL error is read, errors left pending by earlier calls are
//   drained, so an earlier drawing call's error is not taken for the upload's.
// - Lookups and uploads run on the GUI thread with a context current; the constructor and
//   destructor take the registry lock only, and the destructor never calls GL (its name is
//   queued for the next flush), so an image may be destroyed on any thread.
// - A pattern (repeat) of a whole bitmap whose descriptor was uploaded with clamped edges gets a
//   repeating tile of the whole bitmap: clamped edges would smear the last row and column.
// - Tiles are kept sorted by rect (x0, y0, x1, y1): short lists are scanned, longer ones
//   searched by halving.

#include "core/YArray.h"
#include "graphics/base/DrawingTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class YAlphaMask;
class YBitmap;
class YBitmapBase;
class YDrawerOpenGL;

// Bits of YOpenGLTexture::flags.
enum : uint8_t {
    TextureFlagUploaded = 0x01,
    TextureFlagUploadFailed = 0x02,
    TextureFlagRepeat = 0x04,  // uploaded with repeating edges
};

class YOpenGLTexture : public YOwnedObject {
public:
    YBitmap* sourceBitmap = nullptr;
    YAlphaMask* sourceMask = nullptr;
    uint32_t name = 0;
    uint8_t flags = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    double extentX = 1.0;  // the part of the texture the pixels fill
    double extentY = 1.0;
    YRect rect{0, 0, -1, -1};
    std::vector<std::unique_ptr<YOpenGLTexture>> tiles;

    // Makes a GL name (a context is current) and registers the object.
    YOpenGLTexture();
    ~YOpenGLTexture() override;
    YOpenGLTexture(const YOpenGLTexture&) = delete;
    YOpenGLTexture& operator=(const YOpenGLTexture&) = delete;

    bool IsDrawable() const noexcept { return (flags & TextureFlagUploadFailed) == 0 && name != 0; }

    // The texture to draw the source rectangle of the bitmap with, or null. A tile made without
    // repeat rewrites the rectangle to the tile's own coordinates.
    static YOpenGLTexture* Get(YBitmap& bitmap, YRect& sourceRect, YDrawerOpenGL& drawer, bool repeat);
    // The image's descriptor, uploaded when needed; null for an empty image.
    static YOpenGLTexture* GetBitmapTexture(YBitmap& bitmap, YDrawerOpenGL& drawer, bool repeat);
    static YOpenGLTexture* GetMaskTexture(YAlphaMask& mask, YDrawerOpenGL& drawer);
    // Finds or makes the image's descriptor into out; true when it is new or was reset and
    // must be uploaded. False for an empty image (out untouched).
    static bool CreateDescriptor(YBitmapBase& image, YDrawerOpenGL& drawer, YOpenGLTexture*& out);

    // Put the pixels into the texture; throw YException when GL refuses them.
    void Upload(const YBitmap& bitmap, bool repeat);
    void UploadMask(const YAlphaMask& mask);
    void FinishUpload(bool repeat);

    // The descriptor's tile for the rectangle, or null.
    YOpenGLTexture* FindTile(const YRect& r) const;
    // Resets the descriptor: the whole image as rect, not uploaded, no tiles.
    void Reset(const YBitmapBase& image);
};

// The side of a power-of-two texture: the next power of two (1 and 2 stay).
int32_t TextureSide(int32_t side) noexcept;
