#include "graphics/bitmaps/YBitmapBase.h"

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
