#pragma once
// Compact strings, keys and byte buffers: the small value types that tagged values and element
// trees are made of.
//
// YShortString: a YString with a 48-byte inline area (at most 23 characters inline); same three
//               modes, same shared heap blocks (YStringBlock) as YString, so a block moves
//               freely between the two types.
// YKey:         an element or attribute name with its precomputed case-insensitive hash, so
//               lookups compare one integer first. Keys for fixed names are built at compile time.
// YBuffer:      a byte block that owns its memory (C heap) or borrows someone else's.
// BufferRecordPool: the global pool that hands out the storage of YBuffer records.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "core/YString.h"

class YFormatter;

class YShortString {
public:
    using Mode = YString::Mode;
    static constexpr int32_t InlineUnits = 24;  // 23 characters and the zero
    static constexpr int32_t MaxInlineLength = InlineUnits - 1;

    constexpr YShortString() noexcept : length(0), mode(YString::Literal), storage{.literal = YString::EmptyLiteral} {}
    // A string literal: Literal mode, nothing copied.
    template <std::size_t N>
    constexpr YShortString(const char (&text)[N]) noexcept
        : length(static_cast<int32_t>(std::char_traits<char>::length(text))),
          mode(YString::Literal), storage{.literal = text}
    {
    }
    template <std::size_t N>
    YShortString(char (&text)[N]) = delete;
    // Literal from a pointer to static ASCII text (length counted when negative).
    static YShortString FromLiteral(const char* staticText, int32_t length = -1) noexcept;

    // Copies (YShortString::Copy): a literal is shared, up to 23 characters are copied inline, a
    // block is shared, and a longer text held inline by a YString is copied into a new block.
    YShortString(const YString& source) { CopyConstruct(source); }
    YShortString(const YShortString& source) { CopyConstruct(source); }
    YShortString(YShortString&& other) noexcept : length(other.length), mode(other.mode)
    {
        TakeStorageOf(other);
        other.SetEmptyLiteral();
    }
    ~YShortString() { ReleaseStorage(); }

    YShortString& operator=(const YShortString& other);
    YShortString& operator=(const YString& other);
    YShortString& operator=(YShortString&& other) noexcept
    {
        if (this != &other) {
            ReleaseStorage();
            length = other.length;
            mode = other.mode;
            TakeStorageOf(other);
            other.SetEmptyLiteral();
        }
        return *this;
    }
    template <std::size_t N>
    YShortString& operator=(const char (&text)[N]) noexcept
    {
        AssignLiteral(text, static_cast<int32_t>(std::char_traits<char>::length(text)));
        return *this;
    }
    void AssignLiteral(const char* staticText, int32_t length = -1) noexcept;
    // Releases the old text, then copies the source by the rules above.
    void Copy(const YString& source);
    void Copy(const YShortString& source);
    void Clear() noexcept
    {
        ReleaseStorage();
        SetEmptyLiteral();
    }

    // A YString holding the same text (literals and blocks shared, short texts copied inline).
    YString ToString() const { return YString::CopyOf(GetMode(), length, RawData()); }
    operator YString() const { return ToString(); }

    // --- storage ------------------------------------------------------------------------------
    // As YString::MakeUnique and YString::Reserve, with 23 as the inline limit.
    void MakeUnique();
    void Reserve(int32_t n)
    {
        // The common start of a text being filled: an empty literal that fits inline.
        if (mode == YString::Literal && length == 0 &&
            static_cast<uint32_t>(n) <= static_cast<uint32_t>(MaxInlineLength)) {
            mode = YString::Inline;
            storage.inl[0] = 0;
            return;
        }
        ReserveStorage(n);
    }

    // Every other edit of YString (Insert, Remove, Replace, the trims, case changes...) reaches
    // the compact form through Edit: the text goes to a YString by the copy rules (a text of 60
    // or more characters in a block this string owned alone stays unshared, so the edit works
    // in place), the edit runs there, and the result comes back by the copy rules with 23 as
    // the inline limit. Results of the edit are taken out through the callable's captures.
    template <class F>
    void Edit(F&& edit)
    {
        YString text = ToString();
        *this = YShortString();
        edit(text);
        Copy(text);
    }

