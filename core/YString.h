#pragma once

// YString: the framework's one text type, 16-bit Unicode code units (UTF-16), passed by value.
//
// Representation (128 bytes, no virtual table):
//   length  int32   characters without the terminating zero
//   mode    int32   Literal (0), Inline (1) or Heap (2)
//   storage 120 B   Inline: up to 59 characters and a zero; Literal/Heap: a pointer in the first 8 bytes
//
// Literal: a zero-terminated static 8-bit (ASCII) text that the string neither owns nor writes;
//          each byte reads as the character of the same code. Made from string literals only.
// Inline:  the characters live in the object (at most 59).
// Heap:    the pointer refers to the first character of a shared, reference-counted block
//          (see YStringBlock); copies share it and an edit first makes it private (copy-on-write).
//
// Reading characters:
//   Length(), IsEmpty()            size
//   CharAt(i) / operator[](i)      one character, a literal byte widened; i == Length() gives 0,
//                                  any other index outside the text gives 0 as well
//   WideChars()                    the zero-terminated 16-bit text, or nullptr for a Literal
//   LiteralChars()                 the zero-terminated 8-bit text, or nullptr when not Literal
//   GetWideChars()                 (non-const) widens a Literal in place, then gives WideChars()
//   Visit(f)                       calls f(const char* p, int32_t n) or f(const char16_t* p, int32_t n)
//   ToU16String(), ToUTF8StdString()
// Writing in place: Reserve(n) or MakeUnique(), then GetWritableChars(), then SetLength(n).
//
// Construction:
//   YString s = "abc";                    Literal, nothing copied (string literals only; a non-const
//                                         char array is refused at compile time)
//   YString::FromLiteral(p)               Literal from a pointer to static ASCII text
//   YString::FromLatin1(p)                copies a zero-terminated 8-bit text, widening each byte
//   YString(u"abc"), YString(p, n),       copies 16-bit text
//   YString(std::u16string_view)
//
// Not synchronised: one object is used by one thread at a time (copies on other threads are fine,
// the block's reference count is atomic).

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/CharFold.h"

class YStringArray;
class YBuffer;
class YFormatter;

// The shared heap block behind Heap strings (also used by the compact string type).
// Layout: int32 capacity in bytes (header included), int32 reference count, then the characters
// and a terminating zero. Strings hold a pointer to the first character.
// Storage: blocks of up to 2048 bytes come from per-size slabs with a small free cache per thread
// (see YString.cpp), larger ones from the C heap. Any thread may free a block made by another.
struct YStringBlock {
    static constexpr int32_t HeaderBytes = 8;

    // Bytes for a block of n characters: the smallest power of two not below 2n + 10.
    static int32_t CapacityFor(int32_t n);
    // Characters a block of the given capacity can hold without its zero.
    static int32_t CharsFor(int32_t capacityBytes) noexcept { return (capacityBytes - HeaderBytes) / 2 - 1; }

    // A new block for n characters with count 1 (characters not initialised). Throws std::bad_alloc.
    static char16_t* Allocate(int32_t n);
    // Grows a block that the caller owns alone so that it holds n characters; never shrinks.
    static char16_t* Grow(char16_t* chars, int32_t n);

    static void AddRef(const char16_t* chars) noexcept
    {
        std::atomic_ref<int32_t>(Header(chars)->refCount).fetch_add(1, std::memory_order_relaxed);
    }
    // Drops one reference; frees the block when it was the last.
    static void Release(const char16_t* chars) noexcept;
    static int32_t GetRefCount(const char16_t* chars) noexcept
    {
        return std::atomic_ref<int32_t>(Header(chars)->refCount).load(std::memory_order_acquire);
    }
    static int32_t GetCapacity(const char16_t* chars) noexcept { return Header(chars)->capacity; }
    // Diagnostics for tests: slabs of pooled blocks currently taken from the heap.
    static int64_t GetPooledSlabCount() noexcept;

    struct HeaderFields {
        int32_t capacity;
        int32_t refCount;
    };
    static HeaderFields* Header(const char16_t* chars) noexcept
    {
        return reinterpret_cast<HeaderFields*>(reinterpret_cast<char*>(const_cast<char16_t*>(chars)) - HeaderBytes);
    }
};

