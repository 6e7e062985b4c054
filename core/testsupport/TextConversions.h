#pragma once
// The conversions between the framework's texts and the standard strings that tests compare
// with: one set for every test program, so that no test file defines its own.
//
//     EXPECT_EQ(testsupport::Utf8(element.GetAttributeText("name")), "Aurora.dll");
//     YString path = testsupport::FromSystemPath(dir / "a.bin");
//
// Header-only: the test support library links no project library, and every test program that
// uses these links core already.
//
// Rules: Utf8 drops unpaired surrogates (YString::ToUTF8StdString); FromUtf8 decodes as the
// framework's UTF-8 reader does (invalid bytes as the replacement character); the Latin-1 forms
// map each byte to the character of the same number and back; the system-path forms are
// core/PathCodec.h's (the form of a file name the operating system gets), and SystemPath fails
// the calling test when the text cannot be one.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/PathCodec.h"
#include "core/Utf8.h"
#include "core/YArray.h"
#include "core/YString.h"

namespace testsupport {

inline std::string Utf8(const YString& text)
{
    return text.ToUTF8StdString();
}

inline std::u16string Units(const YString& text)
{
    return text.ToU16String();
}

inline YString FromUtf8(std::string_view utf8)
{
    return DecodeUTF8(utf8);
}

inline YString FromLatin1(std::string_view bytes)
{
    return YString::FromLatin1(bytes.data(), static_cast<int32_t>(bytes.size()));
}

inline YString FromSystemPath(std::string_view bytes)
{
    return PathFromSystem(bytes);
}

inline std::string SystemPath(const YString& path)
{
    std::string bytes;
    EXPECT_TRUE(PathToSystem(path, bytes)) << Utf8(path);
    return bytes;
}

// Each text of the array as UTF-8, in order.
inline std::vector<std::string> Utf8Items(const YStringArray& texts)
{
    std::vector<std::string> items;
    for (int32_t i = 0; i < texts.GetCount(); ++i)
        items.push_back(Utf8(texts[i]));
    return items;
}

}  // namespace testsupport
