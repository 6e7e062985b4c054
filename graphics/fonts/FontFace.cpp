/*
 * Opens font bytes held in memory through FreeType, renders characters into alpha masks on demand
 * and shares the resulting faces between callers that want the same style and size. GetShared
 * searches the list under the library's font lock; on a miss it loads the file, adds the styles
 * the file's own flags lack, sets the size and lists the face. GetGlyph then answers from the
 * face's cache under the face's own lock. A cached glyph is not rendered again after a later
 * change, so file, styles and size must be settled before the first GetGlyph.
 */
#include "graphics/fonts/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YModule.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/fonts/FontLibrary.h"
#include "platform/FileSystem.h"

namespace {

// The shared faces in list order, under the library state's font lock.
std::vector<YFontFace*>& FaceList()
{
    static std::vector<YFontFace*> list;
    return list;
}

YLock& FaceListLock()
{
    return GetLibraryState().fontLock;
}

// Font files are read whole into memory: a larger file is no font this system uses.
constexpr int64_t MaximumFontFileBytes = int64_t(64) << 20;

[[noreturn]] void ThrowInvalidFontFile()
{
    throw YException(YString("Invalid file contents. Invalid font file format."), ErrorCodeStreamRead);
}

[[noreturn]] void ThrowUnacceptedSize()
{
    throw YException(YString("Unable to accept required font size."));
}

// A size FreeType is given in 26.6 or whole pixels must be finite and fit in 32 bits.
bool FitsFreeTypeSize(double value)
{
    // The factor 64 is that of the 26.6 format: 4e7 gives 2.56e9 and is refused here, while 100000
    // gives 6.4e6 and is left for FreeType to judge.
    return std::isfinite(value) && std::fabs(value * 64.0) < 2147483647.0;
}

}  // namespace

// --- descriptor ---------------------------------------------------------------------------------

YFontDescriptor::~YFontDescriptor() = default;

