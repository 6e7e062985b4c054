/*
 * Turns XML text into a tree of YElement. LoadXmlDocument tries the in-place reading for a plain
 * memory stream and otherwise runs a chain: XmlTokenizer supplies lines of normalised UTF-8,
 * XmlParser::Parse finds texts and tags in them, and XmlTreeBuilder, the handler, hangs elements,
 * attributes and texts below the root. Words handed out by the tokenizer point into its current
 * line and last until the next line is read. AttachStream has to come before Parse. A handler that
 * returns true from OnElement stops the parse, which for the tree builder means that the root was
 * closed.
 */
#include "text/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <utility>

#include "core/CarvedStorage.h"
#include "core/CompressionStream.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YShortString.h"
#include "core/YStream.h"
#include "text/Codecs.h"
#include "text/XmlEscape.h"
#include "text/XmlInPlaceReader.h"
#include "text/XmlReaderShared.h"
#include "text/YElement.h"

namespace {

// Both ThrowInvalid overloads pass this on, so failures in the document's form share one code.
constexpr int32_t InvalidContents = 256;
// Documents up to this size are read in place when they lie in memory (the tokenizer refuses
// lines of more than 512 MiB, which such a document could not hold).
constexpr int64_t InPlaceLimit = int64_t(1) << 29;

[[noreturn]] void ThrowInvalid(const char* text)
{
    YString message("Invalid file contents. ");
    message.AppendLatin1(text, static_cast<int32_t>(std::strlen(text)));
    throw YException(message, InvalidContents);
}

// The argument is filled in last, at the '{0}' that the format brings along: "Invalid closing
// element syntax. '{0}'" with the name b ends in 'b'.
template <class A>
[[noreturn]] void ThrowInvalid(const char* format, const A& argument)
{
    YString text("Invalid file contents. ");
    text.AppendLatin1(format, static_cast<int32_t>(std::strlen(format)));
    ThrowFormatted(InvalidContents, text, argument);
}

// Leading and trailing characters of code 32 or less removed, in place where the text is private.
void TrimBlanks(YString& text)
{
    // For "  ab " n is 5, a stops at 2 and b at 4, so two units move to the front and the length
    // becomes 2. A text without blanks at its ends, the empty one included, returns before
    // anything is written.
    const int32_t n = text.Length();
    int32_t a = 0;
    while (a < n && text.CharAt(a) <= 32)
        ++a;
    int32_t b = n;
    while (b > a && text.CharAt(b - 1) <= 32)
        --b;
    if (a == 0 && b == n)
        return;
    // Blanks alone: a has run up to n, and b cannot pass below a.
    if (a == b) {
        text.Clear();
        return;
    }
    char16_t* p = text.GetWritableChars();
    if (a > 0)
        std::memmove(p, p + a, sizeof(char16_t) * static_cast<size_t>(b - a));
    text.SetLength(b - a);
}

// Decodes normalised UTF-8 (every sequence well-formed, surrogates allowed in three bytes) and
// appends it to a text type with Reserve, GetWritableChars and SetLength.
template <class T>
void AppendDecodedTo(T& target, const uint8_t* p, int32_t n)
{
    if (n <= 0)
        return;
    const int32_t old = target.Length();
    // n bytes give at most n units (one to three bytes make one unit, four make two), so this one
    // reservation covers the loop and the writes need no test.
    target.Reserve(old + n);
    char16_t* out = target.GetWritableChars() + old;
    char16_t* const first = out - old;
    const uint8_t* end = p + n;
    while (p < end) {
        // Eight ASCII bytes at a time. A set top bit among them ends the short cut; the branches
        // below then take one character before it is tried again.
        while (end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull)
                break;
            for (int k = 0; k < 8; ++k)
                out[k] = p[k];
            out += 8;
            p += 8;
        }
        if (p >= end)
            break;
        // The lead byte alone decides the length, and the bytes behind it are read without a look
        // at end. The input therefore has to be normalised already.
        const uint32_t b = *p;
        if (b < 0x80) {
            *out++ = static_cast<char16_t>(b);
            ++p;
        } else if (b < 0xE0) {
            *out++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[1] & 0x3Fu));
            p += 2;
        } else if (b < 0xF0) {
            *out++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu));
            p += 3;
        } else {
            // F0 9F 98 80 gives v = 0x1F600. Less 0x10000 and shifted by ten that is 0x3D, so the
            // high surrogate is D83D; the low ten bits are 0x200, so the low one is DE00.
            const uint32_t v = ((b & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            *out++ = static_cast<char16_t>(((v - 0x10000) >> 10) + 0xD800);
            *out++ = static_cast<char16_t>((v & 0x3FF) + 0xDC00);
            p += 4;
        }
    }
    // The reservation was an upper bound. The length counts from the start of the buffer, which
    // keeps the text that was there before.
    target.SetLength(static_cast<int32_t>(out - first));
}

YString Decoded(const uint8_t* p, int32_t n)
{
    YString s;
    AppendDecodedTo(s, p, n);
    return s;
}

