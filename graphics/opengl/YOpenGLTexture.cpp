/*
 * Keeps OpenGL textures for bitmaps and alpha masks, caching them on the image itself so that
 * repeated draws reuse them. A request first finds or creates the image's descriptor, then uploads
 * pixels if the descriptor is new or was reset because the image changed. Parts of a bitmap too
 * large for one texture, and repeating patterns, become tile textures owned by the bitmap's
 * descriptor. Failures are kept in the flags, so the same upload is not tried again on each draw.
 * Creation and destruction share a locked registry and a queue of names to delete.
 */
#include "graphics/opengl/YOpenGLTexture.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/opengl/OpenGLState.h"
#include "graphics/opengl/YDrawerOpenGL.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

GlApi& Gl()
{
    return *GetOpenGLState().gl;
}

// Orders rectangles by x0, then y0, x1 and y1, so one at (0,5) comes before one at (1,0).
// Insertion and binary search must both use this order, or existing tiles would not be found.
bool TileBefore(const YRect& a, const YRect& b)
{
    return std::tie(a.x0, a.y0, a.x1, a.y1) < std::tie(b.x0, b.y0, b.x1, b.y1);
}

[[noreturn]] void ThrowGlError(GLenum error)
{
    // ErrorString can return null for a code it does not know; the message then ends after the
    // prefix.
    const GLubyte* text = Gl().ErrorString(error);
    ThrowException(YString("Error loading OpenGL texture: ") +
                   YString::FromLatin1(text != nullptr ? reinterpret_cast<const char*>(text) : ""));
}

}  // namespace

// Rounds up to a power of two by doubling: 5 gives 8 and 64 stays 64. Sides up to 2, including
// zero and negatives, come back unchanged. The 64-bit counter lets sides above 2^30 reach 2^31
// without overflow before the result is capped at INT32_MAX.
int32_t TextureSide(int32_t side) noexcept
{
    if (side <= 2)
        return side;
    int64_t p = 1;
    while (p < side)
        p <<= 1;
    return p > INT32_MAX ? INT32_MAX : int32_t(p);
}

YOpenGLTexture::YOpenGLTexture()
{
    OpenGLState& s = GetOpenGLState();
    GLuint made = 0;
    // Generating a name needs a current GL context, so a descriptor can only be constructed where
    // one is available.
    s.gl->GenTextures(1, &made);
    name = made;
    std::lock_guard<std::recursive_mutex> guard(s.registryLock);
    s.liveTextures.push_back(this);
}

YOpenGLTexture::~YOpenGLTexture()
{
    OpenGLState& s = GetOpenGLState();
    {
        // The name is queued, not deleted here, because deleting it would need a current context
        // on this thread. Without a shared context nothing is queued.
        std::lock_guard<std::recursive_mutex> guard(s.registryLock);
        auto it = std::find(s.liveTextures.begin(), s.liveTextures.end(), this);
        if (it != s.liveTextures.end())
            s.liveTextures.erase(it);
        if (s.sharedContext != nullptr && name != 0)
            s.deletionQueue.push_back(name);
    }
    // Destroying the tiles runs this destructor for each of them, which unregisters the tile and
    // queues its own name.
    tiles.clear();
}

YOpenGLTexture* YOpenGLTexture::FindTile(const YRect& r) const
{
    // Up to seven tiles are compared one by one; beyond that a binary search relies on the sorted
    // order that Get keeps when inserting.
    if (tiles.size() <= 7) {
        for (const auto& t : tiles)
            if (t->rect == r)
                return t.get();
        return nullptr;
    }
    auto it =
        std::lower_bound(tiles.begin(), tiles.end(), r, [](const std::unique_ptr<YOpenGLTexture>& t, const YRect& k) {
            return TileBefore(t->rect, k);
        });
    return it != tiles.end() && (*it)->rect == r ? it->get() : nullptr;
}

