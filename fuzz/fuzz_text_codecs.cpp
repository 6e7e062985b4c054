// The text codecs on arbitrary input.
//
// Input: byte 0 chooses the line reader's buffer size, byte 1 the length of an encoding name
// that follows, the rest is the data. Checked for every codec: Decode and ReadLine run without
// fault; ReadLine's lines are the data split at line feeds and zero characters, carriage returns
// dropped; decoded text encodes and decodes back to itself (for UTF-8 less its lone surrogates).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ProcessorInfo.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "text/Codecs.h"

namespace {

using Units = std::u16string;

YBuffer MakeBuffer(const uint8_t* data, size_t size)
{
    YBuffer buffer(static_cast<int64_t>(size));
    if (size > 0)
        std::memcpy(buffer.GetData(), data, size);
    return buffer;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Line {
    bool got;
    Units text;
};

std::vector<Line> ReadLines(const YCodec& codec, const uint8_t* data, size_t size, int64_t bufferSize)
{
    YMemoryStream stream(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    TextByteReader reader;
    reader.source = &stream;
    reader.buffer = YBuffer(bufferSize);
    std::vector<Line> lines;
    for (;;) {
        YString line;
        const bool got = codec.ReadLine(reader, line);
        lines.push_back({got, line.ToU16String()});
        if (!got)
            break;
        // Every true result consumes at least one byte.
        Check(lines.size() <= size + 1);
    }
    return lines;
}

Units WithoutCarriageReturns(const Units& text)
{
    Units out;
    for (char16_t c : text)
        if (c != 13)
            out += c;
    return out;
}

// The pieces between line feeds and zero units; `last` is what follows the last terminator.
template <class Unit>
void Segments(const std::vector<Unit>& units, std::vector<std::vector<Unit>>& whole, std::vector<Unit>& last)
{
    last.clear();
    for (Unit u : units) {
        if (u == 10 || u == 0) {
            whole.push_back(last);
            last.clear();
        } else {
            last.push_back(u);
        }
    }
}

// Lines as expected from the decoded pieces: each terminated piece gives a line; the last piece
// gives one (one of the texts allowed for it) when that is not empty, and the reading ends with
// an empty false result.
void CheckLines(const std::vector<Line>& lines, const std::vector<Units>& whole, const std::vector<Units>& lastOptions)
{
    size_t i = 0;
    for (const Units& expected : whole) {
        Check(i < lines.size() && lines[i].got && lines[i].text == expected);
        ++i;
    }
    Check(i < lines.size());
    auto allowed = [&](const Units& text) {
        for (const Units& option : lastOptions)
            if (option == text)
                return true;
        return false;
    };
    if (lines[i].got) {
        Check(!lines[i].text.empty() && allowed(lines[i].text));
        ++i;
    } else {
        Check(allowed(Units()));
    }
    Check(i + 1 == lines.size() && !lines[i].got && lines[i].text.empty());
}

Units StripLoneSurrogates(const Units& text)
{
    Units out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out += c;
            out += text[++i];
        } else if (c < 0xD800 || c > 0xDFFF) {
            out += c;
        }
    }
    return out;
}

// The pieces of the data between line feeds and zero bytes, and what follows the last of them.
struct BytePieces {
    std::vector<std::vector<uint8_t>> whole;
    std::vector<uint8_t> last;
};

// The character of a byte in an 8-bit codec: its own code, or the code page's upper half.
char16_t CharacterOf(const CodePageTable* table, uint8_t b)
{
    return (table == nullptr || b < 0x80) ? char16_t(b) : table->upper[b - 0x80];
}

Units MapPiece(const CodePageTable* table, const std::vector<uint8_t>& piece)
{
    Units out;
    for (uint8_t b : piece)
        if (b != 13)
            out += CharacterOf(table, b);
    return out;
}

void CheckEightBit(const YCodec& codec, const CodePageTable* table, const uint8_t* data, size_t size,
                   const BytePieces& pieces, int64_t bufferSize)
{
    const YBuffer bytes = MakeBuffer(data, size);
    const YString text = codec.Decode(bytes);
    // Decoding maps each byte up to the first zero.
    const Units units = text.ToU16String();
    const size_t end = std::find(data, data + size, uint8_t(0)) - data;
    Check(units.size() == end);
    for (size_t i = 0; i < end; ++i)
        Check(units[i] == CharacterOf(table, data[i]));
    // Every decoded character belongs to the set, so it encodes back.
    Check(codec.Decode(codec.Encode(text, false)).ToU16String() == units);

    std::vector<Units> whole;
    for (const auto& piece : pieces.whole)
        whole.push_back(MapPiece(table, piece));
    CheckLines(ReadLines(codec, data, size, bufferSize), whole, {MapPiece(table, pieces.last)});
}

void CheckUtf8(const uint8_t* data, size_t size, const BytePieces& pieces, int64_t bufferSize)
{
    const YCodec& codec = GetUTF8Codec();
    const YString text = codec.Decode(MakeBuffer(data, size));
    // The plain decoder gives what the wide one gives (where the processor has the wide one).
    {
        const PlainTextKernels plainKernels;
        Check(codec.Decode(MakeBuffer(data, size)).ToU16String() == text.ToU16String());
    }
    const YBuffer encoded = codec.Encode(text, false);
    Check(codec.Decode(encoded).ToU16String() == StripLoneSurrogates(text.ToU16String()));

    // Write gives the bytes of Encode.
    YMemoryStream sink;
    TextByteWriter writer;
    writer.sink = &sink;
    writer.buffer = YBuffer(bufferSize);
    codec.Write(writer, text);
    sink.Write(writer.buffer.GetData(), writer.count);
    Check(sink.GetLength() == encoded.GetSize() &&
          (encoded.GetSize() == 0 || std::memcmp(sink.GetData(), encoded.GetData(), size_t(encoded.GetSize())) == 0));

    // Lines: each piece decodes as on its own (a sequence broken off by the line end is one fault
    // character); the last piece may lose the fault of a sequence the data leaves incomplete.
    std::vector<Units> whole;
    for (const auto& piece : pieces.whole)
        whole.push_back(WithoutCarriageReturns(DecodeUTF8(piece.data(), int64_t(piece.size())).ToU16String()));
    const Units decodedLast =
        WithoutCarriageReturns(DecodeUTF8(pieces.last.data(), int64_t(pieces.last.size())).ToU16String());
    std::vector<Units> lastOptions = {decodedLast};
    if (!decodedLast.empty() && decodedLast.back() == Utf8FaultCharacter)
        lastOptions.push_back(decodedLast.substr(0, decodedLast.size() - 1));
    CheckLines(ReadLines(codec, data, size, bufferSize), whole, lastOptions);
}

void CheckUtf16(const uint8_t* data, size_t size, int64_t bufferSize)
{
    const YCodec& codec = GetUTF16Codec();
    const YString text = codec.Decode(MakeBuffer(data, size));
    Check(codec.Decode(codec.Encode(text, false)).ToU16String() == text.ToU16String());

    std::vector<char16_t> units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    std::vector<std::vector<char16_t>> pieces;
    std::vector<char16_t> lastPiece;
    Segments(units, pieces, lastPiece);
    std::vector<Units> whole;
    for (const auto& piece : pieces)
        whole.push_back(WithoutCarriageReturns(Units(piece.begin(), piece.end())));
    const Units last = WithoutCarriageReturns(Units(lastPiece.begin(), lastPiece.end()));
    if (bufferSize < 2) {
        // No unit fits the buffer: nothing is read.
        const std::vector<Line> lines = ReadLines(codec, data, size, bufferSize);
        Check(lines.size() == 1 && !lines[0].got);
        return;
    }
    CheckLines(ReadLines(codec, data, size, bufferSize), whole, {last});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int64_t bufferSize = data[0] < 0xF0 ? 1 + data[0] % 16 : 1024;
    const size_t nameLength = std::min<size_t>(data[1] % 32, size - 2);
    const YString name = YString::FromLatin1(reinterpret_cast<const char*>(data + 2), int32_t(nameLength));
    data += 2 + nameLength;
    size -= 2 + nameLength;

    try {
        const YCodec& codec = GetCodecByName(name);
        Check(!codec.GetName().IsEmpty());
    } catch (const YException& e) {
        Check(e.message.StartsWith(YString("No codec found for encoding ")));
    }

    BytePieces pieces;
    Segments(std::vector<uint8_t>(data, data + size), pieces.whole, pieces.last);
    CheckEightBit(GetASCIICodec(), nullptr, data, size, pieces, bufferSize);
    for (int32_t i = 0; i < CodePageCount; ++i) {
        const YCodecCodePage& codec = GetCodePageCodec(i);
        CheckEightBit(codec, &codec.GetTable(), data, size, pieces, bufferSize);
    }
    CheckUtf8(data, size, pieces, bufferSize);
    CheckUtf16(data, size, bufferSize);
    return 0;
}
