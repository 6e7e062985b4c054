#include "gui/YClipboard.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "text/Base64.h"
#include "text/YElement.h"

namespace {

constexpr int64_t MaximumBlockSize = 2147483647;

// What this process put on the clipboard last, read back as it was while the display still
// holds it.
struct OwnBlock {
    uint32_t format = 0;
    std::string bytes;
};

OwnBlock& GetOwnBlock()
{
    static OwnBlock own;
    return own;
}

[[noreturn]] void Fail(const char* text, int errorCode)
{
    ThrowException(DecodeUTF8(std::string_view(text)) + GetSystemErrorText(errorCode));
}

platform::NativeDisplay& GetClipboardDisplay(const char* failureText)
{
    YWindows* windows = GetGuiObject();
    auto* native = windows == nullptr ? nullptr : dynamic_cast<YNativeWindowSystem*>(windows->GetWindowSystem());
    if (native == nullptr)
        Fail(failureText, ENODEV);
    return native->GetDisplay();
}

// The UTF-16 units of a format 13 block up to the first zero unit (or its end).
std::u16string UnitsOfBlock(const uint8_t* bytes, int64_t size)
{
    std::u16string units;
    for (int64_t i = 0; i + 1 < size; i += 2) {
        char16_t unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    return units;
}

// Latin-1 of the units: one byte per character, '?' for every character beyond U+00FF (a
// surrogate pair is one character).
std::string Latin1OfUnits(const std::u16string& units)
{
    std::string latin1;
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
            ++i;
        latin1.push_back(unit <= 0xFF ? char(unit) : '?');
    }
    return latin1;
}

// Other clients' UTF-8: every byte that does not belong to a well-formed sequence (stray,
// overlong, surrogate, beyond U+10FFFF, cut short) gives U+FFFD.
std::u16string UnitsOfForeignUtf8(const std::string& bytes)
{
    std::u16string units;
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t lead = uint8_t(bytes[i]);
        if (lead < 0x80) {
            units.push_back(lead);
            ++i;
            continue;
        }
        int32_t count = lead >= 0xC2 && lead <= 0xDF   ? 1
                        : lead >= 0xE0 && lead <= 0xEF ? 2
                        : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                       : -1;
        uint32_t code = count == 1 ? lead & 0x1Fu : count == 2 ? lead & 0x0Fu : lead & 0x07u;
        bool good = count > 0 && i + size_t(count) < bytes.size();
        for (int32_t k = 1; good && k <= count; ++k) {
            uint8_t next = uint8_t(bytes[i + size_t(k)]);
            good = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3Fu);
        }
        good = good && !(count == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) &&
               !(count == 3 && (code < 0x10000 || code > 0x10FFFF));
        if (!good) {
            units.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(char16_t(0xD800 + (code >> 10)));
            units.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(char16_t(code));
        }
        i += size_t(count) + 1;
    }
    return units;
}

YString TextOfUnits(const std::u16string& units)
{
    return YString(units.data(), int32_t(units.size()));
}

void FillBuffer(YBuffer& buffer, const std::string& bytes)
{
    buffer.Resize(int64_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(buffer.GetData(), bytes.data(), bytes.size());
}

// A format 13 block of the text's units and one zero unit.
std::string UnicodeBlockOf(const YString& text)
{
    std::string block;
    for (int32_t i = 0; i < text.Length(); ++i) {
        char16_t unit = text[i];
        block.push_back(char(unit & 0xFF));
        block.push_back(char(unit >> 8));
    }
    block.append(2, '\0');
    return block;
}

}  // namespace

void NormalizeLineBreaks(YString& text)
{
    std::u16string out;
    int32_t length = text.Length();
    out.reserve(size_t(length));
    for (int32_t i = 0; i < length; ++i) {
        char16_t c = text[i];
        if (c != u'\r') {
            out.push_back(c);
            continue;
        }
        out.push_back(u'\n');
        if (i + 1 < length && text[i + 1] == u'\n')
            ++i;
    }
    text = TextOfUnits(out);
}

