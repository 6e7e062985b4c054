#include "text/ElementVocabulary.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YFileStream.h"
#include "text/YElement.h"

namespace {

bool IsForeignXml(const std::string& xml, const ElementVocabulary& vocabulary)
{
    YElement root;
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    stream.Seek(0, YStream::FromStart);
    root.LoadXML(stream);
    return IsForeignTree(root, vocabulary);
}

// A file is ours by its root name or by one name of its vocabulary anywhere in it; the names
// compare without ASCII case, and a name of the wrong kind (an element name used as an
// attribute) does not count.
TEST(ElementVocabularyTest, AFileIsForeignOnlyWhenItHoldsNoneOfOurNames)
{
    const ElementVocabulary plugins{
        YString("QuarrioPluginsSettings"), {YString("item")}, {YKey("name"), YKey("Installed")}};
    struct Case {
        const char* xml;
        bool foreign;
    };
    const Case cases[] = {
        {"<Unrelated a=\"1\"><x/></Unrelated>", true},
        {"<Unrelated/>", true},
        {"<Unrelated><x><y><z b=\"2\"/></y></x></Unrelated>", true},
        {"<Unrelated item=\"1\"><Installed/></Unrelated>", true},
        {"<QuarrioPluginsSettings/>", false},
        {"<quarriopluginssettings a=\"1\"/>", false},
        {"<Renamed><item/></Renamed>", false},
        {"<Renamed><ITEM/></Renamed>", false},
        {"<Renamed installed=\"1\"/>", false},
        {"<Renamed><x><y Name=\"deep\"/></x></Renamed>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsForeignXml(c.xml, plugins), c.foreign) << c.xml;
}

TEST(ElementVocabularyTest, WithoutARootNameOnlyTheOtherNamesCount)
{
    const ElementVocabulary definition{YString(), {YString("file")}, {YKey("destination")}};
    EXPECT_TRUE(IsForeignXml("<Item a=\"1\"/>", definition));
    EXPECT_FALSE(IsForeignXml("<Item><file/></Item>", definition));
    EXPECT_FALSE(IsForeignXml("<Other destination=\"{x}\"/>", definition));
}

}  // namespace
