// Fuzzes reading an in-memory response line by line: the response arrives through the client's
// memory callback in pieces, then is read with ReadResponseLine and, from a chosen line on,
// ReadResponseRest.
//
// Input: byte 0 = piece size for the callback (1 to 256), byte 1 = after how many lines the rest
// is taken (255: never), the rest = the response body.
//
// Checks, against the body split at its line feeds:
// - every line equals its segment, cut at a zero byte, one character per byte;
// - the rest equals the unread bytes, cut the same way, and nothing is read after it;
// - GetResponseText equals the whole body cut at its first zero byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "io/YHttpClient.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The characters a response reader gives for these bytes: one per byte, up to a zero byte.
std::u16string Expected(std::string_view bytes)
{
    std::u16string text;
    for (char c : bytes) {
        if (c == '\0')
            break;
        text.push_back(static_cast<unsigned char>(c));
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 65536)
        return 0;
    const size_t piece = 1 + data[0];
    const int restAfter = data[1];
    const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);

    // A fresh client each time: the read position starts at the beginning only for a new client
    // (no preparation resets it). Preparing sets up the in-memory response; nothing is sent.
    auto owned = std::make_unique<YHttpClient>();
    YHttpClient* client = owned.get();
    client->PrepareDownloadToMemory(YString(u"https://127.0.0.1/response"), nullptr);
    for (size_t at = 0; at < body.size(); at += piece) {
        std::string chunk(body.substr(at, piece));
        Check(YHttpClient::OnMemoryData(chunk.data(), 1, chunk.size(), client) == chunk.size());
    }
    Check(client->GetResponseText().ToU16String() == Expected(body));

    size_t position = 0;
    int lines = 0;
    while (position < body.size()) {
        if (restAfter != 255 && lines == restAfter) {
            Check(client->ReadResponseRest().ToU16String() == Expected(body.substr(position)));
            Check(client->ReadResponseLine().IsEmpty());
            Check(client->ReadResponseRest().IsEmpty());
            return 0;
        }
        const size_t feed = body.find('\n', position);
        const size_t end = feed == std::string_view::npos ? body.size() : feed;
        Check(client->ReadResponseLine().ToU16String() == Expected(body.substr(position, end - position)));
        position = feed == std::string_view::npos ? body.size() : feed + 1;
        ++lines;
    }
    Check(client->ReadResponseLine().IsEmpty());
    Check(client->ReadResponseRest().IsEmpty());
    return 0;
}
