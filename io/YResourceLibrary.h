#pragma once
// Resource library files: packages, content packs and preset backups. The entries' stored bytes
// lie one after the other from offset 0, followed by the definition (an element tree that says
// where each entry lies) and a 28-byte trailer, so a reader finds everything from the end:
//
//   entry data | stored definition (D bytes) | MD5 (16) | D (uint64) | flags (uint32)
//
// All numbers are little-endian. The stored definition is the tree as deflated YBX (any form
// that YElement::Load reads is accepted), compressed once more with the library's method when
// flag 2 is set; the MD5 covers the definition before that compression. Elements that carry
// an entry have "filestart" (offset of its stored bytes) and "filesize" (its plain size).
//
//     YResourceLibrary pack;
//     pack.OpenFile(path);                          // the library is the definition's root
//     for (YElement* e = pack.firstChild; e; e = e->nextSibling) {
//         std::unique_ptr<LayeredMemoryStream> entry = pack.OpenFileEntry(*e);
//         CopyStream(*entry, output, entry->GetSize());
//     }                                             // entries go before the library does
//
// Reading never loads the file whole: it is mapped read-only, stored entries are read straight
// from the view and compressed ones are expanded on the fly. A file that shrinks while it is
// read fails the read with "The file {0} changed while it was being read." (256).

#include <cstdint>
#include <memory>

#include "core/YFileStream.h"
#include "core/YStream.h"
#include "io/YBzip2Stream.h"
#include "io/YFileMappingStream.h"
#include "io/YSizeStream.h"
#include "io/YZlibStream.h"
#include "io/YZstdStream.h"
#include "text/YElement.h"

// Bits of a library's flags.
enum : uint32_t {
    ResourceLibraryEntriesCompressed = 1,     // entries are compressed with the library's method
    ResourceLibraryDefinitionCompressed = 2,  // the stored definition is compressed with it too
    ResourceLibraryBzip2 = 4,                 // the method is bzip2 (without the Zstandard bit)
    ResourceLibrarySequential = 8,            // writer option only; readers ignore it
    ResourceLibraryScrambled = 16,            // compressed bytes pass the byte scrambler
    ResourceLibraryZstd = 32,                 // the method is Zstandard
};

// The ways an entry can be stored.
enum : int32_t {
    ResourceMethodStored = 0,
    ResourceMethodDeflate = 1,
    ResourceMethodBzip2 = 2,
    ResourceMethodZstd = 3,
};

// The size of the trailer at the end of every library file.
inline constexpr int64_t ResourceLibraryTrailerSize = 28;
// Stored definitions above this size are refused.
inline constexpr int64_t ResourceLibraryMaximumDefinitionSize = 2097152;
// A compressed definition that expands beyond this size is refused as corrupt.
inline constexpr int64_t ResourceLibraryMaximumExpandedDefinitionSize = int64_t(64) << 20;

// One entry of a library, read as a stream of its plain bytes. The caller owns it and deletes
// it before the library is closed or destroyed (stored entries point into the mapped view).
// Only reading is offered: a stored entry's bytes are the read-only mapping itself. A stored
// entry can be seeked within the entry; a compressed one can only be read forward (any other
// seek throws "Seeking operation is forbidden for the size-stream.").
class LayeredMemoryStream : public YStream {
public:
    LayeredMemoryStream() = default;
    // Reset, then the members are destroyed: window, Zstandard, deflate and bzip2 stages, view.
    ~LayeredMemoryStream() override;

    // Reset, then lies over the entry at start with the plain size. With a view, the view stream
    // borrows view + start up to fileSize (named after the source when it has a name, for the
    // message of a file that shrinks); without one, the source is positioned at the start and
    // read directly. Method 0 reads the stored bytes through a seekable window; methods 1,
    // 2 and 3 expand deflate, bzip2 or Zstandard (scrambled when asked: deflate and Zstandard)
    // through a forward-only window. Decompressors that cannot start throw their messages; a
    // negative start or size, a start past the view, or another method throws "Resource
    // library file is corrupt.".
    void Attach(const uint8_t* view, YStream* source, int64_t start, int64_t size, int64_t fileSize, int32_t method,
                bool scramble);
    // Ends every active stage (the others are not touched), forgets the window's inner stream
    // and the view (a borrowed view is only forgotten), length and position 0. Never throws.
    void Reset() noexcept;