    // --- reading ------------------------------------------------------------------------------
    int32_t Length() const noexcept { return length; }
    bool IsEmpty() const noexcept { return length == 0; }
    Mode GetMode() const noexcept { return static_cast<Mode>(mode); }
    bool IsLiteral() const noexcept { return mode == YString::Literal; }
    char16_t CharAt(int32_t i) const noexcept
    {
        if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(length))
            return 0;
        return mode == YString::Literal ? static_cast<char16_t>(static_cast<unsigned char>(storage.literal[i]))
                                        : Units()[i];
    }
    char16_t operator[](int32_t i) const noexcept { return CharAt(i); }
    const char16_t* WideChars() const noexcept { return mode == YString::Literal ? nullptr : Units(); }
    const char* LiteralChars() const noexcept { return mode == YString::Literal ? storage.literal : nullptr; }
    // MakeUnique, then the writable characters (Length() + 1 units, or the reserved capacity).
    char16_t* GetWritableChars()
    {
        if (mode == YString::Inline)
            return storage.inl;
        if (mode == YString::Heap && YStringBlock::GetRefCount(storage.heap) < 2)
            return storage.heap;
        MakeUnique();
        return UnitsMutable();
    }
    // After writing into reserved storage: sets the new length and the terminating zero.
    void SetLength(int32_t n) noexcept
    {
        UnitsMutable()[n] = 0;
        length = n;
    }

    template <class F>
    decltype(auto) Visit(F&& f) const
    {
        if (mode == YString::Literal)
            return f(storage.literal, length);
        return f(static_cast<const char16_t*>(Units()), length);
    }

    // Diagnostics for tests.
    int32_t GetBlockCapacity() const noexcept
    {
        return mode == YString::Heap ? YStringBlock::GetCapacity(storage.heap) : 0;
    }
    int32_t GetRefCount() const noexcept { return mode == YString::Heap ? YStringBlock::GetRefCount(storage.heap) : 0; }

    // --- editing ------------------------------------------------------------------------------
    void Append(const YString& text);
    void Append(const YShortString& text);
    // For a non-empty string: MakeUnique, then every `from` becomes `to`; the number replaced.
    int32_t ReplaceChar(char16_t from, char16_t to);

    static YShortString FromInteger(int64_t value, int32_t base = 10, int32_t width = 0, char16_t fill = u' ');
    static YShortString FromDouble(double value, int32_t decimals);

    // Exact equality by code unit (a literal equals the same text held wide).
    friend bool operator==(const YShortString& a, const YShortString& b) noexcept { return a.Equals(b); }
    // Mixed comparisons, so that neither side has to be converted (which would be ambiguous).
    friend bool operator==(const YShortString& a, const YString& b) noexcept { return a.Equals(b); }
    bool Equals(const YShortString& other) const noexcept;
    bool Equals(const YString& other) const noexcept;
    // Folded and ASCII case ignored (as YString::CompareNoCase over whole texts).
    int32_t CompareNoCase(const YShortString& other) const noexcept;

private:
    union Storage {
        const char* literal;
        char16_t* heap;
        char16_t inl[InlineUnits];
    };

    int32_t length;
    int32_t mode;
    Storage storage;

    const char16_t* Units() const noexcept { return mode == YString::Inline ? storage.inl : storage.heap; }
    char16_t* UnitsMutable() noexcept { return mode == YString::Inline ? storage.inl : storage.heap; }
    const void* RawData() const noexcept
    {
        return mode == YString::Literal ? static_cast<const void*>(storage.literal) : static_cast<const void*>(Units());
    }
    void SetEmptyLiteral() noexcept
    {
        length = 0;
        mode = YString::Literal;
        storage.literal = YString::EmptyLiteral;
    }
    void ReleaseStorage() noexcept
    {
        if (mode == YString::Heap)
            YStringBlock::Release(storage.heap);
    }
    // The other's characters (inline) or pointer (literal or block); its fields are left as they are.
    void TakeStorageOf(const YShortString& other) noexcept
    {
        if (other.mode == YString::Inline)
            std::memcpy(storage.inl, other.storage.inl, sizeof(char16_t) * (static_cast<size_t>(other.length) + 1));
        else
            storage.heap = other.storage.heap;
    }
    void ReserveStorage(int32_t n);
    // Copy from any holder of the shared representation.
    void CopyFrom(Mode sourceMode, int32_t sourceLength, const void* data);
    void CopyConstruct(const YString& source);
    void CopyConstruct(const YShortString& source);
    void AppendRaw(const YString& text);
};