void YFontDescriptor::SetFromFace(const FT_FaceRec_* ftFace)
{
    if (!ftFace->family_name)
        throw YException(YString("Invalid font family name."));
    Face = YString::FromLatin1(ftFace->family_name);
    const char* style = ftFace->style_name;
    if (style && *style) {
        YString styleName = YString::FromLatin1(style);
        // Family "DejaVu Sans" with style "Book" becomes "DejaVu Sans Book"; a plain style such as
        // "Bold" adds nothing, since the flags below tell it.
        if (!styleName.EqualsNoCase(YString("regular")) && !styleName.EqualsNoCase(YString("italic")) &&
            !styleName.EqualsNoCase(YString("bold"))) {
            Face.AppendChar(u' ');
            Face.Append(styleName);
        }
    }
    Italic = (ftFace->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    Bold = (ftFace->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

// --- glyph hash ---------------------------------------------------------------------------------

int32_t GlyphHash::LowerBound(const Bucket& bucket, uint16_t code)
{
    // Answers bucket.count when all codes are smaller. With 0x400, 0x420 and 0x440 held, 0x430
    // gives 2, the place where it would be inserted. Up to seven entries are walked in order, more
    // are searched by halving.
    int32_t low = 0;
    int32_t high = bucket.count;
    if (bucket.count <= 7) {
        while (low < high && bucket.data[low].code < code)
            ++low;
        return low;
    }
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        if (bucket.data[middle].code < code)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

GlyphRecord* GlyphHash::Find(uint16_t code) const
{
    if (!buckets)
        return nullptr;
    const Bucket& bucket = buckets[code & mask];
    const int32_t at = LowerBound(bucket, code);
    return at < bucket.count && bucket.data[at].code == code ? bucket.data[at].record : nullptr;
}

void GlyphHash::Insert(uint16_t code, GlyphRecord* record)
{
    if (!buckets) {
        // Each bucket's data points at its own inline entries, so a bucket must stay at the
        // address where it was made.
        buckets = new Bucket[32];
        capacity = bucketCount = 32;
        mask = 31;
    }
    Bucket& bucket = buckets[code & mask];
    // A full bucket goes from 4 inline entries to 8 on the heap, then 16, 32 and so on. The inline
    // array is part of the bucket and must not be deleted. The local entries hides the member
    // counter of that name until this block ends.
    if (bucket.count == bucket.capacity) {
        const int32_t grown = bucket.data == bucket.inlineEntries ? 8 : bucket.capacity * 2;
        Entry* entries = new Entry[grown];
        std::memcpy(entries, bucket.data, sizeof(Entry) * bucket.count);
        if (bucket.data != bucket.inlineEntries)
            delete[] bucket.data;
        bucket.data = entries;
        bucket.capacity = grown;
    }
    const int32_t at = LowerBound(bucket, code);
    std::memmove(bucket.data + at + 1, bucket.data + at, sizeof(Entry) * (bucket.count - at));
    bucket.data[at] = Entry{code, record};
    ++bucket.count;
    ++entries;
}

void GlyphHash::Clear()
{
    if (!buckets)
        return;
    for (int32_t b = 0; b < bucketCount; ++b) {
        Bucket& bucket = buckets[b];
        for (int32_t i = 0; i < bucket.count; ++i) {
            // The record holds its mask by a plain pointer, so the mask must go while the record
            // can still be read.
            delete bucket.data[i].record->mask;
            delete bucket.data[i].record;
        }
        if (bucket.data != bucket.inlineEntries)
            delete[] bucket.data;
    }
    delete[] buckets;
    buckets = nullptr;
    capacity = bucketCount = mask = entries = 0;
}

// --- face ---------------------------------------------------------------------------------------

YFontFace::YFontFace() = default;

YFontFace::~YFontFace()
{
    for (GlyphRecord& record : direct) {
        record.valid = false;
        delete record.mask;
        record.mask = nullptr;
    }
    glyphHash.Clear();
    // FreeType reads the font bytes for as long as the face is open, so the face closes before
    // either holder lets them go.
    CloseFace();
    fileBytes.FreeBuffer();
    sharedBytes.reset();
}

void YFontFace::CloseFace() noexcept
{
    fontlibrary::CloseFace(face);
    face = nullptr;
}

YFontFace* YFontFace::CreatePrivate()
{
    return new YFontFace();
}

void ReadFontFile(const YString& path, YMemoryStream& bytes)
{
    std::string systemPath;
    platform::FileStatus status;
    if (!PathToSystem(path, systemPath) || platform::GetFileStatus(systemPath, status) != 0)
        YFileStream(path, YFileStream::OpenRead);  // throws the stream's message
    if (!status.isRegular || status.size > MaximumFontFileBytes)
        ThrowInvalidFontFile();
    YFileStream file(path, YFileStream::OpenRead);
    bytes.FreeBuffer();
    // One byte more than the limit tells a file that grew past it.
    if (CopyStream(file, bytes, MaximumFontFileBytes + 1) > MaximumFontFileBytes)
        ThrowInvalidFontFile();
}

void YFontFace::LoadFile(const YString& path)
{
    // The old face may still read the bytes about to be replaced, so it closes first. A failed
    // load leaves no open face, and Path keeps its former value because it is set last.
    CloseFace();
    sharedBytes.reset();
    try {
        ReadFontFile(path, fileBytes);
        OpenMemory();
        Path = path;
    } catch (const YException&) {
        fileBytes.FreeBuffer();
        throw;
    }
}

void YFontFace::LoadStream(YStream& stream)
{
    CloseFace();
    fileBytes.FreeBuffer();
    sharedBytes.reset();
    try {
        // A stream that knows its length gets the block at once instead of growing it.
        const int64_t remaining = stream.GetSize() - stream.GetPosition();
        if (remaining > 0 && remaining <= MaximumFontFileBytes)
            fileBytes.Reserve(remaining);
        // One byte more than the limit tells a stream longer than it.
        if (CopyStream(stream, fileBytes, MaximumFontFileBytes + 1) > MaximumFontFileBytes)
            ThrowInvalidFontFile();
        OpenMemory();
    } catch (const YException&) {
        fileBytes.FreeBuffer();
        throw;
    }
}

void YFontFace::LoadSharedBytes(std::shared_ptr<const YMemoryStream> bytes)
{
    CloseFace();
    fileBytes.FreeBuffer();
    sharedBytes.reset();
    if (bytes->GetLength() > MaximumFontFileBytes)
        ThrowInvalidFontFile();
    try {
        OpenBytes(bytes->GetData(), bytes->GetLength());
        // Kept once the bytes have opened; moving the shared pointer leaves the bytes at the
        // address FreeType was given.
        sharedBytes = std::move(bytes);
    } catch (const YException&) {
        CloseFace();
        throw;
    }
}

void YFontFace::OpenMemory()
{
    OpenBytes(fileBytes.GetData(), fileBytes.GetLength());
}

void YFontFace::OpenBytes(const uint8_t* bytes, int64_t length)
{
    CloseFace();
    const int error = fontlibrary::OpenFace(bytes, static_cast<long>(length), &face);
    if (error == FT_Err_Unknown_File_Format)
        throw YException(YString("Invalid file contents. Unknown font file format."), ErrorCodeStreamRead);
    if (error != 0)
        ThrowInvalidFontFile();
    try {
        SetFromFace(face);
    } catch (...) {
        CloseFace();
        throw;
    }
    // Line metrics belong to a size, so they stay 0 until SetSize succeeds.
    ascender = descender = lineHeight = 0;
}

void YFontFace::ApplySyntheticStyles(bool italic, bool bold)
{
    if (!face)
        return;
    // The matrix is in 16.16 fixed point: 0x4000 in xy slants by a quarter of the height, 0x14000
    // in xx stretches the width by 1.25, so an advance of 576 becomes 720. The flags are raised as
    // well so that GetShared can match the face later. A new matrix replaces the old one, so both
    // styles belong in one call.
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
    if (italic && !Italic) {
        Italic = true;
        matrix.xy = 0x4000;
        if (bold && !Bold) {
            Bold = true;
            matrix.xx = 0x14000;
        }
    } else if (bold && !Bold) {
        Bold = true;
        matrix.xx = 0x14000;
    } else {
        return;
    }
    FT_Set_Transform(face, &matrix, nullptr);
}

void YFontFace::SetSize(double newHeight, double newWidth)
{
    if (!face)
        ThrowUnacceptedSize();
    if (!FitsFreeTypeSize(newHeight) || !FitsFreeTypeSize(newWidth))
        ThrowUnacceptedSize();
    // Sizes from 0 up are given in 1/64 units, sizes from 0 down as whole pixels without the sign:
    // height -12 and width 0 ask for 12 pixels. Mixed signs fail on each round. Since just the
    // height shrinks, a negative one ends in the throw after its first failure, and a positive one
    // once it reaches 1.
    for (;;) {
        FT_Error error;
        if (newWidth >= 0 && newHeight >= 0)
            error = FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(64.0 * newWidth),
                                     static_cast<FT_F26Dot6>(64.0 * newHeight), 0, 0);
        else if (-newWidth < 0 || -newHeight < 0)
            error = FT_Err_Invalid_Pixel_Size;  // a pixel size below 0 is no size
        else
            error = FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(static_cast<int32_t>(-newWidth)),
                                       static_cast<FT_UInt>(static_cast<int32_t>(-newHeight)));
        if (error == 0 && face->size && face->size->metrics.height > 0)
            break;
        newHeight *= static_cast<double>(0.9f);
        if (newHeight <= 1)
            ThrowUnacceptedSize();
    }
    // FreeType states these in 1/64 pixel, with the descender below 0. Taking the larger line
    // height keeps lines from overlapping: DejaVu Sans at 12 has 12 + 3 = 15 against a stated 14.
    const FT_Size_Metrics& metrics = face->size->metrics;
    ascender = static_cast<int32_t>(metrics.ascender / 64);
    descender = static_cast<int32_t>(-(metrics.descender / 64));
    lineHeight = std::max(static_cast<int32_t>(metrics.height / 64), ascender + descender);
    height = newHeight;
    width = newWidth;
}

const GlyphRecord* YFontFace::GetGlyph(char16_t code)
{
    // Held while rendering too: a FreeType face has one current glyph slot, and two threads must
    // not fill the same record.
    ScopedLock guard(faceLock);
    if (code < 256) {
        GlyphRecord& record = direct[code];
        if (!record.valid)
            RenderGlyph(code, record);
        return &record;
    }
    if (GlyphRecord* found = glyphHash.Find(code))
        return found;
    auto record = std::make_unique<GlyphRecord>();
    RenderGlyph(code, *record);
    // The hash stores the pointer, so records handed out earlier stay in place when a bucket
    // grows. Ownership is given up after the insertion; if that throws, the record is still freed
    // here.
    glyphHash.Insert(code, record.get());
    return record.release();
}

void YFontFace::RenderGlyph(char16_t code, GlyphRecord& record)
{
    // Set before the work so that a failure is remembered: a character without a glyph keeps its
    // zeros and is not looked up again.
    record.valid = true;
    if (!face)
        return;
    record.glyphIndex = static_cast<int32_t>(FT_Get_Char_Index(face, code));
    if (record.glyphIndex == 0 || FT_Load_Glyph(face, record.glyphIndex, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT) != 0)
        return;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if ((mono || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) && bitmap.rows > 0 && bitmap.width > 0) {
        auto mask = std::make_unique<YAlphaMask>();
        const int32_t w = static_cast<int32_t>(bitmap.width);
        const int32_t h = static_cast<int32_t>(bitmap.rows);
        mask->SetSize(w, h);
        uint8_t* out = mask->coverage;
        if (!mono && bitmap.pitch == w) {
            std::memcpy(out, bitmap.buffer, static_cast<size_t>(w) * h);
        } else {
            // With a negative pitch the rows lie bottom first: for pitch -8 and 3 rows the top one
            // starts at buffer + 16, and adding the pitch leads back to buffer.
            const unsigned char* row = bitmap.pitch >= 0 ? bitmap.buffer : bitmap.buffer - bitmap.pitch * (h - 1);
            for (int32_t y = 0; y < h; ++y, row += bitmap.pitch, out += w) {
                if (!mono) {
                    std::memcpy(out, row, static_cast<size_t>(w));
                    continue;
                }
                // Eight pixels share a byte, the leftmost in the highest bit: x = 10 tests 0x20 in
                // the second byte.
                for (int32_t x = 0; x < w; ++x)
                    out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFF : 0x00;
            }
        }
        record.mask = mask.release();
    }
    record.advanceX = static_cast<int32_t>(slot->advance.x);
    record.advanceY = static_cast<int32_t>(slot->advance.y / 64);
    record.left = slot->bitmap_left;
    record.top = slot->bitmap_top;
}

// --- the shared list ----------------------------------------------------------------------------

YFontFace* YFontFace::GetShared(const YFontDescriptor& descriptor, double height, double width)
{
    // Held through the loading as well, so two threads asking for the same new face cannot both
    // create and list it.
    ScopedLock guard(FaceListLock());
    for (YFontFace* listed : FaceList()) {
        // The same file counts as the same face too: an answer from the font cache names the
        // family as asked, which differs from the file's Face when its style is not a plain one
        // ("DejaVu Sans" for "DejaVu Sans Book").
        const bool sameFace = listed->Face.EqualsNoCase(descriptor.Face) || listed->Path == descriptor.Path;
        if (sameFace && listed->Italic == descriptor.Italic && listed->Bold == descriptor.Bold &&
            std::fabs(listed->height - height) < 1e-4 && std::fabs(listed->width - width) < 1e-4) {
            listed->referenceCount.fetch_add(1);
            return listed;
        }
    }
    // The unique pointer owns the face until the end, so a throw while loading or sizing deletes
    // it before it is listed.
    auto created = std::unique_ptr<YFontFace>(new YFontFace());
    created->LoadFile(descriptor.Path);
    created->ApplySyntheticStyles(descriptor.Italic, descriptor.Bold);
    created->SetSize(height, width);
    FaceList().push_back(created.get());
    created->inFaceList = true;
    return created.release();
}

void YFontFace::Release()
{
    if (inFaceList) {
        ScopedLock guard(FaceListLock());
        // The stop may have taken the face off the list meanwhile: test again under the lock.
        if (inFaceList) {
            // The count drops under the lock GetShared takes, so a face whose last reference goes
            // cannot be handed out again before it leaves the list.
            if (referenceCount.fetch_sub(1) > 1)
                return;
            auto& list = FaceList();
            for (auto it = list.begin(); it != list.end(); ++it)
                if (*it == this) {
                    list.erase(it);
                    break;
                }
            inFaceList = false;
            // The guard holds the library's lock, not the face's own, so it can still unlock after
            // the delete.
            delete this;
            return;
        }
    }
    // A face off the list gains no holder through GetShared, so the atomic count alone decides.
    if (referenceCount.fetch_sub(1) <= 1)
        delete this;
}

int32_t GetSharedFontFaceCount()
{
    ScopedLock guard(FaceListLock());
    return static_cast<int32_t>(FaceList().size());
}

void UnlistSharedFontFaces()
{
    // Flags and list change under one lock: a Release waiting for it then finds the flag false and
    // goes on to the plain count. The references themselves are untouched.
    ScopedLock guard(FaceListLock());
    for (YFontFace* listed : FaceList())
        listed->inFaceList = false;
    FaceList().clear();
}
