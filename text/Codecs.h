#pragma once
// Text codecs: conversion between 16-bit text and bytes in a named character encoding.
//
// Four kinds: ASCII (one byte per character), UTF-8, UTF-16 (little-endian, with a byte-order
// mark on streams) and 28 8-bit code pages. Every codec is a process-wide singleton that lives
// for the whole run; find one by name:
//
//     const YCodec& codec = GetCodecByName(encodingName);   // throws for an unknown name
//     YString text = codec.Decode(bytes);
//     YBuffer bytes = codec.Encode(text, false);
//
// The XML reader and writer use the stream side: a TextByteReader gives ReadLine its bytes, a
// TextByteWriter collects the bytes of Write (its owner does the final flush).
//
// A text in the 8-bit literal form reads as if widened (each byte the character of that code).
//
// Threads: codecs keep no per-call state. The name map and each code page's reverse map are
// built once on first use under the registry's lock, so first uses may race safely. Clearing them
// (ClearCodePageTables, run by the library's tear-down) must not overlap a lookup or an encoding;
// a later use builds them again.

#include <cstdint>

#include "core/YShortString.h"
#include "core/YString.h"

class YStream;

// The byte source of ReadLine; its owner creates it and sets source and buffer. The buffer is
// refilled by one read of up to its size whenever position reaches count.
struct TextByteReader {
    YStream* source = nullptr;
    YBuffer buffer;
    int32_t count = 0;     // valid bytes in the buffer
    int32_t position = 0;  // next byte to take
};

// The byte sink of Write; its owner sets sink and buffer and writes the last count bytes itself.
struct TextByteWriter {
    YStream* sink = nullptr;
    YBuffer buffer;
    int32_t count = 0;  // bytes waiting in the buffer
};

class YCodec {
public:
    // The codec's name as an 8-bit literal.
    virtual YString GetName() const = 0;
    // The text of the bytes (up to the first zero character).
    virtual YString Decode(const YBuffer& bytes) const = 0;
    // The bytes of the text, plus one zero character of the codec's unit size with zeroTerminate.
    virtual YBuffer Encode(const YString& text, bool zeroTerminate) const = 0;
    // Consume and check, or write, a byte-order mark: only UTF-16 has one.
    virtual void ReadByteOrderMark(YStream& stream) const;
    virtual void WriteByteOrderMark(YStream& stream) const;
    // One line: carriage returns are skipped, a line feed or a zero character ends it. True when
    // a line ended that way, or when the source ran out after some characters; false when it ran
    // out with the line empty. Never throws for the end of the source.
    virtual bool ReadLine(TextByteReader& reader, YString& line) const = 0;
    virtual void Write(TextByteWriter& writer, const YString& text) const = 0;
    // The text and a line feed (no carriage return) through Write.
    virtual void WriteLine(TextByteWriter& writer, const YString& text) const;

protected:
    constexpr YCodec() = default;
    // Codecs are never destroyed through the interface.
    ~YCodec() = default;
};

class YCodecASCII final : public YCodec {
public:
    constexpr YCodecASCII() = default;
    YString GetName() const override;
    YString Decode(const YBuffer& bytes) const override;
    // Characters from 256 up become their base letter's low 8 bits (U+0101 gives 'a'), or their
    // own low 8 bits when they have none (U+20AC gives 0xAC).
    YBuffer Encode(const YString& text, bool zeroTerminate) const override;
    bool ReadLine(TextByteReader& reader, YString& line) const override;
    // Each character's low 8 bits, without folding.
    void Write(TextByteWriter& writer, const YString& text) const override;
};

// Decode and Encode are DecodeUTF8 and EncodeUTF8 of core/Utf8.h.
class YCodecUTF8 final : public YCodec {
public:
    constexpr YCodecUTF8() = default;
    YString GetName() const override;
    YString Decode(const YBuffer& bytes) const override;
    YBuffer Encode(const YString& text, bool zeroTerminate) const override;
    bool ReadLine(TextByteReader& reader, YString& line) const override;
    void Write(TextByteWriter& writer, const YString& text) const override;
};

