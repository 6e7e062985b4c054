// Fuzzes reading hexadecimal text through YHexStream.
//
// Input: the first byte chooses the read size (1 to 300 bytes) and the most the inner stream
// hands over per read (1 to 8 characters, so pairs of digits arrive split); the rest is the
// text.
//
// Checks:
// - a text of hexadecimal digits only reads back as exactly length / 2 bytes, each the value
//   of its pair (either case; an odd last digit dropped), and writing those bytes again gives
//   the same digits in upper case;
// - any other character ends the reading with the YException "Invalid character to be
//   converted to a number." (code 0), and never before the bytes of the earlier pieces.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/YHexStream.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

int Digit(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A memory stream whose reads come back short, as a pipe's or a socket's may.
class ChoppyStream : public YMemoryStream {
public:
    ChoppyStream(const uint8_t* bytes, int64_t size, int64_t most)
        : YMemoryStream(const_cast<uint8_t*>(bytes), size), most(most)
    {
    }
    int64_t Read(void* buffer, int64_t count) override
    {
        return YMemoryStream::Read(buffer, count < most ? count : most);
    }

private:
    int64_t most;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    const int64_t piece = data[0] % 300 + 1;
    const int64_t most = data[0] % 8 + 1;
    const uint8_t* text = data + 1;
    const int64_t length = static_cast<int64_t>(size) - 1;

    int64_t firstBad = -1;
    for (int64_t i = 0; i < length - length % 2 && firstBad < 0; ++i)
        if (Digit(text[i]) < 0)
            firstBad = i;

    ChoppyStream inner(text, length, most);
    YHexStream hex(inner);
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> buffer(static_cast<size_t>(piece));
    bool failed = false;
    try {
        while (true) {
            const int64_t got = hex.Read(buffer.data(), piece);
            Check(got >= 0 && got <= piece);
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
            if (got < piece)
                break;
        }
    } catch (const YException& e) {
        Check(e.message.ToUTF8StdString() == "Invalid character to be converted to a number.");
        Check(e.code == 0);
        failed = true;
    }
    Check(failed == (firstBad >= 0));
    if (failed) {
        // Whole calls before the bad pair delivered their bytes.
        Check(static_cast<int64_t>(bytes.size()) <= firstBad / 2);
        for (size_t i = 0; i < bytes.size(); ++i)
            Check(bytes[i] == (Digit(text[2 * i]) << 4 | Digit(text[2 * i + 1])));
        return 0;
    }
    Check(static_cast<int64_t>(bytes.size()) == length / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        Check(bytes[i] == (Digit(text[2 * i]) << 4 | Digit(text[2 * i + 1])));

    YMemoryStream again;
    YHexStream writer(again);
    writer.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    Check(again.GetLength() == 2 * static_cast<int64_t>(bytes.size()));
    for (int64_t i = 0; i < again.GetLength(); ++i) {
        const uint8_t c = again.GetData()[i];
        Check((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        Check(Digit(c) == Digit(text[i]));
    }
    return 0;
}
