/*
 * Supplies the default behaviour of a byte stream, so that a kind which overrides little more than
 * Read or Write still gets line reading, text output, zero filling and forward seeking. These
 * defaults reach the data through the virtual Read and Write; operations with nothing to build on,
 * such as GetSize, throw an exception naming the missing service. The static helpers and
 * CopyStream sit on top and work with any kind. The base holds no state, so reads go on from
 * wherever the derived stream stands.
 */
#include "core/YStream.h"

#include <algorithm>
#include <string>

#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YShortString.h"
#include "platform/ErrorText.h"

namespace {

// The message must be a string literal, because FromLiteral keeps the pointer instead of copying
// the characters. Being noreturn lets defaults with a return type end in this call.
[[noreturn]] void ThrowNotImplemented(const char* message)
{
    throw YException(YString::FromLiteral(message), ErrorCodeNotImplemented);
}

}  // namespace

YStream::~YStream() = default;

YStream* YStream::GetSubstream()
{
    ThrowNotImplemented("Service \"return substream\" is not implemented.");
}

void YStream::Write(const void*, int64_t)
{
    ThrowNotImplemented("Service \"write to stream\" is not implemented.");
}

void YStream::WriteZeros(int64_t count)
{
    static const char zeros[1024] = {};
    while (count > 0) {
        const int64_t piece = std::min<int64_t>(count, sizeof zeros);
        Write(zeros, piece);
        count -= piece;
    }
}

int64_t YStream::Read(void*, int64_t)
{
    ThrowNotImplemented("Service \"read from stream\" is not implemented.");
}

bool YStream::IsLineBufferTooSmall(char* buffer, int64_t size, int32_t& result)
{
    // Two bytes are the least that hold one character and its terminator. For a size of 0 or less
    // the buffer is left untouched.
    if (size >= 2)
        return false;
    if (size == 1)
        buffer[0] = 0;
    result = LineBufferFull;
    return true;
}

// Expects stored < size - 1 on entry, so that one byte and a terminator fit; the full-buffer test
// below keeps this true from call to call.
bool YStream::TakeLineByte(char c, char* buffer, int64_t size, int64_t& stored, int32_t& result)
{
    if (c == 0 || c == 10) {
        buffer[stored] = 0;
        result = LineRead;
        return true;
    }
    if (c == 13)
        return false;
    buffer[stored++] = c;
    // With size 5 the fourth byte makes stored 4 and the terminator takes the last slot. If the
    // line's end is the very next byte, it stays unread and the next call returns it as an empty
    // line.
    if (stored == size - 1) {
        buffer[stored] = 0;
        result = LineBufferFull;
        return true;
    }
    return false;
}

int32_t YStream::EndLineAtStreamEnd(char* buffer, int64_t stored)
{
    buffer[stored] = 0;
    return stored == 0 ? LineEndOfStream : LineRead;
}

int32_t YStream::ReadLine8(char* buffer, int64_t size)
{
    int32_t result = LineRead;
    if (IsLineBufferTooSmall(buffer, size, result))
        return result;
    int64_t stored = 0;
    for (;;) {
        char c = 0;
        // Reading single bytes leaves the stream just behind the line's end, with nothing read
        // ahead. A negative count is handled as the end too.
        if (Read(&c, 1) <= 0)
            return EndLineAtStreamEnd(buffer, stored);
        if (TakeLineByte(c, buffer, size, stored, result))
            return result;
    }
}

