#pragma once
// The in-memory resource container of the module's resource file and of style packages: one
// data block and a definition that lists each resource by a text id with its place in the
// block. Stream form (little-endian):
//
//   reserved (int32, 0) | D (int32) | N (int32) | definition (D bytes) | data block (N bytes)
//
// The definition is the library's tree as deflated YBX (any form YElement::Load reads is
// accepted); below its root, "resources" holds one "resource" element per entry with "id"
// (text), "size" and "offset" (int32, the stored bytes' place in the block) and an optional
// "compressed" (non-zero: the stored bytes are one zlib stream).
//
//     YMemoryResourceLibrary styles;
//     styles.LoadFromStream(file);
//     YStream& logo = styles.Find(YString("Logo")).GetStream();   // plain bytes, from the start

#include <cstdint>

#include "core/YArray.h"
#include "core/YFileStream.h"
#include "core/YShortString.h"
#include "core/YString.h"
#include "io/YZlibStream.h"
#include "text/YElement.h"

class YStream;

// One resource: its id and its stored bytes in the library's block. Lives as long as the
// library's current content.
class ResourceEntry {
public:
    ResourceEntry() = default;
    virtual ~ResourceEntry();
    ResourceEntry(const ResourceEntry&) = delete;
    ResourceEntry& operator=(const ResourceEntry&) = delete;

    // The plain bytes from their start: the inflater for a compressed entry (started afresh
    // over the stored bytes), else the bytes stream rewound. Every call restarts the resource;
    // a stream got earlier is the same object and restarts with it.
    YStream& GetStream();
    // The stored bytes from their start. A compressed entry throws "Attempt to attach
    // compressed resource using memory-stream." (code 0).
    YMemoryStream& GetMemoryStream();

    const YString& GetId() const { return id; }
    bool IsCompressed() const { return compressed != 0; }
    // The stored size.
    int64_t GetStoredSize() const { return bytes.GetLength(); }
    YElement* GetElement() const { return element; }

    YString id;
    YMemoryStream bytes;
    YZlibStream inflater;
    uint8_t compressed = 0;
    YElement* element = nullptr;  // the entry's "resource" element (not owned)
};

// The library; the element itself is the definition's root. One thread at a time.
class YMemoryResourceLibrary : public YElement {
public:
    YMemoryResourceLibrary() = default;
    // Deletes the entries and lets the data block go.
    ~YMemoryResourceLibrary();

    // Replaces the content by the stream form read from the stream (the data block copied into
    // the library's own block). Failures leave the library empty:
    //  - "Could not read the required data from stream." (256): the stream ends inside the
    //    header, the definition or the data, or D or N is negative;
    //  - "Resource library file is corrupt." (0): an entry lies outside the data block;
    //  - "Could not find required attribute ({0})." for a "resource" without "id", "size" or
    //    "offset";
    //  - the element readers' messages for a definition no form reads.
    void LoadFromStream(YStream& stream);
    // The same from a memory stream, without copying: the data block is borrowed from the
    // stream's block at its current position (never freed by the library), so that block must
    // outlive the library's content. The header, the definition and the data must lie inside
    // the stream's bytes, else "Could not read the required data from stream." (256).
    void LoadFromMemory(YMemoryStream& stream);
    // Opens the file for reading, LoadFromStream, closes it. The file stream's open message
    // when it cannot be opened.
    void LoadFile(const YString& path);
    // Writes the stream form: 0, the serialised definition's size and the data size, then the
    // definition as deflated YBX and the data block.
    void SaveToStream(YStream& stream) const;

    // Makes the entries from "resources"/"resource" below the root (adding "resources" when
    // it is missing), replacing the earlier ones.
    void BuildEntries();
    // The first entry whose id equals the id without case, rewound. None: "Cannot find
    // requested resource ({0})." (code 0) with the id.
    ResourceEntry& Find(const YString& id);
    bool Contains(const YString& id) const;
    // The index of the first entry with that id (compared as Find compares), or -1.
    int32_t IndexOf(const YString& id) const;
    // Empties the entry list. Entries are deleted unless keepObjects (the caller has taken them
    // over then); the array's storage is freed when freeStorage.
    void ReleaseEntries(ClearMode mode) noexcept;
    // Empties the whole library: entries deleted, the definition cleared (the name stays), the
    // data block freed, or only forgotten when it is borrowed (or kept when asked).
    void Clear() noexcept;

    int32_t GetEntryCount() const { return entries.GetCount(); }
    ResourceEntry& GetEntry(int32_t index) const { return *entries[index]; }
    const uint8_t* GetData() const { return data.GetData(); }
    int64_t GetDataSize() const { return dataSize; }
    // Replaces the data block by a copy of the bytes (for building a library; BuildEntries
    // afterwards).
    void SetData(const void* bytes, int64_t size);
    // The data block is borrowed: never freed by the library.
    bool IsAttached() const { return data.IsBorrowed(); }
    // The data block stays allocated when the library is emptied, and is reused by the next
    // load when it is large enough.
    void SetKeepData(bool keep) { data.SetKeepCapacity(keep); }

private:
    // Lets the data block go (a borrowed one is forgotten; an owned one freed unless kept).
    void ReleaseData() noexcept;

    PtrArray<ResourceEntry> entries;
    YBuffer data;
    int64_t dataSize = 0;
};