YString Decoded(const std::string& bytes)
{
    return Decoded(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

// Decodes and replaces the references of the six entities.
YString DecodedUnescaped(const std::string& bytes)
{
    YString s = Decoded(bytes);
    // Unescaping changes the text in place and returns the length that is left, which has to be
    // set afterwards.
    if (bytes.find('&') != std::string::npos)
        s.SetLength(XmlEntityTable::UnescapeInPlace(s.GetWritableChars(), s.Length()));
    return s;
}

// Bytes as the line scan sees them: 0 plain, 1 the end of a line (0 and 10), 2 a carriage
// return, 3 the first byte of a two-byte sequence (not overlong), 4 of a three-byte sequence
// whose second byte needs no further test (E1 to EC, EE), 5 any other byte above 127.
struct LineByteKinds {
    uint8_t kind[256] = {};
    constexpr LineByteKinds()
    {
        // Zero has the kind of a line end also because the tokenizer puts a zero behind its
        // buffered bytes: the scan of plain bytes stops there by itself.
        kind[0] = 1;
        kind[10] = 1;
        kind[13] = 2;
        // Everything above 127 starts as 5, and the loops below lift out the simple lead bytes. C0
        // and C1 stay 5 as leads of overlong forms; E0, ED and EF stay 5 because an overlong form,
        // a surrogate or a byte-order mark shows only in the bytes that follow.
        for (int b = 0x80; b < 0x100; ++b)
            kind[b] = 5;
        for (int b = 0xC2; b <= 0xDF; ++b)
            kind[b] = 3;
        for (int b = 0xE1; b <= 0xEC; ++b)
            kind[b] = 4;
        kind[0xEE] = 4;
    }
    constexpr uint8_t operator[](uint8_t b) const { return kind[b]; }
};
constexpr LineByteKinds lineByteKind;

// The bytes of one line as the UTF-8 line reading decodes them, written back as normalised UTF-8:
// carriage returns skipped, faults as U+0001, byte-order marks dropped, and a sequence cut short
// by the end of the input dropped (one cut short by the line's end is a fault).
void NormaliseLine(const uint8_t* p, int32_t n, bool endOfInput, std::string& out)
{
    out.clear();
    const uint8_t* end = p + n;
    while (p < end) {
        const uint8_t b = *p;
        if (b < 0x80) {
            if (b != '\r')
                out.push_back(static_cast<char>(b));
            ++p;
            continue;
        }
        // Positive is the length of a sequence to copy as it stands, negative means that the bytes
        // end within the sequence, and zero leaves it to be judged below.
        const int32_t kept = KeptSequenceLength(p, end);
        if (kept > 0) {
            out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(kept));
            p += kept;
            continue;
        }
        if (kept < 0) {
            // At a line's end the cut sequence leaves a single U+0001, however many of its bytes
            // were there.
            if (!endOfInput)
                out.push_back('\x01');
            return;
        }
        // A complete sequence that decodes to U+0001 or to nothing (a byte-order mark), or a
        // fault at the first byte that does not continue it.
        int32_t length = b >= 0xF0 && b <= 0xF7 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC0 && b <= 0xDF ? 2 : 1;
        int32_t k = 1;
        // k counts the lead and the bytes that do continue it. E2 82 41 stops at k = 2: one U+0001
        // stands for both bytes, and 41 is then read as the letter A.
        while (k < length && (p[k] & 0xC0) == 0x80)
            ++k;
        if (k == length && length == 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
            p += 3;
            continue;
        }
        // Being below 32, U+0001 counts as a blank wherever the tokenizer separates words or
        // collapses text; in a quoted value it stays as a character.
        out.push_back('\x01');
        p += k;
    }
}

}  // namespace

// --- attribute lists ------------------------------------------------------------------------------

void XmlAttributeList::Release() noexcept
{
    AttributeNode* node = first;
    while (node) {
        // The link has to be read before the node is deleted.
        AttributeNode* next = node->nextNode;
        AttributeNode::Delete(node);
        node = next;
    }
    // An emptied list can be filled or released again; ReadTag and the destructor of ParseState
    // both release the same list.
    first = last = nullptr;
    count = 0;
}

void XmlAttributeList::Append(AttributeNode* node) noexcept
{
    // The list takes the node over: Release deletes it unless OpenElement has moved it to an
    // element first. Both links are overwritten, so the node must not hang in another list.
    node->nextNode = nullptr;
    node->previousNode = last;
    if (last)
        last->nextNode = node;
    else
        first = node;
    last = node;
    ++count;
}

XmlHandler::~XmlHandler() = default;

// --- tokenizer ------------------------------------------------------------------------------------

void XmlTokenizer::AppendDecoded(YString& target, const uint8_t* chars, int32_t length)
{
    AppendDecodedTo(target, chars, length);
}

