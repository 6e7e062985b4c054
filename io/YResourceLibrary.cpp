/*
 * Reads a library from its end: the trailer gives the definition's size, digest and flags, and the
 * definition is expanded if flagged, checked against the digest and loaded into the library
 * element itself. OpenFileEntry then turns an element's offset and size into a stream stacked from
 * a view or the source, a decompressor when the flags ask for one, and a window that stops at the
 * plain size. The stages point at each other and at the library's data stream without owning it,
 * so a definition must be read before entries are opened, and entries must go before the library
 * does.
 */
#include "io/YResourceLibrary.h"

#include <cstring>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/YMd5.h"

namespace {

constexpr int64_t DefinitionPieceSize = 65536;

uint64_t ReadLittleEndian(const uint8_t* bytes, int32_t count)
{
    uint64_t value = 0;
    // Starting at the last byte makes the result independent of the machine's byte order: 01 02 00
    // 00 gives 0, 0, 2 and then 0x201, which is 513.
    for (int32_t i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

void ReadExactly(YStream& stream, void* buffer, int64_t count)
{
    if (stream.Read(buffer, count) != count)
        ThrowStreamReadError();
}

[[noreturn]] void ThrowCorrupt()
{
    ThrowException("Resource library file is corrupt.", ErrorCodeGeneral);
}

// Expands a compressed definition into the target, in pieces until one comes back short.
void ExpandDefinition(YStream& decompressor, YMemoryStream& target)
{
    uint8_t piece[DefinitionPieceSize];
    for (;;) {
        int64_t got = decompressor.Read(piece, DefinitionPieceSize);
        if (got > 0) {
            // Tested before the write and as a subtraction, so the target never passes the limit
            // and no sum can overflow. With 67043328 bytes written, one more full piece of 65536
            // still fits exactly.
            if (got > ResourceLibraryMaximumExpandedDefinitionSize - target.GetLength())
                ThrowCorrupt();
            target.Write(piece, got);
        }
        // A size that is an exact multiple of the piece takes one more read, which returns 0 and
        // ends the loop.
        if (got < DefinitionPieceSize)
            break;
    }
}

}  // namespace

// --- LayeredMemoryStream ------------------------------------------------------------------------

LayeredMemoryStream::~LayeredMemoryStream()
{
    Reset();
}

void LayeredMemoryStream::Reset() noexcept
{
    // Only the stages that were started are ended; the others keep their empty state.
    if (zstd.GetSubstream() != nullptr)
        zstd.Init(nullptr, false, 0);
    if (deflate.GetSubstream() != nullptr)
        deflate.Init(nullptr, false, 100);
    if (bzip2.GetSubstream() != nullptr)
        bzip2.Close();
    // Attach sets scrambling only for the stage it starts, so both flags are cleared here.
    zstd.SetScramble(false);
    deflate.SetScramble(false);
    window.ReleaseInner();
    // The view goes last because the stages above it read from it.
    viewStream.FreeBuffer();
}

bool LayeredMemoryStream::IsStageActive(int32_t method) const
{
    // GetSubstream is not const in the stream interface; only the pointer is looked at here.
    auto& self = const_cast<LayeredMemoryStream&>(*this);
    switch (method) {
    case ResourceMethodDeflate: return self.deflate.GetSubstream() != nullptr;
    case ResourceMethodBzip2: return self.bzip2.GetSubstream() != nullptr;
    case ResourceMethodZstd: return self.zstd.GetSubstream() != nullptr;
    default: return false;
    }
}

void LayeredMemoryStream::Attach(const uint8_t* view, YStream* newSource, int64_t start, int64_t size, int64_t fileSize,
                                 int32_t method, bool scramble)
{
    Reset();
    // Reset has already run, so a refused call leaves the stream empty. A start equal to fileSize
    // passes and gives an empty view.
    if (start < 0 || size < 0 || (view != nullptr && start > fileSize))
        ThrowCorrupt();
    source = newSource;
    entryStart = start;
    sourceStart = start;
    entrySize = size;

    YStream* read = nullptr;
    if (view != nullptr) {
        // The view stream only reads: its block is the read-only mapping.
        const auto* named = dynamic_cast<const YNamedStream*>(source);
        // The view runs to the end of the file because only the plain size is known, not where the
        // compressed bytes end.
        viewStream.Attach(view + start, fileSize - start, named != nullptr ? named->GetName() : YString());
        read = &viewStream;
    } else {
        if (source == nullptr)
            ThrowException("File stream is not initialized.", ErrorCodeStreamNotOpen);
        // This moves the source's single position, which other entries opened over the same
        // unmapped source share.
        source->Seek(start, FromStart);
        read = source;
    }

    switch (method) {
    case ResourceMethodStored: window.Init(read, size, {.seekable = true}); return;
    case ResourceMethodDeflate:
        deflate.SetScramble(scramble);
        deflate.Init(read, false, 100);
        window.Init(&deflate, size, {});
        return;
    case ResourceMethodBzip2:
        // The scramble argument has no effect here: flags 1 | 4 | 16 are read as ordinary bzip2.
        bzip2.Init(read, false, 100);
        window.Init(&bzip2, size, {});
        return;
    case ResourceMethodZstd:
        zstd.SetScramble(scramble);
        zstd.Init(read, false, 2);
        window.Init(&zstd, size, {});
        return;
    default: ThrowCorrupt();
    }
}

// --- YResourceLibrary ---------------------------------------------------------------------------

YResourceLibrary::~YResourceLibrary()
{
    mapping.Close();
}

// Leaves the mapping open, which is why the open methods call Close as well when they fail.
void YResourceLibrary::Forget() noexcept
{
    YElement::Clear();
    dataStream = nullptr;
    definitionStart = 0;
}

void YResourceLibrary::OpenFile(const YString& path)
{
    // Done before the mapping is touched, so a failed open cannot leave the earlier definition in
    // place.
    Forget();
    try {
        mapping.Open(path);
        ReadDefinition(mapping);
    } catch (...) {
        Close();
        throw;
    }
}

void YResourceLibrary::OpenDescriptor(int descriptor, const YString& fileName)
{
    Forget();
    try {
        mapping.OpenDescriptor(descriptor, fileName);
        ReadDefinition(mapping);
    } catch (...) {
        Close();
        throw;
    }
}

void YResourceLibrary::Close() noexcept
{
    // A stream that the caller passed to ReadDefinition is only forgotten, not closed.
    mapping.Close();
    dataStream = nullptr;
    definitionStart = 0;
}

void YResourceLibrary::ReadDefinition(YStream& stream)
{
    Forget();
    dataStream = &stream;
    try {
        // The trailer: digest, definition size, flags. A stream shorter than the trailer stops
        // the seek at 0 and one of the reads comes back short.
        stream.Seek(-ResourceLibraryTrailerSize, YStream::FromEnd);
        const int64_t trailerStart = stream.GetPosition();
        uint8_t digest[YMD5Stream::DigestSize];
        uint8_t sizeBytes[8];
        uint8_t flagBytes[4];
        ReadExactly(stream, digest, sizeof digest);
        ReadExactly(stream, sizeBytes, sizeof sizeBytes);
        ReadExactly(stream, flagBytes, sizeof flagBytes);
        flags = static_cast<uint32_t>(ReadLittleEndian(flagBytes, 4));
        const uint64_t storedSize = ReadLittleEndian(sizeBytes, 8);
        // Compared while still unsigned: 2^64-1 would become -1 after the cast and slip under the
        // limit.
        if (storedSize > static_cast<uint64_t>(ResourceLibraryMaximumDefinitionSize))
            ThrowFormatted(ErrorCodeGeneral, "Invalid large resource library format (incorrect definition size {0}).",
                           storedSize);
        const int64_t definitionSize = static_cast<int64_t>(storedSize);
        // In a 1000-byte file the trailer starts at 972, so a definition of 200 starts at 772 and
        // one of 973 cannot fit. Exactly 972 is allowed and means there is no entry data.
        if (definitionSize > trailerStart)
            ThrowStreamReadError();
        const int64_t start = trailerStart - definitionSize;

        YMemoryStream stored;
        stored.SetSize(definitionSize);
        stored.Seek(0, YStream::FromStart);
        stream.Seek(start, YStream::FromStart);
        ReadExactly(stream, stored.GetData(), definitionSize);

        YMemoryStream expanded;
        YMemoryStream* definition = &stored;
        if (flags & ResourceLibraryDefinitionCompressed) {
            // Zstandard is tested before bzip2, in the same order as GetEntryMethod, so it wins
            // when both bits are set.
            if (flags & ResourceLibraryZstd) {
                YZstdStream zstd;
                zstd.SetScramble((flags & ResourceLibraryScrambled) != 0);
                zstd.Init(&stored, false, 2);
                ExpandDefinition(zstd, expanded);
            } else if (flags & ResourceLibraryBzip2) {
                YBzip2Stream bzip2(&stored, false, 100);
                ExpandDefinition(bzip2, expanded);
            } else {
                YZlibStream deflate;
                deflate.SetScramble((flags & ResourceLibraryScrambled) != 0);
                deflate.Init(&stored, false, 100);
                ExpandDefinition(deflate, expanded);
            }
            // Expanding left the position at the end, and Load reads from the current one.
            expanded.Seek(0, YStream::FromStart);
            definition = &expanded;
        }

        YMD5Stream md5;
        md5.Write(definition->GetData(), definition->GetLength());
        md5.Finish();
        uint8_t actual[YMD5Stream::DigestSize];
        md5.GetDigest(actual);
        if (std::memcmp(actual, digest, sizeof actual) != 0)
            ThrowCorrupt();

        Load(*definition);
        // The version is an attribute of the root, so it is known only after loading; the catch
        // below drops the tree again. A missing attribute, 0 and 1 are accepted.
        if (const AttributeNode* version = FindAttribute("LRLVersion"))
            if (version->value.ToInt64() >= 2)
                ThrowException("Unsupported data format, please update the software.", ErrorCodeGeneral);
        definitionStart = start;
    } catch (...) {
        Forget();
        throw;
    }
}

int32_t YResourceLibrary::GetEntryMethod() const
{
    // The method bits alone do not compress entries: flags 34 mean a Zstandard definition with
    // stored entries.
    if ((flags & ResourceLibraryEntriesCompressed) == 0)
        return ResourceMethodStored;
    if (flags & ResourceLibraryZstd)
        return ResourceMethodZstd;
    if (flags & ResourceLibraryBzip2)
        return ResourceMethodBzip2;
    return ResourceMethodDeflate;
}

std::unique_ptr<LayeredMemoryStream> YResourceLibrary::OpenFileEntry(YElement& element)
{
    const int64_t start = element.GetRequiredAttribute("filestart").ToInt64();
    const int64_t size = element.GetRequiredAttribute("filesize").ToInt64();
    if (dataStream == nullptr)
        ThrowException("File stream is not initialized.", ErrorCodeStreamNotOpen);
    // Entries lie in the entry data, before the definition; a stored entry must end there too
    // (a compressed one ends where its compressed unit does).
    const int32_t method = GetEntryMethod();
    if (start < 0 || size < 0 || start > definitionStart)
        ThrowCorrupt();
    // The subtraction cannot go negative after the check above, and it avoids the overflow of
    // start + size: with the definition at 50 and start 49, only sizes 0 and 1 pass.
    if (method == ResourceMethodStored && size > definitionStart - start)
        ThrowCorrupt();

    // A mapping left open from an earlier file is ignored once ReadDefinition has been given
    // another stream.
    const bool mapped = dataStream == &mapping && mapping.GetView() != nullptr;
    const uint8_t* view = mapped ? mapping.GetView() : nullptr;
    // Attach looks at the file size only when there is a view, so the placeholder is not used.
    const int64_t fileSize = mapped ? mapping.GetViewSize() : INT64_MAX;
    auto entry = std::make_unique<LayeredMemoryStream>();
    entry->Attach(view, dataStream, start, size, fileSize, method, IsScrambled());
    return entry;
}
