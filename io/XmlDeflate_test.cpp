#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CompressionStream.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "text/YElement.h"

// The deflated XML form: the compact layout inside one zlib stream, read back by the reader.

namespace {

std::string Contents(YMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

std::string Inflate(const std::string& bytes)
{
    YMemoryStream packed(const_cast<char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    std::unique_ptr<YCompressionStream> in = CreateDeflateStream(packed, false, 100);
    std::string plain;
    char block[4096];
    for (int64_t got; (got = in->Read(block, sizeof block)) > 0;)
        plain.append(block, static_cast<size_t>(got));
    return plain;
}

class XmlDeflate : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindCompressionStreams();
        root.name = YString("Settings");
        root.SetAttribute(YKey("Version"), YVariant(int32_t(2)));
        YElement* item = root.AddChild(YString("Item"));
        item->value = YString(u"Gr\u00FC\u00DFe & more text that is long enough to be wrapped in the indented layout");
        item->AddChild(YString("Deep"))
            ->AddChild(YString("Deeper"))
            ->SetAttribute(YKey("a"), YVariant(YString(u"x\ny")));
        root.AddChild(YString("Empty"));
    }
    YElement root;
};

TEST_F(XmlDeflate, OneZlibStreamHoldingTheCompactLayout)
{
    YMemoryStream stream;
    root.WriteXML(stream, XmlLayout::Deflated);
    const std::string packed = Contents(stream);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(packed[0]), 0x78);  // zlib header, deflate at the best level
    EXPECT_EQ(static_cast<uint8_t>(packed[1]), 0xDA);
    // The compact flag is not consulted: line feeds only after the declaration and the elements
    // of depth 0 and 1.
    EXPECT_EQ(Inflate(packed), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<Settings Version=\"2\"><Item>Gr\xC3\xBC\xC3\x9F"
                               "e &amp; more text that is long enough to be wrapped in the "
                               "indented layout<Deep><Deeper a=\"x&#10;y\"/></Deep></Item>\n<Empty/>\n</Settings>\n");
}

TEST_F(XmlDeflate, DeflatedAndPlainDocumentsLoadAlike)
{
    for (bool deflate : {true, false}) {
        YMemoryStream stream;
        stream.Write("junk", 4);  // the document need not start at the stream's start
        root.WriteXML(stream, deflate ? XmlLayout::Deflated : XmlLayout::Indented);
        stream.Seek(4, YStream::FromStart);
        YElement loaded;
        loaded.LoadXMLMaybeDeflated(stream);
        EXPECT_EQ(loaded.name.ToUTF8StdString(), "Settings");
        ASSERT_EQ(loaded.childCount, 2);
        EXPECT_EQ(loaded.firstChild->value.ToText().ToU16String(), root.firstChild->value.ToText().ToU16String());
        const YElement* deeper = loaded.firstChild->firstChild->firstChild;
        ASSERT_NE(deeper, nullptr);
        EXPECT_EQ(deeper->FindAttribute(YKey("a"))->value.ToText().ToU16String(), u"x\ny");
    }
}

TEST_F(XmlDeflate, ADeflatedDocumentCutInHalfFails)
{
    YMemoryStream stream;
    root.WriteXML(stream, XmlLayout::Deflated);
    const std::string packed = Contents(stream);
    YMemoryStream cut;
    cut.Write(packed.data(), static_cast<int64_t>(packed.size() / 2));
    cut.Seek(0, YStream::FromStart);
    YElement loaded;
    EXPECT_THROW(loaded.LoadXMLMaybeDeflated(cut), YException);
}

}  // namespace
