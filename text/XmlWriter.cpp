#include "text/XmlWriter.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>

#include <emmintrin.h>
// GCC 12's AVX-512 headers fill unused lanes from a self-initialised variable, which its
// uninitialised-use warning flags wherever the intrinsics are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "core/CompressionStream.h"
#include "core/ProcessorInfo.h"
#include "core/UnitLanes256.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YStream.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"

namespace {

// The 512-bit kernels are compiled for AVX-512 on their own and only run where the processor
// has it (HasWideTextKernels), the 256-bit ones likewise for AVX2 (HasAvx2TextKernels); the rest
// of the program stays x86-64 baseline.
#define WIDE_TEXT_KERNEL                                                                                               \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt,lzcnt")))

constexpr int32_t MaximumIndent = 32;
constexpr int32_t WrapColumn = 60;

// How the one-pass escaping sees the ASCII characters: 0 as they are, 1 through their entity's
// reference (from the entity list), 2 a space (where values may be wrapped).
struct EscapeKinds {
    struct Reference {
        char text[8];
        int32_t length;
    };
    uint8_t kind[128] = {};
    Reference reference[128] = {};
    EscapeKinds()
    {
        kind[0x20] = 2;
        const XmlEntity* entities = XmlEntityTable::GetEntities();
        for (int32_t e = 0; e < XmlEntityTable::EntityCount; ++e) {
            const XmlEntity& entity = entities[e];
            Reference& r = reference[entity.character];
            r.text[0] = '&';
            std::memcpy(r.text + 1, entity.name, static_cast<size_t>(entity.nameLength));
            r.text[1 + entity.nameLength] = ';';
            r.length = entity.nameLength + 2;
            kind[entity.character] = 1;
        }
    }
};
const EscapeKinds escapeKinds;

// Sixteen characters handled at once with SSE2 (the x86-64 baseline): the escaping finds the
// first character of a block that needs the full path and writes the others (ASCII, two- and
// three-byte characters) without a test per character.
static_assert(std::endian::native == std::endian::little, "the lane writes store the first byte lowest");

constexpr int32_t LaneCount = 16;

// Sixteen characters classified: the low byte of each, and one bit per lane (lane 0 lowest) for
// the characters of 0x80 or more, for those that always take the full path (entity characters
// and surrogates) and for the spaces.
struct LaneBlock {
    __m128i low;
    uint32_t nonAscii;
    uint32_t stop;
    uint32_t space;
};

template <class C>
inline LaneBlock ClassifyLanes(const C* p) noexcept
{
    LaneBlock block;
    uint32_t surrogate = 0;
    if constexpr (sizeof(C) == 2) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        const __m128i lowMask = _mm_set1_epi16(0x00FF);
        block.low = _mm_packus_epi16(_mm_and_si128(a, lowMask), _mm_and_si128(b, lowMask));
        const __m128i high = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        const uint32_t highZero = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_setzero_si128())));
        block.nonAscii = (static_cast<uint32_t>(_mm_movemask_epi8(block.low)) | ~highZero) & 0xFFFF;
        surrogate = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
            _mm_and_si128(high, _mm_set1_epi8(static_cast<char>(0xF8))), _mm_set1_epi8(static_cast<char>(0xD8)))));
    } else {
        block.low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        block.nonAscii = static_cast<uint32_t>(_mm_movemask_epi8(block.low));
    }
    const __m128i v = block.low;
    // '&' and '\'' differ in the lowest bit, '<' and '>' in the next.
    const __m128i entity = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))), _mm_set1_epi8('&')),
                     _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFD))), _mm_set1_epi8('<'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    // A character beyond ASCII whose low byte equals an entity character is not one.
    block.stop = (static_cast<uint32_t>(_mm_movemask_epi8(entity)) & ~block.nonAscii) | surrogate;
    block.space = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))) & ~block.nonAscii;
    return block;
}

// Writes the characters of lanes [first, end) of a classified block (its characters at chars)
// that hold no entity character and no surrogate, as UTF-8. The ASCII characters go out sixteen
// bytes at a time, so up to 16 bytes past the result may be overwritten.
template <class C>
inline uint8_t* PutPlainLanes(uint8_t* out, const C* chars, const LaneBlock& block, int first, int end) noexcept
{
    uint32_t nonAscii = block.nonAscii & ((uint32_t(1) << end) - 1) & (~uint32_t(0) << first);
    uint64_t halves[2];
    std::memcpy(halves, &block.low, sizeof halves);
    const unsigned __int128 ascii = (static_cast<unsigned __int128>(halves[1]) << 64) | halves[0];
    // One branch for each character beyond ASCII, none on the length of its sequence.
    int done = first;
    while (nonAscii != 0) {
        const int lane = std::countr_zero(nonAscii);
        const unsigned __int128 run = ascii >> (8 * done);
        std::memcpy(out, &run, sizeof run);
        out += lane - done;
        const uint32_t c = static_cast<std::make_unsigned_t<C>>(chars[lane]);
        const uint32_t two = 0x80C0u | (c >> 6) | ((c & 0x3F) << 8);
        const uint32_t three = 0x8080E0u | (c >> 12) | (((c >> 6) & 0x3F) << 8) | ((c & 0x3F) << 16);
        const uint32_t big = c >= 0x800 ? 1 : 0;
        const uint32_t bytes = two ^ ((two ^ three) & (0u - big));
        std::memcpy(out, &bytes, sizeof bytes);
        out += 2 + big;
        done = lane + 1;
        nonAscii &= nonAscii - 1;
    }
    // The rest, perhaps nothing (done is end; at 16 the bytes written then do not count).
    const unsigned __int128 run = ascii >> (8 * (done & (LaneCount - 1)));
    std::memcpy(out, &run, sizeof run);
    return out + (end - done);
}

// The two or three bytes of a character from 0x80 to 0xFFFF (no surrogate) in the low bytes,
// and their count.
inline uint32_t WideBytes(uint32_t c, uint32_t& count) noexcept
{
    const uint32_t two = 0x80C0u | (c >> 6) | ((c & 0x3F) << 8);
    const uint32_t three = 0x8080E0u | (c >> 12) | (((c >> 6) & 0x3F) << 8) | ((c & 0x3F) << 16);
    const uint32_t big = c >= 0x800 ? 1 : 0;
    count = 2 + big;
    return two ^ ((two ^ three) & (0u - big));
}

