/*
 * Converts between 16-bit text and bytes in ASCII, UTF-8, UTF-16 and the 8-bit code pages, both
 * for whole buffers and for reading lines and writing text on streams. The codec objects are
 * compile-time constants; what changes at run time sits in one CodecRegistry, whose name map and
 * reverse maps are filled under its lock and then read without it. Reading goes from the
 * TextByteReader's buffer, refilled through ReadInto, into a LineGatherer and so into the line.
 * Writing goes from ForEachChar through a ByteSink into the TextByteWriter's buffer. Reader and
 * writer carry the position between calls, so successive calls on one stream must pass the same
 * one.
 */
#include "text/Codecs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "core/CharFold.h"
#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YStream.h"
#include "core/YStringMap.h"

namespace {

constexpr CodePageTable codePageTables[CodePageCount] = {
#include "text/CodePageTables.inc"
};

template <size_t... I>
constexpr std::array<YCodecCodePage, sizeof...(I)> MakeCodePageCodecs(std::index_sequence<I...>)
{
    return {{YCodecCodePage(codePageTables[I], static_cast<int32_t>(I))...}};
}

// constinit makes the compiler reject any initialiser that would have to run at start-up, so the
// codecs can be used from other files' static constructors whatever their order.
constinit const YCodecASCII asciiCodec{};
constinit const YCodecUTF8 utf8Codec{};
constinit const YCodecUTF16 utf16Codec{};
constinit const std::array<YCodecCodePage, CodePageCount> codePageCodecs =
    MakeCodePageCodecs(std::make_index_sequence<CodePageCount>());

// The run-time part of the registry: the name map and the reverse maps, each built on first use.
// It is made on first use and kept to the end of the process, so that the library's tear-down
// hook finds it even during static destruction.
struct CodecRegistry {
    // Readers do not take it: they load mapFilled or a reverse slot with acquire order, which
    // pairs with the release store made once the map is complete.
    std::mutex lock;  // guards the building and the clearing
    std::atomic<bool> mapFilled{false};
    YStringMap<const YCodecCodePage*> map;
    std::atomic<CodePageReverseMap*> reverse[CodePageCount]{};

    CodecRegistry() { BindLibraryHook(LibraryHook::CodePageTables, &ClearCodePageTables); }
};

// A second way to the registry that does not create it. ClearCodePageTables and the two
// diagnostics use it, so that asking or clearing before any first use stays without effect.
std::atomic<CodecRegistry*> registryInstance{nullptr};

CodecRegistry& GetRegistry()
{
    // The initialisation of a local static runs once even when several threads arrive together.
    // The pointer is published only after the constructor has finished and bound the tear-down
    // hook.
    static CodecRegistry* const registry = [] {
        CodecRegistry* made = new CodecRegistry();
        registryInstance.store(made, std::memory_order_release);
        return made;
    }();
    return *registry;
}

// The most characters one text may be given (as the UTF-8 decoder allows).
constexpr int64_t MaximumTextLength = 0x1FFFFFF0;

// Must come before a length is narrowed to int32_t: the limit lies below INT32_MAX, so the casts
// that follow lose nothing.
void CheckTextLength(int64_t n)
{
    if (n > MaximumTextLength)
        ThrowException("The text is too long to be held in a string.");
}

// Calls f(unit) for each character of the text; a literal's bytes are widened.
template <class F>
void ForEachChar(const YString& text, F&& f)
{
    text.Visit([&](const auto* chars, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // The detour through unsigned char matters where plain char is signed: the byte 0xE9
            // would otherwise be sign-extended to U+FFE9 instead of becoming U+00E9.
            if constexpr (sizeof(*chars) == 1)
                f(static_cast<char16_t>(static_cast<unsigned char>(chars[i])));
            else
                f(static_cast<char16_t>(chars[i]));
        }
    });
}