class YString {
public:
    enum Mode : int32_t { Literal = 0, Inline = 1, Heap = 2 };
    static constexpr int32_t InlineUnits = 60;  // 59 characters and the zero
    static constexpr int32_t MaxInlineLength = InlineUnits - 1;
    static constexpr int32_t WholeText = 2147483647;  // count/start meaning "to the end"
    static constexpr char EmptyLiteral[1] = {0};      // the one shared empty literal

    // --- construction, copy, move, destruction ---------------------------------------------
    constexpr YString() noexcept : length(0), mode(Literal) { SetLiteralPointer(EmptyLiteral); }

    // A string literal: Literal mode, nothing copied. The length is counted up to the first zero.
    template <std::size_t N>
    constexpr YString(const char (&text)[N]) noexcept
        : length(static_cast<int32_t>(std::char_traits<char>::length(text))), mode(Literal)
    {
        SetLiteralPointer(text);
    }
    // A writable char array is not static text: refuse it (use FromLatin1).
    template <std::size_t N>
    YString(char (&text)[N]) = delete;

    // Copies 16-bit text (zero-terminated, or with a count).
    YString(const char16_t* zeroTerminated);
    YString(const char16_t* chars, int32_t count);
    explicit YString(std::u16string_view text) : YString(text.data(), static_cast<int32_t>(text.size())) {}

    YString(const YString& other) { CopyConstruct(other); }
    YString(YString&& other) noexcept : length(other.length), mode(other.mode)
    {
        TakeStorage(other);
        other.SetEmptyLiteral();
    }
    ~YString()
    {
        if (mode == Heap)
            YStringBlock::Release(storage.heap);
    }

    YString& operator=(const YString& other);
    YString& operator=(YString&& other) noexcept
    {
        MoveFrom(other);
        return *this;
    }
    template <std::size_t N>
    YString& operator=(const char (&text)[N]) noexcept
    {
        AssignLiteral(text, static_cast<int32_t>(std::char_traits<char>::length(text)));
        return *this;
    }
    template <std::size_t N>
    YString& operator=(char (&text)[N]) = delete;

    // Literal from a pointer to static ASCII text (length counted when negative).
    static YString FromLiteral(const char* staticText, int32_t length = -1) noexcept;
    // Releases the old text, then wraps the literal (length counted when negative).
    void AssignLiteral(const char* staticText, int32_t length = -1) noexcept;
    // Copies a zero-terminated 8-bit text, each byte widened (Inline below 60, else a block).
    static YString FromLatin1(const char* text);
    static YString FromLatin1(const char* text, int32_t count);
    // A zero-terminated 16-bit text becomes the content (copied).
    void AssignWide(const char16_t* zeroTerminated);
    void AssignFormatted(const YFormatter& formatter);

    // Copy of a text held in the same representation by another holder (the compact string type):
    // a literal is shared, up to 59 characters are copied inline, a block holding 60 or more is
    // shared. `data` is a const char* for Literal and the first character otherwise.
    static YString CopyOf(Mode sourceMode, int32_t sourceLength, const void* data);

    // Leaves the other string empty (no-op for self-move).
    void MoveFrom(YString& other) noexcept;
    void Clear() noexcept;
    void Swap(YString& other) noexcept;

    // --- storage ------------------------------------------------------------------------------
    // Sole owner of writable 16-bit storage (a literal is widened, a shared block copied).
    void MakeUnique();
    // Sole owner of writable storage for at least n characters. On a shared or literal text an n
    // below the length cuts the text to n characters.
    void Reserve(int32_t n)
    {
        // Room already there (the common case of a text being filled): nothing to do.
        if (mode == Inline ? n <= MaxInlineLength
                           : mode == Heap && n <= YStringBlock::CharsFor(YStringBlock::GetCapacity(storage.heap)) &&
                                 YStringBlock::GetRefCount(storage.heap) < 2)
            return;
        ReserveStorage(n);
    }

    // --- reading ------------------------------------------------------------------------------
    int32_t Length() const noexcept { return length; }
    bool IsEmpty() const noexcept { return length == 0; }
    Mode GetMode() const noexcept { return static_cast<Mode>(mode); }
    bool IsLiteral() const noexcept { return mode == Literal; }

