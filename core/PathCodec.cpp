/*
 * Converts names between texts and system bytes so that a name which is not UTF-8 survives the
 * round trip. PathFromSystem asks DecodeWellFormed at each position and keeps a byte that fails as
 * an escape unit; PathToSystem turns those units back into bytes and writes the other characters
 * through PutUtf8. Both sides must agree: the decoder accepts just the shortest forms, which are
 * the ones PutUtf8 writes, and no encoded surrogates.
 */
#include "core/PathCodec.h"

#include "core/YString.h"

namespace {

// Length of the well-formed UTF-8 sequence at p (Unicode's table of well-formed byte sequences),
// with its code point; 0 when the bytes there are not one.
size_t DecodeWellFormed(const unsigned char* p, size_t available, char32_t& cp) noexcept
{
    // The first byte is read without a check, so available must be at least 1; cont tests each
    // later position before reading it.
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    auto cont = [&](size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return k < available && p[k] >= lo && p[k] <= hi;
    };
    // C0 and C1 could start only overlong forms. If C1 81 were accepted as U+0041, encoding would
    // return the single byte 41.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (!cont(1))
            return 0;
        cp = (char32_t(b0 & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // After E0 a second byte below A0 would be overlong. The bound for ED protects the
        // escapes: ED B2 80 read as U+DC80 would come back as the lone byte 80.
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;  // no encoded surrogates
        if (!cont(1, lo, hi) || !cont(2))
            return 0;
        cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
        if (!cont(1, lo, hi) || !cont(2) || !cont(3))
            return 0;
        cp = (char32_t(b0 & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        return 4;
    }
    return 0;
}

void PutUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

bool PathToSystem(const YString& text, std::string& out)
{
    out.clear();
    const int32_t n = text.Length();
    out.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = text.CharAt(i);
        if (c == 0) {
            out.clear();
            return false;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            // The pair is tried before the escape range because U+DC80 to U+DCFF are also valid
            // second halves. D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, all in hex.
            const char16_t next = text.CharAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                PutUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(next) - 0xDC00));
                ++i;
                continue;
            }
            out.clear();
            return false;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) {
            if (c < 0xDC80 || c > 0xDCFF) {
                out.clear();
                return false;
            }
            out.push_back(static_cast<char>(c - 0xDC00));  // an escaped byte 0x80-0xFF
            continue;
        }
        PutUtf8(out, c);
    }
    return true;
}

YString PathFromSystem(std::string_view bytes)
{
    std::u16string units;
    units.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        const size_t k = DecodeWellFormed(p + i, bytes.size() - i, cp);
        if (k == 0) {
            // ASCII decodes by itself, so only bytes from 80 up get here. One byte is used up and
            // the next gets a fresh try: E2 82 41 becomes DCE2, DC82 and "A".
            units.push_back(static_cast<char16_t>(0xDC00 + p[i]));  // U+DC80 + (byte - 0x80)
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
        i += k;
    }
    return YString(units);
}