// The bytes of the buffer up to its first zero byte.
int64_t LengthToZero(const YBuffer& bytes)
{
    const uint8_t* p = bytes.GetData();
    const int64_t n = bytes.GetSize();
    if (p == nullptr || n <= 0)
        return 0;
    // memchr gives null when there is no zero byte, and then the whole size counts. The bytes 41
    // 42 00 43 give 2.
    const void* zero = std::memchr(p, 0, static_cast<size_t>(n));
    return zero != nullptr ? static_cast<const uint8_t*>(zero) - p : n;
}

// Decodes an 8-bit text byte by byte through the map up to the first zero byte.
template <class Map>
YString Decode8(const YBuffer& bytes, Map map)
{
    YString text;
    const int64_t n = LengthToZero(bytes);
    if (n == 0)
        return text;
    CheckTextLength(n);
    // One byte gives exactly one character, so the room is known beforehand. The length is set
    // only after the characters have been written through the raw pointer.
    text.Reserve(static_cast<int32_t>(n));
    char16_t* out = text.GetWritableChars();
    const uint8_t* p = bytes.GetData();
    for (int64_t i = 0; i < n; ++i)
        out[i] = map(p[i]);
    text.SetLength(static_cast<int32_t>(n));
    return text;
}

// --- line reading --------------------------------------------------------------------------------

// Gathers the characters of a line 64 at a time and appends them in blocks.
class LineGatherer {
public:
    explicit LineGatherer(YString& line) : line(line) {}
    void Put(char16_t c)
    {
        // The block is emptied before the character is stored, not after, so n never passes
        // BlockSize and the 64th character waits until a 65th comes or the caller flushes.
        if (n == BlockSize)
            Flush();
        block[n++] = c;
    }
    // There is no destructor that does this: ReadLine has to call it on every way out, or up to 64
    // characters at the end of the line are lost.
    void Flush()
    {
        if (n > 0)
            line.Append(block, n);
        n = 0;
    }

private:
    static constexpr int32_t BlockSize = 64;
    YString& line;
    char16_t block[BlockSize];
    int32_t n = 0;
};

// The buffer's size as an int32_t, the type of the reader's and writer's counts. A buffer without
// data counts as empty, and a larger one is used only up to INT32_MAX bytes.
int32_t UsableSize(const YBuffer& buffer)
{
    if (buffer.GetData() == nullptr || buffer.GetSize() <= 0)
        return 0;
    return static_cast<int32_t>(std::min<int64_t>(buffer.GetSize(), INT32_MAX));
}

// A reader whose counts do not fit its buffer is taken as holding nothing unread.
void NormaliseReader(TextByteReader& r)
{
    // The owner may have exchanged the buffer or set the counts by hand. Afterwards 0 <= position
    // <= count <= size holds, and the reading loops rely on it when they index the buffer without
    // further checks.
    const int32_t size = UsableSize(r.buffer);
    if (r.count < 0 || r.count > size) {
        r.count = 0;
        r.position = 0;
    } else if (r.position < 0 || r.position > r.count) {
        r.position = r.count;
    }
}

// Reads up to the room behind the first `keep` bytes of the buffer; false when nothing came.
bool ReadInto(TextByteReader& r, int32_t keep)
{
    const int32_t size = UsableSize(r.buffer);
    if (r.source == nullptr || size - keep <= 0)
        return false;
    // The read asks only for what fits behind the kept bytes. The count and position change only
    // after a successful read, so at the end of the source the reader still shows an exhausted
    // buffer and a later call simply tries again.
    const int64_t got = r.source->Read(r.buffer.GetData() + keep, size - keep);
    if (got <= 0)
        return false;
    r.count = keep + static_cast<int32_t>(std::min<int64_t>(got, size - keep));
    r.position = 0;
    return true;
}

// Refills an exhausted buffer with one read; false at the end of the source. (The end is not
// thrown and caught: it comes at the end of every document.)
bool RefillBytes(TextByteReader& r)
{
    return ReadInto(r, 0);
}

