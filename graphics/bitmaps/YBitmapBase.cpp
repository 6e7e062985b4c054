#include "graphics/bitmaps/YBitmapBase.h"

#include <algorithm>
#include <climits>

void YBitmapBase::ResetGeometry() noexcept
{
    width = 0;
    height = 0;
    clip = YRect{0, 0, -1, -1};
}

void YBitmapBase::DeleteTexture() noexcept
{
    YOwnedObject* t = texture;
    texture = nullptr;
    delete t;
}

void YBitmapBase::ReleaseSlotObject(HashSetSlot& slot) noexcept
{
    if (slot.kind == AttachmentObjectKind && slot.pointer != nullptr && slot.owned != 0) {
        YOwnedObject* object = static_cast<YOwnedObject*>(slot.pointer);
        slot.pointer = nullptr;
        slot.kind = 0;
        delete object;
    }
    slot.kind = 0;
}

// Tagged slots first, then the texture, then every slot from the last to the first: a slot
// freed by tag but still holding an object is reached by the last walk, and the release rule
// clears the kind, so no object is deleted twice.
YBitmapBase::~YBitmapBase()
{
    for (HashSetSlot& slot : attachments) {
        if (slot.key != HashSetFreeKey) {
            slot.key = HashSetFreeKey;
            ReleaseSlotObject(slot);
        }
    }
    DeleteTexture();
    for (int32_t i = AttachmentSlotCount - 1; i >= 0; --i)
        ReleaseSlotObject(attachments[i]);
}

// In 64 bits throughout: positions come from layouts and outside data and may lie far away.
bool YBitmapBase::ClipBlit(YRect& dest, const YBitmapBase& source, YPoint& sourcePoint) const
{
    if (dest.x1 < dest.x0 || dest.y1 < dest.y0)
        return true;
    int64_t x0 = dest.x0, y0 = dest.y0, x1 = dest.x1, y1 = dest.y1;
    int64_t sx = sourcePoint.x, sy = sourcePoint.y;
    if (x0 < clip.x0) {
        sx += clip.x0 - x0;
        x0 = clip.x0;
    }
    if (y0 < clip.y0) {
        sy += clip.y0 - y0;
        y0 = clip.y0;
    }
    if (sx < 0) {
        x0 -= sx;
        sx = 0;
    }
    if (sy < 0) {
        y0 -= sy;
        sy = 0;
    }
    x1 = std::min<int64_t>(x1, clip.x1);
    y1 = std::min<int64_t>(y1, clip.y1);
    if (x1 + sx - x0 >= source.width)
        x1 = x0 + source.width - sx - 1;
    if (y1 + sy - y0 >= source.height)
        y1 = y0 + source.height - sy - 1;
    auto narrow = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    dest = YRect{narrow(x0), narrow(y0), narrow(x1), narrow(y1)};
    sourcePoint = YPoint{narrow(sx), narrow(sy)};
    return x1 < x0 || y1 < y0;
}