class YCodecUTF16 final : public YCodec {
public:
    constexpr YCodecUTF16() = default;
    YString GetName() const override;
    // Little-endian units (an odd last byte ignored); a byte-order mark stays as U+FEFF.
    YString Decode(const YBuffer& bytes) const override;
    YBuffer Encode(const YString& text, bool zeroTerminate) const override;
    // Throws "Could not read the required data from stream." (code 256) when the stream has fewer
    // than two bytes and "Invalid UTF8 header." (code 0) when they are not FF FE.
    void ReadByteOrderMark(YStream& stream) const override;
    void WriteByteOrderMark(YStream& stream) const override;
    bool ReadLine(TextByteReader& reader, YString& line) const override;
    void Write(TextByteWriter& writer, const YString& text) const override;
};

// One 8-bit character set: its name, up to six further names (the list ends at the first null)
// and the characters of the bytes 0x80 to 0xFF (below 0x80 a byte is the character of its code;
// undefined positions hold U+FFFD).
struct CodePageTable {
    const char* name;
    const char* aliases[6];
    char16_t upper[128];
};

// Character to byte for one code page: 32 buckets chosen by the character's low five bits, each
// kept sorted by character (4 entries inside the bucket, a heap array beyond) and searched by
// bisection. Built from a table's upper half in byte order, one entry per position.
class CodePageReverseMap {
public:
    explicit CodePageReverseMap(const char16_t (&upper)[128]);
    ~CodePageReverseMap();
    CodePageReverseMap(const CodePageReverseMap&) = delete;
    CodePageReverseMap& operator=(const CodePageReverseMap&) = delete;

    // The byte of the character; false when the set has none.
    bool Find(char16_t c, uint8_t& byte) const noexcept;

    struct Entry {
        uint16_t character;
        uint8_t byte;
    };

private:
    struct Bucket {
        static constexpr int32_t RoomEntries = 4;
        Entry* entries = room;  // room, or a heap array once more than 4 are held
        int32_t capacity = RoomEntries;
        int32_t count = 0;
        Entry room[RoomEntries] = {};
    };
    void Insert(char16_t c, uint8_t byte);

    Bucket buckets[32];
};

class YCodecCodePage final : public YCodec {
public:
    constexpr YCodecCodePage(const CodePageTable& table, int32_t index) : table(&table), index(index) {}
    // The table's first name.
    YString GetName() const override;
    YString Decode(const YBuffer& bytes) const override;
    // Characters the set cannot encode are dropped.
    YBuffer Encode(const YString& text, bool zeroTerminate) const override;
    bool ReadLine(TextByteReader& reader, YString& line) const override;
    void Write(TextByteWriter& writer, const YString& text) const override;

    const CodePageTable& GetTable() const noexcept { return *table; }
    // The position in the fixed order of code pages (0 to 27).
    int32_t GetIndex() const noexcept { return index; }
    // The reverse map, built on the first call (safe from several threads at once).
    const CodePageReverseMap& GetReverseMap() const;

private:
    const CodePageTable* table;
    int32_t index;
};

// The codec of an encoding name: empty gives ASCII; "utf8", "utf-8", "utf16" and "utf-16" (case
// and accents ignored) the Unicode codecs; any name or alias of a code page that code page. Any
// other name throws "No codec found for encoding {0}." (code 0).
const YCodec& GetCodecByName(const YString& name);

const YCodecASCII& GetASCIICodec() noexcept;
const YCodecUTF8& GetUTF8Codec() noexcept;
const YCodecUTF16& GetUTF16Codec() noexcept;

// The 28 code pages in their fixed order.
constexpr int32_t CodePageCount = 28;
const YCodecCodePage& GetCodePageCodec(int32_t index);

// Empties the name map and frees every reverse map; the next use builds them again. The
// library's tear-down runs it (LibraryHook::CodePageTables).
void ClearCodePageTables();
// Diagnostics for tests: whether the name map is filled; whether a code page's reverse map exists.
bool IsCodePageMapFilled() noexcept;
bool HasCodePageReverseMap(int32_t index) noexcept;
