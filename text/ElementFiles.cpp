#include "text/ElementFiles.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "core/ByteLanes.h"
#include "core/CarvedStorage.h"
#include "core/CompressionStream.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YStream.h"
#include "text/Base64.h"
#include "text/BinaryValue.h"
#include "text/XmlReader.h"
#include "text/YElement.h"
#include "text/YVariant.h"

static_assert(YbxMaximumDepth == XmlTreeBuilder::MaximumDepth, "YBX and XML refuse the same depth");

namespace {

// Quality of the deflate wrapper (zlib level 9).
constexpr int32_t DeflateQuality = 100;
// The writer's staging buffer.
constexpr int32_t StagingBytes = 1024;
// The reader takes the stream in blocks of this size.
constexpr int64_t ReadBlockBytes = 65536;

[[noreturn]] void ThrowRangeNotAvailable()
{
    ThrowException("Data range not available.");
}
[[noreturn]] void ThrowBeforeFirstElement()
{
    ThrowException("YBX data before the first element.");
}

// --- names ---------------------------------------------------------------------------------------

template <class Text>
void AppendNameBytes(std::string& out, const Text& name)
{
    name.Visit([&out](const auto* chars, int32_t n) {
        using Unit = std::remove_cv_t<std::remove_reference_t<decltype(*chars)>>;
        // ASCII names (every name of the system's own) go byte for byte.
        int32_t i = 0;
        for (; i < n; ++i) {
            const uint32_t c = static_cast<std::make_unsigned_t<Unit>>(chars[i]);
            if (c >= 0x80)
                break;
            if (c != 0)
                out.push_back(static_cast<char>(c));
        }
        if (i == n)
            return;
        std::string encoded;
        if constexpr (sizeof(Unit) == 1) {
            // An 8-bit text reads as if widened: each byte is the character of that code.
            std::u16string wide;
            for (int32_t k = i; k < n; ++k)
                wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(chars[k])));
            AppendUTF8(encoded, wide.data(), static_cast<int64_t>(wide.size()));
        } else {
            AppendUTF8(encoded, chars + i, n - i);
        }
        // A zero byte would end the name early and the rest would be read as commands.
        for (char b : encoded)
            if (b != 0)
                out.push_back(b);
    });
}

// Decodes well-formed UTF-8 into out; false at the first fault (out is then incomplete).
bool DecodeWellFormedUTF8(const uint8_t* p, int32_t n, std::u16string& out)
{
    int32_t i = 0;
    while (i < n) {
        const uint32_t b0 = p[i];
        if (b0 < 0x80) {
            out.push_back(static_cast<char16_t>(b0));
            ++i;
            continue;
        }
        int32_t extra;
        uint32_t cp;
        uint32_t low = 0x80;
        uint32_t high = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2;
            cp = b0 & 0x0F;
            if (b0 == 0xE0)
                low = 0xA0;  // no overlong forms
            else if (b0 == 0xED)
                high = 0x9F;  // no encoded surrogates
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3;
            cp = b0 & 0x07;
            if (b0 == 0xF0)
                low = 0x90;
            else if (b0 == 0xF4)
                high = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        if (n - i <= extra)
            return false;
        for (int32_t k = 1; k <= extra; ++k) {
            const uint32_t b = p[i + k];
            if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF))
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return true;
}

// The zero-terminated name that starts at the offset; moves the offset past its zero byte.
// Attribute names that hold a blank lose every character of code 32 or less.
YString ReadName(const YBuffer& bytes, int64_t& offset, bool attribute)
{
    const int64_t length = bytes.GetStringLength(offset);
    if (length > YString::WholeText - 1)
        ThrowRangeNotAvailable();
    const uint8_t* start = bytes.GetData() + offset;
    offset += length + 1;
    const int32_t n = static_cast<int32_t>(length);
    if (attribute && std::memchr(start, ' ', static_cast<size_t>(n)) != nullptr) {
        std::string kept;
        kept.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            if (start[i] > 32)
                kept.push_back(static_cast<char>(start[i]));
        return DecodeYBXName(reinterpret_cast<const uint8_t*>(kept.data()), static_cast<int32_t>(kept.size()));
    }
    return DecodeYBXName(start, n);
}