    char16_t CharAt(int32_t i) const noexcept
    {
        if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(length))
            return 0;
        return mode == Literal ? static_cast<char16_t>(static_cast<unsigned char>(storage.literal[i])) : Units()[i];
    }
    char16_t operator[](int32_t i) const noexcept { return CharAt(i); }

    const char16_t* WideChars() const noexcept { return mode == Literal ? nullptr : Units(); }
    const char* LiteralChars() const noexcept { return mode == Literal ? storage.literal : nullptr; }
    // Widens a literal into private storage (the text does not change) and gives the characters.
    const char16_t* GetWideChars();
    // MakeUnique, then the writable characters (Length() + 1 units, or the reserved capacity).
    char16_t* GetWritableChars();
    // After writing into reserved storage: sets the new length and the terminating zero.
    // n must not exceed the reserved capacity; the string must be Inline or a private Heap block.
    void SetLength(int32_t n) noexcept
    {
        if (n < 0)
            n = 0;
        if (mode == Inline) {
            if (n > MaxInlineLength)
                n = MaxInlineLength;
            storage.inl[n] = 0;
        } else if (mode == Heap) {
            const int32_t capacity = YStringBlock::CharsFor(YStringBlock::GetCapacity(storage.heap));
            if (n > capacity)
                n = capacity;
            storage.heap[n] = 0;
        } else {
            return;
        }
        length = n;
    }

    template <class F>
    decltype(auto) Visit(F&& f) const
    {
        if (mode == Literal)
            return f(storage.literal, length);
        return f(static_cast<const char16_t*>(Units()), length);
    }

    std::u16string ToU16String() const;
    // The UTF-8 form of the text (unpaired surrogates dropped), no terminating zero inside.
    std::string ToUTF8StdString() const;
    // The characters as 16-bit units in a buffer (borrowed for Inline/Heap, own block for a literal).
    void ToBuffer(YBuffer& buffer, bool withZero) const;
    // The characters as 8-bit bytes in a block of the buffer's own: one byte per character, plus
    // a zero byte when terminate is set. A literal is copied byte for byte; a 16-bit character
    // below 256 is its byte, any other is folded to its base letter (FoldCharacter) and the low
    // byte of the result taken. For libraries that take 8-bit file names.
    void ToBuffer8(YBuffer& buffer, bool terminate) const;

    // Diagnostics for tests and benchmarks.
    int32_t GetBlockCapacity() const noexcept { return mode == Heap ? YStringBlock::GetCapacity(storage.heap) : 0; }
    int32_t GetRefCount() const noexcept { return mode == Heap ? YStringBlock::GetRefCount(storage.heap) : 0; }
    // Characters that fit without reallocation (0 for a literal).
    int32_t GetCapacity() const noexcept;

    // --- editing ------------------------------------------------------------------------------
    void Append(const YString& other)
    {
        // The common case inline: a 16-bit text that still fits the inline area.
        if (mode == Literal && length == 0) {
            mode = Inline;
            storage.inl[0] = 0;
        }
        if (other.mode != Literal) {
            // Room inline, or in a block of its own (appending itself is fine: nothing moves here).
            const int32_t n = length + other.length;
            char16_t* p = nullptr;
            if (mode == Inline) {
                if (n <= MaxInlineLength)
                    p = storage.inl;
            } else if (mode == Heap && n <= YStringBlock::CharsFor(YStringBlock::GetCapacity(storage.heap)) &&
                       n >= length && YStringBlock::GetRefCount(storage.heap) < 2) {
                p = storage.heap;
            }
            if (p) {
                std::memcpy(p + length, other.Units(), sizeof(char16_t) * static_cast<size_t>(other.length));
                p[n] = 0;
                length = n;
                return;
            }
        }
        AppendText(other);
    }
    void Append(const char16_t* chars, int32_t count);
    void AppendChar(char16_t c);
    void AppendLatin1(const char* bytes, int32_t count);
    void AppendRepeated(char16_t c, int32_t count);
    YString& operator+=(const YString& other)
    {
        Append(other);
        return *this;
    }
    YString& operator+=(char16_t c)
    {
        AppendChar(c);
        return *this;
    }

    // Inserts before index (clamped to 0..Length()).
    void Insert(int32_t index, const YString& text);
    void InsertChar(int32_t index, char16_t c);
    // Removes count characters from start; nothing when start is outside the text.
    void Remove(int32_t start, int32_t count);

    void TrimLeft();
    void TrimRight();
    void Trim()
    {
        TrimRight();
        TrimLeft();
    }
    void RemoveBlanks();      // every code 0 to 32
    void KeepAlphanumeric();  // keeps 0-9, A-Z, a-z
    void KeepAcceptedCharacters(const CharacterFilter& filter);
    void RemoveControlCharacters();  // codes 1-8 and 11-31 (tab and line feed stay)

    // Replaces every occurrence (ASCII case ignored when caseSensitive is false), searching on
    // after each inserted replacement. An empty text to find replaces nothing. Returns the count.
    int32_t Replace(const YString& find, const YString& replacement, bool caseSensitive = true);
    // Replaces every occurrence of the character (ASCII case ignored) by the replacement text.
    int32_t ReplaceEachChar(char16_t c, const YString& replacement);
    // Replaces every occurrence of one character by another (exact). Returns the count.
    int32_t ReplaceChar(char16_t find, char16_t put);

    void ToLowerAscii();
    void ToUpperAscii();

    // --- searching and extracting -------------------------------------------------------------
    // First occurrence at or after start (a negative start counts as 0); -1 when none, for an empty
    // text to find and for a start above Length().
    int32_t Find(const YString& text, int32_t start = 0) const noexcept;
    int32_t FindNoCase(const YString& text, int32_t start = 0) const noexcept;  // ASCII case only
    // Last occurrence beginning at or before min(start, Length() - text length), ASCII case ignored.
    int32_t FindLastNoCase(const YString& text, int32_t start = WholeText) const noexcept;
    int32_t FindChar(char16_t c, int32_t start = 0) const noexcept;
    int32_t FindLastChar(char16_t c) const noexcept;
    bool StartsWith(const YString& prefix) const noexcept;
    bool EndsWith(const YString& suffix) const noexcept;

    // At most count characters from start (negative start counts as 0). The whole text gives a copy.
    YString Mid(int32_t start, int32_t count = WholeText) const;
    YString Left(int32_t count) const { return Mid(0, count); }
    YString Right(int32_t count) const;

    // Appends the pieces between separators to the array; an empty piece adds the filler; the text
    // after the last separator is added only when it is not empty.
    void SplitToArray(char16_t separator, YStringArray& target, const YString& filler = YString()) const;

    // --- comparison -----------------------------------------------------------------------------
    // Folded (diacritics removed) and ASCII case ignored: 0 when equal, else the difference of the
    // first differing characters (this minus other). Callers comparing whole texts pass 0, 0, WholeText.
    int32_t CompareNoCase(int32_t start, const YString& other, int32_t otherStart, int32_t count) const noexcept;
    int32_t CompareNoCase(const YString& other) const noexcept { return CompareNoCase(0, other, 0, WholeText); }
    // Folded, case kept.
    int32_t Compare(int32_t start, const YString& other, int32_t otherStart, int32_t count) const noexcept;
    int32_t Compare(const YString& other) const noexcept { return Compare(0, other, 0, WholeText); }
    bool EqualsNoCase(const YString& other) const noexcept
    {
        return length == other.length && CompareNoCase(other) == 0;
    }

    // Exact equality and ordering by code unit (a literal equals the same text held wide).
    friend bool operator==(const YString& a, const YString& b) noexcept { return a.Equals(b); }
    friend std::strong_ordering operator<=>(const YString& a, const YString& b) noexcept
    {
        const int r = a.CompareExact(b);
        return r < 0 ? std::strong_ordering::less : r > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }
    bool Equals(const YString& other) const noexcept;
    int CompareExact(const YString& other) const noexcept;
    // Hash of the characters (equal texts in any mode hash alike).
    std::size_t Hash() const noexcept;

    friend YString operator+(const YString& a, const YString& b);

    // --- numbers --------------------------------------------------------------------------------
    // Digits "0123456789ABCDEF" (base clamped to 2..16), fill before the digits up to width
    // (sign not counted), '-' in front for negatives.
    static YString FromInteger(int64_t value, int32_t base = 10, int32_t width = 0, char16_t fill = ' ');
    // decimals 0: rounded to the nearest integer, halves to even ('0' for NaN, infinities and values
    // outside int64); 1-9: fixed notation, magnitudes below 1e-6 as zero; 10-99: general notation with
    // that many significant digits. Always '.' as the decimal point.
    static YString FromDouble(double value, int32_t decimals);