static_assert(sizeof(YShortString) == 56, "YShortString is length, mode and 48 bytes of storage");

// The name hash: Jenkins' one-at-a-time hash over the characters, 'A' to 'Z' taken as lower case,
// 32-bit unsigned arithmetic. The empty name has hash 0.
constexpr uint32_t HashKeyStep(uint32_t h, uint32_t c) noexcept
{
    if (c >= 'A' && c <= 'Z')
        c += 32;
    h += c;
    h += h << 10;
    h ^= h >> 6;
    return h;
}
constexpr uint32_t HashKeyFinish(uint32_t h, bool empty) noexcept
{
    if (empty)
        return 0;
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}
constexpr uint32_t HashKeyName(const char* name, int32_t length) noexcept
{
    uint32_t h = 0;
    for (int32_t i = 0; i < length; ++i)
        h = HashKeyStep(h, static_cast<unsigned char>(name[i]));
    return HashKeyFinish(h, length == 0);
}
uint32_t HashKeyName(const char16_t* name, int32_t length) noexcept;
uint32_t HashKeyName(const YString& name) noexcept;
uint32_t HashKeyName(const YShortString& name) noexcept;

class YKey {
public:
    constexpr YKey() noexcept = default;
    // A fixed name: the name refers to the literal and the hash is worked out at compile time
    // when the key is constexpr (constinit) or a constant expression.
    template <std::size_t N>
    constexpr YKey(const char (&literalName)[N]) noexcept
        : hash(HashKeyName(literalName, static_cast<int32_t>(std::char_traits<char>::length(literalName)))),
          name(literalName)
    {
    }
    template <std::size_t N>
    YKey(char (&name)[N]) = delete;
    // A key from a text: the name copied, the hash computed.
    explicit YKey(const YString& text) : hash(HashKeyName(text)), name(text) {}
    explicit YKey(const YShortString& text) : hash(HashKeyName(text)), name(text) {}
    YKey(const YKey&) = default;
    YKey(YKey&&) noexcept = default;
    YKey& operator=(const YKey&) = default;
    YKey& operator=(YKey&&) noexcept = default;

    // Releases the old name, copies the text (YShortString::Copy) and recomputes the hash.
    void SetName(const YString& text);
    // The same; when the argument is the key's own name the copy is skipped (the hash is still
    // recomputed).
    void SetName(const YShortString& text);
    // As SetName with the formatter's result text.
    void SetNameFormatted(const YFormatter& formatter);

    uint32_t GetHash() const noexcept { return hash; }
    const YShortString& GetName() const noexcept { return name; }
    YString GetNameString() const { return name.ToString(); }

    // 0 for equal keys: hashes first, the names (folded, ASCII case ignored) only when the hashes
    // are equal.
    int32_t Compare(const YKey& other) const noexcept;
    bool Equals(const YKey& other) const noexcept { return Compare(other) == 0; }
    friend bool operator==(const YKey& a, const YKey& b) noexcept { return a.Equals(b); }

    uint32_t hash = 0;  // always the hash of name
    YShortString name;
};