void YClipboard::SetData(uint32_t format, YBuffer buffer)
{
    int64_t size = buffer.GetSize();
    if (size <= 0)
        return;
    if (size > MaximumBlockSize)
        Fail("System memory error occurred. ", ENOMEM);
    platform::NativeDisplay& display = GetClipboardDisplay("Error opening system clipboard. ");
    std::string bytes(reinterpret_cast<const char*>(buffer.GetData()), size_t(size));
    buffer.Free(true);
    std::string utf8;
    std::string latin1;
    if (format == ClipboardUnicodeText) {
        std::u16string units = UnitsOfBlock(reinterpret_cast<const uint8_t*>(bytes.data()), size);
        utf8 = TextOfUnits(units).ToUTF8StdString();
        latin1 = Latin1OfUnits(units);
    } else if (format == ClipboardText) {
        latin1 = bytes.substr(0, bytes.find('\0'));
        std::u16string units(latin1.begin(), latin1.end());
        for (char16_t& unit : units)
            unit &= 0xFF;
        utf8 = TextOfUnits(units).ToUTF8StdString();
    } else {
        Fail("Error accessing system clipboard. ", ENOTSUP);
    }
    int error = display.SetClipboardText(utf8, latin1);
    if (error != 0)
        Fail("Error accessing system clipboard. ", error);
    GetOwnBlock() = OwnBlock{format, std::move(bytes)};
}

void YClipboard::GetData(uint32_t format, YBuffer& buffer)
{
    platform::NativeDisplay& display = GetClipboardDisplay("Error accessing system clipboard. ");
    OwnBlock& own = GetOwnBlock();
    if (display.OwnsClipboard() && own.format == format) {
        FillBuffer(buffer, own.bytes);
        return;
    }
    if (format != ClipboardUnicodeText && format != ClipboardText)
        Fail("No data present in clipboard. ", ENODATA);
    std::string bytes;
    platform::ClipboardTarget target = format == ClipboardUnicodeText ? platform::ClipboardTarget::Utf8String
                                                                      : platform::ClipboardTarget::Latin1String;
    int error = display.GetClipboardTarget(target, bytes);
    if (error == ENOMEM || bytes.size() > size_t(MaximumBlockSize))
        Fail("System memory error occurred. ", ENOMEM);
    if (error == ETIMEDOUT)
        Fail("Error accessing system clipboard. ", ETIMEDOUT);
    if (error != 0)
        Fail("No data present in clipboard. ", ENODATA);
    if (format == ClipboardText) {
        bytes.push_back('\0');
        FillBuffer(buffer, bytes);
        return;
    }
    std::string block = UnicodeBlockOf(TextOfUnits(UnitsOfForeignUtf8(bytes)));
    if (block.size() > size_t(MaximumBlockSize))
        Fail("System memory error occurred. ", ENOMEM);
    FillBuffer(buffer, block);
}

void YClipboard::SetText(const YString& text)
{
    std::string block = UnicodeBlockOf(text);
    YBuffer buffer(int64_t(block.size()));
    std::memcpy(buffer.GetData(), block.data(), block.size());
    SetData(ClipboardUnicodeText, std::move(buffer));
}

void YClipboard::SetElement(const YElement& element, bool compact)
{
    YMemoryStream stream;
    if (compact) {
        element.SaveYBX(stream, true);
        SetText(Base64EncodeStream(stream, Base64StreamOptions{true, true}));
        return;
    }
    element.WriteXML(stream, XmlLayout::Indented);
    std::string xml(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
    // Line by line, each line followed by one line feed, the last one included.
    std::string lines;
    size_t start = 0;
    while (start < xml.size()) {
        size_t end = xml.find('\n', start);
        size_t stop = end == std::string::npos ? xml.size() : end;
        size_t cut = stop > start && xml[stop - 1] == '\r' ? stop - 1 : stop;
        lines.append(xml, start, cut - start);
        lines.push_back('\n');
        start = end == std::string::npos ? xml.size() : end + 1;
    }
    YString text = DecodeUTF8(std::string_view(lines));
    text.RemoveControlCharacters();
    SetText(text);
}

YString YClipboard::GetText()
{
    YString text;
    YBuffer buffer;
    try {
        GetData(ClipboardUnicodeText, buffer);
        text = TextOfUnits(UnitsOfBlock(buffer.GetData(), buffer.GetSize()));
    } catch (const YException&) {
        // No Unicode text: the 8-bit one is read instead, and its failure is the one reported.
        GetData(ClipboardText, buffer);
        std::u16string units;
        for (int64_t i = 0; i < buffer.GetSize() && buffer.GetData()[i] != 0; ++i)
            units.push_back(char16_t(buffer.GetData()[i]));
        text = TextOfUnits(units);
    }
    NormalizeLineBreaks(text);
    text.RemoveControlCharacters();
    return text;
}

void YClipboard::GetElement(YElement& element)
{
    YString text = GetText();
    if (text.IsEmpty()) {
        element.Clear();
        return;
    }
    std::string utf8 = text.ToUTF8StdString();
    YMemoryStream stream;
    stream.Write(utf8.data(), int64_t(utf8.size()));
    stream.Seek(0, YStream::FromStart);
    element.Load(stream);
}
