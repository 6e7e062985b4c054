#include "io/HttpAddresses.h"

#include <cstdlib>

#include "core/Utf8.h"

// --- settings ---------------------------------------------------------------------------------

namespace {

YString ServerSetting(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    std::string text = value && *value ? value : fallback;
    size_t scheme = text.find("://");
    if (scheme != std::string::npos)
        text.erase(0, scheme + 3);
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    if (text.empty())
        text = fallback;
    return DecodeUTF8(text);
}

}  // namespace

YString GetDownloadServer()
{
    return ServerSetting("QUARRIO_DOWNLOAD_SERVER", "download.corvanta.com");
}

YString GetWebServer()
{
    return ServerSetting("QUARRIO_WEB_SERVER", "www.corvanta.com");
}

YString GetDownloadServerUrl()
{
    return YString("https://") + GetDownloadServer();
}

YString GetBrandWebSiteUrl()
{
    return YString("https://") + GetWebServer();
}

std::string GetCaFileSetting()
{
    const char* value = std::getenv("QUARRIO_CA_FILE");
    return value ? std::string(value) : std::string();
}

// --- URL helpers ------------------------------------------------------------------------------

YString UrlEncode(const YString& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string bytes = EncodeUTF8ToStdString(text);
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return YString::FromLatin1(out.data(), static_cast<int32_t>(out.size()));
}

bool HostHasPort(const YString& host)
{
    // An IPv6 literal ("[::1]") carries a port only after its closing bracket.
    const int32_t bracket = host.FindChar(u']');
    const int32_t colon = host.Mid(bracket + 1).FindChar(u':');
    return colon >= 0;
}

void SplitUrl(const YString& url, YString& host, YString& path, int16_t& port)
{
    YString rest = url;
    int32_t scheme = rest.Find(YString("://"));
    if (scheme >= 0)
        rest = rest.Mid(scheme + 3);
    int32_t slash = rest.FindChar(u'/');
    if (slash >= 0) {
        host = rest.Left(slash);
        path = rest.Mid(slash);
    } else {
        host = rest;
        path = YString("/");
    }
    port = 443;
    int32_t colon = host.FindChar(u':');
    if (colon >= 0) {
        // An optional '-' and decimal digits up to the first other character, in 16 bits.
        int32_t i = colon + 1;
        bool negative = false;
        if (i < host.Length() && host[i] == u'-') {
            negative = true;
            ++i;
        }
        uint16_t value = 0;
        for (; i < host.Length() && host[i] >= u'0' && host[i] <= u'9'; ++i)
            value = static_cast<uint16_t>(value * 10u + static_cast<uint16_t>(host[i] - u'0'));
        if (negative)
            value = static_cast<uint16_t>(0u - value);
        port = value == 0 ? int16_t(443) : static_cast<int16_t>(value);
        host = host.Left(colon);
    }
}
