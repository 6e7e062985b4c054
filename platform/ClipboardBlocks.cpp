#include "platform/ClipboardBlocks.h"

#include "platform/ErrorText.h"

#include <cerrno>

namespace platform {

namespace {

constexpr char32_t Replacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUnit(std::string& out, uint32_t unit)
{
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

void AppendUtf16(std::string& out, char32_t c)
{
    if (c < 0x10000) {
        AppendUnit(out, c);
        return;
    }
    AppendUnit(out, 0xD800 + ((c - 0x10000) >> 10));
    AppendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
}

// Calls emit with every code point of a Unicode block up to its first zero unit; unpaired
// surrogates give U+FFFD.
template <typename Emit>
void ForEachBlockCodePoint(std::string_view block, Emit emit)
{
    const size_t units = block.size() / 2;
    const auto unitAt = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(block[2 * i])) |
               (static_cast<uint32_t>(static_cast<unsigned char>(block[2 * i + 1])) << 8);
    };
    for (size_t i = 0; i < units; ++i) {
        const uint32_t unit = unitAt(i);
        if (unit == 0)
            return;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            const uint32_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next < 0xE000) {
                emit(static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)));
                ++i;
                continue;
            }
        }
        emit(unit >= 0xD800 && unit < 0xE000 ? Replacement : static_cast<char32_t>(unit));
    }
}

std::string_view UpToZeroByte(std::string_view bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (char c : latin1)
        AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

// The length of the well-formed UTF-8 sequence at the start of bytes, 0 when it is not one.
// On 0, bad is the length of the maximal ill-formed prefix, which becomes one U+FFFD.
size_t WellFormedLength(std::string_view bytes, char32_t& c, size_t& bad)
{
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    bad = 1;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        c = b0 & 0x0F;
        if (b0 == 0xE0)
            low = 0xA0;
        if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        c = b0 & 0x07;
        if (b0 == 0xF0)
            low = 0x90;
        if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= bytes.size())
            return 0;
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < low || b > high)
            return 0;
        low = 0x80;
        high = 0xBF;
        c = (c << 6) | (b & 0x3F);
        bad = i + 1;
    }
    return length;
}

std::string SystemText(int code)
{
    std::string text;
    if (!GetErrorDescription(code, text))
        text = "No error description available.";
    return text;
}

}  // namespace

std::string ClipboardFailureText(ClipboardStatus status)
{
    switch (status) {
    case ClipboardStatus::Ok: return "";
    case ClipboardStatus::NoData: return "No data present in clipboard. " + SystemText(ENODATA);
    case ClipboardStatus::NoAnswer: return "Error accessing system clipboard. " + SystemText(ETIMEDOUT);
    case ClipboardStatus::TooLarge: return "System memory error occurred. " + SystemText(ENOMEM);
    case ClipboardStatus::NotOwner: return "Error accessing system clipboard. " + SystemText(EBUSY);
    case ClipboardStatus::BadFormat: return "Error accessing system clipboard. " + SystemText(EINVAL);
    }
    return "";
}

bool IsClipboardTextFormat(uint32_t format)
{
    return format == ClipboardFormatText || format == ClipboardFormatUnicodeText;
}

std::string SelectionUtf8FromBlock(uint32_t format, std::string_view block)
{
    if (format == ClipboardFormatText)
        return Latin1ToUtf8(UpToZeroByte(block));
    std::string out;
    out.reserve(block.size() / 2);
    ForEachBlockCodePoint(block, [&](char32_t c) { AppendUtf8(out, c); });
    return out;
}

std::string SelectionLatin1FromBlock(uint32_t format, std::string_view block)
{
    if (format == ClipboardFormatText)
        return std::string(UpToZeroByte(block));
    std::string out;
    out.reserve(block.size() / 2);
    ForEachBlockCodePoint(block, [&](char32_t c) { out += c <= 0xFF ? static_cast<char>(c) : '?'; });
    return out;
}

std::string UnicodeBlockFromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() * 2 + 2);
    while (!utf8.empty()) {
        char32_t c = 0;
        size_t bad = 1;
        const size_t length = WellFormedLength(utf8, c, bad);
        AppendUtf16(out, length == 0 ? Replacement : c);
        utf8.remove_prefix(length == 0 ? bad : length);
    }
    AppendUnit(out, 0);
    return out;
}

std::string TextBlockFromLatin1(std::string_view latin1)
{
    std::string out(latin1);
    out += '\0';
    return out;
}

std::string ConvertClipboardBlock(uint32_t stored, std::string_view block, uint32_t wanted)
{
    if (stored == wanted)
        return std::string(block);
    if (wanted == ClipboardFormatText)
        return TextBlockFromLatin1(SelectionLatin1FromBlock(stored, block));
    std::string out;
    for (char c : UpToZeroByte(block))
        AppendUnit(out, static_cast<unsigned char>(c));
    AppendUnit(out, 0);
    return out;
}

}  // namespace platform