// Writes eight characters without entity characters and surrogates: ascii holds their low bytes,
// nonAscii one bit per character of 0x80 or more. Most halves of a block hold at most one such
// character, and those go without a branch on the data. Up to 8 bytes past the result may be
// overwritten.
template <class C>
inline uint8_t* PutPlainHalf(uint8_t* out, const C* chars, uint64_t ascii, uint32_t nonAscii) noexcept
{
    if ((nonAscii & (nonAscii - 1)) == 0) {
        const int lane = std::countr_zero(nonAscii | 0x100);  // 8 when there is none
        const int real = lane < 8 ? 1 : 0;
        std::memcpy(out, &ascii, sizeof ascii);
        out += lane;
        uint32_t count;
        const uint32_t bytes = WideBytes(static_cast<std::make_unsigned_t<C>>(chars[lane & 7]), count);
        std::memcpy(out, &bytes, sizeof bytes);
        out += static_cast<int>(count) * real;
        const uint64_t rest = (ascii >> (8 * (lane & 7))) >> 8;
        std::memcpy(out, &rest, sizeof rest);
        return out + (7 - lane) * real;
    }
    int done = 0;
    while (nonAscii != 0) {
        const int lane = std::countr_zero(nonAscii);
        const uint64_t run = ascii >> (8 * done);
        std::memcpy(out, &run, sizeof run);
        out += lane - done;
        uint32_t count;
        const uint32_t bytes = WideBytes(static_cast<std::make_unsigned_t<C>>(chars[lane]), count);
        std::memcpy(out, &bytes, sizeof bytes);
        out += count;
        done = lane + 1;
        nonAscii &= nonAscii - 1;
    }
    const uint64_t run = (ascii >> (4 * done)) >> (4 * done);
    std::memcpy(out, &run, sizeof run);
    return out + (8 - done);
}

// A whole classified block without stops.
template <class C>
inline uint8_t* PutPlainBlock(uint8_t* out, const C* chars, const LaneBlock& block) noexcept
{
    if (block.nonAscii == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block.low);
        return out + LaneCount;
    }
    uint64_t halves[2];
    std::memcpy(halves, &block.low, sizeof halves);
    out = PutPlainHalf(out, chars, halves[0], block.nonAscii & 0xFF);
    return PutPlainHalf(out, chars + 8, halves[1], block.nonAscii >> 8);
}

// For the 256-bit escaping: four characters below 0x10000 (no surrogate), each as its one to
// three UTF-8 bytes in the low bytes of a 32-bit lane, packed together. The index holds two bits
// a lane (lane 0 lowest): its byte count less one. Entry k is the byte shuffle that keeps the
// real bytes in order, and their count.
struct Utf8LanePacks {
    alignas(16) uint8_t shuffle[256][16];
    uint8_t length[256];
    constexpr Utf8LanePacks() : shuffle{}, length{}
    {
        for (int index = 0; index < 256; ++index) {
            int put = 0;
            for (int lane = 0; lane < 4; ++lane) {
                const int bytes = ((index >> (2 * lane)) & 3) + 1;
                for (int b = 0; b < bytes && put < 16; ++b)
                    shuffle[index][put++] = static_cast<uint8_t>(4 * lane + b);
            }
            length[index] = static_cast<uint8_t>(put);
            for (int rest = put; rest < 16; ++rest)
                shuffle[index][rest] = 0x80;
        }
    }
};
constexpr Utf8LanePacks utf8LanePacks;

// Tabs for the indentation, copied as one fixed-size block.
constexpr int32_t TabBlock = 40;
static_assert(TabBlock >= MaximumIndent + 1, "a value is indented at most one tab deeper than the deepest tag");
struct TabText {
    char tabs[TabBlock];
    constexpr TabText() : tabs()
    {
        for (char& t : tabs)
            t = '\t';
    }
};
constexpr TabText tabText;

// The output channel: text encoded as UTF-8 straight into a byte buffer that goes to the stream
// whenever it fills, so the stream sees few, large writes. A high surrogate that its low half does
// not follow within the same piece is dropped, and so is a lone low surrogate.
class XmlOutput {
public:
    static constexpr size_t BufferSize = 65536;

    explicit XmlOutput(YStream& target) : stream(target)
    {
        // A memory stream that is being appended to gets the bytes straight into its block
        // (the buffer is its room past the end), which saves copying the document once. Only
        // the plain type: a derived stream may do more in Write.
        if (typeid(target) == typeid(YMemoryStream)) {
            YMemoryStream& m = static_cast<YMemoryStream&>(target);
            if (!m.IsBorrowed() && m.GetPosition() == m.GetLength())
                memory = &m;
        }
        if (memory != nullptr) {
            memory->Reserve(memory->GetLength() + static_cast<int64_t>(BufferSize));
            buffer = memory->GetData() + memory->GetLength();
        } else {
            ownBuffer.reset(new uint8_t[BufferSize]);
            buffer = ownBuffer.get();
        }
    }
    XmlOutput(const XmlOutput&) = delete;
    XmlOutput& operator=(const XmlOutput&) = delete;

    void Flush()
    {
        if (used > 0) {
            const size_t n = used;
            used = 0;
            if (memory != nullptr) {
                // The stream takes the bytes as a Write would (length and position at their end).
                const int64_t end = memory->GetLength() + static_cast<int64_t>(n);
                memory->SetSize(end);
                memory->Seek(end, YStream::FromStart);
                memory->Reserve(end + static_cast<int64_t>(BufferSize));
                buffer = memory->GetData() + end;
            } else {
                stream.Write(buffer, static_cast<int64_t>(n));
            }
        }
    }

