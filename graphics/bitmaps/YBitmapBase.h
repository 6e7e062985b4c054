#pragma once
// YBitmapBase: the common base of the 32-bit bitmap (YBitmap) and the 8-bit alpha mask
// (YAlphaMask): the size, the inclusive clip rectangle, the flags that tell consumers when their
// derived copies are stale, the pixel density, eight tagged attachment slots and the texture
// that the OpenGL drawer keeps for the image.
//
// Rules:
// - The clip stays within 0..width - 1 and 0..height - 1 and becomes the whole image whenever
//   the size changes; an empty image has the size 0 x 0 and the clip 0, 0, -1, -1.
// - `modified` (BitmapFlagModified) is a flag, not a count. The bitmap's own operations set it
//   when they change pixels, size or palette (YBitmap.h), and so do the image readers, the mask
//   text and the style's image layers; a drawer painting into a bitmap leaves it as it is, except
//   the software drawer's opaque fill, which is the bitmap's own FillRect. Only the OpenGL
//   drawer reads and clears it (YOpenGLTexture::CreateDescriptor): a set flag makes its next use
//   of the image upload the texture again.
// - A slot is a HashSetSlot whose key 0xFFFFFFFF (tag -1) marks it free; kind 2 with `owned`
//   means the slot deletes its YOwnedObject when it lets it go. The base's destruction releases
//   the slots, then the texture, then every slot again, so each owned object goes exactly once.
// - The base is owned through YOwnedObject, so a control's tagged cell can own a layer.

#include "core/YArray.h"
#include "graphics/base/DrawingTypes.h"

#include <cstdint>

// Bits of YBitmapBase::flags.
enum : uint8_t {
    BitmapFlagModified = 0x01,
    BitmapFlagNearest = 0x02,  // the styles' mark for nearest-pixel drawing; set by the styles only
    BitmapFlagScalable = 0x04,
};

inline constexpr int32_t AttachmentSlotCount = 8;
inline constexpr int32_t AttachmentObjectKind = 2;

class YBitmapBase : public YOwnedObject {
public:
    YBitmapBase() = default;
    YBitmapBase(const YBitmapBase&) = delete;
    YBitmapBase& operator=(const YBitmapBase&) = delete;
    ~YBitmapBase() override;

    int32_t width = 0;
    int32_t height = 0;
    YRect clip{0, 0, -1, -1};
    uint8_t flags = BitmapFlagScalable;
    uint8_t density = 1;  // pixels per layout unit: 2 for double-resolution images
    HashSetSlot attachments[AttachmentSlotCount];
    YOwnedObject* texture = nullptr;  // the OpenGL drawer's YOpenGLTexture, owned

    // Width and height 0, clip 0, 0, -1, -1.
    void ResetGeometry() noexcept;
    // The whole image as clip.
    void SetWholeClip() noexcept { clip = YRect{0, 0, width - 1, height - 1}; }

    bool IsModified() const noexcept { return (flags & BitmapFlagModified) != 0; }
    void SetModified() noexcept { flags |= BitmapFlagModified; }
    void ClearModified() noexcept { flags &= uint8_t(~BitmapFlagModified); }
    bool IsScalable() const noexcept { return (flags & BitmapFlagScalable) != 0; }
    void SetScalable(bool on) noexcept
    {
        flags = on ? uint8_t(flags | BitmapFlagScalable) : uint8_t(flags & ~BitmapFlagScalable);
    }

    // Clips a blit of source (a bitmap or a mask) at sourcePoint into dest of this image:
    // against the clip, the source's origin and the source's full size. Both arguments are
    // narrowed in place; true when nothing is left.
    bool ClipBlit(YRect& dest, const YBitmapBase& source, YPoint& sourcePoint) const;

    // Deletes the texture (null afterwards).
    void DeleteTexture() noexcept;

    // A slot's release: an owned object of kind 2 is deleted; the kind becomes 0 in every case.
    static void ReleaseSlotObject(HashSetSlot& slot) noexcept;
};
