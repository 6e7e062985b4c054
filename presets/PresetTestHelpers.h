#pragma once
// Test helpers of the preset tests: trees written as XML text, and a short outline of a tree
// to compare with. Header only, for test programs.
//
//     YElement tree;
//     presettest::FromXml(tree, "<p><preset name='A'/><Directory Name='F'><preset name='B'/></Directory></p>");
//     EXPECT_EQ(presettest::Outline(tree), "A,F[B]");

#include <string>

#include "core/YFileStream.h"
#include "testsupport/TextConversions.h"
#include "text/YElement.h"

namespace presettest {

// Single quotes in the text stand for double quotes, which the XML reader requires.
inline void FromXml(YElement& tree, std::string xml)
{
    for (char& c : xml)
        if (c == '\'')
            c = '"';
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    stream.Seek(0, YStream::FromStart);
    tree.Load(stream);
}

using testsupport::Utf8;

inline std::string Attribute(const YElement& element, const char* key)
{
    return Utf8(element.GetAttributeText(YKey(YString::FromLatin1(key)), YString("?")));
}

// Presets by their "name", folders as Name[content], other elements as <name>; comma-separated.
inline std::string Outline(const YElement& tree)
{
    std::string out;
    for (const YElement* child = tree.firstChild; child; child = child->nextSibling) {
        if (!out.empty())
            out += ',';
        if (child->IsNamed(YString("preset")))
            out += Attribute(*child, "name");
        else if (child->IsNamed(YString("Directory")))
            out += Attribute(*child, "Name") + "[" + Outline(*child) + "]";
        else
            out += "<" + Utf8(child->name) + ">";
    }
    return out;
}

}  // namespace presettest