// Returns the descriptor to its state before upload but keeps the GL name for reuse. The rectangle
// has inclusive corners, so a width of 100 gives x1 = 99.
void YOpenGLTexture::Reset(const YBitmapBase& image)
{
    rect = YRect{0, 0, image.width - 1, image.height - 1};
    flags = 0;
    tiles.clear();
}

// Returns true when the descriptor in out is new or was reset and needs an upload. False has two
// meanings: with out set, the existing descriptor is still current; with out left as the caller
// initialised it, there is no texture. Callers therefore start with null and test the pointer too.
bool YOpenGLTexture::CreateDescriptor(YBitmapBase& image, YDrawerOpenGL&, YOpenGLTexture*& out)
{
    try {
        if (image.width <= 0 || image.height <= 0)
            return false;
        auto* existing = dynamic_cast<YOpenGLTexture*>(image.texture);
        if (image.IsModified()) {
            image.ClearModified();
            if (existing != nullptr) {
                existing->Reset(image);
                out = existing;
                return true;
            }
        }
        if (existing != nullptr) {
            out = existing;
            return false;
        }
        // Constructed before the old texture is deleted, so an exception in the constructor leaves
        // the image as it was.
        auto* made = new YOpenGLTexture;
        image.DeleteTexture();
        image.texture = made;
        made->Reset(image);
        out = made;
        return true;
    } catch (const YException&) {
        return false;  // no texture: the image is not drawn
    } catch (...) {
        ReportSystemException("YOpenGLTexture::CreateDescriptor");
        return false;
    }
}

YOpenGLTexture* YOpenGLTexture::GetBitmapTexture(YBitmap& bitmap, YDrawerOpenGL& drawer, bool repeat)
{
    YOpenGLTexture* d = nullptr;
    const bool fresh = CreateDescriptor(bitmap, drawer, d);
    if (d == nullptr)
        return nullptr;
    // A descriptor may exist without its own upload when Get made it only to hold tiles, hence the
    // flag test. A failed upload also carries the uploaded flag and is returned without another
    // attempt.
    if (!fresh && (d->flags & TextureFlagUploaded) != 0)
        return d;
    d->sourceBitmap = &bitmap;
    try {
        d->Upload(bitmap, repeat);
    } catch (const YException&) {
        // the descriptor remembers the failure and is not drawn until the bitmap changes
    } catch (...) {
        ReportSystemException("YOpenGLTexture::Get (create texture)");
    }
    return d;
}

YOpenGLTexture* YOpenGLTexture::GetMaskTexture(YAlphaMask& mask, YDrawerOpenGL& drawer)
{
    YOpenGLTexture* d = nullptr;
    if (!CreateDescriptor(mask, drawer, d))
        return d;
    d->sourceMask = &mask;
    try {
        d->UploadMask(mask);
    } catch (const YException&) {
        // as for bitmaps: remembered, not drawn
    } catch (...) {
        ReportSystemException("YOpenGLTexture::Get (create texture alphamask)");
    }
    return d;
}

