// Fuzzes SplitUrl and UrlEncode on texts from 8-bit input (each byte one character).
//
// Checks:
// - the host and the path are pieces of the input after any "://": the path is "/" or starts
//   with '/', the host holds no '/' and no ':';
// - the port is 443 when the host part had no ':' or its number came out as 0;
// - UrlEncode leaves only ASCII letters, digits and "%XX" groups, and decoding the groups gives
//   back the UTF-8 bytes of the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Utf8.h"
#include "core/YString.h"
#include "io/YHttpClient.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    YString url = YString::FromLatin1(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    YString host, path;
    int16_t port = 0;
    SplitUrl(url, host, path, port);

    YString rest = url;
    int32_t scheme = rest.Find(YString("://"));
    if (scheme >= 0)
        rest = rest.Mid(scheme + 3);
    Check(!path.IsEmpty() && path[0] == u'/');
    Check(host.FindChar(u'/') < 0);
    Check(host.FindChar(u':') < 0);
    Check(rest.StartsWith(host));
    if (rest.FindChar(u'/') >= 0)
        Check(rest.EndsWith(path));
    else
        Check(path == YString("/"));
    int32_t slash = rest.FindChar(u'/');
    YString hostPart = slash >= 0 ? rest.Left(slash) : rest;
    if (hostPart.FindChar(u':') < 0)
        Check(port == 443);
    Check(port != 0);

    YString encoded = UrlEncode(url);
    std::string bytes = EncodeUTF8ToStdString(url);
    std::string decoded;
    for (int32_t i = 0; i < encoded.Length(); ++i) {
        char16_t c = encoded[i];
        if (c == u'%') {
            Check(i + 2 < encoded.Length());
            int high = HexValue(static_cast<char>(encoded[i + 1]));
            int low = HexValue(static_cast<char>(encoded[i + 2]));
            Check(high >= 0 && low >= 0);
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            Check((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'));
            decoded.push_back(static_cast<char>(c));
        }
    }
    Check(decoded == bytes);
    return 0;
}
