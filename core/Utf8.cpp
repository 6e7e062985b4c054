#include "core/Utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/ByteLanes.h"
#include "core/YException.h"

namespace {

// The most characters a string can be given in one reservation: a block for n characters takes
// the smallest power of two not below 2n + 10 bytes, and the capacity is a 32-bit count.
constexpr int64_t MaximumDecodedLength = 0x1FFFFFF0;

}  // namespace

namespace {

inline bool IsContinuation(uint8_t b) noexcept { return (b & 0xC0) == 0x80; }

// One bit per byte of the window that the plain ASCII path stops at: 0x80 or more, and zero.
inline uint32_t StopBits(ByteLanes::Bytes v) noexcept {
    return ByteLanes::Bits(ByteLanes::High(v) | ByteLanes::Equal(v, 0));
}

// Decodes bytes[0 .. size) into out (room for size + 1 units) and returns the units written.
//
// The first loop takes what nearly all text is: ASCII thirty-two (near the end sixteen or eight)
// bytes at a time and well-formed sequences one at a time, each giving exactly what the general
// loop below would give from a sequence boundary. At the first byte it does not take (a zero, a
// fault, a byte-order mark, a sequence cut short by the end) the general loop goes on from there.
// Its branches are what its speed hangs on in text that mixes ASCII with other characters: the
// widened windows find the first byte to stop at without a branch on where it lies, and the
// window is wide enough for its "all plain" branch to be foreseen.
int32_t DecodeUnits(const uint8_t* bytes, int64_t size, char16_t* out) noexcept {
    int64_t i = 0;
    int32_t count = 0;
    constexpr uint64_t high = 0x8080808080808080ull;
    constexpr uint64_t ones = 0x0101010101010101ull;
    for (;;) {
        if (i + 32 <= size) {
            // Thirty-two at once (count never passes i, so all thirty-two fit): in text with a
            // character beyond ASCII every dozen bytes or so, thirty-two bytes nearly always hold
            // one, so the branch on a plain window is rarely mispredicted, where sixteen are plain
            // too often for it to be foreseen.
            const ByteLanes::Bytes v = ByteLanes::LoadBytes(bytes + i);
            const ByteLanes::Bytes w = ByteLanes::LoadBytes(bytes + i + 16);
            ByteLanes::StoreWidened(out + count, v);
            ByteLanes::StoreWidened(out + count + 16, w);
            const uint32_t stops = StopBits(v) | (StopBits(w) << 16);
            if (stops == 0) {
                i += 32;
                count += 32;
                continue;
            }
            const int skip = std::countr_zero(stops);
            i += skip;
            count += skip;
        } else if (i + 16 <= size) {
            // Sixteen at once, the same way (count never passes i, so all sixteen fit).
            const ByteLanes::Bytes v = ByteLanes::LoadBytes(bytes + i);
            ByteLanes::StoreWidened(out + count, v);
            const uint32_t stops = StopBits(v);
            if (stops == 0) {
                i += 16;
                count += 16;
                continue;
            }
            const int skip = std::countr_zero(stops);
            i += skip;
            count += skip;
        } else if (i + 8 <= size) {
            uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            // Bytes of 0x80 or more and zero bytes; the lowest flagged byte is exact.
            const uint64_t stop = (word & high) | ((word - ones) & ~word & high);
            // Every unit goes out at once (count never passes i, so all eight fit); those from the
            // first flagged byte on are written again below.
            const uint8_t* in = bytes + i;
            char16_t* to = out + count;
            to[0] = in[0];
            to[1] = in[1];
            to[2] = in[2];
            to[3] = in[3];
            to[4] = in[4];
            to[5] = in[5];
            to[6] = in[6];
            to[7] = in[7];
            if (stop == 0) {
                i += 8;
                count += 8;
                continue;
            }
            const int skip = std::countr_zero(stop) >> 3;
            i += skip;
            count += skip;
        } else if (i >= size) {
            return count;
        }
        const uint32_t b = bytes[i];
        if (b < 0x80) {
            if (b == 0)
                return count;   // a zero byte ends the text
            out[count++] = static_cast<char16_t>(b);
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            if (i + 1 < size && IsContinuation(bytes[i + 1])) {
                out[count++] = static_cast<char16_t>(((b & 0x1F) << 6) | (bytes[i + 1] & 0x3Fu));
                i += 2;
                continue;
            }
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (i + 2 < size && IsContinuation(bytes[i + 1]) && IsContinuation(bytes[i + 2])) {
                const uint32_t value = ((b & 0x0F) << 12) | ((bytes[i + 1] & 0x3Fu) << 6) | (bytes[i + 2] & 0x3Fu);
                if (value >= 0x800 && value != 0xFEFF) {
                    out[count++] = static_cast<char16_t>(value);
                    i += 3;
                    continue;
                }
            }
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (i + 3 < size && IsContinuation(bytes[i + 1]) && IsContinuation(bytes[i + 2]) &&
                IsContinuation(bytes[i + 3])) {
                const uint32_t value = ((b & 0x07) << 18) | ((bytes[i + 1] & 0x3Fu) << 12) |
                                       ((bytes[i + 2] & 0x3Fu) << 6) | (bytes[i + 3] & 0x3Fu);
                if (value >= 0x10000 && value <= 0x10FFFF) {
                    out[count++] = static_cast<char16_t>(((value - 0x10000) >> 10) + 0xD800);
                    out[count++] = static_cast<char16_t>((value & 0x3FF) + 0xDC00);
                    i += 4;
                    continue;
                }
            }
        }
        break;
    }

    // The general loop: every rule of the decoder, from a sequence boundary at i.
    uint32_t value = 0;
    uint32_t smallest = 0;
    int pending = 0;  // continuation bytes still expected
    for (; i < size; ++i) {
        if (pending == 0) {
            // Runs of plain ASCII are widened eight bytes at a time; a word holding a byte of 0x80
            // or more, or a zero, takes the loop.
            while (i + 8 <= size) {
                uint64_t word;
                std::memcpy(&word, bytes + i, 8);
                if ((word & high) != 0 || ((word - ones) & ~word & high) != 0) {
                    break;
                }
                for (int k = 0; k < 8; ++k) {
                    out[count + k] = bytes[i + k];
                }
                count += 8;
                i += 8;
            }
            if (i >= size) {
                break;
            }
        }
        const uint8_t b = bytes[i];
        if (pending > 0) {
            if (b >= 0x80 && b <= 0xBF) {
                value = (value << 6) | (b & 0x3F);
                if (--pending == 0) {
                    if (value < smallest || value > 0x10FFFF) {
                        out[count++] = Utf8FaultCharacter;
                    } else if (value >= 0x10000) {
                        out[count++] = static_cast<char16_t>(((value - 0x10000) >> 10) + 0xD800);
                        out[count++] = static_cast<char16_t>((value & 0x3FF) + 0xDC00);
                    } else if (value != 0xFEFF) {
                        out[count++] = static_cast<char16_t>(value);
                    }
                }
                continue;
            }
            // A sequence broken off: the fault, then the byte starts afresh.
            out[count++] = Utf8FaultCharacter;
            pending = 0;
        }
        if (b == 0) {
            break;
        }
        if (b < 0x80) {
            out[count++] = b;
        } else if (b >= 0xC0 && b <= 0xDF) {
            value = b & 0x1F;
            smallest = 0x80;
            pending = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            value = b & 0x0F;
            smallest = 0x800;
            pending = 2;
        } else if (b >= 0xF0 && b <= 0xF7) {
            value = b & 0x07;
            smallest = 0x10000;
            pending = 3;
        } else {
            out[count++] = Utf8FaultCharacter;
        }
    }
    if (pending > 0) {
        out[count++] = Utf8FaultCharacter;
    }
    return count;
}

template <class Text>
void DecodeInto(Text& text, const uint8_t* bytes, int64_t size) {
    if (bytes == nullptr || size <= 0) {
        return;
    }
    // One character per byte at most, and one more for a sequence cut short at the end.
    const int64_t most = size + 1;
    if (most > MaximumDecodedLength) {
        ThrowException("The text is too long to be held in a string.");
    }
    text.Reserve(static_cast<int32_t>(most));
    char16_t* out = text.GetWritableChars();
    // A new block is rarely in the cache: its first lines are asked for at once rather than one
    // miss after the other as the decoding reaches them.
    const int64_t prefetched = std::min<int64_t>(most, 2048) * 2;
    for (int64_t k = 0; k < prefetched; k += 64)
        __builtin_prefetch(reinterpret_cast<char*>(out) + k, 1);
    text.SetLength(DecodeUnits(bytes, size, out));
}

}  // namespace