    void PutByte(uint8_t b)
    {
        if (used == BufferSize)
            Flush();
        buffer[used++] = b;
    }
    void PutAscii(const char* text, size_t n)
    {
        if (n <= BufferSize - used) {
            // The usual case, a few bytes of markup: a fixed-size copy once inlined.
            std::memcpy(buffer + used, text, n);
            used += n;
            return;
        }
        while (n > 0) {
            if (used == BufferSize)
                Flush();
            const size_t k = std::min(n, BufferSize - used);
            std::memcpy(buffer + used, text, k);
            used += k;
            text += k;
            n -= k;
        }
    }
    template <size_t N>
    void PutLiteral(const char (&text)[N])
    {
        PutAscii(text, N - 1);
    }
    // n bytes (at most CachedNameBytes) from text, which holds CachedNameBytes bytes: one
    // fixed-size copy.
    static constexpr size_t CachedNameBytes = 48;
    void PutCachedName(const uint8_t* text, size_t n)
    {
        if (used + CachedNameBytes > BufferSize)
            Flush();
        std::memcpy(buffer + used, text, CachedNameBytes);
        used += n;
    }
    // The UTF-8 bytes of a name into bytes (room for 3 bytes a unit); returns their count, or -1
    // for a name with a surrogate (left to PutText).
    template <class S>
    static int32_t EncodeName(const S& name, uint8_t* bytes) noexcept
    {
        return name.Visit([&](const auto* chars, int32_t n) {
            uint8_t* out = bytes;
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t c =
                    static_cast<std::make_unsigned_t<std::remove_cv_t<std::remove_pointer_t<decltype(chars)>>>>(
                        chars[i]);
                if (c >= 0xD800 && c <= 0xDFFF)
                    return int32_t(-1);
                if (c < 0x80) {
                    *out++ = static_cast<uint8_t>(c);
                } else if (c < 0x800) {
                    out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
                    out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
                    out += 2;
                } else {
                    out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
                    out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
                    out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
                    out += 3;
                }
            }
            return static_cast<int32_t>(out - bytes);
        });
    }

    // n tabs, n at most TabBlock.
    void PutTabs(int32_t n)
    {
        if (used + TabBlock > BufferSize)
            Flush();
        std::memcpy(buffer + used, tabText.tabs, TabBlock);
        used += static_cast<size_t>(n);
    }

    // 8-bit text: each byte is the character of the same code.
    void PutLatin1(const char* text, size_t n)
    {
        if (2 * n <= BufferSize - used) {
            // The usual case, a short name: no test for room per character.
            uint8_t* out = buffer + used;
            for (size_t i = 0; i < n; ++i) {
                const uint8_t c = static_cast<uint8_t>(text[i]);
                if (c < 0x80) {
                    *out++ = c;
                } else {
                    out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
                    out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
                    out += 2;
                }
            }
            used = static_cast<size_t>(out - buffer);
            return;
        }
        for (size_t i = 0; i < n; ++i) {
            if (used + 2 > BufferSize)
                Flush();
            const uint8_t c = static_cast<uint8_t>(text[i]);
            if (c < 0x80) {
                buffer[used++] = c;
            } else {
                buffer[used++] = static_cast<uint8_t>(0xC0 | (c >> 6));
                buffer[used++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            }
        }
    }

    void PutWide(const char16_t* text, size_t n)
    {
        size_t i = 0;
        while (i < n) {
            if (used + 16 > BufferSize)
                Flush();
            // Plain characters: as many as the buffer takes, without further tests.
            size_t room = (BufferSize - used) - 4;
            uint8_t* out = buffer + used;
            while (i < n && room > 0 && text[i] < 0x80) {
                *out++ = static_cast<uint8_t>(text[i++]);
                --room;
            }
            used = static_cast<size_t>(out - buffer);
            if (i >= n)
                break;
            if (room == 0)
                continue;
            const uint32_t c = text[i++];
            if (c < 0x80) {
                buffer[used++] = static_cast<uint8_t>(c);
            } else if (c < 0x800) {
                buffer[used++] = static_cast<uint8_t>(0xC0 | (c >> 6));
                buffer[used++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDBFF) {
                if (i < n && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
                    const uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i]) - 0xDC00);
                    ++i;
                    buffer[used++] = static_cast<uint8_t>(0xF0 | (cp >> 18));
                    buffer[used++] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
                    buffer[used++] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
                    buffer[used++] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                }
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                // a low surrogate without its high half
            } else {
                buffer[used++] = static_cast<uint8_t>(0xE0 | (c >> 12));
                buffer[used++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
                buffer[used++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            }
        }
    }

    // Hands the bytes before out to the stream and returns where writing goes on, with limit the
    // last place from which room bytes still fit (the buffer may have moved).
    uint8_t* FlushFrom(uint8_t* out, uint8_t*& limit, size_t room)
    {
        used = static_cast<size_t>(out - buffer);
        Flush();
        limit = buffer + BufferSize - room;
        return buffer;
    }

    // A text broken into lines starts on a line of its own: the tabs of its indentation.
    uint8_t* OpenTextLine(uint8_t* out, uint8_t*& limit, size_t room, int32_t valueIndent)
    {
        if (out > limit)
            out = FlushFrom(out, limit, room);
        std::memcpy(out, tabText.tabs, TabBlock);
        return out + valueIndent;
    }

    // Writes the character text[i] that stopped a run (an entity character, a surrogate or a
    // space that ends the line) and steps past it; out has room for what it writes.
    template <class C>
    [[gnu::always_inline]] static inline void PutStop(const C* text, size_t& i, size_t n, uint8_t*& out,
                                                      int64_t& column, bool& lineOpen, int32_t valueIndent) noexcept
    {
        const uint32_t c = static_cast<std::make_unsigned_t<C>>(text[i++]);
        if (c < 0x80) {
            if (escapeKinds.kind[c] == 2) {
                // The line is long enough: the space ends it; the next character opens the
                // next line.
                *out++ = '\n';
                column = 0;
                if (i < n) {
                    std::memcpy(out, tabText.tabs, TabBlock);
                    out += valueIndent;
                } else {
                    lineOpen = false;
                }
            } else {
                const EscapeKinds::Reference& r = escapeKinds.reference[c];
                std::memcpy(out, r.text, 8);
                out += r.length;
                column += r.length;
            }
            return;
        }
        ++column;
        if (c < 0x800) {
            out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
            out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            out += 2;
        } else if (c >= 0xD800 && c <= 0xDBFF) {
            if (i < n && static_cast<uint32_t>(text[i]) >= 0xDC00 && static_cast<uint32_t>(text[i]) <= 0xDFFF) {
                const uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i]) - 0xDC00);
                ++i;
                ++column;
                out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
                out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
                out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
                out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                out += 4;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            // a low surrogate without its high half is dropped
        } else {
            out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
            out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            out += 3;
        }
    }

    // The text escaped (each of the six entity characters as its reference) and encoded in one
    // pass. With a value indentation of 0 or more, the text is broken into lines: a space found
    // 60 or more escaped characters after the start of a line ends that line (the space itself
    // is dropped), and each line starts with that many tabs. A line ends with a line feed.
    //
    // The characters before the first entity character, surrogate or space that ends the line
    // go out sixteen at a time through the lanes; that character takes the full path. The value
    // indentation is at most MaximumIndent + 1 (the tabs are one fixed-size copy).
    template <class C>
    void PutEscaped(const C* text, size_t n, int32_t valueIndent)
    {
        if constexpr (std::is_same_v<C, char16_t>) {
            if (HasWideTextKernels()) {
                PutEscapedWide(text, n, valueIndent);
                return;
            }
            if (HasAvx2TextKernels()) {
                PutEscapedAvx2(text, n, valueIndent);
                return;
            }
        }
        const bool wrap = valueIndent >= 0;
        bool lineOpen = !wrap;  // the tabs of the current line are written
        int64_t column = 0;     // escaped characters on the current line
        const int64_t wrapAt = wrap ? WrapColumn : INT64_MAX;
        uint8_t* out = buffer + used;
        // Room for the most one character or one block writes: a line feed and the tabs of the
        // next line, or sixteen three-byte characters and the lanes' overrun.
        uint8_t* limit = buffer + BufferSize - 128;
        if (wrap && n > 0) {
            out = OpenTextLine(out, limit, 128, valueIndent);
            lineOpen = true;
        }
        size_t i = 0;
        while (i < n) {
            if (out > limit)
                out = FlushFrom(out, limit, 128);
            // Whole blocks far enough from the wrap column that their spaces stay plain, and
            // without a stop: the tight loop.
            while (n - i >= static_cast<size_t>(LaneCount) && wrapAt - column >= LaneCount && out <= limit) {
                const LaneBlock block = ClassifyLanes(text + i);
                if (block.stop != 0)
                    break;
                out = PutPlainBlock(out, text + i, block);
                i += LaneCount;
                column += LaneCount;
            }
            if (out > limit)
                continue;
            // Sixteen characters; the last ones of a text as the end of the block that ends with
            // the text (lanes from `first` on), or of a zero-padded copy when the text is shorter.
            // Every character before the first stop counts one column, so a space in lane k
            // ends the line when column + k reaches the wrap column.
            const size_t remaining = n - i;
            const C* base = text + i;
            int first = 0;
            C padded[LaneCount];
            if (remaining < static_cast<size_t>(LaneCount)) {
                if (n >= static_cast<size_t>(LaneCount)) {
                    first = LaneCount - static_cast<int>(remaining);
                    base = text + n - LaneCount;
                } else {
                    std::memset(padded, 0, sizeof padded);
                    std::memcpy(padded, base, remaining * sizeof(C));
                    base = padded;
                }
            }
            const LaneBlock block = ClassifyLanes(base);
            uint32_t stop = block.stop >> first;
            // Spaces from lane wrapAt - column on end the line (none when that is 32 or more).
            const int spacesFrom = static_cast<int>(std::clamp<int64_t>(wrapAt - column, 0, 32));
            stop |= (block.space >> first) & static_cast<uint32_t>(uint64_t(0xFFFFFFFF) << spacesFrom);
            int lanes = stop != 0 ? std::countr_zero(stop) : LaneCount;
            if (static_cast<size_t>(lanes) > remaining)
                lanes = static_cast<int>(remaining);
            out = PutPlainLanes(out, base, block, first, first + lanes);
            i += static_cast<size_t>(lanes);
            column += lanes;
            if (i == n || lanes == LaneCount)
                continue;
            // text[i] stops the run.
            if (out > limit)
                out = FlushFrom(out, limit, 128);
            PutStop(text, i, n, out, column, lineOpen, valueIndent);
        }
        used = static_cast<size_t>(out - buffer);
        if (wrap && lineOpen)
            PutByte('\n');
    }

    // PutEscaped for 16-bit text with AVX-512: 32 units a step. The units before the first stop
    // (as in PutEscaped) go out in one pass: a block of ASCII narrowed to bytes, otherwise each
    // unit widened to its one to three UTF-8 bytes in a 32-bit lane and the unused bytes
    // squeezed out. The stop itself takes the common path.
    WIDE_TEXT_KERNEL void PutEscapedWide(const char16_t* text, size_t n, int32_t valueIndent)
    {
        const bool wrap = valueIndent >= 0;
        bool lineOpen = !wrap;
        int64_t column = 0;
        const int64_t wrapAt = wrap ? WrapColumn : INT64_MAX;
        uint8_t* out = buffer + used;
        // A step writes at most 48 + 64 bytes (two squeezed halves, each stored whole), then a
        // stop at most a line feed and the tabs of the next line.
        uint8_t* limit = buffer + BufferSize - 192;
        if (wrap && n > 0) {
            out = OpenTextLine(out, limit, 192, valueIndent);
            lineOpen = true;
        }
        const __m512i ascii = _mm512_set1_epi16(0x80);
        const __m512i threeBytes = _mm512_set1_epi16(0x800);
        const __m512i surrogateBits = _mm512_set1_epi16(static_cast<int16_t>(0xF800));
        const __m512i surrogateBase = _mm512_set1_epi16(static_cast<int16_t>(0xD800));
        const __m512i notBit0 = _mm512_set1_epi16(static_cast<int16_t>(0xFFFE));
        const __m512i notBit1 = _mm512_set1_epi16(static_cast<int16_t>(0xFFFD));
        size_t i = 0;
        while (i < n) {
            if (out > limit)
                out = FlushFrom(out, limit, 192);
            const size_t remaining = n - i;
            __m512i v;
            uint32_t valid = ~uint32_t(0);
            if (remaining >= 32) {
                v = _mm512_loadu_si512(text + i);
            } else {
                valid = _bzhi_u32(valid, static_cast<uint32_t>(remaining));
                v = _mm512_maskz_loadu_epi16(valid, text + i);
            }
            const uint32_t nonAscii = _mm512_cmpge_epu16_mask(v, ascii);
            // '&' and '\'' differ in the lowest bit, '<' and '>' in the next.
            uint32_t stop = _mm512_cmpeq_epi16_mask(_mm512_and_si512(v, notBit0), _mm512_set1_epi16('&')) |
                            _mm512_cmpeq_epi16_mask(_mm512_and_si512(v, notBit1), _mm512_set1_epi16('<')) |
                            _mm512_cmpeq_epi16_mask(v, _mm512_set1_epi16('"')) |
                            _mm512_cmpeq_epi16_mask(v, _mm512_set1_epi16('\n')) |
                            _mm512_cmpeq_epi16_mask(_mm512_and_si512(v, surrogateBits), surrogateBase);
            // Spaces from lane wrapAt - column on end the line (none when that is 32 or more).
            const int64_t spacesFrom = wrapAt - column;
            if (spacesFrom < 32) {
                const uint32_t space = _mm512_cmpeq_epi16_mask(v, _mm512_set1_epi16(' '));
                stop |= space & (~uint32_t(0) << std::max<int64_t>(spacesFrom, 0));
            }
            const uint32_t lanes = _tzcnt_u32(stop | ~valid);  // 32 when neither
            // A whole block on its own branch: the next load's address then need not wait for
            // this block's classification.
            if (lanes == 32) {
                if (nonAscii == 0) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi16_epi8(v));
                    out += 32;
                } else {
                    const uint32_t big = _mm512_cmpge_epu16_mask(v, threeBytes);
                    out = PutWideHalf(out, _mm512_castsi512_si256(v), nonAscii & 0xFFFF, big & 0xFFFF, 16);
                    out = PutWideHalf(out, _mm512_extracti64x4_epi64(v, 1), nonAscii >> 16, big >> 16, 16);
                }
                i += 32;
                column += 32;
                continue;
            }
            const uint32_t take = _bzhi_u32(~uint32_t(0), lanes);
            if ((nonAscii & take) == 0) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi16_epi8(v));
                out += lanes;
            } else {
                const uint32_t big = _mm512_cmpge_epu16_mask(v, threeBytes) & take;
                const uint32_t wide = nonAscii & take;
                out = PutWideHalf(out, _mm512_castsi512_si256(v), wide & 0xFFFF, big & 0xFFFF,
                                  std::min<uint32_t>(lanes, 16));
                if (lanes > 16)
                    out = PutWideHalf(out, _mm512_extracti64x4_epi64(v, 1), wide >> 16, big >> 16, lanes - 16);
            }
            i += lanes;
            column += lanes;
            if (i == n)
                continue;
            PutStop(text, i, n, out, column, lineOpen, valueIndent);
        }
        used = static_cast<size_t>(out - buffer);
        if (wrap && lineOpen)
            PutByte('\n');
    }

    // The UTF-8 bytes of the first count (1..16) of 16 units without surrogates: nonAscii and
    // big mark the units of 0x80 and of 0x800 or more among those count. Stores 64 bytes;
    // returns the end of the real ones.
    WIDE_TEXT_KERNEL static uint8_t* PutWideHalf(uint8_t* out, __m256i units, uint32_t nonAscii, uint32_t big,
                                                 uint32_t count) noexcept
    {
        const __m512i c = _mm512_cvtepu16_epi32(units);
        const __m512i low6 = _mm512_set1_epi32(0x3F);
        // Two bytes: 110xxxxx 10xxxxxx; three: 1110xxxx 10xxxxxx 10xxxxxx (first byte lowest).
        const __m512i two = _mm512_ternarylogic_epi32(
            _mm512_srli_epi32(c, 6), _mm512_slli_epi32(_mm512_and_si512(c, low6), 8), _mm512_set1_epi32(0x80C0), 0xFE);
        const __m512i middle = _mm512_and_si512(_mm512_slli_epi32(c, 2), _mm512_set1_epi32(0x3F00));
        const __m512i last = _mm512_slli_epi32(_mm512_and_si512(c, low6), 16);
        const __m512i three = _mm512_ternarylogic_epi32(_mm512_or_si512(_mm512_srli_epi32(c, 12), middle), last,
                                                        _mm512_set1_epi32(0x8080E0), 0xFE);
        __m512i bytes = _mm512_mask_mov_epi32(c, static_cast<__mmask16>(nonAscii), two);
        bytes = _mm512_mask_mov_epi32(bytes, static_cast<__mmask16>(big), three);
        // Each lane's first byte, its second from 0x80 on, its third from 0x800 on: taken from
        // the masks, so the count does not wait for the bytes.
        const uint64_t keep = (0x1111111111111111ull & _bzhi_u64(~uint64_t(0), 4 * count)) |
                              _pdep_u64(nonAscii, 0x2222222222222222ull) | _pdep_u64(big, 0x4444444444444444ull);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, bytes));
        return out + _mm_popcnt_u64(keep);
    }

    // PutEscaped for 16-bit text with AVX2: 16 units a step. The units before the first stop (as
    // in PutEscaped) go out in one pass: a block of ASCII narrowed to bytes, otherwise each unit
    // widened to its one to three UTF-8 bytes in a 32-bit lane and every four lanes packed by a
    // byte shuffle. The lane masks hold two bits a unit (the byte mask of 16-bit compares). The
    // stop itself takes the common path.
    QUARRIO_AVX2_TEXT void PutEscapedAvx2(const char16_t* text, size_t n, int32_t valueIndent)
    {
        const bool wrap = valueIndent >= 0;
        bool lineOpen = !wrap;
        int64_t column = 0;
        const int64_t wrapAt = wrap ? WrapColumn : INT64_MAX;
        uint8_t* out = buffer + used;
        // A step stores at most 64 bytes, then a stop at most a line feed and the tabs of the
        // next line.
        uint8_t* limit = buffer + BufferSize - 128;
        if (wrap && n > 0) {
            out = OpenTextLine(out, limit, 128, valueIndent);
            lineOpen = true;
        }
        const __m256i ascii = _mm256_set1_epi16(0x80);
        const __m256i surrogateBits = _mm256_set1_epi16(static_cast<int16_t>(0xF800));
        const __m256i surrogateBase = _mm256_set1_epi16(static_cast<int16_t>(0xD800));
        const __m256i notBit0 = _mm256_set1_epi16(static_cast<int16_t>(0xFFFE));
        const __m256i notBit1 = _mm256_set1_epi16(static_cast<int16_t>(0xFFFD));
        size_t i = 0;
        while (i < n) {
            if (out > limit) {
                _mm256_zeroupper();
                out = FlushFrom(out, limit, 128);
            }
            const size_t remaining = n - i;
            __m256i v;
            uint32_t valid = ~uint32_t(0);
            if (remaining >= 16) {
                v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
            } else {
                // The last units on a zero-padded copy: from the block that ends with the text
                // when it has 16 units (one fixed-size store, no copy of a varying length).
                alignas(32) char16_t padded[32] = {};
                if (n >= 16)
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(padded + remaining),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + n - 16)));
                else
                    std::memcpy(padded + 16, text + i, remaining * sizeof(char16_t));
                v = _mm256_load_si256(reinterpret_cast<const __m256i*>(padded + 16));
                valid = _bzhi_u32(valid, static_cast<uint32_t>(2 * remaining));
            }
            const uint32_t nonAscii = unitlanes::Bits(_mm256_cmpeq_epi16(_mm256_max_epu16(v, ascii), v));
            // '&' and '\'' differ in the lowest bit, '<' and '>' in the next.
            const __m256i stopLanes = _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpeq_epi16(_mm256_and_si256(v, notBit0), _mm256_set1_epi16('&')),
                                _mm256_cmpeq_epi16(_mm256_and_si256(v, notBit1), _mm256_set1_epi16('<'))),
                _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(v, _mm256_set1_epi16('"')),
                                                _mm256_cmpeq_epi16(v, _mm256_set1_epi16('\n'))),
                                _mm256_cmpeq_epi16(_mm256_and_si256(v, surrogateBits), surrogateBase)));
            uint32_t stop = unitlanes::Bits(stopLanes);
            // Spaces from lane wrapAt - column on end the line (none when that is 16 or more),
            // without a branch: whether a block reaches the wrap column varies with the text.
            const uint32_t space = unitlanes::Bits(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(' ')));
            const int64_t spacesFrom = std::clamp<int64_t>(wrapAt - column, 0, 16);
            stop |= space & static_cast<uint32_t>(~uint64_t(0) << (2 * spacesFrom));
            const uint32_t lanes = _tzcnt_u32(stop | ~valid) / 2;  // 16 when neither
            // No branch on whether the units are all ASCII: in ordinary text that varies from
            // one block to the next, and a mispredicted branch costs more than the packing. A
            // whole block goes on its own branch, whose steps are constants: the next load's
            // address then need not wait for this block's classification.
            if (lanes == 16) {
                out = PutUtf8Units(out, v, nonAscii, ~uint32_t(0));
                i += 16;
                column += 16;
                continue;
            }
            out = PutUtf8Units(out, v, nonAscii, _bzhi_u32(~uint32_t(0), 2 * lanes));
            i += lanes;
            column += lanes;
            if (i == n)
                continue;
            PutStop(text, i, n, out, column, lineOpen, valueIndent);
        }
        used = static_cast<size_t>(out - buffer);
        if (wrap && lineOpen)
            PutByte('\n');
    }

    // The UTF-8 bytes of the units of 16 (no surrogates) whose two mask bits are set in take:
    // nonAscii marks the units of 0x80 or more (two bits a unit). Stores up to 64 bytes from out
    // (the bytes of all 16 units and the shuffles' zeros); returns the end of the real ones.
    QUARRIO_AVX2_TEXT static uint8_t* PutUtf8Units(uint8_t* out, __m256i units, uint32_t nonAscii,
                                                   uint32_t take) noexcept
    {
        const __m256i threeBytes = _mm256_set1_epi16(0x800);
        const uint32_t big = unitlanes::Bits(_mm256_cmpeq_epi16(_mm256_max_epu16(units, threeBytes), units));
        // Each unit's byte count less one, in its two bits.
        const uint32_t counts = (nonAscii & 0x55555555u) + (big & 0x55555555u);
        uint8_t* const end = out + std::popcount(take) / 2 + std::popcount(nonAscii & take & 0x55555555u) +
                             std::popcount(big & take & 0x55555555u);
        out = PutUtf8Lanes(out, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(units)), counts & 0xFFFF);
        PutUtf8Lanes(out, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(units, 1)), counts >> 16);
        return end;
    }

    // Eight units in 32-bit lanes, their byte counts less one in two bits each: their bytes put
    // at out, each four lanes as one 16-byte store; the end of the bytes.
    QUARRIO_AVX2_TEXT static uint8_t* PutUtf8Lanes(uint8_t* out, __m256i c, uint32_t counts) noexcept
    {
        const __m256i low6 = _mm256_set1_epi32(0x3F);
        // Two bytes: 110xxxxx 10xxxxxx; three: 1110xxxx 10xxxxxx 10xxxxxx (first byte lowest).
        const __m256i two = _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(c, 6), _mm256_set1_epi32(0x80C0)),
                                            _mm256_slli_epi32(_mm256_and_si256(c, low6), 8));
        const __m256i three =
            _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(c, 12), _mm256_set1_epi32(0x8080E0)),
                            _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi32(c, 2), _mm256_set1_epi32(0x3F00)),
                                            _mm256_slli_epi32(_mm256_and_si256(c, low6), 16)));
        __m256i bytes = _mm256_blendv_epi8(c, two, _mm256_cmpgt_epi32(c, _mm256_set1_epi32(0x7F)));
        bytes = _mm256_blendv_epi8(bytes, three, _mm256_cmpgt_epi32(c, _mm256_set1_epi32(0x7FF)));
        const uint32_t first = counts & 0xFF;
        const uint32_t second = counts >> 8;
        const __m256i shuffle = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(utf8LanePacks.shuffle[first]))),
            _mm_load_si128(reinterpret_cast<const __m128i*>(utf8LanePacks.shuffle[second])), 1);
        const __m256i packed = _mm256_shuffle_epi8(bytes, shuffle);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
        out += utf8LanePacks.length[first];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(packed, 1));
        return out + utf8LanePacks.length[second];
    }

    template <class S>
    void PutEscapedText(const S& text, int32_t valueIndent)
    {
        text.Visit([&](const auto* chars, int32_t n) { PutEscaped(chars, static_cast<size_t>(n), valueIndent); });
    }

    template <class S>
    void PutText(const S& text)
    {
        text.Visit([&](const auto* chars, int32_t n) {
            if constexpr (sizeof(*chars) == 1)
                PutLatin1(chars, static_cast<size_t>(n));
            else
                PutWide(chars, static_cast<size_t>(n));
        });
    }