// The length of the zero-terminated name at data[offset] when it is plain ASCII without blanks
// (every name of the system's own) and at most `limit` characters long, else -1. Found in one
// pass, without a search to the end of the buffer for names that are not plain. A name of at
// most 15 characters followed by the rest of a block of 16 bytes inside the buffer comes with
// those 16 bytes in `lanes` (its zero included) and `inLanes` set.
[[gnu::always_inline]] inline int32_t ScanPlainName(const uint8_t* data, int64_t offset, int64_t size, int32_t limit,
                                                    ByteLanes::Bytes& lanes, bool& inLanes) noexcept
{
    const uint8_t* p = data + offset;
    inLanes = false;
    if (size - offset >= 16) {
        // Sixteen bytes at once: the first byte that is not plain must be the terminating zero.
        lanes = ByteLanes::LoadBytes(p);
        const int first = ByteLanes::FirstSet(ByteLanes::AtMost(lanes, 32) | ByteLanes::High(lanes));
        if (first < 16) {
            if (p[first] != 0)
                return -1;
            inLanes = true;
            return first;
        }
    }
    const int64_t available = size - offset;
    const int32_t most = available < static_cast<int64_t>(limit) + 1 ? static_cast<int32_t>(available) : limit + 1;
    for (int32_t i = 0; i < most; ++i) {
        const uint32_t c = p[i];
        if (c == 0)
            return i;
        if (c <= 32 || c >= 0x80)
            return -1;
    }
    return -1;
}

// Widens the n plain characters at p into the empty target.
template <class Text>
void StorePlainName(const uint8_t* p, int32_t n, Text& target)
{
    if (n == 0)
        return;
    target.Reserve(n);
    char16_t* out = target.GetWritableChars();
    for (int32_t i = 0; i < n; ++i)
        out[i] = p[i];
    target.SetLength(n);
}

// Copies the source into the target, which holds the empty literal of a new element or node, by
// constructing the copy in its place: the empty literal holds nothing to release, so its storage
// is reused without its destructor, and the new element's storage is only written, never read
// back. Should the copy fail the target is the empty text again.
template <class Text>
void CopyIntoEmpty(Text& target, const Text& source)
{
    try {
        new (&target) Text(source);
    } catch (...) {
        new (&target) Text();
        throw;
    }
}

uint32_t HashPlainName(const uint8_t* p, int32_t n) noexcept
{
    uint32_t h = 0;
    for (int32_t i = 0; i < n; ++i)
        h = HashKeyStep(h, p[i]);
    return HashKeyFinish(h, n == 0);
}

// The few names a file repeats (every element and attribute of a kind has the same ones): the
// last name read into each of 16 slots, found again by its bytes, so a name that was seen is
// copied ready-made (with its hash) instead of being scanned, widened and hashed again. Only
// names of at most 15 characters read in one block of 16 bytes take part; the cache lives for
// one reading. The slot comes from the first two bytes, so a name is looked up before its end
// is searched for.
template <class Name>
class NameCache {
public:
    NameCache() noexcept
    {
        for (Entry& entry : entries) {
            entry.bytes = ByteLanes::Splat(0xFF);
            entry.length = 16;  // no block of 16 bytes matches more than 16 of them
        }
    }

    // The entry whose name (with its zero) begins `lanes`, or null; its length in n.
    const Name* Find(ByteLanes::Bytes lanes, int32_t& n) const noexcept
    {
        const Entry& entry = entries[Slot(lanes)];
        const ByteLanes::Bytes differ = reinterpret_cast<ByteLanes::Bytes>(entry.bytes != lanes);
        n = entry.length;
        return ByteLanes::FirstSet(differ) > n ? &entry.name : nullptr;
    }
    // The n-character plain name whose bytes (with the zero) begin `lanes`.
    void Remember(ByteLanes::Bytes lanes, int32_t n, const Name& name)
    {
        Entry& entry = entries[Slot(lanes)];
        entry.name = name;
        entry.bytes = lanes;
        entry.length = n;
    }

private:
    struct Entry {
        ByteLanes::Bytes bytes;
        int32_t length;
        Name name;
    };
    static constexpr int32_t Slots = 16;

    static int32_t Slot(ByteLanes::Bytes lanes) noexcept
    {
        return static_cast<int32_t>((static_cast<uint32_t>(lanes[0]) + 5u * static_cast<uint32_t>(lanes[1])) &
                                    (Slots - 1));
    }

    Entry entries[Slots];
};

// --- writing -------------------------------------------------------------------------------------

