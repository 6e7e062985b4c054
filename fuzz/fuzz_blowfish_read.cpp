// Fuzzes reading the cipher stream with a fixed key: any bytes decipher without a crash.
//
// Input: the cipher bytes, read through YBlowfishStream over a memory stream in pieces of
// 1 to 61 bytes (chosen by the input's length, so partial blocks and the tail rule are hit).
//
// Checks:
// - the plain text is exactly as long as the cipher text (full blocks plus the tail rule);
// - enciphering the plain text again with the same key gives back the input bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/YFileStream.h"
#include "core/YString.h"
#include "io/YBlowfishStream.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const YString& Key()
{
    static const YString key("fuzz key for the cipher stream");
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int64_t length = static_cast<int64_t>(size);
    const int64_t piece = static_cast<int64_t>(size % 61) + 1;

    YMemoryStream cipher(const_cast<uint8_t*>(data), length);
    std::vector<uint8_t> plain;
    {
        YBlowfishStream reader(cipher);
        reader.SetKeyText(Key());
        std::vector<uint8_t> buffer(static_cast<size_t>(piece));
        while (true) {
            int64_t got = reader.Read(buffer.data(), piece);
            Check(got >= 0 && got <= piece);
            plain.insert(plain.end(), buffer.begin(), buffer.begin() + got);
            if (got < piece)
                break;
        }
    }
    Check(static_cast<int64_t>(plain.size()) == length);

    YMemoryStream again;
    {
        YBlowfishStream writer(again);
        writer.SetKeyText(Key());
        writer.Write(plain.data(), static_cast<int64_t>(plain.size()));
        writer.WriteFinalBlock();
    }
    Check(again.GetLength() == length);
    for (int64_t i = 0; i < length; ++i)
        Check(again.GetData()[i] == data[i]);
    return 0;
}
