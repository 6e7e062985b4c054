/*
 * Cuts a transfer to size - position before passing it to the inner stream, then moves position by
 * what was passed on. Read reports the shortened count, while Write throws once the fitting part
 * is out. Seek works on the window's own position first and adds start to reach the inner offset.
 */
#include "io/YSizeStream.h"

#include "core/YException.h"
#include "io/StreamArithmetic.h"

YSizeStream::~YSizeStream()
{
    ReleaseInner();
}

void YSizeStream::Init(YStream* newInner, int64_t newSize, Options options)
{
    // Laying the window on the same stream again must not delete it, even when owned.
    if (newInner != inner)
        ReleaseInner();
    inner = newInner;
    ownsInner = options.ownsInner && newInner != nullptr;
    seekable = options.seekable;
    size = newInner != nullptr && newSize > 0 ? newSize : 0;
    position = 0;
    start = seekable && inner != nullptr ? inner->GetPosition() : 0;
}

void YSizeStream::ReleaseInner()
{
    YStream* old = inner;
    bool owned = ownsInner;
    inner = nullptr;
    ownsInner = false;
    if (owned)
        delete old;
}

void YSizeStream::Write(const void* bytes, int64_t count)
{
    if (count <= 0)
        return;
    // With size 10 and position 7, a write of 5 sends 3 bytes and moves position to 10 before it
    // throws.
    int64_t left = size - position;
    int64_t fits = count < left ? count : left;
    if (fits > 0) {
        inner->Write(bytes, fits);
        position += fits;
    }
    if (count > fits)
        ThrowException("The stream cannot be written, because its size is out of range.", ErrorCodeStreamRead);
}

int64_t YSizeStream::Read(void* buffer, int64_t count)
{
    int64_t left = size - position;
    int64_t asked = count < left ? count : left;
    if (asked <= 0)
        return 0;
    // The inner stream may deliver less than asked, so position follows what really came.
    int64_t got = inner->Read(buffer, asked);
    if (got > 0)
        position += got;
    return got > 0 ? got : 0;
}

int64_t YSizeStream::Seek(int64_t offset, int32_t origin)
{
    if (!seekable) {
        if (offset != position)
            ThrowException("Seeking operation is forbidden for the size-stream.", ErrorCodeStreamRead);
        return position;
    }
    int64_t target = ClampedSeekTarget(offset, origin, position, size);
    if (inner == nullptr) {
        position = target;
        return position;
    }
    position = target;
    return inner->Seek(SaturatingAdd(start, position), FromStart);
}

void YSizeStream::Flush()
{
    if (inner != nullptr)
        inner->Flush();
}