    // --- the stream: the window over the entry -------------------------------------------------
    YStream* GetSubstream() override { return &window; }
    int64_t Read(void* buffer, int64_t count) override { return window.Read(buffer, count); }
    int64_t Seek(int64_t offset, int32_t origin) override { return window.Seek(offset, origin); }
    int64_t GetPosition() override { return window.GetPosition(); }
    bool IsEnd() override { return window.IsEnd(); }
    // The entry's plain size.
    int64_t GetSize() override { return window.GetSize(); }
    bool IsOpen() override { return window.IsOpen(); }

    // --- the record ----------------------------------------------------------------------------
    int64_t GetEntryStart() const { return entryStart; }
    int64_t GetEntrySize() const { return entrySize; }
    int64_t GetSourceStart() const { return sourceStart; }
    YStream* GetSource() const { return source; }
    const YMappedViewStream& GetViewStream() const { return viewStream; }
    // True while the stage of the method (1, 2 or 3) is attached to an inner stream.
    bool IsStageActive(int32_t method) const;

private:
    // Declared in this order so that destruction ends the window before the stages and the
    // stages before the view they read.
    YMappedViewStream viewStream;
    YBzip2Stream bzip2;
    YZlibStream deflate;
    YZstdStream zstd;
    YSizeStream window;
    YStream* source = nullptr;
    int64_t entryStart = 0;
    int64_t entrySize = 0;
    int64_t sourceStart = 0;
};

// A resource library file. The element itself is the definition's root.
class YResourceLibrary : public YElement {
public:
    YResourceLibrary() = default;
    // Closes the mapping, then the definition is destroyed.
    ~YResourceLibrary();

    // Maps the file and reads its definition. Failures: the mapping's open messages, then those
    // of ReadDefinition; a failed open leaves the library closed and without a definition.
    void OpenFile(const YString& path);
    // The same through a descriptor the caller has open (it stays the caller's: the mapping
    // keeps a duplicate of it), so a file that was verified through it is the file used. The
    // name is what messages quote.
    void OpenDescriptor(int descriptor, const YString& name);
    // Reads the trailer and the definition from the end of the stream; the stream becomes the
    // data stream that entries are read from. Failures (the definition is left empty):
    //  - "Could not read the required data from stream." (256): the stream is shorter than
    //    its trailer says;
    //  - "Invalid large resource library format (incorrect definition size {0})." (0): D above
    //    2 MiB;
    //  - "Resource library file is corrupt." (0): the digest does not match, or a compressed
    //    definition expands beyond 64 MiB;
    //  - "Unsupported data format, please update the software." (0): "LRLVersion" 2 or more;
    //  - the decompressors' and the element readers' messages.
    void ReadDefinition(YStream& stream);
    // A new stream over the element's entry ("filestart" and "filesize", both required:
    // "Could not find required attribute ({0})."). An entry that does not lie in the entry
    // data (a negative start or size, a start past the definition, or a stored entry that
    // runs into it) throws "Resource library file is corrupt." (0). Without a data stream:
    // "File stream is not initialized." (258).
    std::unique_ptr<LayeredMemoryStream> OpenFileEntry(YElement& element);
    // Releases the file; the definition stays (it no longer gives entries).
    void Close() noexcept;

    // The stored way entries of this library are read: 0 stored, 1 deflate, 2 bzip2, 3 Zstandard.
    int32_t GetEntryMethod() const;
    bool IsScrambled() const { return (flags & ResourceLibraryScrambled) != 0; }
    uint32_t GetFlags() const { return flags; }
    YFileMappingStream& GetMapping() { return mapping; }
    YStream* GetDataStream() const { return dataStream; }
    // Where the stored definition starts: the end of the entry data.
    int64_t GetDefinitionStart() const { return definitionStart; }

private:
    void Forget() noexcept;

    YFileMappingStream mapping;
    YStream* dataStream = nullptr;
    uint32_t flags = 0;
    int64_t definitionStart = 0;
};