private:
    YStream& stream;
    YMemoryStream* memory = nullptr;  // the stream, when the bytes go straight into its block
    std::unique_ptr<uint8_t[]> ownBuffer;
    uint8_t* buffer = nullptr;  // BufferSize bytes, moved by Flush when writing into memory
    size_t used = 0;
};

// The decimal digits of value after a '-' when it is negative (as YString::FromInteger writes
// them); returns their count (at most 20).
size_t FormatDecimal(int64_t value, char* text) noexcept
{
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[20];
    size_t n = 0;
    do {
        digits[sizeof digits - 1 - n] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++n;
    } while (magnitude != 0);
    size_t k = 0;
    if (value < 0)
        text[k++] = '-';
    std::memcpy(text + k, digits + sizeof digits - n, n);
    return k + n;
}

// 1 for the ASCII characters a name cannot hold: code 32 or less and ! " / < = >.
struct NameStops {
    uint8_t bad[128] = {};
    constexpr NameStops()
    {
        for (int c = 0; c <= 32; ++c)
            bad[c] = 1;
        for (char c : {'!', '"', '/', '<', '=', '>'})
            bad[static_cast<unsigned char>(c)] = 1;
    }
};
constexpr NameStops nameStops;

template <class C>
bool HasUnwritableCharacter(const C* chars, int32_t n) noexcept
{
    uint32_t bad = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t c = static_cast<std::make_unsigned_t<C>>(chars[i]);
        // U+FEFF goes too: the reader drops a byte-order mark wherever it stands, so such a name
        // would come back shorter, or empty and unreadable.
        bad |= c < 128 ? nameStops.bad[c] : static_cast<uint32_t>(c == 0xFEFF);
    }
    return bad != 0;
}