// Line reading over bytes that map one to one onto characters.
template <class Map>
bool ReadLine8(TextByteReader& r, YString& line, Map map)
{
    line.Clear();
    LineGatherer gather(line);
    NormaliseReader(r);
    try {
        // Bytes left from the previous call are used up before the source is asked again. A line
        // feed returns from the middle of the buffer with position just behind it, which is where
        // the next line starts.
        while (r.position < r.count || RefillBytes(r)) {
            const uint8_t* p = r.buffer.GetData();
            while (r.position < r.count) {
                const uint8_t b = p[r.position++];
                // Skipped wherever it stands, not only before a line feed: the bytes of "a", 13,
                // "b", 10 give the line "ab". A carriage return alone therefore never ends a line.
                if (b == 13)
                    continue;
                if (b == 10 || b == 0) {
                    gather.Flush();
                    return true;
                }
                gather.Put(map(b));
            }
        }
    } catch (const YException&) {
        // A failing source counts as an exhausted one.
    }
    // Reached only when the source has run out or failed. What was gathered up to then still
    // counts as a line; the flush has to come before the test, since short lines are still in the
    // block.
    gather.Flush();
    return !line.IsEmpty();
}

// --- writing -------------------------------------------------------------------------------------

// Puts bytes into a writer's buffer and hands full buffers to its stream.
class ByteSink {
public:
    explicit ByteSink(TextByteWriter& w) : w(w)
    {
        // A buffer too small for one unit would be overrun: such a writer gets a buffer of its own.
        if (UsableSize(w.buffer) < 2) {
            // The small buffer is about to be replaced, and bytes still waiting in it would
            // vanish.
            if (w.count != 0)
                ThrowException("The text writer's buffer does not hold its bytes.");
            // The new buffer is stored in the writer itself, so it outlives this sink and holds
            // the waiting bytes until the next Write or the owner's final flush.
            w.buffer = YBuffer(4096);
        }
        size = UsableSize(w.buffer);
        if (w.count < 0 || w.count > size)
            ThrowException("The text writer's buffer does not hold its bytes.");
        // Taken after any replacement of the buffer. The pointer is kept for the sink's whole
        // life, so the writer's buffer must not be exchanged while a sink exists.
        data = w.buffer.GetData();
    }
    void Put(uint8_t b)
    {
        // Flushes while one place is still free: a buffer of 4096 bytes goes out at 4095. The test
        // for count > 0 keeps an empty buffer from being flushed.
        if (w.count > 0 && w.count >= size - 1)
            Flush();
        data[w.count++] = b;
    }
    void PutUnit(char16_t u)
    {
        // Both bytes of a unit go into the buffer together, so this sink never splits a unit
        // between two flushes. With 4096 bytes the flush comes at 4094; with a buffer of 2 the
        // count > 0 test lets the first unit in, and the next one flushes it.
        if (w.count > 0 && w.count >= size - 2)
            Flush();
        data[w.count] = static_cast<uint8_t>(u & 0xFF);
        data[w.count + 1] = static_cast<uint8_t>(u >> 8);
        w.count += 2;
    }

private:
    void Flush()
    {
        // Checked only when the buffer has to be emptied, so a writer without a stream can still
        // collect a text that fits its buffer.
        if (w.sink == nullptr)
            ThrowException("The text writer has no stream.", 258);
        w.sink->Write(data, w.count);
        // Reset only after the stream has taken the bytes: if Write throws, they are still counted
        // as waiting.
        w.count = 0;
    }

    TextByteWriter& w;
    uint8_t* data = nullptr;
    int32_t size = 0;
};

