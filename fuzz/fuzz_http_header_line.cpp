// Fuzzes the client's header callback with arbitrary header lines.
//
// Input: lines separated by '\n' (each handed over with its '\n', as libcurl does), so one run
// mixes status lines, fields and junk.
//
// Checks:
// - the callback always takes the whole line;
// - a line starting with "HTTP/" (5 bytes or more) leaves no fields;
// - any other line adds at most one field, and only when it has a ':' after its first byte; the
//   field's name is the text before the first ':' and holds no ':'; its value does not start
//   with a blank or a tab and does not end with a carriage return or a line feed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/YHttpClient.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    static YHttpClient* client = new YHttpClient();
    client->ResponseHeaders.Clear({});
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (start < size) {
        const void* feed = std::memchr(text + start, '\n', size - start);
        size_t end = feed ? static_cast<size_t>(static_cast<const char*>(feed) - text) + 1 : size;
        std::string line(text + start, end - start);
        int32_t before = client->ResponseHeaders.GetCount();
        size_t taken = YHttpClient::OnHeaderLine(line.data(), 1, line.size(), client);
        Check(taken == line.size());
        int32_t after = client->ResponseHeaders.GetCount();
        size_t n = line.size();
        while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n'))
            --n;
        if (n >= 5 && line.compare(0, 5, "HTTP/") == 0) {
            Check(after == 0);
        } else {
            size_t colon = line.find(':');
            bool field = colon != std::string::npos && colon > 0 && colon < n;
            Check(after == before + (field ? 1 : 0));
            if (field) {
                AttributeNode* node = client->ResponseHeaders.GetNode(after - 1);
                Check(node != nullptr);
                YString name = node->key.GetNameString();
                YString value = node->value.ToText();
                Check(name.Length() == static_cast<int32_t>(colon));
                Check(name.FindChar(u':') < 0);
                if (!value.IsEmpty()) {
                    Check(value[0] != u' ' && value[0] != u'\t');
                    char16_t last = value[value.Length() - 1];
                    Check(last != u'\r' && last != u'\n');
                }
            }
        }
        start = end;
    }
    return 0;
}
