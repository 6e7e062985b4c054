/*
 * Moves text and element trees between the program and the display's clipboard, with blocks of
 * bytes as the common currency. Elements are turned into text, text into a format 13 block, and
 * SetData hands that block to the display; reading runs the same path backwards through GetData. A
 * process-wide copy of the last block written lets GetData answer without asking the display for
 * as long as the display reports this process as owner. Failures at every level end in one of the
 * two Fail overloads, which throw.
 */
#include "gui/YClipboard.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "platform/ClipboardBlocks.h"
#include "text/Base64.h"
#include "text/YElement.h"

namespace {

// What this process put on the clipboard last, read back as it was while the display still
// holds it.
struct OwnBlock {
    // Zero until the first successful SetData; GetData tests this before it uses the bytes.
    uint32_t format = 0;
    std::string bytes;
};

// The block is created on first use and shared by all callers without a lock, so access has to
// stay on one thread.
OwnBlock& GetOwnBlock()
{
    static OwnBlock own;
    return own;
}

[[noreturn]] void Fail(const char* text, int errorCode)
{
    ThrowException(DecodeUTF8(std::string_view(text)) + GetSystemErrorText(errorCode));
}

[[noreturn]] void Fail(platform::ClipboardStatus status)
{
    ThrowException(DecodeUTF8(std::string_view(platform::ClipboardFailureText(status))));
}

// Errors other than a timeout or lack of memory are all reported as missing data.
platform::ClipboardStatus StatusOfError(int error)
{
    switch (error) {
    case 0: return platform::ClipboardStatus::Ok;
    case ETIMEDOUT: return platform::ClipboardStatus::NoAnswer;
    case ENOMEM: return platform::ClipboardStatus::TooLarge;
    default: return platform::ClipboardStatus::NoData;
    }
}

// No GUI object and a window system that is not native end alike, in a throw with ENODEV, so
// callers can use the reference unchecked. The text becomes the start of the message.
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
    // Units are read low byte first, and the bound drops an odd last byte. The bytes 41 00 0D 00
    // 00 00 give two units, 0x41 and 0x0D.
    for (int64_t i = 0; i + 1 < size; i += 2) {
        char16_t unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        units.push_back(unit);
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

}  // namespace

// "a\r\nb\rc" becomes "a\nb\nc", and "\r\r\n" becomes two line feeds, because only a line feed
// directly after the return is swallowed with it.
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
    if (uint64_t(size) > platform::MaxClipboardBlockBytes)
        Fail(platform::ClipboardStatus::TooLarge);
    platform::NativeDisplay& display = GetClipboardDisplay("Error opening system clipboard. ");
    std::string bytes(reinterpret_cast<const char*>(buffer.GetData()), size_t(size));
    buffer.Free(true);
    if (!platform::IsClipboardTextFormat(format))
        Fail(platform::ClipboardStatus::BadFormat);
    // The display gets both encodings at once, so other clients can ask for either one whichever
    // format was set.
    int error = display.SetClipboardText(platform::SelectionUtf8FromBlock(format, bytes),
                                         platform::SelectionLatin1FromBlock(format, bytes));
    if (error != 0)
        Fail("Error accessing system clipboard. ", error);
    // Stored only after the display has accepted the text; a failed call leaves the previous block
    // in place.
    GetOwnBlock() = OwnBlock{format, std::move(bytes)};
}

void YClipboard::GetData(uint32_t format, YBuffer& buffer)
{
    platform::NativeDisplay& display = GetClipboardDisplay("Error accessing system clipboard. ");
    if (!platform::IsClipboardTextFormat(format))
        Fail(platform::ClipboardStatus::NoData);
    OwnBlock& own = GetOwnBlock();
    // Ownership is asked for on each read, since another client may have taken the clipboard and
    // made the stored block stale. The block is converted when the requested format differs from
    // the stored one.
    if (display.OwnsClipboard() && platform::IsClipboardTextFormat(own.format)) {
        FillBuffer(buffer, platform::ConvertClipboardBlock(own.format, own.bytes, format));
        return;
    }
    std::string bytes;
    platform::ClipboardTarget target = format == ClipboardUnicodeText ? platform::ClipboardTarget::Utf8String
                                                                      : platform::ClipboardTarget::Latin1String;
    platform::ClipboardStatus status = StatusOfError(display.GetClipboardTarget(target, bytes));
    if (status != platform::ClipboardStatus::Ok)
        Fail(status);
    std::string block =
        format == ClipboardUnicodeText ? platform::UnicodeBlockFromUtf8(bytes) : platform::TextBlockFromLatin1(bytes);
    // Checked after conversion because the block can outgrow the received bytes: 10 ASCII
    // characters take at least 20 bytes as UTF-16.
    if (block.size() > platform::MaxClipboardBlockBytes)
        Fail(platform::ClipboardStatus::TooLarge);
    FillBuffer(buffer, block);
}

void YClipboard::SetText(const YString& text)
{
    YBuffer units;
    text.ToBuffer(units, true);
    YBuffer owned(units);  // SetData takes a buffer that owns its bytes
    SetData(ClipboardUnicodeText, std::move(owned));
}

void YClipboard::SetElement(const YElement& element, bool compact)
{
    YMemoryStream stream;
    if (compact) {
        element.SaveYBX(stream, true);
        SetText(Base64EncodeStream(stream, Base64StreamOptions{.rewind = true, .dollar = true}));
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
        // The test against start keeps an empty line from looking at a character before it.
        // "<a>\r\n</a>" comes out as "<a>\n</a>\n".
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
        // Each Latin-1 byte equals its code point, so widening is the whole decoding: 0xE9 becomes
        // U+00E9.
        for (int64_t i = 0; i < buffer.GetSize() && buffer.GetData()[i] != 0; ++i)
            units.push_back(char16_t(buffer.GetData()[i]));
        text = TextOfUnits(units);
    }
    // Must come before the removal of control characters, which would otherwise take lone carriage
    // returns away and join their lines.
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
    // Writing leaves the position at the end, so the stream is rewound for Load to read from the
    // first byte.
    stream.Seek(0, YStream::FromStart);
    element.Load(stream);
}