// UTF-8 encoding of 16-bit text, unit by unit: a high surrogate waits for its low surrogate;
// unpaired surrogates are dropped.
class Utf8Encoder {
public:
    template <class Out>
    void Put(char16_t c, Out&& out)
    {
        uint32_t code;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // Replaces a high surrogate that is already waiting, which drops the earlier one. One
            // still held when the encoder ends is dropped too.
            held = c;
            return;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) {
            if (held == 0)
                return;
            // Each surrogate carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, which goes out below as F0 9F 98 80.
            code = 0x10000 + ((static_cast<uint32_t>(held) - 0xD800) << 10) + (c - 0xDC00u);
        } else {
            code = c;
        }
        // Also cleared after an ordinary character, so a high surrogate followed by a letter
        // cannot pair with a low surrogate that comes later.
        held = 0;
        // The lead byte tells the length and every further byte carries six bits: U+00E9 becomes
        // C3 A9 and U+20AC becomes E2 82 AC.
        if (code < 0x80) {
            out(static_cast<uint8_t>(code));
        } else if (code < 0x800) {
            out(static_cast<uint8_t>(0xC0 | (code >> 6)));
            out(static_cast<uint8_t>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out(static_cast<uint8_t>(0xE0 | (code >> 12)));
            out(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F)));
            out(static_cast<uint8_t>(0x80 | (code & 0x3F)));
        } else {
            out(static_cast<uint8_t>(0xF0 | (code >> 18)));
            out(static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F)));
            out(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F)));
            out(static_cast<uint8_t>(0x80 | (code & 0x3F)));
        }
    }

private:
    char16_t held = 0;
};

}  // namespace

// --- YCodec ----------------------------------------------------------------------------------------

void YCodec::ReadByteOrderMark(YStream&) const {}

void YCodec::WriteByteOrderMark(YStream&) const {}

// The line feed goes through the virtual Write together with the text, so each codec encodes it in
// its own unit: one byte 0A in the 8-bit codecs and UTF-8, 0A 00 in UTF-16. The caller's text
// stays unchanged because a copy is extended.
void YCodec::WriteLine(TextByteWriter& writer, const YString& text) const
{
    YString copy(text);
    copy.AppendChar(u'\n');
    Write(writer, copy);
}

// --- ASCII -----------------------------------------------------------------------------------------

YString YCodecASCII::GetName() const
{
    return YString("ascii");
}

YString YCodecASCII::Decode(const YBuffer& bytes) const
{
    return Decode8(bytes, [](uint8_t b) { return static_cast<char16_t>(b); });
}

YBuffer YCodecASCII::Encode(const YString& text, bool zeroTerminate) const
{
    YBuffer bytes(text.Length() + (zeroTerminate ? 1 : 0));
    uint8_t* out = bytes.GetData();
    int32_t n = 0;
    ForEachChar(text, [&](char16_t c) {
        // Only characters that do not fit a byte are folded. U+00E9 keeps its accent and goes out
        // as E9, although it has a base letter.
        if (c >= 256)
            c = FoldCharacter(c);
        out[n++] = static_cast<uint8_t>(c & 0xFF);
    });
    if (zeroTerminate)
        out[n] = 0;
    return bytes;
}

bool YCodecASCII::ReadLine(TextByteReader& reader, YString& line) const
{
    return ReadLine8(reader, line, [](uint8_t b) { return static_cast<char16_t>(b); });
}

void YCodecASCII::Write(TextByteWriter& writer, const YString& text) const
{
    ByteSink sink(writer);
    ForEachChar(text, [&](char16_t c) { sink.Put(static_cast<uint8_t>(c & 0xFF)); });
}

// --- UTF-8 -----------------------------------------------------------------------------------------

YString YCodecUTF8::GetName() const
{
    return YString("utf8");
}

YString YCodecUTF8::Decode(const YBuffer& bytes) const
{
    return DecodeUTF8(bytes);
}

YBuffer YCodecUTF8::Encode(const YString& text, bool zeroTerminate) const
{
    return EncodeUTF8(text, zeroTerminate);
}