// Returns the texture to draw rectangle r from. When a non-repeating tile is used, r is rewritten
// to the tile's own coordinates: 3000 to 3099 becomes 0 to 99. When the whole bitmap's texture
// serves, r stays in bitmap coordinates.
YOpenGLTexture* YOpenGLTexture::Get(YBitmap& bitmap, YRect& r, YDrawerOpenGL& drawer, bool repeat)
{
    try {
        if (r == YRect{0, 0, bitmap.width - 1, bitmap.height - 1}) {
            // A descriptor uploaded with clamped edges cannot repeat: a pattern of the whole
            // bitmap then gets a repeating tile of its own.
            const auto* existing = dynamic_cast<const YOpenGLTexture*>(bitmap.texture);
            const bool clamped = existing != nullptr && !bitmap.IsModified() &&
                                 (existing->flags & TextureFlagUploaded) != 0 &&
                                 (existing->flags & TextureFlagRepeat) == 0;
            if (!repeat || !clamped)
                return GetBitmapTexture(bitmap, drawer, repeat);
        }
        const int32_t max = GetOpenGLState().maxTextureSize;
        if (!repeat && bitmap.width <= max && bitmap.height <= max)
            return GetBitmapTexture(bitmap, drawer, false);
        if (r.IsEmpty())
            return nullptr;
        YOpenGLTexture* d = nullptr;
        // The result is ignored because only the owner of the tiles is needed; if the bitmap
        // changed, this call has already dropped the outdated ones.
        CreateDescriptor(bitmap, drawer, d);
        if (d == nullptr)
            return nullptr;
        d->sourceBitmap = &bitmap;
        YOpenGLTexture* tile = d->FindTile(r);
        if (tile == nullptr) {
            auto made = std::make_unique<YOpenGLTexture>();
            made->sourceBitmap = &bitmap;
            made->rect = r;
            tile = made.get();
            auto at = std::lower_bound(
                d->tiles.begin(), d->tiles.end(), r,
                [](const std::unique_ptr<YOpenGLTexture>& t, const YRect& k) { return TileBefore(t->rect, k); });
            // Inserted before the upload, so that if Upload throws, the marked tile remains and is
            // found next time.
            d->tiles.insert(at, std::move(made));
            const int64_t w = int64_t(r.x1) - r.x0 + 1, h = int64_t(r.y1) - r.y0 + 1;
            // Testing each side first bounds the product, and the sides were widened to 64 bits
            // before subtracting.
            if (w > MaxImagePixels || h > MaxImagePixels || w * h > MaxImagePixels) {
                tile->flags = TextureFlagUploaded | TextureFlagUploadFailed;
                return nullptr;
            }
            YBitmap part(static_cast<int32_t>(w), static_cast<int32_t>(h));
            part.CopyRect(YRect{0, 0, int32_t(w - 1), int32_t(h - 1)}, bitmap, YPoint{r.x0, r.y0});
            tile->Upload(part, repeat);
        }
        if (!repeat)
            r = YRect{0, 0, tile->sourceWidth - 1, tile->sourceHeight - 1};
        return tile;
    } catch (const YException&) {
        return nullptr;  // the upload failed: the tile stays, marked, and is not drawn
    } catch (...) {
        ReportSystemException("YOpenGLTexture::Get");
        return nullptr;
    }
}