void XmlTokenizer::AppendNormalised(std::string& target, const char16_t* chars, int32_t length)
{
    // The reverse of AppendDecodedTo: what is written here decodes to the same units again, lone
    // surrogates included.
    for (int32_t i = 0; i < length; ++i) {
        const uint32_t c = chars[i];
        if (c < 0x80) {
            target.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            target.push_back(static_cast<char>(0xC0 | (c >> 6)));
            target.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
            const uint32_t v = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(chars[i + 1]) - 0xDC00);
            // The low surrogate is already part of v and must not be taken a second time.
            ++i;
            target.push_back(static_cast<char>(0xF0 | (v >> 18)));
            target.push_back(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
            target.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
            target.push_back(static_cast<char>(0x80 | (v & 0x3F)));
        } else {
            // Every other unit, a lone surrogate included, in three bytes.
            target.push_back(static_cast<char>(0xE0 | (c >> 12)));
            target.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            target.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

XmlTokenizer::XmlTokenizer() = default;

XmlTokenizer::XmlTokenizer(const YString& text)
{
    // Without a stream this text is the whole input. Line breaks in it do not split it; they count
    // as separators like other characters up to 32.
    SetLineFromText(text);
}

void XmlTokenizer::SetLineFromText(const YString& text)
{
    normalised.clear();
    text.Visit([&](const auto* chars, int32_t n) {
        if constexpr (sizeof(*chars) == 1) {
            for (int32_t i = 0; i < n; ++i) {
                // The step through unsigned char keeps 0xE9 as U+00E9; sign extension would make
                // it U+FFE9.
                const char16_t c = static_cast<unsigned char>(chars[i]);
                AppendNormalised(normalised, &c, 1);
            }
        } else {
            AppendNormalised(normalised, chars, n);
        }
    });
    // The line borrows the storage of normalised and holds until that string changes.
    line = reinterpret_cast<const uint8_t*>(normalised.data());
    lineLength = static_cast<int32_t>(normalised.size());
    position = 0;
}

XmlTokenizer::~XmlTokenizer()
{
    // The stream and the codec are borrowed and are not deleted here.
    delete reader;
    delete[] bytes;
}

void XmlTokenizer::AttachStream(YStream& stream)
{
    source = &stream;
    codec = nullptr;
    delete reader;
    reader = nullptr;
    // A buffer left from an earlier stream is used again. The 8 spare bytes hold the closing zero
    // and cover the look at p[1] and p[2] in ReadLineUTF8.
    if (!bytes) {
        byteCapacity = ByteBufferSize;
        bytes = new uint8_t[static_cast<size_t>(byteCapacity) + 8];
    }
    bytes[0] = 0;
    byteCount = 0;
    bytePosition = 0;
    sourceExhausted = false;
    line = nullptr;
    lineLength = 0;
    position = 0;
    endFlag = false;
}

void XmlTokenizer::SetCodec(const YCodec& newCodec)
{
    if (!source)
        return;
    if (IsUTF8Codec(newCodec)) {
        if (codec) {
            // Back to the built-in reading, over the bytes the codec's reader still holds.
            codec = nullptr;
            // These bytes were fetched by the codec's reader but belong to no line yet. They may
            // be more than this buffer holds, since the reader has a buffer of its own size.
            const int32_t left = reader->count - reader->position;
            if (left > byteCapacity) {
                delete[] bytes;
                byteCapacity = left;
                bytes = new uint8_t[static_cast<size_t>(byteCapacity) + 8];
            }
            std::memcpy(bytes, reader->buffer.GetData() + reader->position, static_cast<size_t>(left));
            byteCount = left;
            bytePosition = 0;
            bytes[byteCount] = 0;
        }
        return;
    }
    if (!codec) {
        // The codec goes on with the bytes already taken from the stream.
        const int32_t left = byteCount - bytePosition;
        if (!reader) {
            reader = new TextByteReader();
            reader->source = source;
        }
        reader->buffer = YBuffer(std::max(left, ByteBufferSize));
        std::memcpy(reader->buffer.GetData(), bytes + bytePosition, static_cast<size_t>(left));
        reader->count = left;
        reader->position = 0;
        // The bytes count as used but stay where they are: the current line may still point at
        // them, and its rest is read before the codec's first line.
        bytePosition = byteCount;
    }
    // Just the address is kept, so the codec has to live as long as lines are read with it.
    codec = &newCodec;
}

bool XmlTokenizer::ReadNextLine()
{
    if (!codec)
        return ReadLineUTF8();
    YString text;
    const bool got = codec->ReadLine(*reader, text);
    // The codec's text goes back to normalised UTF-8, so the methods that read words and texts
    // meet one form whatever the encoding.
    SetLineFromText(text);
    return got;
}

bool XmlTokenizer::ReadMoreBytes()
{
    if (sourceExhausted)
        return false;
    // Keep the unread bytes (the line begun so far) and read behind them.
    const int32_t left = byteCount - bytePosition;
    // Moving the bytes invalidates a line that points into them. ReadLineUTF8 calls this while it
    // fetches the next line, when the old one is used up.
    if (bytePosition > 0 && left > 0)
        std::memmove(bytes, bytes + bytePosition, static_cast<size_t>(left));
    bytePosition = 0;
    byteCount = left;
    if (byteCount == byteCapacity) {
        // One line longer than the buffer: the buffer grows to hold it.
        const int32_t capacity = byteCapacity > (1 << 29) ? 0x7FFFFFF0 : byteCapacity * 2;
        if (capacity <= byteCapacity)
            ThrowInvalid("Line too long.");
        uint8_t* grown = new uint8_t[static_cast<size_t>(capacity) + 8];
        std::memcpy(grown, bytes, static_cast<size_t>(byteCount));
        delete[] bytes;
        bytes = grown;
        byteCapacity = capacity;
    }
    const int64_t got = source->Read(bytes + byteCount, byteCapacity - byteCount);
    if (got <= 0) {
        // The closing zero is set again because byteCount may have changed above.
        bytes[byteCount] = 0;
        sourceExhausted = true;
        return false;
    }
    byteCount += static_cast<int32_t>(got);
    bytes[byteCount] = 0;
    return true;
}

// One line: in place when its bytes are what the UTF-8 line reading keeps, else normalised.
bool XmlTokenizer::ReadLineUTF8()
{
    // Counted from the line's start, since ReadMoreBytes may move the bytes or replace the buffer;
    // start, end and p are worked out anew in each round for the same reason.
    int32_t scan = 0;  // bytes of the line already judged
    bool clean = true;
    for (;;) {
        const uint8_t* start = bytes + bytePosition;
        const uint8_t* end = bytes + byteCount;
        const uint8_t* p = start + scan;
        bool needMore = false;
        // The byte after the data is a zero, so the scan of plain bytes needs no bounds test.
        while (p < end) {
            while (lineByteKind[*p] == 0)
                ++p;
            // A stop at end is the zero behind the data, not a line end in the input.
            if (p >= end)
                break;
            const uint8_t b = *p;
            const uint8_t kind = lineByteKind[b];
            if (kind == 1) {
                const int32_t n = static_cast<int32_t>(p - start);
                // The byte that ends the line is used up with it but is not part of it.
                bytePosition += n + 1;
                if (clean) {
                    line = start;
                    lineLength = n;
                } else {
                    NormaliseLine(start, n, false, normalised);
                    line = reinterpret_cast<const uint8_t*>(normalised.data());
                    lineLength = static_cast<int32_t>(normalised.size());
                }
                return true;
            }
            if (kind == 2) {
                // NormaliseLine has to take the carriage return out, so the line can no longer be
                // used where it lies.
                clean = false;
                ++p;
                continue;
            }
            // The common well-formed sequences inline, the rest through the full test.
            if (kind == 3 && (p[1] & 0xC0) == 0x80) {
                // A sequence that the end of the data cuts does not get here: the zero behind the
                // data is no continuation byte.
                p += 2;
                continue;
            }
            if (kind == 4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 && p + 2 < end) {
                p += 3;
                continue;
            }
            const int32_t kept = KeptSequenceLength(p, end);
            if (kept > 0) {
                p += kept;
            } else if (kept < 0 && !sourceExhausted) {
                // If the data ends in E2 82, p stays on E2, and the sequence is judged as a whole
                // once more bytes have come.
                needMore = true;
                break;
            } else {
                clean = false;
                // One byte onward is enough for finding the line's end; how many bytes the fault
                // covers is settled by NormaliseLine.
                ++p;
            }
        }
        scan = static_cast<int32_t>(p - start);
        if (ReadMoreBytes())
            continue;
        // With sourceExhausted set, the cut sequence now takes the fault branch, and the scan runs
        // on to the end of the data.
        if (needMore) {
            // Nothing more comes: rescan what is left as the input's end.
            continue;
        }
        // The end of the input: the rest is the last line.
        const int32_t n = byteCount - bytePosition;
        bytePosition = byteCount;
        if (n == 0) {
            lineLength = 0;
            return false;
        }
        NormaliseLine(bytes + (byteCount - n), n, true, normalised);
        line = reinterpret_cast<const uint8_t*>(normalised.data());
        lineLength = static_cast<int32_t>(normalised.size());
        // A rest that normalises to nothing, such as a lone lead byte, counts as the end of the
        // input and not as an empty line.
        return lineLength > 0;
    }
}

bool XmlTokenizer::Refill()
{
    // Empty lines are passed over, so a true result promises an unread byte at position. Once
    // reached, the end is remembered in endFlag until a stream is attached again.
    while (position >= lineLength) {
        if (endFlag)
            return false;
        if (!source || !ReadNextLine()) {
            line = nullptr;
            lineLength = 0;
            position = 0;
            endFlag = true;
            return false;
        }
        // ReadLineUTF8 sets the line and its length but leaves the position to its caller.
        position = 0;
    }
    return true;
}

void XmlTokenizer::ThrowNoDelimiter() const
{
    ThrowInvalid("No ending delimiter found.");
}

uint8_t XmlTokenizer::PeekAfterSeparators()
{
    for (;;) {
        // Zero can stand for the end because each byte returned below is above 32.
        if (!Refill())
            return 0;
        const uint8_t* p = line;
        while (position < lineLength && p[position] <= 32)
            ++position;
        if (position < lineLength)
            return p[position];
    }
}

bool XmlTokenizer::NextWord(const uint8_t*& chars, int32_t& length)
{
    const uint8_t c = PeekAfterSeparators();
    // On this way out chars and length keep their values; ReadTag relies on that for the empty
    // name at the end of input.
    if (c == 0 || IsSpecial(c))
        return false;
    const uint8_t* p = line;
    const int32_t start = position;
    int32_t i = position + 1;
    // A word ends with its line at the latest, so chars can point straight into the line without a
    // copy.
    while (i < lineLength && IsWord(p[i]))
        ++i;
    chars = p + start;
    length = i - start;
    // A separator that ends the word is consumed, a special character is not.
    position = (i < lineLength && p[i] <= 32) ? i + 1 : i;
    return true;
}

YString XmlTokenizer::NextToken()
{
    const uint8_t c = PeekAfterSeparators();
    if (c == 0)
        return YString();
    // The special character is returned but stays unread; NextSpecial is what moves past it.
    if (IsSpecial(c))
        return Decoded(&c, 1);
    const uint8_t* chars = nullptr;
    int32_t length = 0;
    NextWord(chars, length);
    return Decoded(chars, length);
}

char16_t XmlTokenizer::NextSpecial()
{
    const uint8_t c = PeekAfterSeparators();
    // Zero means that a word or the end of the input follows. The separators before it have been
    // passed all the same.
    if (c == 0 || !IsSpecial(c))
        return 0;
    ++position;
    return c;
}

void XmlTokenizer::ReadTextUntilInto(uint8_t delimiter, std::string& out)
{
    // Every run of blanks (line breaks included) becomes one space before the next word or the
    // delimiter; one that the end of the input ends is dropped.
    size_t used = 0;
    bool blank = false;
    for (;;) {
        if (position >= lineLength) {
            // The end of a line counts as a blank; a length of zero means that no line has been
            // read yet.
            if (lineLength > 0)
                blank = true;
            if (!Refill()) {
                out.resize(used);
                return;
            }
        }
        // Each space written replaces at least one blank read from this line, except one still
        // pending from the line before: hence the extra byte.
        const size_t need = used + static_cast<size_t>(lineLength - position) + 1;
        if (out.size() < need)
            out.resize(std::max(need, out.size() * 2));
        char* o = out.data() + used;
        const uint8_t* p = line + position;
        const uint8_t* const end = line + lineLength;
        while (p < end) {
            const uint8_t c = *p++;
            if (c <= 32) {
                blank = true;
                continue;
            }
            if (c == delimiter) {
                if (blank)
                    *o++ = ' ';
                position = static_cast<int32_t>(p - line);
                out.resize(static_cast<size_t>(o - out.data()));
                return;
            }
            if (blank) {
                *o++ = ' ';
                blank = false;
            }
            *o++ = static_cast<char>(c);
        }
        used = static_cast<size_t>(o - out.data());
        position = lineLength;
    }
}

YString XmlTokenizer::ReadTextUntil(char16_t delimiter)
{
    std::string out;
    // A delimiter beyond ASCII is more than one byte in UTF-8 and is passed as 0. The test for
    // blanks takes zero bytes first, so the text then runs to the end of the input.
    ReadTextUntilInto(delimiter < 128 ? static_cast<uint8_t>(delimiter) : 0, out);
    return Decoded(out);
}

void XmlTokenizer::ReadUntilInto(uint8_t delimiter, bool collapse, std::string& out)
{
    out.clear();
    // No input left gives an empty result; a delimiter that is missing after some input throws.
    if (!Refill())
        return;
    if (collapse) {
        ReadTextUntilInto(delimiter, out);
        if (endFlag)
            ThrowNoDelimiter();
        return;
    }
    for (;;) {
        const uint8_t* p = line + position;
        const void* hit = std::memchr(p, delimiter, static_cast<size_t>(lineLength - position));
        if (hit) {
            const int32_t n = static_cast<int32_t>(static_cast<const uint8_t*>(hit) - p);
            out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
            position += n + 1;
            return;
        }
        // Without collapsing, blanks stay as they are and lines are joined with nothing between
        // them: "ab", a line end and "cd" give "abcd".
        out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(lineLength - position));
        position = lineLength;
        if (!Refill())
            ThrowNoDelimiter();
    }
}

YString XmlTokenizer::ReadUntil(char16_t delimiter, bool collapse)
{
    std::string out;
    ReadUntilInto(delimiter < 128 ? static_cast<uint8_t>(delimiter) : 0, collapse, out);
    return Decoded(out);
}

void XmlTokenizer::ReadUntilSequenceInto(const std::string& sequence, std::string& out)
{
    out.clear();
    if (!Refill())
        return;
    const int32_t sequenceLength = static_cast<int32_t>(sequence.size());
    auto lower = [](uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; };
    for (;;) {
        // Words are taken one by one and joined with single spaces, so "a  b]]>" read up to "]]>"
        // gives "a b". A sequence broken by a blank is not found, and an empty one matches
        // nowhere, which ends in the exception here.
        if (PeekAfterSeparators() == 0)
            ThrowNoDelimiter();
        const uint8_t* p = line;
        const int32_t start = position;
        int32_t i = position;
        while (i < lineLength && p[i] > 32)
            ++i;
        // The sequence is searched within this one word, ASCII case ignored.
        int32_t found = -1;
        for (int32_t k = start; sequenceLength > 0 && k + sequenceLength <= i && found < 0; ++k) {
            int32_t m = 0;
            while (m < sequenceLength &&
                   lower(p[k + m]) == lower(static_cast<uint8_t>(sequence[static_cast<size_t>(m)])))
                ++m;
            if (m == sequenceLength)
                found = k;
        }
        if (found >= 0) {
            // A sequence at the very start of a word adds neither text nor space: "a ]]>" gives
            // "a".
            if (found > start) {
                if (!out.empty())
                    out.push_back(' ');
                out.append(reinterpret_cast<const char*>(p + start), static_cast<size_t>(found - start));
            }
            // What follows the sequence in the same word is left for the next read.
            position = found + sequenceLength;
            return;
        }
        if (!out.empty())
            out.push_back(' ');
        out.append(reinterpret_cast<const char*>(p + start), static_cast<size_t>(i - start));
        position = i;
    }
}

YString XmlTokenizer::ReadUntilSequence(const YString& sequence)
{
    std::string bytesOfSequence;
    sequence.Visit([&](const auto* chars, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // The unsigned step keeps one-byte characters above 127 from being sign-extended.
            const char16_t c = static_cast<char16_t>(
                static_cast<std::make_unsigned_t<std::remove_cv_t<std::remove_pointer_t<decltype(chars)>>>>(chars[i]));
            AppendNormalised(bytesOfSequence, &c, 1);
        }
    });
    std::string out;
    ReadUntilSequenceInto(bytesOfSequence, out);
    return Decoded(out);
}

// --- markup engine --------------------------------------------------------------------------------

namespace {

// Everything one parse needs besides the tokenizer and the handler.
struct ParseState {
    XmlHandler& handler;
    XmlTokenizer& tokenizer;
    // Holds the nodes of the tag being read until the handler takes them or they are released.
    XmlAttributeList attributes;
    // Shared by the texts between tags, attribute values and declarations, so its contents have to
    // be decoded before the next of these is read.
    std::string scratch;
    YShortString valueText;

    // Frees the nodes of a tag that was left by an exception or by the handler's stop.
    ~ParseState() { attributes.Release(); }

    // Reads the attributes and the end of a start tag (or of a "<?" item) whose name has been
    // read. Returns true when the handler stopped the parse.
    bool ReadTag(YString& name);
    // After "<!".
    void ReadDeclaration();
};

bool ParseState::ReadTag(YString& name)
{
    // Tells the report at the end whether the tag also closes its element.
    bool closing = false;
    for (;;) {
        const uint8_t c = tokenizer.PeekAfterSeparators();
        if (c == '>') {
            tokenizer.Skip();
            break;
        }
        if (c == '/') {
            tokenizer.Skip();
            const char16_t next = tokenizer.NextSpecial();
            if (next != '>')
                ThrowInvalid("Invalid element finishing sequence. '{0}'", next);
            // An empty-element tag such as "<S/>" is reported twice, here as a start with its
            // attributes and after the loop as an end.
            if (handler.OnElement(name, attributes, false))
                return true;
            closing = true;
            break;
        }
        if (XmlTokenizer::IsSpecial(c)) {
            tokenizer.Skip();
            ThrowInvalid("Special character found where attribute was expected. '{0}'", char16_t(c));
        }
        // An attribute name (or the end of input, which gives an empty name).
        const uint8_t* nameChars = nullptr;
        int32_t nameLength = 0;
        tokenizer.NextWord(nameChars, nameLength);
        // A '?' standing alone ends a "<?" item. After an ordinary name, as in "<a ?>", it makes
        // the tag count as an end tag.
        if (nameLength == 1 && nameChars[0] == '?') {
            const char16_t next = tokenizer.NextSpecial();
            if (next != '>')
                ThrowInvalid("Invalid special element sequence. '{0}'", next);
            closing = true;
            break;
        }
        // The word lives in the current line, which the next reads may replace: take it now.
        AttributeNode* node = AttributeNode::New();
        // Appended before it is filled, so that an exception further down still finds the node in
        // the list and frees it.
        attributes.Append(node);
        AppendDecodedTo(node->key.name, nameChars, nameLength);
        // The hash is made from the finished name; in the other order it would be that of an empty
        // one.
        node->key.hash = HashKeyName(node->key.name);
        const uint8_t equals = tokenizer.PeekAfterSeparators();
        if (equals != '=')
            ThrowInvalid("Invalid character found where attribute was expected. '{0}'",
                         XmlTokenizer::IsSpecial(equals) ? char16_t(equals) : char16_t(0));
        tokenizer.Skip();
        const uint8_t v = tokenizer.PeekAfterSeparators();
        scratch.clear();
        if (v == '"') {
            tokenizer.Skip();
            tokenizer.ReadUntilInto('"', false, scratch);
        } else {
            // The token after a special character, or the one that starts here: unquoted values
            // and values in single quotes are one word.
            if (XmlTokenizer::IsSpecial(v))
                tokenizer.Skip();
            const uint8_t t = tokenizer.PeekAfterSeparators();
            if (XmlTokenizer::IsSpecial(t)) {
                scratch.push_back(static_cast<char>(t));
            } else {
                const uint8_t* chars = nullptr;
                int32_t length = 0;
                if (tokenizer.NextWord(chars, length))
                    scratch.append(reinterpret_cast<const char*>(chars), static_cast<size_t>(length));
            }
        }
        // AppendDecodedTo adds to what is there, so the value of the attribute before has to go
        // first.
        valueText.Clear();
        AppendDecodedTo(valueText, reinterpret_cast<const uint8_t*>(scratch.data()),
                        static_cast<int32_t>(scratch.size()));
        // References are replaced after the closing quote has been found, so a character that
        // comes from a reference cannot end the value.
        if (scratch.find('&') != std::string::npos)
            valueText.SetLength(XmlEntityTable::UnescapeInPlace(valueText.GetWritableChars(), valueText.Length()));
        node->value.SetText(valueText);
    }
    if (name.CharAt(0) == '?') {
        // Not reported; its "encoding" selects the codec of the following lines.
        if (tokenizer.HasLineSource()) {
            static const YKey encoding("encoding");
            for (AttributeNode* node = attributes.first; node; node = node->nextNode) {
                if (node->key.Equals(encoding)) {
                    tokenizer.SetCodec(GetCodecByName(node->value.ToText()));
                    break;
                }
            }
        }
    } else if (handler.OnElement(name, attributes, closing)) {
        return true;
    }
    // Attributes that the handler did not take over are freed here, and the next tag starts with
    // an empty list.
    attributes.Release();
    return false;
}

void ParseState::ReadDeclaration()
{
    const uint8_t c = tokenizer.PeekAfterSeparators();
    if (c != 0)
        tokenizer.Skip();
    if (c == '[') {
        std::string word;
        tokenizer.ReadTextUntilInto('[', word);
        static const std::string cdataEnd = "]]>";
        // The section is read to its end whatever its word is, so one that is not CDATA is passed
        // over as a whole. Runs of blanks inside it become one space.
        tokenizer.ReadUntilSequenceInto(cdataEnd, scratch);
        if (Decoded(word).EqualsNoCase(YString("CDATA"))) {
            // The content of a CDATA section is not unescaped.
            YString content = Decoded(scratch);
            TrimBlanks(content);
            if (!content.IsEmpty())
                handler.OnText(content);
        }
    } else if (c == '-') {
        static const std::string commentEnd = "-->";
        // Comments and the other declarations are read only to get past them; scratch is not used
        // afterwards.
        tokenizer.ReadUntilSequenceInto(commentEnd, scratch);
    } else {
        tokenizer.ReadUntilInto('>', true, scratch);
    }
}

}  // namespace

bool XmlParser::Parse(XmlHandler& handler, XmlTokenizer& tokenizer)
{
    ParseState state{handler, tokenizer, {}, {}, {}};
    // Tells input without any markup from input that held some, even if that was just a comment.
    int64_t items = 0;
    for (;;) {
        // Takes the '<' as well, so the next character decides what kind of markup follows. Blanks
        // between tags arrive as one space, which the tree builder trims away.
        tokenizer.ReadTextUntilInto('<', state.scratch);
        if (!state.scratch.empty()) {
            // Entities are replaced after the text has been cut at '<', so "&lt;" in it does not
            // start a tag.
            YString text = DecodedUnescaped(state.scratch);
            if (handler.OnText(text) || tokenizer.IsEnd())
                break;
        } else if (tokenizer.IsEnd()) {
            break;
        }
        const char16_t c = tokenizer.NextSpecial();
        if (c == '/') {
            YString name = tokenizer.NextToken();
            if (tokenizer.NextSpecial() != '>')
                ThrowInvalid("Invalid closing element syntax. '{0}'", name);
            // The tree builder stops the parse here when the root closes; what follows the root is
            // not read.
            if (handler.OnElement(name, state.attributes, true))
                return true;
            state.attributes.Release();
        } else if (c == '!') {
            state.ReadDeclaration();
        } else if (c == 0) {
            const uint8_t* chars = nullptr;
            int32_t length = 0;
            // Blanks after '<' were skipped by NextSpecial, so "< a>" is read as the element a,
            // and a failure here means that the input ended.
            if (!tokenizer.NextWord(chars, length))
                ThrowInvalid("No element name found. '{0}'", char16_t(0));
            YString name = Decoded(chars, length);
            if (state.ReadTag(name))
                return true;
        }
        // Any other special character ('<', '=', '>', '"') is passed over.
        ++items;
    }
    return items > 0;
}

// --- tree builder ---------------------------------------------------------------------------------

YString& XmlTreeBuilder::OpenElement(XmlAttributeList& attributes)
{
    // No open element: the first start tag fills the root itself instead of adding a child, and
    // the root's old name goes.
    if (!current) {
        current = root;
        root->name.Clear();
    } else {
        // The root counts as one level, so at most MaximumDepth elements are open at once.
        if (depth >= MaximumDepth)
            ThrowInvalid("Elements are nested too deeply.");
        YElement* child = YElement::New();
        current->AppendChild(child);
        current = child;
    }
    ++depth;
    started = true;
    // The nodes move over as they are, in order.
    if (attributes.first) {
        attributes.first->previousNode = current->lastAttribute;
        if (current->lastAttribute)
            current->lastAttribute->nextNode = attributes.first;
        else
            current->firstAttribute = attributes.first;
        current->lastAttribute = attributes.last;
        current->attributeCount += attributes.count;
        // The element owns the nodes now. The list has to forget them, or the parser's Release
        // would delete them a second time.
        attributes.first = attributes.last = nullptr;
        attributes.count = 0;
    }
    return current->name;
}

bool XmlTreeBuilder::OnElement(YString& elementName, XmlAttributeList& attributes, bool closing)
{
    if (!closing) {
        // The element is made before its name is set, as OpenElement returns the name for the
        // caller to fill.
        OpenElement(attributes) = elementName;
        return false;
    }
    // An end tag needs an open element, and its name has to match that one, letter case aside.
    // Attributes on an end tag stay in the list and are freed by the parser.
    if (!current)
        ThrowInvalid("Unexpected closing element, no current element exists.");
    // End tags nearly always repeat their start tag exactly: the folding compare only otherwise.
    if (!current->name.Equals(elementName) && current->name.CompareNoCase(elementName) != 0)
        ThrowInvalid("Invalid closing element name.");
    // The root ends the walk upwards even if it has a parent, since the loaded element may itself
    // sit in a larger tree.
    current = current == root ? nullptr : current->parent;
    --depth;
    return current == nullptr;
}

bool XmlTreeBuilder::CloseCurrent() noexcept
{
    // Needs an open element: current is used without a test, and names are not compared.
    current = current == root ? nullptr : current->parent;
    --depth;
    return current == nullptr;
}

bool XmlTreeBuilder::OnText(YString& text)
{
    TrimBlanks(text);
    AppendTrimmedText(text);
    return false;
}

void XmlTreeBuilder::AppendTrimmedText(YString& text)
{
    // Blanks between tags end here, so they add no spaces to the value and are allowed outside the
    // root.
    if (text.IsEmpty())
        return;
    if (!current)
        ThrowError("Text outside of any element. '{0}'", text.Left(32));
    YVariant& value = current->value;
    // The first piece is set and later ones follow after one space: "<R>a<C/>b</R>" gives R the
    // value "a b".
    if (value.IsText() && value.IsEmpty()) {
        value.SetText(text);
    } else {
        if (!value.IsEmpty())
            value.AppendText(YString(" "));
        value.AppendText(text);
    }
}

void XmlTreeBuilder::AppendTrimmedText(YShortString& text)
{
    if (text.IsEmpty())
        return;
    YString copy = text.ToString();
    AppendTrimmedText(copy);
}

YShortString* XmlTreeBuilder::EmptyTextOfCurrent() noexcept
{
    // Null stands for no open element or for a value that is not in its fresh state, so the caller
    // must test the result before it fills in a text.
    if (!current)
        return nullptr;
    const YVariant& value = current->value;
    // The state of a new or cleared value, which setting a text would only fill in.
    if (!value.IsText() || !value.GetText().IsLiteral() || !value.IsEmpty() || value.GetPayloadBits() != 0)
        return nullptr;
    return &current->value.GetTextToFill();
}

// --- loading --------------------------------------------------------------------------------------

void LoadXmlDocument(YElement& element, YStream& stream)
{
    element.Clear();
    // The tree's storage is carved in the order it is read (core/CarvedStorage.h).
    CarvingScope carving;
    // Compares the exact class: a stream derived from YMemoryStream may deliver other bytes than
    // its memory holds, so it goes through the tokenizer.
    if (typeid(stream) == typeid(YMemoryStream)) {
        // The bytes are read where they lie; the stream counts them as read.
        auto& memory = static_cast<YMemoryStream&>(stream);
        const int64_t position = memory.GetPosition();
        const int64_t remaining = memory.GetLength() - position;
        // An empty rest is left to the tokenizer as well, which then reports the failure.
        if (remaining > 0 && remaining <= InPlaceLimit) {
            // The in-place reading may rename the element before it gives up, so the name is kept
            // to put back.
            const YString originalName = element.name;
            if (LoadXmlInPlace(element, memory.GetData() + position, remaining)) {
                memory.Seek(0, YStream::FromEnd);
                return;
            }
            // Removes the half-built tree. The stream has not moved yet, so the tokenizer starts
            // from the same position.
            element.Clear();
            element.name = originalName;
        }
    }
    XmlTokenizer tokenizer;
    tokenizer.AttachStream(stream);
    XmlTreeBuilder builder(element);
    // False means that no markup was found, as with empty input.
    if (!XmlParser::Parse(builder, tokenizer))
        ThrowError("Error parsing a XML file.");
    // Markup without a start tag, such as a comment on its own, comes this far.
    if (!builder.HasStarted())
        ThrowError("The XML does not contain any elements.");
    // The root closes only with its own end tag: after "<a><b></b>" the element a is still current
    // and is named in the message.
    if (YElement* open = builder.GetCurrent())
        ThrowInvalid("Unexpected end of data, element '{0}' is not closed.", open->name);
}

void LoadXmlDocumentMaybeDeflated(YElement& element, YStream& stream)
{
    int64_t start = 0;
    try {
        start = stream.GetPosition();
    } catch (const YException&) {
        // A stream that cannot tell its position is taken to begin at 0.
        start = 0;
    }
    try {
        std::unique_ptr<YCompressionStream> inflating = CreateDeflateStream(stream, false, 100);
        // A failure of the inflating or of the XML reading both lead to the plain reading below,
        // whose own exception is the one that reaches the caller.
        LoadXmlDocument(element, *inflating);
        return;
    } catch (const YException&) {
    }
    // The attempt may have used up bytes, so the stream goes back first. What it left in the
    // element is cleared by LoadXmlDocument.
    stream.Seek(start, YStream::FromStart);
    LoadXmlDocument(element, stream);
}

void YElement::LoadXML(YStream& stream)
{
    LoadXmlDocument(*this, stream);
}

void YElement::LoadXMLMaybeDeflated(YStream& stream)
{
    LoadXmlDocumentMaybeDeflated(*this, stream);
}