template <class S>
void CheckName(const S& name, bool elementName)
{
    const int32_t n = name.Length();
    if (n == 0)
        ThrowError("XML entity cannot have empty name.");
    // The reader takes an attribute named "?" for the "?>" that ends a "<?" item.
    const char16_t first = name.CharAt(0);
    bool bad = elementName ? first == u'?' : n == 1 && first == u'?';
    if (!bad)
        bad = name.Visit([](const auto* chars, int32_t length) { return HasUnwritableCharacter(chars, length); });
    if (bad)
        ThrowError("XML entity name \"{0}\" cannot be written.", YString(name));
}

// Writes one document's elements. Both layouts walk the tree through its links (no recursion), so
// any depth is written with constant stack.
class TreeWriter {
public:
    explicit TreeWriter(XmlOutput& output) : out(output) {}

    void WriteIndented(const YElement& root) { Walk(root, false); }
    void WriteCompact(const YElement& root) { Walk(root, true); }

private:
    XmlOutput& out;

    // Asks for the memory of the texts of the element written next (they lie elsewhere in the
    // heap) while this one is written.
    static void Prefetch(const YElement* next) noexcept
    {
        if (next == nullptr)
            return;
        for (const AttributeNode* a = next->firstAttribute; a != nullptr; a = a->nextNode)
            if (const char16_t* chars = a->value.GetText().WideChars())
                __builtin_prefetch(chars);
        const YShortString& text = next->value.GetText();
        if (const char16_t* chars = text.WideChars()) {
            const char* p = reinterpret_cast<const char*>(chars);
            const int32_t bytes = std::min(text.Length(), 2048) * 2;
            for (int32_t k = 0; k < bytes; k += 64)
                __builtin_prefetch(p + k);
        }
    }