YString DecodeUTF8(const uint8_t* bytes, int64_t size) {
    YString text;
    DecodeInto(text, bytes, size);
    return text;
}

YShortString DecodeUTF8Short(const uint8_t* bytes, int64_t size) {
    YShortString text;
    DecodeInto(text, bytes, size);
    return text;
}

YString DecodeUTF8(const YBuffer& bytes) {
    return DecodeUTF8(bytes.GetData(), bytes.GetSize());
}

YString DecodeUTF8(std::string_view bytes) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
}

namespace {

// Encodes count units (widened when they are bytes) into out, which has room for three bytes
// per unit; returns the bytes written.
template <class Unit>
int64_t EncodeUnits(const Unit* units, int64_t count, uint8_t* out) {
    uint8_t* p = out;
    uint32_t high = 0;  // a high surrogate held back, or 0
    for (int64_t i = 0; i < count; ++i) {
        uint32_t c;
        if constexpr (sizeof(Unit) == 1) {
            c = static_cast<unsigned char>(units[i]);
        } else {
            c = units[i];
        }
        uint32_t code;
        if (c >= 0xD800 && c <= 0xDBFF) {
            high = c;  // an earlier high surrogate without its low one is dropped
            continue;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) {
            if (high == 0) {
                continue;  // a low surrogate on its own is dropped
            }
            code = 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00);
        } else {
            code = c;
        }
        high = 0;
        if (code < 0x80) {
            *p++ = static_cast<uint8_t>(code);
        } else if (code < 0x800) {
            *p++ = static_cast<uint8_t>(0xC0 | (code >> 6));
            *p++ = static_cast<uint8_t>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *p++ = static_cast<uint8_t>(0xE0 | (code >> 12));
            *p++ = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
            *p++ = static_cast<uint8_t>(0x80 | (code & 0x3F));
        } else {
            *p++ = static_cast<uint8_t>(0xF0 | (code >> 18));
            *p++ = static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F));
            *p++ = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
            *p++ = static_cast<uint8_t>(0x80 | (code & 0x3F));
        }
    }
    return p - out;
}

}  // namespace

YBuffer EncodeUTF8(const YString& text, bool zeroTerminate) {
    // A surrogate pair (two units) takes four bytes, every other unit at most three.
    YBuffer buffer(static_cast<int64_t>(text.Length()) * 3 + 1);
    int64_t written = text.Visit([&buffer](auto* p, int32_t n) { return EncodeUnits(p, n, buffer.GetData()); });
    if (zeroTerminate) {
        buffer.GetData()[written++] = 0;
    }
    buffer.Resize(written);
    return buffer;
}

std::string EncodeUTF8ToStdString(const YString& text) {
    std::string out;
    text.Visit([&out](auto* p, int32_t n) {
        out.resize(static_cast<size_t>(n) * 3);
        int64_t written = EncodeUnits(p, n, reinterpret_cast<uint8_t*>(out.data()));
        out.resize(static_cast<size_t>(written));
    });
    return out;
}

void AppendUTF8(std::string& out, const char16_t* units, int64_t count) {
    if (units == nullptr || count <= 0) {
        return;
    }
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(count) * 3);
    int64_t written = EncodeUnits(units, count, reinterpret_cast<uint8_t*>(out.data() + start));
    out.resize(start + static_cast<size_t>(written));
}