bool YCodecUTF8::ReadLine(TextByteReader& r, YString& line) const
{
    line.Clear();
    LineGatherer gather(line);
    NormaliseReader(r);
    // The decoding state starts afresh with every line; a sequence the source leaves incomplete
    // gives nothing.
    uint32_t value = 0;
    // The least value that needs a sequence of the length announced by its lead byte; anything
    // below it was encoded longer than necessary.
    uint32_t smallest = 0;
    int pending = 0;
    try {
        while (r.position < r.count || RefillBytes(r)) {
            const uint8_t* p = r.buffer.GetData();
            while (r.position < r.count) {
                const uint8_t b = p[r.position++];
                // Inside a sequence only bytes of the form 10xxxxxx continue it. Any other byte is
                // handled afresh after the fault: C3 41 gives the fault character and then "A",
                // and C3 0A gives the fault character and ends the line.
                if (pending > 0) {
                    if ((b & 0xC0) == 0x80) {
                        value = (value << 6) | (b & 0x3Fu);
                        // The state lives outside both loops, so a sequence may be cut by the end
                        // of the buffer and go on after the refill.
                        if (--pending > 0)
                            continue;
                        // Overlong forms are faults, so C0 8A, which carries the value 10, does
                        // not act as a line feed, nor C0 80 as a zero. The upper bound catches
                        // lead bytes from F4 up that reach beyond U+10FFFF.
                        if (value < smallest || value > 0x10FFFF) {
                            gather.Put(Utf8FaultCharacter);
                        } else if (value >= 0x10000) {
                            // 0x1F600 becomes D83D DE00. The low half needs no subtraction,
                            // because 0x10000 has its low ten bits clear.
                            gather.Put(static_cast<char16_t>(((value - 0x10000) >> 10) + 0xD800));
                            gather.Put(static_cast<char16_t>((value & 0x3FF) + 0xDC00));
                        } else if (value != 0xFEFF) {
                            // U+FEFF is left out wherever it occurs, so a byte-order mark at the
                            // start of a stream does not become part of the first line.
                            gather.Put(static_cast<char16_t>(value));
                        }
                        continue;
                    }
                    // A sequence broken off: the fault, then the byte on its own.
                    gather.Put(Utf8FaultCharacter);
                    pending = 0;
                }
                if (b < 0x80) {
                    if (b == 13)
                        continue;
                    if (b == 10 || b == 0) {
                        gather.Flush();
                        return true;
                    }
                    gather.Put(b);
                } else if (b >= 0xC0 && b <= 0xDF) {
                    value = b & 0x1Fu;
                    smallest = 0x80;
                    pending = 1;
                } else if (b >= 0xE0 && b <= 0xEF) {
                    value = b & 0x0Fu;
                    smallest = 0x800;
                    pending = 2;
                } else if (b >= 0xF0 && b <= 0xF7) {
                    value = b & 0x07u;
                    smallest = 0x10000;
                    pending = 3;
                } else {
                    // Continuation bytes without a lead byte and the bytes F8 to FF land here,
                    // each giving one fault character of its own.
                    gather.Put(Utf8FaultCharacter);
                }
            }
        }
    } catch (const YException&) {
        // A failing source counts as an exhausted one.
    }
    gather.Flush();
    return !line.IsEmpty();
}

void YCodecUTF8::Write(TextByteWriter& writer, const YString& text) const
{
    ByteSink sink(writer);
    // Made anew for each Write, so a surrogate pair must arrive within one text: split over two
    // calls, both halves are dropped.
    Utf8Encoder encoder;
    ForEachChar(text, [&](char16_t c) { encoder.Put(c, [&](uint8_t b) { sink.Put(b); }); });
}

// --- UTF-16 ----------------------------------------------------------------------------------------

YString YCodecUTF16::GetName() const
{
    return YString("utf16");
}