    static bool HasContent(const YElement& e) noexcept { return e.firstChild != nullptr || !e.value.IsEmpty(); }

    // The escaped text of a value (wrapped into lines at valueIndent when that is 0 or more).
    void PutValue(const YVariant& value, int32_t valueIndent)
    {
        if (value.IsText()) {
            out.PutEscapedText(value.GetText(), valueIndent);
        } else if (value.IsInteger()) {
            // The decimal text of ToText, without making a string. Digits and '-' need no
            // reference and hold no space, so a value is one line.
            char digits[24];
            const size_t n = FormatDecimal(value.ToInt64(), digits);
            if (valueIndent >= 0)
                out.PutTabs(valueIndent);
            out.PutAscii(digits, n);
            if (valueIndent >= 0)
                out.PutByte('\n');
        } else {
            out.PutEscapedText(value.ToText(), valueIndent);
        }
    }

    // The names written lately, checked and encoded, so that a name met again costs a lookup
    // and one copy. A name is known by where its characters lie and their count: a literal's
    // static text or a shared block's characters do not change while the (const) tree is
    // written. Names held inline lie in their own element and are never met again, so they are
    // checked and written directly.
    struct CachedName {
        const void* chars = nullptr;
        int32_t length = 0;
        uint8_t checked = 0;  // CheckedAsElement, CheckedAsAttribute
        uint8_t size = 0;     // bytes of UTF-8
        uint8_t utf8[XmlOutput::CachedNameBytes] = {};
    };
    static constexpr uint8_t CheckedAsElement = 1, CheckedAsAttribute = 2;
    static constexpr int32_t NameCacheSize = 16;
    CachedName names[NameCacheSize];