// 'X' and the name, the attributes, and the value when it is not empty.
void WriteElementHead(const YElement& element, BinaryWriter& writer, std::string& scratch)
{
    scratch.clear();
    AppendYBXName(scratch, element.name);
    writer.WriteByte(YbxOpenElement);
    writer.WriteBlock(scratch.data(), static_cast<int64_t>(scratch.size()));
    writer.WriteByte(0);
    for (const AttributeNode* node = element.firstAttribute; node != nullptr; node = node->nextNode) {
        scratch.clear();
        AppendYBXName(scratch, node->key.GetName());
        writer.WriteByte(YbxAttribute);
        writer.WriteBlock(scratch.data(), static_cast<int64_t>(scratch.size()));
        writer.WriteByte(0);
        node->value.WriteBinary(writer);
    }
    if (!element.value.IsEmpty()) {
        writer.WriteByte(YbxValue);
        element.value.WriteBinary(writer);
    }
}

// --- reading -------------------------------------------------------------------------------------

// Reads n bytes (fewer only at the end of the stream); returns the number read.
int64_t ReadFully(YStream& stream, void* buffer, int64_t n)
{
    int64_t total = 0;
    while (total < n) {
        const int64_t got = stream.Read(static_cast<uint8_t*>(buffer) + total, n - total);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

// The rest of the stream in memory. A plain memory stream's own bytes are borrowed (its
// position moves to its end as if they had been read); any other stream, a kind derived from
// the memory stream included, is read in blocks.
void ReadRestOfStream(YStream& stream, YBuffer& bytes)
{
    if (typeid(stream) == typeid(YMemoryStream)) {
        auto* memory = static_cast<YMemoryStream*>(&stream);
        const int64_t position = memory->GetPosition();
        const int64_t remaining = memory->GetLength() - position;
        memory->Seek(0, YStream::FromEnd);
        if (remaining > 0)
            bytes.Attach(memory->GetData() + position, remaining);
        return;
    }
    int64_t length = 0;
    int64_t capacity = ReadBlockBytes;
    YBuffer block(capacity);
    for (;;) {
        if (capacity - length < ReadBlockBytes) {
            capacity *= 2;
            block.Resize(capacity);
        }
        const int64_t got = stream.Read(block.GetData() + length, ReadBlockBytes);
        if (got <= 0)
            break;
        length += got;
    }
    if (length == 0)
        return;
    block.Resize(length);
    bytes = std::move(block);
}

int64_t RememberPosition(YStream& stream)
{
    try {
        return stream.GetPosition();
    } catch (const YException&) {
        return 0;
    }
}

// Algorithms of Load without the clean-up on failure.
void LoadAnyForm(YElement& element, YStream& stream)
{
    const int64_t position = RememberPosition(stream);
    try {
        element.ReadYBX(stream);
        return;
    } catch (const YException&) {
        // Not YBX: try XML from the same position.
    }
    stream.Seek(position, YStream::FromStart);
    try {
        element.LoadXMLMaybeDeflated(stream);
        return;
    } catch (const YException&) {
        // Not XML either: perhaps '$' and base64.
    }
    stream.Seek(position, YStream::FromStart);
    uint8_t first = 0;
    if (stream.Read(&first, 1) != 1)
        ThrowStreamReadError();
    if (first != '$')
        throw YException(YString("Invalid file contents. The data is neither YBX nor XML."), ErrorCodeStreamRead);
    const YString line = YStream::ReadLineOrThrow(stream, false);
    YMemoryStream decoded;
    Base64Decode(decoded, line, false);
    decoded.Seek(0, YStream::FromStart);
    LoadAnyForm(element, decoded);
}

}  // namespace

// --- names ---------------------------------------------------------------------------------------

void AppendYBXName(std::string& out, const YString& name)
{
    AppendNameBytes(out, name);
}
void AppendYBXName(std::string& out, const YShortString& name)
{
    AppendNameBytes(out, name);
}

YString DecodeYBXName(const uint8_t* bytes, int32_t count)
{
    if (count <= 0)
        return YString();
    bool ascii = true;
    for (int32_t i = 0; i < count; ++i) {
        if (bytes[i] >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        std::u16string wide;
        wide.reserve(static_cast<size_t>(count));
        if (DecodeWellFormedUTF8(bytes, count, wide))
            return YString(wide.data(), static_cast<int32_t>(wide.size()));
    }
    return YString::FromLatin1(reinterpret_cast<const char*>(bytes), count);
}

// --- writing -------------------------------------------------------------------------------------

void WriteYBXElement(const YElement& element, BinaryWriter& writer, int32_t depth)
{
    std::string scratch;
    const YElement* current = &element;
    WriteElementHead(*current, writer, scratch);
    for (;;) {
        if (current->firstChild != nullptr) {
            current = current->firstChild;
            WriteElementHead(*current, writer, scratch);
            continue;
        }
        // Close elements until one has a next sibling (or the saved element is closed).
        for (;;) {
            if (current == &element) {
                writer.WriteByte(depth == 0 ? YbxEnd : YbxCloseElement);
                return;
            }
            writer.WriteByte(YbxCloseElement);
            if (current->nextSibling != nullptr) {
                current = current->nextSibling;
                WriteElementHead(*current, writer, scratch);
                break;
            }
            current = current->parent;
        }
    }
}

void YElement::SaveYBX(YStream& stream, bool deflate) const
{
    if (disableYBX.load(std::memory_order_relaxed)) {
        WriteXML(stream, deflate ? XmlLayout::Deflated : XmlLayout::Indented);
        return;
    }
    if (deflate) {
        std::unique_ptr<YCompressionStream> compressor = CreateDeflateStream(stream, true, DeflateQuality);
        SaveYBX(*compressor, false);
        compressor->Finish();
        return;
    }
    // The destructor passes on what is staged even when writing fails.
    BinaryWriter writer(stream, StagingBytes);
    std::memcpy(writer.GetStagingData(), YbxMagic, sizeof YbxMagic);
    writer.SetPosition(static_cast<int32_t>(sizeof YbxMagic));
    WriteYBXElement(*this, writer, 0);
    writer.Flush();
}

void YElement::Save(const YString& path, bool deflate, SameBytes same) const
{
    // Encoded completely before the file is touched, so a failure leaves the old file.
    YMemoryStream memory;
    if (disableYBX.load(std::memory_order_relaxed))
        WriteXML(memory, deflate ? XmlLayout::Deflated : XmlLayout::Indented);
    else
        SaveYBX(memory, deflate);
    memory.Seek(0, YStream::FromStart);
    if (same == SameBytes::Keep)
        SafeWriteFileIfChanged(path, memory);
    else
        SafeWriteFile(path, memory);
}

// --- reading -------------------------------------------------------------------------------------

namespace {

// Reads an element's name at the offset and opens the element: the root as the first, else a
// child of the current one. The element opened, which becomes the current one.
YElement* OpenElement(YElement& root, YElement* current, int32_t& depth, const YBuffer& bytes, int64_t& offset,
                      NameCache<YString>& elementNames)
{
    const uint8_t* data = bytes.GetData();
    const int64_t size = bytes.GetSize();
    // A name seen before is found by its first bytes and copied; a plain one is checked
    // first and put straight into the new element; any other name is read (and may fail)
    // before the depth is checked, as for plain ones.
    ByteLanes::Bytes lanes{};
    bool inLanes = false;
    int32_t plain = -1;
    const YString* known = nullptr;
    if (current != nullptr && size - offset >= 16) {
        lanes = ByteLanes::LoadBytes(data + offset);
        known = elementNames.Find(lanes, plain);
    }
    if (known == nullptr)
        plain = ScanPlainName(data, offset, size, YString::MaxInlineLength, lanes, inLanes);
    YString name;
    if (plain < 0)
        name = ReadName(bytes, offset, false);
    if (current == nullptr) {
        if (plain >= 0) {
            StorePlainName(data + offset, plain, name);
            offset += plain + 1;
        }
        root.name = std::move(name);
        depth = 1;
        return &root;
    }
    if (depth >= YbxMaximumDepth)
        throw YException(YString("Invalid file contents. Elements are nested too deeply."), ErrorCodeStreamRead);
    YElement* child = YElement::New();
    if (plain >= 0) {
        try {
            if (known != nullptr) {
                CopyIntoEmpty(child->name, *known);
            } else {
                StorePlainName(data + offset, plain, child->name);
                if (inLanes)
                    elementNames.Remember(lanes, plain, child->name);
            }
        } catch (...) {
            YElement::Destroy(child);
            throw;
        }
        offset += plain + 1;
    } else {
        child->name = std::move(name);
    }
    current->AppendChild(child);
    ++depth;
    return child;
}

// Reads an attribute's name and value at the offset into the current element.
void ReadAttribute(YElement& current, const YBuffer& bytes, int64_t& offset, NameCache<YKey>& attributeNames)
{
    const uint8_t* data = bytes.GetData();
    const int64_t size = bytes.GetSize();
    AttributeNode* node = AttributeNode::New();
    try {
        // A name seen before is copied with its hash; a plain one goes straight into the
        // new node's (empty) key.
        int32_t plain = -1;
        const YKey* known = nullptr;
        if (size - offset >= 16)
            known = attributeNames.Find(ByteLanes::LoadBytes(data + offset), plain);
        if (known != nullptr) {
            node->key.hash = known->hash;
            CopyIntoEmpty(node->key.name, known->name);
            offset += plain + 1;
        } else {
            ByteLanes::Bytes lanes{};
            bool inLanes;
            plain = ScanPlainName(data, offset, size, YShortString::MaxInlineLength, lanes, inLanes);
            if (plain >= 0) {
                StorePlainName(data + offset, plain, node->key.name);
                node->key.hash = HashPlainName(data + offset, plain);
                if (inLanes)
                    attributeNames.Remember(lanes, plain, node->key);
                offset += plain + 1;
            } else {
                node->key.SetName(ReadName(bytes, offset, true));
            }
        }
        offset = BinaryValueAccess::ReadIntoNew(node->value, bytes, offset);
    } catch (...) {
        AttributeNode::Delete(node);
        throw;
    }
    current.AppendAttributeNode(node);
}

}  // namespace

void ParseYBX(YElement& root, const YBuffer& bytes, int64_t offset)
{
    // The tree's storage is carved in the order it is read (core/CarvedStorage.h).
    CarvingScope carving;
    const uint8_t* data = bytes.GetData();
    const int64_t size = bytes.GetSize();
    YElement* current = nullptr;
    int32_t depth = 0;
    NameCache<YString> elementNames;
    NameCache<YKey> attributeNames;
    for (;;) {
        if (offset < 0 || offset >= size)
            ThrowRangeNotAvailable();
        const uint8_t command = data[offset++];
        switch (command) {
        case YbxOpenElement: current = OpenElement(root, current, depth, bytes, offset, elementNames); break;
        case YbxAttribute:
            if (current == nullptr)
                ThrowBeforeFirstElement();
            ReadAttribute(*current, bytes, offset, attributeNames);
            break;
        case YbxValue:
            if (current == nullptr)
                ThrowBeforeFirstElement();
            offset = current->value.ReadBinary(bytes, offset);
            break;
        case YbxCloseElement:
            if (current == nullptr)
                ThrowBeforeFirstElement();
            if (current == &root)
                ThrowException("Incorrect YBX ending.");
            current = current->parent;
            --depth;
            break;
        case YbxEnd:
            if (current == &root)
                return;
            ThrowException("Unexpected YBX end.");
        default: ThrowException("Incorrect YBX command identifier.");
        }
    }
}

void YElement::LoadYBX(YStream& stream)
{
    Clear();
    uint8_t magic[sizeof YbxMagic];
    if (ReadFully(stream, magic, sizeof magic) != static_cast<int64_t>(sizeof magic) ||
        std::memcmp(magic, YbxMagic, sizeof magic) != 0)
        ThrowException("Not an YBX file.");
    YBuffer bytes;
    ReadRestOfStream(stream, bytes);
    ParseYBX(*this, bytes, 0);
}

void YElement::ReadYBX(YStream& stream)
{
    const int64_t position = RememberPosition(stream);
    try {
        std::unique_ptr<YCompressionStream> expander = CreateDeflateStream(stream, false, DeflateQuality);
        LoadYBX(*expander);
        return;
    } catch (const YException&) {
        // Not deflated (or no compression streams): plain YBX from the same position.
    }
    stream.Seek(position, YStream::FromStart);
    LoadYBX(stream);
}

void YElement::Load(YStream& stream)
{
    // A failed load must not look like an empty document: the element is emptied (it keeps the
    // name it had) and the failure goes to the caller, who keeps the damaged file.
    const YString originalName = name;
    try {
        LoadAnyForm(*this, stream);
    } catch (...) {
        Clear();
        name = originalName;
        throw;
    }
}

void YElement::LoadFile(const YString& path)
{
    YFileStream file(path, YFileStream::OpenRead);
    Load(file);
    file.Close();
}
