/*
 * Loads, saves and searches a container made of an element tree and one block of stored bytes. A
 * load clears the library, reads three int32 values, parses the definition into the library's own
 * tree, copies or borrows the block, and then turns the "resource" elements into entries. An entry
 * points into the block and at its element, so entries have to go before the tree or the block
 * changes. How much of the block is in use is told by dataSize, not by the buffer's size. A failed
 * load ends in Clear, so half a library never stays behind.
 */
#include "io/YMemoryResourceLibrary.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/YException.h"
#include "core/YFormatter.h"

namespace {

// Blocks of unknown trustworthiness grow in steps, so that a stream that claims a huge size
// but ends early fails before much memory is taken.
constexpr int64_t FirstReadStep = int64_t(16) << 20;

// Puts the value together from single bytes, lowest first, so the result does not depend on the
// host's byte order: 0A 01 00 00 gives 266.
int32_t ReadInt32(YStream& stream)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, 4) != 4)
        ThrowStreamReadError();
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// Writes at out and does not move it, so the caller picks the place: SaveToStream uses header
// offsets 0, 4 and 8.
void AppendInt32(uint8_t* out, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Reads exactly count bytes into the buffer's first count bytes, growing it as they arrive.
void ReadBlock(YStream& stream, YBuffer& buffer, int64_t count)
{
    int64_t have = 0;
    int64_t room = std::min(count, std::max(buffer.GetSize(), FirstReadStep));
    buffer.Resize(room);
    while (have < count) {
        if (have == room) {
            // Doubles while more than room is still missing, then takes the exact count. For 100
            // MiB into an empty buffer, room goes 16, 32, 64, 100 MiB.
            room = count - room > room ? room * 2 : count;
            buffer.Resize(room);
        }
        // The stream may hand over fewer bytes than asked for, so the loop goes on from have.
        const int64_t got = stream.Read(buffer.GetData() + have, room - have);
        if (got <= 0)
            ThrowStreamReadError();
        have += got;
    }
    // A kept block may be larger than needed; an owned one ends at exactly count bytes.
    buffer.Resize(count);
}

[[noreturn]] void ThrowCorrupt()
{
    ThrowException("Resource library file is corrupt.", ErrorCodeGeneral);
}

}  // namespace

// --- ResourceEntry ------------------------------------------------------------------------------

ResourceEntry::~ResourceEntry() = default;

YStream& ResourceEntry::GetStream()
{
    // The inflater draws from bytes too, so the rewind is needed for both kinds of entry.
    bytes.Seek(0, YStream::FromStart);
    if (!compressed)
        return bytes;
    // Init ends the inflater's earlier state and starts it again from the stored bytes.
    inflater.SetScramble(false);
    inflater.Init(&bytes, false, 100);
    return inflater;
}

YMemoryStream& ResourceEntry::GetMemoryStream()
{
    if (compressed)
        ThrowException("Attempt to attach compressed resource using memory-stream.", ErrorCodeGeneral);
    bytes.Seek(0, YStream::FromStart);
    return bytes;
}

// --- YMemoryResourceLibrary ---------------------------------------------------------------------

YMemoryResourceLibrary::~YMemoryResourceLibrary()
{
    ReleaseEntries({});
    // A block kept through SetKeepData would otherwise stay allocated in ReleaseData.
    data.SetKeepCapacity(false);
    ReleaseData();
}

// Entries handed over with keepObjects still point into the block and the tree, so they are of use
// only while the library's content stays.
void YMemoryResourceLibrary::ReleaseEntries(ClearMode mode) noexcept
{
    if (!mode.keepObjects)
        for (int32_t i = 0; i < entries.GetCount(); ++i)
            delete entries[i];
    entries.Clear(mode.freeStorage);
}

void YMemoryResourceLibrary::ReleaseData() noexcept
{
    data.Free(false);
    // A kept block still has its old bytes; the zero is what makes it count as empty.
    dataSize = 0;
}

void YMemoryResourceLibrary::Clear() noexcept
{
    ReleaseEntries({});
    YElement::Clear();
    ReleaseData();
}

void YMemoryResourceLibrary::SetData(const void* bytes, int64_t size)
{
    // The upper limit comes from the stream form, which stores the size as an int32.
    if (size < 0 || size > INT32_MAX)
        ThrowStreamReadError();
    ReleaseEntries({});
    // A borrowed block is let go first, so that the copy lands in the library's own memory and not
    // in the lender's.
    if (data.IsBorrowed())
        data.Free(false);
    data.Resize(size);
    if (size > 0)
        std::memcpy(data.GetData(), bytes, static_cast<size_t>(size));
    dataSize = size;
}