private:
    union Storage {
        const char* literal;
        char16_t* heap;
        char16_t inl[InlineUnits];
    };

    int32_t length;
    int32_t mode;
    Storage storage;

    // Sets only the pointer at run time: filling the rest of the 120 bytes would cost more than
    // the whole construction.
    constexpr void SetLiteralPointer(const char* text) noexcept
    {
        if (std::is_constant_evaluated())
            storage = Storage{text};
        else
            storage.literal = text;
    }
    const char16_t* Units() const noexcept { return mode == Inline ? storage.inl : storage.heap; }
    char16_t* UnitsMutable() noexcept { return mode == Inline ? storage.inl : storage.heap; }

    void SetEmptyLiteral() noexcept
    {
        length = 0;
        mode = Literal;
        storage.literal = EmptyLiteral;
    }
    void TakeStorage(YString& other) noexcept
    {
        if (other.mode == Inline)
            std::memcpy(storage.inl, other.storage.inl, sizeof(char16_t) * (static_cast<size_t>(other.length) + 1));
        else
            storage.heap = other.storage.heap;  // the pointer (literal or block) in the first 8 bytes
    }
    void CopyConstruct(const YString& s)
    {
        length = s.length;
        mode = s.mode;
        if (s.mode == Literal) {
            storage.literal = s.storage.literal;
        } else if (s.length <= MaxInlineLength) {
            mode = Inline;
            std::memcpy(storage.inl, s.Units(), sizeof(char16_t) * (static_cast<size_t>(s.length) + 1));
        } else {
            storage.heap = s.storage.heap;
            YStringBlock::AddRef(storage.heap);
        }
    }
    void ReleaseStorage() noexcept
    {
        if (mode == Heap)
            YStringBlock::Release(storage.heap);
    }
    bool IsPrivateWritable() const noexcept
    {
        return mode == Inline || (mode == Heap && YStringBlock::GetRefCount(storage.heap) < 2);
    }
    // Makes room for count (> 0) more characters at the end, sets the new length and the
    // terminating zero, and returns where the new characters go; the caller writes them.
    char16_t* AppendSpace(int32_t count);
    // Reserve's work when the storage must change (grown, unshared, widened or made inline).
    void ReserveStorage(int32_t n);
    void AppendRaw(const char16_t* chars, int32_t count);
    void AppendText(const YString& other);
    void ReplaceRange(int32_t index, int32_t removeCount, const YString& text);
    template <class Keep>
    void KeepIf(Keep keep);

    friend class TextAppender;
};

static_assert(sizeof(YString) == 128, "YString is 128 bytes: length, mode and 120 bytes of storage");

template <>
struct std::hash<YString> {
    std::size_t operator()(const YString& s) const noexcept { return s.Hash(); }
};

// Collects characters for one target string and appends them in pieces of up to 255.
class TextAppender {
public:
    static constexpr int32_t BufferUnits = 256;

    explicit TextAppender(YString& target) noexcept : target(&target), count(0) {}
    ~TextAppender() { Flush(); }
    TextAppender(const TextAppender&) = delete;
    TextAppender& operator=(const TextAppender&) = delete;

    void Put(char16_t c)
    {
        buffer[count++] = c;
        if (count == BufferUnits - 1)
            Flush();
    }
    void Put(const YString& text);
    void PutLatin1(const char* text);
    // Appends the collected characters to the target (nothing when empty).
    void Flush();

private:
    YString* target;
    char16_t buffer[BufferUnits];
    int32_t count;
};
