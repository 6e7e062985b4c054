// Lengths in YBX data that claim more than the data holds: every one is refused as a range
// that is not available, before anything of the claimed length is allocated or copied, from
// memory and from a file alike.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreTestHelpers.h"
#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "text/YElement.h"

namespace {

const std::string Magic("\0YBX", 4);

template <class T>
std::string LittleEndian(T value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A root "a" with one attribute "n" whose value has the code and the length field, then a few
// real bytes and the end.
std::string AttributeWithLength(char code, const std::string& length)
{
    return Magic + std::string("Xa\0An\0", 6) + code + length + "abc~";
}

struct Case {
    const char* what;
    std::string bytes;
};

std::vector<Case> HostileCases()
{
    std::vector<Case> cases;
    for (const char code : {'B', 'Z', 'X'}) {
        cases.push_back({"2^62", AttributeWithLength(code, LittleEndian<int64_t>(int64_t(1) << 62))});
        cases.push_back({"INT64_MAX", AttributeWithLength(code, LittleEndian<int64_t>(INT64_MAX))});
        cases.push_back({"negative", AttributeWithLength(code, LittleEndian<int64_t>(-1))});
        cases.push_back({"one beyond the data", AttributeWithLength(code, LittleEndian<int64_t>(5))});
    }
    for (const char code : {'b', 'z', 'x', 'u'}) {
        cases.push_back({"INT32_MAX", AttributeWithLength(code, LittleEndian<int32_t>(INT32_MAX))});
        cases.push_back({"negative", AttributeWithLength(code, LittleEndian<int32_t>(INT32_MIN))});
        cases.push_back({"one beyond the data", AttributeWithLength(code, LittleEndian<int32_t>(5))});
    }
    // The same lengths as the element's own value.
    cases.push_back(
        {"value 'B' 2^62", Magic + std::string("Xa\0VB", 5) + LittleEndian<int64_t>(int64_t(1) << 62) + "~"});
    cases.push_back({"value 'u' INT32_MAX", Magic + std::string("Xa\0Vu", 5) + LittleEndian<int32_t>(INT32_MAX) + "~"});
    // A length field that is itself cut off.
    cases.push_back({"'B' length cut", Magic + std::string("Xa\0An\0B\x01\x02", 9)});
    cases.push_back({"'u' length cut", Magic + std::string("Xa\0An\0u\x01", 8)});
    return cases;
}

TEST(HostileYbxSizes, ClaimedLengthsBeyondTheDataAreRefusedFromMemory)
{
    for (const Case& c : HostileCases()) {
        SCOPED_TRACE(std::string(c.what) + " code " + c.bytes.substr(Magic.size() + 6, 1));
        YMemoryStream stream;
        stream.Write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        stream.Seek(0, YStream::FromStart);
        YElement element;
        EXPECT_EQ(coretest::ThrownMessage([&] { element.LoadYBX(stream); }), "Data range not available.");
    }
}

// The same documents with the true length (3) load: the refusals above are the lengths'.
TEST(HostileYbxSizes, TheTrueLengthLoads)
{
    const auto loads = [](const std::string& bytes) {
        YMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(0, YStream::FromStart);
        YElement element;
        element.LoadYBX(stream);
        return element.HasAttribute("n");
    };
    for (const char code : {'B', 'Z', 'X'})
        EXPECT_TRUE(loads(AttributeWithLength(code, LittleEndian<int64_t>(3)))) << code;
    for (const char code : {'b', 'z', 'x', 'u'})
        EXPECT_TRUE(loads(AttributeWithLength(code, LittleEndian<int32_t>(3)))) << code;
}

class HostileYbxFiles : public coretest::TempFolderTest {};

// Through YElement::LoadFile, which tries every form: the damaged YBX is no form at all.
TEST_F(HostileYbxFiles, ClaimedLengthsBeyondTheFileAreRefused)
{
    const std::string path = dir + "/settings.xml";
    for (const Case& c : HostileCases()) {
        SCOPED_TRACE(c.what);
        {
            YFileStream file(PathFromSystem(path), YFileStream::OpenCreate);
            file.Write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
            file.CloseChecked();
        }
        YElement element;
        const std::string message = coretest::ThrownMessage([&] { element.LoadFile(PathFromSystem(path)); });
        EXPECT_EQ(message.rfind("Invalid file contents.", 0), 0u) << message;
        EXPECT_EQ(element.firstChild, nullptr);
    }
}

}  // namespace