void YMemoryResourceLibrary::LoadFromStream(YStream& stream)
{
    Clear();
    // Clear leaves the name as it was, so the old one is dropped here.
    name = YString();
    try {
        ReadInt32(stream);  // reserved
        const int32_t definitionSize = ReadInt32(stream);
        const int32_t blockSize = ReadInt32(stream);
        if (definitionSize < 0 || blockSize < 0)
            ThrowStreamReadError();

        YBuffer definitionBytes;
        ReadBlock(stream, definitionBytes, definitionSize);
        YMemoryStream definition(definitionBytes.GetData(), definitionSize);
        Load(definition);

        ReadBlock(stream, data, blockSize);
        dataSize = blockSize;
        BuildEntries();
    } catch (...) {
        Clear();
        throw;
    }
}

void YMemoryResourceLibrary::LoadFromMemory(YMemoryStream& stream)
{
    Clear();
    name = YString();
    try {
        ReadInt32(stream);  // reserved
        const int32_t definitionSize = ReadInt32(stream);
        const int32_t blockSize = ReadInt32(stream);
        const int64_t position = stream.GetPosition();
        const int64_t available = stream.GetLength() - position;
        // Subtracting keeps the test free of overflow. With 100 bytes after the header, 60 for the
        // definition and 41 for the data fail, because 41 > 40.
        if (definitionSize < 0 || blockSize < 0 || definitionSize > available || blockSize > available - definitionSize)
            ThrowStreamReadError();

        uint8_t* base = stream.GetData() + position;
        YMemoryStream definition(base, definitionSize);
        Load(definition);

        // Leaves the stream just behind the data block, so a caller can go on with what follows.
        stream.Seek(position + definitionSize + blockSize, YStream::FromStart);
        data.Attach(base + definitionSize, blockSize);
        dataSize = blockSize;
        BuildEntries();
    } catch (...) {
        Clear();
        throw;
    }
}

void YMemoryResourceLibrary::LoadFile(const YString& path)
{
    YFileStream file(path, YFileStream::OpenRead);
    LoadFromStream(file);
    file.Close();
}

void YMemoryResourceLibrary::SaveToStream(YStream& stream) const
{
    // Written to memory first, because the header gives the definition's length ahead of its
    // bytes. Sizes and offsets come from the tree as it stands; the entries are not consulted.
    YMemoryStream definition;
    SaveYBX(definition, true);
    if (definition.GetLength() > INT32_MAX)
        ThrowException("The stream cannot be written, because its size is out of range.", ErrorCodeStreamRead);
    uint8_t header[12];
    AppendInt32(header, 0);
    AppendInt32(header + 4, static_cast<int32_t>(definition.GetLength()));
    AppendInt32(header + 8, static_cast<int32_t>(dataSize));
    stream.Write(header, sizeof header);
    stream.Write(definition.GetData(), definition.GetLength());
    if (dataSize > 0)
        stream.Write(data.GetData(), dataSize);
}

void YMemoryResourceLibrary::BuildEntries()
{
    ReleaseEntries({});
    try {
        YElement* resources = GetOrAddSubItem(YString("resources"));
        const YString resourceName("resource");
        for (YElement* child = resources->firstChild; child != nullptr; child = child->nextSibling) {
            if (!child->IsNamed(resourceName))
                continue;
            YString id = child->GetRequiredAttribute("id").ToText();
            uint8_t compressed = 0;
            if (const AttributeNode* node = child->FindAttribute("compressed"))
                compressed = node->value.ToInt64() != 0 ? 1 : 0;
            const int64_t size = child->GetRequiredAttribute("size").ToInt64();
            const int64_t offset = child->GetRequiredAttribute("offset").ToInt64();
            // The offset is checked before it is subtracted. In a block of 10 bytes, offset 5 with
            // size 6 fails (6 > 5), while offset 10 with size 0 passes.
            if (offset < 0 || size < 0 || offset > dataSize || size > dataSize - offset)
                ThrowCorrupt();
            auto* entry = new ResourceEntry;
            entry->id = id;
            entry->compressed = compressed;
            entry->element = child;
            entry->bytes.Attach(size > 0 ? data.GetData() + offset : nullptr, size);
            try {
                // Until Add succeeds the list does not own the entry, so a failure has to delete
                // it here.
                entries.Add(entry);
            } catch (...) {
                delete entry;
                throw;
            }
        }
    } catch (...) {
        ReleaseEntries({});
        throw;
    }
}

ResourceEntry& YMemoryResourceLibrary::Find(const YString& id)
{
    const int32_t index = IndexOf(id);
    if (index < 0)
        ThrowFormatted(ErrorCodeGeneral, "Cannot find requested resource ({0}).", id);
    ResourceEntry& entry = *entries[index];
    // This also moves a plain stream got earlier from the same entry, since it is the same object.
    entry.bytes.Seek(0, YStream::FromStart);
    return entry;
}

bool YMemoryResourceLibrary::Contains(const YString& id) const
{
    return IndexOf(id) >= 0;
}

int32_t YMemoryResourceLibrary::IndexOf(const YString& id) const
{
    // Entries stand in the order of their elements, so of two ids that differ only in case the
    // earlier element wins.
    for (int32_t i = 0; i < entries.GetCount(); ++i)
        if (entries[i]->id.EqualsNoCase(id))
            return i;
    return -1;
}