// A byte block: owned (C heap: malloc, realloc, free) or borrowed (never freed or reallocated).
// A default buffer is all zero: no data, size 0, owned, not keep-capacity.
class YBuffer {
public:
    YBuffer() noexcept = default;
    // An owned block of size bytes (contents not initialised).
    explicit YBuffer(int64_t size);
    // An owned copy: a new block of the same size holding the same bytes; both flags 0.
    YBuffer(const YBuffer& other);
    // Takes the other's block and flags; the other becomes a default buffer.
    YBuffer(YBuffer&& other) noexcept;
    // Frees an owned block (whatever keepCapacity says); a borrowed block is left alone.
    ~YBuffer();
    YBuffer& operator=(const YBuffer& other);
    YBuffer& operator=(YBuffer&& other) noexcept;

    // Frees the block the buffer owns (a borrowed one is only forgotten), then refers to the given
    // block, borrowed.
    void Attach(void* block, int64_t blockSize);
    // A keep-capacity buffer whose size is already at least newSize is left unchanged; otherwise
    // the block is reallocated to exactly newSize (the contents up to the smaller size stay). A
    // borrowed buffer first gets an owned copy: a borrowed block is never reallocated.
    void Resize(int64_t newSize);
    // Borrowed: forgets the block (data and size 0, borrowed 0). Owned: when forced or not
    // keep-capacity, frees the block (data and size 0); else nothing changes.
    void Free(bool force = false);
    // Length of the zero-terminated 8-bit text that starts at the byte offset. Throws "Invalid
    // buffer GetStringLength call." for an offset outside the buffer and "Not a terminated
    // string for GetStringLength." when no zero byte follows (both code 0).
    int64_t GetStringLength(int64_t offset) const;

    uint8_t* GetData() noexcept { return static_cast<uint8_t*>(data); }
    const uint8_t* GetData() const noexcept { return static_cast<const uint8_t*>(data); }
    int64_t GetSize() const noexcept { return size; }
    bool IsBorrowed() const noexcept { return borrowed != 0; }
    bool KeepsCapacity() const noexcept { return keepCapacity != 0; }
    void SetKeepCapacity(bool keep) noexcept { keepCapacity = keep ? 1 : 0; }

    void* data = nullptr;
    int64_t size = 0;  // bytes (for a keep-capacity buffer, the allocated size)
    uint8_t borrowed = 0;
    uint8_t keepCapacity = 0;
};

// Hands out records, each the storage of one YBuffer, from 4096-byte chunks (a 192-byte head,
// then 162 records); returned records are reused most recent first; chunks are never freed.
// Users construct a YBuffer in a record (placement), destroy it before handing the record back,
// and never free the record themselves. Safe to use from any thread.
class BufferRecordPool {
public:
    static constexpr int32_t ChunkBytes = 4096;
    static constexpr int32_t HeadBytes = 192;
    static constexpr int32_t RecordBytes = static_cast<int32_t>(sizeof(YBuffer));
    static constexpr int32_t RecordsPerChunk = (ChunkBytes - HeadBytes) / RecordBytes;
    static_assert(RecordsPerChunk == 162, "a chunk holds 162 buffer records");

    BufferRecordPool() noexcept = default;
    BufferRecordPool(const BufferRecordPool&) = delete;
    BufferRecordPool& operator=(const BufferRecordPool&) = delete;
    // Chunks live as long as the pool; the global pool lives to the end of the process.
    ~BufferRecordPool();

    // The most recently returned record, else the next record of the newest chunk (starting a
    // new chunk when it is full). Throws std::bad_alloc when no chunk can be had.
    void* Allocate();
    // The record becomes the head of the returned list; nothing for null.
    void Free(void* record) noexcept;

    // Chunks taken so far (diagnostics for tests).
    int32_t GetChunkCount() const;

    // The system's one pool.
    static BufferRecordPool& Global();

    // A new YBuffer in a record of the global pool, and its destruction and return.
    static YBuffer* NewBuffer();
    static void DeleteBuffer(YBuffer* buffer) noexcept;

private:
    void* chunks = nullptr;      // list of chunks, linked through their first 8 bytes
    char* nextRecord = nullptr;  // next free record in the newest chunk
    char* chunkEnd = nullptr;    // end limit of the newest chunk's records
    void* returned = nullptr;    // returned records, linked through their first 8 bytes
    int32_t chunkCount = 0;
    mutable std::mutex lock;
};