    template <class S>
    CachedName* FindCachedName(const S& name) noexcept
    {
        // At most 15 units, so the bytes (3 a unit) fit in the entry.
        if (name.GetMode() == YString::Inline || name.Length() > 15)
            return nullptr;
        const void* chars = name.Visit([](const auto* p, int32_t) { return static_cast<const void*>(p); });
        const uintptr_t key = reinterpret_cast<uintptr_t>(chars);
        CachedName& entry = names[((key >> 3) ^ (key >> 9)) & (NameCacheSize - 1)];
        if (entry.chars == chars && entry.length == name.Length())
            return &entry;
        return FillCachedName(entry, name, chars);
    }

    template <class S>
    [[gnu::noinline]] static CachedName* FillCachedName(CachedName& entry, const S& name, const void* chars) noexcept
    {
        const int32_t size = XmlOutput::EncodeName(name, entry.utf8);
        if (size < 0) {
            entry.chars = nullptr;
            return nullptr;
        }
        entry.chars = chars;
        entry.length = name.Length();
        entry.checked = 0;
        entry.size = static_cast<uint8_t>(size);
        return &entry;
    }

    template <class S>
    void CheckCached(const S& name, bool elementName)
    {
        CachedName* entry = FindCachedName(name);
        const uint8_t flag = elementName ? CheckedAsElement : CheckedAsAttribute;
        if (entry != nullptr && (entry->checked & flag) != 0)
            return;
        CheckName(name, elementName);
        if (entry != nullptr)
            entry->checked |= flag;
    }