void YStream::WriteText(const YString& text)
{
    if (const char* literal = text.LiteralChars()) {
        Write(literal, text.Length());
        return;
    }
    const std::string bytes = text.ToUTF8StdString();
    Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void YStream::WriteTextLine(const YString& text, bool lineFeedOnly)
{
    WriteText(text);
    if (lineFeedOnly)
        Write("\n", 1);
    else
        Write("\r\n", 2);
}

int64_t YStream::Seek(int64_t offset, int32_t origin)
{
    int64_t distance = 0;
    // FromStart needs GetPosition and FromEnd needs GetSize as well, while FromCurrent needs
    // neither. At position 4 of 6 bytes, offset -1 from the end gives 6 - 1 - 4 = 1 byte to skip.
    switch (origin) {
    case FromStart: distance = offset - GetPosition(); break;
    case FromCurrent: distance = offset; break;
    case FromEnd: distance = GetSize() + offset - GetPosition(); break;
    default: throw YException(YString("Invalid seek origin."), ErrorCodeSeekOrigin);
    }
    if (distance < 0)
        ThrowNotImplemented("Service \"backward seek in a stream\" is not implemented.");
    char scratch[1024];
    while (distance > 0) {
        const int64_t piece = std::min<int64_t>(distance, sizeof scratch);
        const int64_t got = Read(scratch, piece);
        // A short read is taken as the end of the stream: the skip stops there without an error.
        if (got < piece)
            break;
        distance -= got;
    }
    return 0;
}

int64_t YStream::GetPosition()
{
    ThrowNotImplemented("Service \"get stream position\" is not implemented.");
}

void YStream::Flush()
{
    ThrowNotImplemented("Service \"flush stream\" is not implemented.");
}

bool YStream::IsEnd()
{
    ThrowNotImplemented("Service \"end of stream test\" is not implemented.");
}

void YStream::Truncate()
{
    ThrowNotImplemented("Service \"truncate stream\" is not implemented.");
}

int64_t YStream::GetSize()
{
    ThrowNotImplemented("Service \"stream size detection\" is not implemented.");
}

bool YStream::IsOpen()
{
    return true;
}

void YStream::WriteTextUTF8(const YString& text, bool lineFeedOnly)
{
    std::string bytes;
    if (const char* literal = text.LiteralChars())
        bytes.assign(literal, static_cast<size_t>(text.Length()));
    else
        bytes = text.ToUTF8StdString();
    bytes += lineFeedOnly ? "\n" : "\r\n";
    Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

bool YStream::ReadLine(YStream& stream, YString& text, bool utf8)
{
    text.Clear();
    char piece[256];
    std::string bytes;
    // Starting as full makes the loop run at least once; it then goes on while ReadLine8 reports
    // that the line has more to come.
    int32_t result = LineBufferFull;
    while (result == LineBufferFull) {
        result = stream.ReadLine8(piece, sizeof piece);
        const size_t n = std::char_traits<char>::length(piece);
        if (utf8)
            bytes.append(piece, n);
        else
            text.AppendLatin1(piece, static_cast<int32_t>(n));
    }
    // Decoding waits for the whole line, since a multi-byte character may be split between two
    // pieces.
    if (utf8 && !bytes.empty())
        text = DecodeUTF8(std::string_view(bytes));
    // The text is tested too because a last line of exactly 255 bytes fills the first piece, and
    // the second call then reports the end with nothing stored.
    return !text.IsEmpty() || result != LineEndOfStream;
}

YString YStream::ReadLineOrThrow(YStream& stream, bool utf8)
{
    YString text;
    if (!ReadLine(stream, text, utf8))
        throw YException(YString("Could not load a line from stream."), ErrorCodeStreamRead);
    return text;
}

void YStream::ReadAllText(YStream& stream, YString& text, bool fromStart)
{
    text.Clear();
    if (fromStart)
        stream.Seek(0, FromStart);
    char piece[256];
    {
        // The appender holds characters in its own buffer before they reach text, so its scope
        // closes before the clean-up edits text.
        TextAppender appender(text);
        for (;;) {
            const int64_t got = stream.Read(piece, sizeof piece);
            if (got < 1)
                break;
            for (int64_t i = 0; i < got; ++i) {
                // Unsigned, so bytes above 127 do not sign-extend. Zeros must be replaced here,
                // because RemoveControlCharacters drops 1 to 8 and 11 to 31 but keeps 0; as 13 is
                // dropped, a 13, 10 pair ends as one line feed.
                const unsigned char c = static_cast<unsigned char>(piece[i]);
                appender.Put(c == 0 ? u'\n' : static_cast<char16_t>(c));
            }
        }
    }
    text.RemoveControlCharacters();
}

YString YStream::ReadAllText(YStream& stream, bool fromStart)
{
    YString text;
    ReadAllText(stream, text, fromStart);
    return text;
}

void YStream::ReadAllHex(YStream& stream, YString& text, bool fromStart)
{
    static const char digits[] = "0123456789ABCDEF";
    text.Clear();
    if (fromStart)
        stream.Seek(0, FromStart);
    // Unsigned, so the shift gives 0 to 15 for high bytes as well: 0xAB becomes 10 and 11, the
    // digits A and B.
    unsigned char piece[128];
    TextAppender appender(text);
    for (;;) {
        const int64_t got = stream.Read(piece, sizeof piece);
        if (got < 1)
            break;
        for (int64_t i = 0; i < got; ++i) {
            appender.Put(static_cast<char16_t>(digits[piece[i] >> 4]));
            appender.Put(static_cast<char16_t>(digits[piece[i] & 15]));
        }
    }
}

YString YStream::ReadAllHex(YStream& stream, bool fromStart)
{
    YString text;
    ReadAllHex(stream, text, fromStart);
    return text;
}

int64_t CopyStream(YStream& source, YStream& destination, int64_t count)
{
    constexpr int64_t Block = 65536;
    char buffer[Block];
    int64_t total = 0;
    while (count > 0) {
        const int64_t want = std::min(count, Block);
        const int64_t got = source.Read(buffer, want);
        if (got > 0) {
            destination.Write(buffer, got);
            total += got;
            count -= got;
        }
        // A source of 70000 bytes with count 100000 gives 65536, then 4464 of the 34464 wanted,
        // and the copy ends. ReadAllText, in contrast, goes on after a short read until one
        // returns nothing.
        if (got != Block)
            break;
    }
    return total;
}

YString GetErrnoText()
{
    return GetErrnoText(platform::GetLastErrorCode());
}

YString GetErrnoText(int errorNumber)
{
    std::string text;
    if (!platform::GetErrorDescription(errorNumber, text))
        text = "Unknown error " + std::to_string(errorNumber);
    return YString::FromLatin1(text.c_str(), static_cast<int32_t>(text.size()));
}

void ThrowStreamReadError()
{
    throw YException(YString("Could not read the required data from stream."), ErrorCodeStreamRead);
}