void YOpenGLTexture::Upload(const YBitmap& bitmap, bool repeat)
{
    // Set up front so that every throw below leaves the failure recorded.
    flags = TextureFlagUploaded | TextureFlagUploadFailed;  // cleared when the upload succeeds
    GlApi& gl = Gl();
    OpenGLState& s = GetOpenGLState();
    const int32_t w = bitmap.width, h = bitmap.height;
    if (bitmap.paletted != 0 || !bitmap.HasPixels())
        ThrowException("Error loading OpenGL texture: the bitmap has no 32-bit pixels.");
    gl.BindTexture(GL_TEXTURE_2D, name);
    sourceWidth = textureWidth = w;
    sourceHeight = textureHeight = h;
    extentX = extentY = 1.0;
    if (s.nonPowerOfTwo) {
        if (w > s.maxTextureSize || h > s.maxTextureSize) {
            gl.BindTexture(GL_TEXTURE_2D, 0);
            ThrowGlError(GL_INVALID_VALUE);
        }
        // GL keeps an error until it is read, so an old one would otherwise be blamed on this
        // upload.
        DrainGlErrors();
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bitmap.pixels);
        const GLenum error = gl.GetError();
        if (error == GL_NO_ERROR) {
            FinishUpload(repeat);
            flags = uint8_t(TextureFlagUploaded | (repeat ? TextureFlagRepeat : 0));
            return;
        }
        if (error == GL_OUT_OF_MEMORY) {
            gl.BindTexture(GL_TEXTURE_2D, 0);
            ThrowGlError(error);
        }
        s.nonPowerOfTwo = false;  // this GL refuses such sizes: powers of two from now on
    }
    textureWidth = TextureSide(w);
    textureHeight = TextureSide(h);
    // Checked after rounding, since a side within the limit may exceed it once rounded up.
    if (textureWidth > s.maxTextureSize || textureHeight > s.maxTextureSize) {
        gl.BindTexture(GL_TEXTURE_2D, 0);
        ThrowError("OpenGL texture {0} exceeds the maximum size {1}.",
                   FormatText("{0.6},{1.6}", textureWidth, textureHeight), s.maxTextureSize);
    }
    YBitmap padded;
    // A repeating image is stretched to fill the whole texture, as padding would show up between
    // the repeats. Otherwise the pixels keep their size and the extents give the used share: 100
    // by 30 in a 128 by 32 texture gives 0.78125 and 0.9375.
    if (repeat) {
        padded.ResampleFrom(bitmap, textureWidth, textureHeight, 1);
    } else {
        padded.SetSize(textureWidth, textureHeight);
        for (int32_t j = 0; j < textureHeight; ++j) {
            // Repeating the last row and column into the padding keeps linear filtering at the
            // image's edge from blending in unrelated colours.
            const YColor* from = bitmap.Row(std::min(j, h - 1));
            YColor* to = padded.Row(j);
            std::memcpy(to, from, size_t(w) * sizeof(YColor));
            std::fill(to + w, to + textureWidth, from[w - 1]);
        }
        extentX = double(w) / textureWidth;
        extentY = double(h) / textureHeight;
    }
    DrainGlErrors();
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, padded.pixels);
    FinishUpload(repeat);
    flags = uint8_t(TextureFlagUploaded | (repeat ? TextureFlagRepeat : 0));
}

void YOpenGLTexture::UploadMask(const YAlphaMask& mask)
{
    flags = TextureFlagUploaded | TextureFlagUploadFailed;
    if (!mask.HasPixels())
        ThrowException("Error loading OpenGL texture: the mask has no pixels.");
    GlApi& gl = Gl();
    const int32_t w = mask.width, h = mask.height;
    gl.BindTexture(GL_TEXTURE_2D, name);
    sourceWidth = w;
    sourceHeight = h;
    // With GL's default unpack alignment each row starts at a multiple of four bytes. One-byte
    // pixels in rows at least 4 wide and a power of two meet this without gaps; a mask 2 wide gets
    // a 4 wide texture and extentX 0.5.
    textureWidth = std::max(TextureSide(w), 4);
    textureHeight = std::max(TextureSide(h), 4);
    extentX = double(w) / textureWidth;
    extentY = double(h) / textureHeight;
    std::vector<uint8_t> buffer(size_t(textureWidth) * size_t(textureHeight));
    for (int32_t j = 0; j < textureHeight; ++j) {
        const uint8_t* from = mask.Row(std::min(j, h - 1));
        uint8_t* to = buffer.data() + size_t(j) * size_t(textureWidth);
        std::memcpy(to, from, size_t(w));
        std::fill(to + w, to + textureWidth, from[w - 1]);
    }
    DrainGlErrors();
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, textureWidth, textureHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                  buffer.data());
    FinishUpload(false);
    flags = TextureFlagUploaded;
}

// Expects the texture still bound and TexImage2D just called, since it reads that call's error. It
// throws on an error, so callers set their success flags only after it returns.
void YOpenGLTexture::FinishUpload(bool repeat)
{
    GlApi& gl = Gl();
    const GLenum error = gl.GetError();
    if (error != GL_NO_ERROR) {
        gl.BindTexture(GL_TEXTURE_2D, 0);  // untextured drawing relies on no texture bound
        ThrowGlError(error);
    }
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter needs mipmaps; with only level 0 loaded, the texture would be
    // incomplete without this setting.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}