    template <class S>
    void PutName(const S& name)
    {
        if (const CachedName* entry = FindCachedName(name))
            out.PutCachedName(entry->utf8, entry->size);
        else
            out.PutText(name);
    }

    void Check(const YElement& e)
    {
        CheckCached(e.name, true);
        for (const AttributeNode* a = e.firstAttribute; a; a = a->nextNode)
            CheckCached(a->key.GetName(), false);
    }

    void WriteTagStart(const YElement& e)
    {
        out.PutByte('<');
        PutName(e.name);
        for (const AttributeNode* a = e.firstAttribute; a; a = a->nextNode) {
            out.PutByte(' ');
            PutName(a->key.GetName());
            out.PutAscii("=\"", 2);
            PutValue(a->value, -1);
            out.PutByte('"');
        }
    }

    void WriteEndTag(const YElement& e, int32_t depth, bool compact)
    {
        if (!compact)
            out.PutTabs(std::min(depth, MaximumIndent));
        out.PutAscii("</", 2);
        PutName(e.name);
        if (compact) {
            out.PutByte('>');
            if (depth <= 1)
                out.PutByte('\n');
        } else {
            out.PutAscii(">\n", 2);
        }
    }

    // Writes the element's start tag and value; returns true when its children follow (the tag is
    // then still open), else the element is complete.
    bool WriteStart(const YElement& e, int32_t depth, bool compact)
    {
        Prefetch(e.nextSibling);
        Check(e);
        const int32_t indent = std::min(depth, MaximumIndent);
        if (!compact)
            out.PutTabs(indent);
        WriteTagStart(e);
        if (!HasContent(e)) {
            if (compact) {
                out.PutAscii("/>", 2);
                if (depth <= 1)
                    out.PutByte('\n');
            } else {
                out.PutAscii("/>\n", 3);
            }
            return false;
        }
        if (compact) {
            out.PutByte('>');
            if (!e.value.IsEmpty())
                PutValue(e.value, -1);
        } else {
            out.PutAscii(">\n", 2);
            if (!e.value.IsEmpty())
                PutValue(e.value, indent + 1);
        }
        if (e.firstChild)
            return true;
        WriteEndTag(e, depth, compact);
        return false;
    }

    void Walk(const YElement& root, bool compact)
    {
        const YElement* e = &root;
        int32_t depth = 0;
        for (;;) {
            if (WriteStart(*e, depth, compact)) {
                e = e->firstChild;
                ++depth;
                continue;
            }
            for (;;) {
                if (e == &root)
                    return;
                if (e->nextSibling) {
                    e = e->nextSibling;
                    break;
                }
                e = e->parent;
                --depth;
                WriteEndTag(*e, depth, compact);
            }
        }
    }
};

}  // namespace

void CheckXmlName(const YString& name, bool elementName)
{
    CheckName(name, elementName);
}

void WriteXmlDocument(const YElement& element, YStream& stream, XmlLayout layout)
{
    if (layout == XmlLayout::Deflated) {
        std::unique_ptr<YCompressionStream> deflating = CreateDeflateStream(stream, true, 100);
        WriteXmlDocument(element, *deflating, XmlLayout::Compact);
        deflating->Finish();
        return;
    }
    XmlOutput out(stream);
    out.PutLiteral(XmlDeclaration);
    out.PutByte('\n');
    TreeWriter writer(out);
    if (layout == XmlLayout::Compact)
        writer.WriteCompact(element);
    else
        writer.WriteIndented(element);
    out.Flush();
}

void SaveXmlDocumentFile(const YElement& element, const YString& path, bool deflate, SameBytes same)
{
    YMemoryStream memory;
    WriteXmlDocument(element, memory, deflate ? XmlLayout::Deflated : XmlLayout::Indented);
    memory.Seek(0, YStream::FromStart);
    if (same == SameBytes::Keep)
        SafeWriteFileIfChanged(path, memory);
    else
        SafeWriteFile(path, memory);
}

void YElement::WriteXML(YStream& stream, XmlLayout layout) const
{
    WriteXmlDocument(*this, stream, layout);
}

void YElement::SaveXMLFile(const YString& path, bool deflate, SameBytes same) const
{
    SaveXmlDocumentFile(*this, path, deflate, same);
}
