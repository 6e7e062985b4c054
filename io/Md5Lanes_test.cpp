// MD5 of several messages at once against OpenSSL's MD5 of each: groups of every count, sizes
// around the 64-byte block and its padding boundary, a short last block among whole ones,
// messages that start at odd addresses, and every form (the best, AVX-512's where the processor
// has it; AVX2's; one by one; a form the processor lacks is the next one down).

#include "io/Md5Lanes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/YFileStream.h"
#include "core/YStream.h"
#include "testsupport/TestData.h"

namespace {

std::string Hex(const uint8_t* digest)
{
    YMemoryStream bytes;
    bytes.Write(digest, Md5DigestBytes);
    return YStream::ReadAllHex(bytes, true).ToUTF8StdString();
}

}  // namespace

TEST(Md5Lanes, EveryMessageGetsItsOwnStandardDigest)
{
    constexpr int64_t MiB = 1048576;
    struct Case {
        const char* what;
        std::vector<int64_t> sizes;
    };
    const Case cases[] = {
        {"eight whole blocks", std::vector<int64_t>(8, MiB)},
        {"a short last block", {MiB, MiB, MiB, MiB - 1}},
        {"around the padding", {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129}},
        {"an empty message among long ones", {4096, 0, 4096}},
        {"one message", {1000}},
        {"more than a group", std::vector<int64_t>(11, 64 * 33 + 7)},
        {"more than a wide group", std::vector<int64_t>(19, 64 * 5 + 60)},
        {"a wide group running out one by one",
         {64, 128, 192, 256, 320, 384, 448, 512, 576, 640, 704, 768, 832, 896, 960, 1024}},
        {"odd lengths", {3, 640, 6400, 64000, 5, 17}},
    };
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One pattern per message, each starting one byte after an aligned address.
        std::vector<std::string> storage;
        for (int64_t size : c.sizes)
            storage.push_back("x" + testsupport::PatternBytes(static_cast<size_t>(size), seed++));
        std::vector<const uint8_t*> messages;
        for (const std::string& s : storage)
            messages.push_back(reinterpret_cast<const uint8_t*>(s.data()) + 1);
        const int32_t count = static_cast<int32_t>(c.sizes.size());
        for (Md5Form form : {Md5Form::Best, Md5Form::Avx2, Md5Form::OneByOne}) {
            std::vector<uint8_t> digests(static_cast<size_t>(count) * Md5DigestBytes, 0xEE);
            Md5OfMessages(messages.data(), c.sizes.data(), count,
                          reinterpret_cast<uint8_t(*)[Md5DigestBytes]>(digests.data()), form);
            for (int32_t i = 0; i < count; ++i)
                EXPECT_EQ(Hex(&digests[static_cast<size_t>(i) * Md5DigestBytes]),
                          testsupport::ToUpperAscii(
                              testsupport::Md5Hex(std::string_view(storage[static_cast<size_t>(i)]).substr(1))))
                    << "message " << i
                    << (form == Md5Form::Best   ? " (best form)"
                        : form == Md5Form::Avx2 ? " (AVX2)"
                                                : " (one by one)");
        }
    }
}