YString YCodecUTF16::Decode(const YBuffer& bytes) const
{
    YString text;
    const uint8_t* p = bytes.GetData();
    if (p == nullptr || bytes.GetSize() < 2)
        return text;
    const int64_t units = bytes.GetSize() / 2;
    int64_t n = 0;
    // The text ends at a unit whose two bytes are both zero. A single zero byte does not end it,
    // as in 41 00 for "A".
    while (n < units && (p[2 * n] | p[2 * n + 1]) != 0)
        ++n;
    if (n == 0)
        return text;
    CheckTextLength(n);
    text.Reserve(static_cast<int32_t>(n));
    char16_t* out = text.GetWritableChars();
    // The unit is put together from its bytes, low byte first, so the result depends neither on
    // the machine's byte order nor on the buffer's alignment.
    for (int64_t i = 0; i < n; ++i)
        out[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    text.SetLength(static_cast<int32_t>(n));
    return text;
}

YBuffer YCodecUTF16::Encode(const YString& text, bool zeroTerminate) const
{
    // Counted in 64 bits, because doubling the length of a very long text could overflow int32_t.
    const int64_t units = int64_t(text.Length()) + (zeroTerminate ? 1 : 0);
    YBuffer bytes(units * 2);
    uint8_t* out = bytes.GetData();
    int64_t n = 0;
    ForEachChar(text, [&](char16_t c) {
        out[n++] = static_cast<uint8_t>(c & 0xFF);
        out[n++] = static_cast<uint8_t>(c >> 8);
    });
    if (zeroTerminate) {
        out[n++] = 0;
        out[n++] = 0;
    }
    return bytes;
}

void YCodecUTF16::ReadByteOrderMark(YStream& stream) const
{
    uint8_t first = 0;
    uint8_t second = 0;
    // Asking for one byte at a time means a read that returns fewer bytes than wanted cannot be
    // mistaken for half a mark. Both bytes are consumed even when the mark then turns out wrong.
    if (stream.Read(&first, 1) != 1)
        ThrowStreamReadError();
    if (stream.Read(&second, 1) != 1)
        ThrowStreamReadError();
    if (first != 0xFF || second != 0xFE)
        ThrowException("Invalid UTF8 header.");
}

void YCodecUTF16::WriteByteOrderMark(YStream& stream) const
{
    const uint8_t first = 0xFF;
    const uint8_t second = 0xFE;
    stream.Write(&first, 1);
    stream.Write(&second, 1);
}

bool YCodecUTF16::ReadLine(TextByteReader& r, YString& line) const
{
    line.Clear();
    LineGatherer gather(line);
    NormaliseReader(r);
    try {
        for (;;) {
            if (r.count - r.position < 2) {
                // A byte left over goes to the start, and the buffer is refilled behind it until
                // a whole unit is there.
                const int32_t kept = r.count - r.position;
                // An odd number of bytes in the buffer leaves half a unit. It moves to the front
                // before the refill, which would otherwise overwrite it.
                if (kept == 1)
                    r.buffer.GetData()[0] = r.buffer.GetData()[r.position];
                r.count = kept;
                r.position = 0;
                bool more = true;
                // One read may bring a single byte: from an empty buffer the first pass can give a
                // count of 1, and the second then reads behind that byte. If the source ends
                // there, the odd byte yields no character.
                while (more && r.count < 2)
                    more = ReadInto(r, r.count);
                if (!more)
                    break;
            }
            const uint8_t* p = r.buffer.GetData();
            while (r.count - r.position >= 2) {
                const char16_t u = static_cast<char16_t>(p[r.position] | (p[r.position + 1] << 8));
                r.position += 2;
                if (u == 13)
                    continue;
                if (u == 10 || u == 0) {
                    gather.Flush();
                    return true;
                }
                gather.Put(u);
            }
        }
    } catch (const YException&) {
        // A failing source counts as an exhausted one.
    }
    gather.Flush();
    return !line.IsEmpty();
}

void YCodecUTF16::Write(TextByteWriter& writer, const YString& text) const
{
    ByteSink sink(writer);
    ForEachChar(text, [&](char16_t c) { sink.PutUnit(c); });
}

// --- code pages ------------------------------------------------------------------------------------

CodePageReverseMap::CodePageReverseMap(const char16_t (&upper)[128])
{
    // The destructor does not run for an object whose constructor threw, so heap arrays already
    // attached to buckets have to be freed here.
    try {
        for (int32_t i = 0; i < 128; ++i)
            Insert(upper[i], static_cast<uint8_t>(128 + i));
    } catch (...) {
        for (Bucket& b : buckets)
            if (b.entries != b.room)
                std::free(b.entries);
        throw;
    }
}

CodePageReverseMap::~CodePageReverseMap()
{
    for (Bucket& b : buckets)
        if (b.entries != b.room)
            std::free(b.entries);
}

void CodePageReverseMap::Insert(char16_t c, uint8_t byte)
{
    // The low five bits spread neighbouring characters over the buckets: U+20AC falls into bucket
    // 12, as do U+00CC and U+00EC.
    Bucket& b = buckets[c & 31];
    if (b.count == b.capacity) {
        int32_t capacity = 1;
        // Finds the smallest power of two above the count, so a full bucket of 4 grows to 8 and
        // then to 16. The old array is freed only if it came from malloc; the first growth copies
        // out of the bucket's own room.
        while (capacity <= b.count)
            capacity <<= 1;
        auto* grown = static_cast<Entry*>(std::malloc(sizeof(Entry) * static_cast<size_t>(capacity)));
        if (grown == nullptr)
            throw std::bad_alloc();
        std::memcpy(grown, b.entries, sizeof(Entry) * static_cast<size_t>(b.count));
        if (b.entries != b.room)
            std::free(b.entries);
        b.entries = grown;
        b.capacity = capacity;
    }
    // After the entries of the same character: equal characters keep their byte order.
    int32_t at = b.count;
    // Searches from the end for the insertion point. Find depends on this order, as its bisection
    // would miss characters in an unsorted bucket.
    while (at > 0 && b.entries[at - 1].character > c)
        --at;
    std::memmove(b.entries + at + 1, b.entries + at, sizeof(Entry) * static_cast<size_t>(b.count - at));
    b.entries[at] = Entry{c, byte};
    ++b.count;
}

bool CodePageReverseMap::Find(char16_t c, uint8_t& byte) const noexcept
{
    const Bucket& b = buckets[c & 31];
    int32_t low = 0;
    // An empty bucket gives -1, so the loop is not entered and the character is reported as
    // absent.
    int32_t high = b.count - 1;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        const uint16_t k = b.entries[mid].character;
        if (k == c) {
            byte = b.entries[mid].byte;
            return true;
        }
        if (k < c)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return false;
}

YString YCodecCodePage::GetName() const
{
    return YString::FromLiteral(table->name);
}

YString YCodecCodePage::Decode(const YBuffer& bytes) const
{
    const char16_t* upper = table->upper;
    return Decode8(bytes, [upper](uint8_t b) { return b < 0x80 ? static_cast<char16_t>(b) : upper[b - 0x80]; });
}

// The first load lets later calls pass without the lock. The second, under the lock, catches a
// thread that built the map in the meantime. If building throws, the slot stays null and the next
// call tries again. The reference holds until ClearCodePageTables runs.
const CodePageReverseMap& YCodecCodePage::GetReverseMap() const
{
    CodecRegistry& registry = GetRegistry();
    std::atomic<CodePageReverseMap*>& slot = registry.reverse[index];
    if (CodePageReverseMap* map = slot.load(std::memory_order_acquire))
        return *map;
    std::lock_guard<std::mutex> guard(registry.lock);
    CodePageReverseMap* map = slot.load(std::memory_order_relaxed);
    if (map == nullptr) {
        map = new CodePageReverseMap(table->upper);
        slot.store(map, std::memory_order_release);
    }
    return *map;
}

YBuffer YCodecCodePage::Encode(const YString& text, bool zeroTerminate) const
{
    const CodePageReverseMap& map = GetReverseMap();
    // Each character gives at most one byte, so the text's length is an upper bound.
    YBuffer bytes(text.Length() + (zeroTerminate ? 1 : 0));
    uint8_t* out = bytes.GetData();
    int32_t n = 0;
    ForEachChar(text, [&](char16_t c) {
        uint8_t byte;
        if (c < 0x80)
            out[n++] = static_cast<uint8_t>(c);
        else if (map.Find(c, byte))
            out[n++] = byte;
    });
    if (zeroTerminate)
        out[n++] = 0;
    // Dropped characters leave unused bytes at the end, which are cut off so that the size is
    // exactly what was written, including the zero byte if wanted.
    if (n < bytes.GetSize())
        bytes.Resize(n);
    return bytes;
}

bool YCodecCodePage::ReadLine(TextByteReader& reader, YString& line) const
{
    const char16_t* upper = table->upper;
    return ReadLine8(reader, line,
                     [upper](uint8_t b) { return b < 0x80 ? static_cast<char16_t>(b) : upper[b - 0x80]; });
}

void YCodecCodePage::Write(TextByteWriter& writer, const YString& text) const
{
    const CodePageReverseMap& map = GetReverseMap();
    ByteSink sink(writer);
    ForEachChar(text, [&](char16_t c) {
        uint8_t byte;
        if (c < 0x80)
            sink.Put(static_cast<uint8_t>(c));
        else if (map.Find(c, byte))
            sink.Put(byte);
    });
}

// --- the registry ----------------------------------------------------------------------------------

const YCodecASCII& GetASCIICodec() noexcept
{
    return asciiCodec;
}
const YCodecUTF8& GetUTF8Codec() noexcept
{
    return utf8Codec;
}
const YCodecUTF16& GetUTF16Codec() noexcept
{
    return utf16Codec;
}

const YCodecCodePage& GetCodePageCodec(int32_t index)
{
    if (index < 0 || index >= CodePageCount)
        ThrowFormatted(0, "There is no code page {0}.", index);
    return codePageCodecs[static_cast<size_t>(index)];
}

const YCodec& GetCodecByName(const YString& name)
{
    // The fixed names are settled first, so asking for ASCII or a Unicode codec neither creates
    // the registry nor fills the map.
    if (name.IsEmpty())
        return asciiCodec;
    if (name.EqualsNoCase(YString("utf8")) || name.EqualsNoCase(YString("utf-8")))
        return utf8Codec;
    if (name.EqualsNoCase(YString("utf16")) || name.EqualsNoCase(YString("utf-16")))
        return utf16Codec;
    CodecRegistry& registry = GetRegistry();
    if (!registry.mapFilled.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(registry.lock);
        // Tested again under the lock, since another thread may have filled the map while this one
        // waited.
        if (!registry.mapFilled.load(std::memory_order_relaxed)) {
            for (const YCodecCodePage& codec : codePageCodecs) {
                const CodePageTable& table = codec.GetTable();
                registry.map.Insert(YString::FromLiteral(table.name), &codec);
                for (const char* alias : table.aliases) {
                    if (alias == nullptr)
                        break;
                    registry.map.Insert(YString::FromLiteral(alias), &codec);
                }
            }
            // Set only after the last name is in: a thread that sees true searches the map without
            // the lock and must find it complete.
            registry.mapFilled.store(true, std::memory_order_release);
        }
    }
    if (const YCodecCodePage* codec = registry.map.Find(name))
        return *codec;
    ThrowFormatted(0, "No codec found for encoding {0}.", name);
}

void ClearCodePageTables()
{
    // Without a registry nothing was ever built, and creating one just to empty it would be
    // pointless during tear-down.
    CodecRegistry* registry = registryInstance.load(std::memory_order_acquire);
    if (registry == nullptr)
        return;
    std::lock_guard<std::mutex> guard(registry->lock);
    // The flag falls before the map is emptied, so the next lookup by a code page name fills it
    // again. The codecs themselves are constants, and references to them stay valid.
    registry->mapFilled.store(false, std::memory_order_release);
    registry->map.Clear();
    for (std::atomic<CodePageReverseMap*>& slot : registry->reverse)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
}

bool IsCodePageMapFilled() noexcept
{
    CodecRegistry* registry = registryInstance.load(std::memory_order_acquire);
    return registry != nullptr && registry->mapFilled.load(std::memory_order_acquire);
}

// An index out of range answers false here, whereas GetCodePageCodec throws for it.
bool HasCodePageReverseMap(int32_t index) noexcept
{
    CodecRegistry* registry = registryInstance.load(std::memory_order_acquire);
    if (registry == nullptr || index < 0 || index >= CodePageCount)
        return false;
    return registry->reverse[index].load(std::memory_order_acquire) != nullptr;
}
