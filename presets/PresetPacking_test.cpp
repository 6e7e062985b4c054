/*
 * Runs packing, unpacking and the copying of shared attributes on small trees parsed from XML
 * text, all in memory. The tests compare attribute names in order, outlines of the tree and
 * serialised bytes, and they check the returned change count, because callers decide by it whether
 * to save.
 */
#include "presets/PresetPacking.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YFileStream.h"
#include "presets/PresetTestHelpers.h"
#include "presets/PresetTree.h"
#include "text/YElement.h"

using presettest::Attribute;
using presettest::FromXml;
using presettest::Outline;

namespace {

std::string YbxBytes(const YElement& element)
{
    // Comparing the serialised form covers names, values, order and nesting at once, without a
    // walk over both trees.
    YMemoryStream stream;
    element.SaveYBX(stream, false);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

// The attribute names of an element in order, comma-separated.
std::string AttributeNames(const YElement& element)
{
    std::string names;
    for (const AttributeNode* node = element.firstAttribute; node; node = node->nextNode) {
        if (!names.empty())
            names += ',';
        names += presettest::Utf8(node->key.GetNameString());
    }
    return names;
}

TEST(PresetPacking, PackedPresetUnpacksToThePlainElementByteForByte)
{
    YElement tree;
    // The empty "info" and the Favourite of 0 differ from what the packed element shows, so the
    // byte comparison below proves that the stored element keeps the originals.
    FromXml(tree, "<t><preset name='Soft' info='' Favourite='0' A='1'><state x='2'><deep/></state></preset></t>");
    YElement plain;
    // A deep copy is needed because packing rewrites the preset in place.
    plain.Assign(*tree.firstChild);

    EXPECT_EQ(PackPresetTree(tree), 1);
    const YElement& packed = *tree.firstChild;
    EXPECT_EQ(AttributeNames(packed), "name,compressed,Favourite");  // an empty "info" is left out
    EXPECT_EQ(packed.GetAttributeText("compressed"), YString("1"));
    EXPECT_EQ(packed.GetAttributeText("Favourite"), YString("1"));
    EXPECT_FALSE(packed.HasChildren());
    EXPECT_EQ(packed.value.GetCompression(), YVariant::CompressionZstd);

    YElement unpacked;
    UnpackCompressedPreset(packed, unpacked);
    EXPECT_EQ(YbxBytes(unpacked), YbxBytes(plain));

    // Already packed: nothing to do.
    EXPECT_EQ(PackPresetTree(tree), 0);
}

TEST(PresetPacking, ExchangeIndexIsZeroOutsideAndKeptInside)
{
    YElement tree;
    FromXml(tree, "<t><preset name='X' info='i' ExchangeIndex='1700000000'/></t>");
    // Asserted, since the checks below make sense only on a packed preset.
    ASSERT_EQ(PackPresetTree(tree), 1);
    EXPECT_EQ(AttributeNames(*tree.firstChild), "name,info,compressed,ExchangeIndex");
    EXPECT_EQ(Attribute(*tree.firstChild, "ExchangeIndex"), "0");
    YElement unpacked;
    UnpackCompressedPreset(*tree.firstChild, unpacked);
    EXPECT_EQ(Attribute(unpacked, "ExchangeIndex"), "1700000000");
}

TEST(PresetPacking, EmptyNamelessPresetsGoAndNamelessSettingsStop)
{
    YElement tree;
    // The first preset is removed without being counted, so the 2 stands for A and B.
    FromXml(tree, "<t><preset/><preset name='A'><preset/></preset><preset name='B'/></t>");
    // The inner empty preset is packed with A, never visited on its own.
    EXPECT_EQ(PackPresetTree(tree), 2);
    EXPECT_EQ(Outline(tree), "A,B");
    YElement unpackedA;
    UnpackCompressedPreset(*tree.firstChild, unpackedA);
    // The nameless inner preset survives inside A, because the removal does not reach into
    // presets.
    EXPECT_TRUE(unpackedA.HasChildren());

    YElement stops;
    FromXml(stops, "<t><preset name='A'/><preset A='1'/><preset name='C'/></t>");
    // The 0 here does not mean an unchanged tree: A is already packed when the walk meets the
    // nameless preset with A='1'.
    EXPECT_EQ(PackPresetTree(stops), 0);
    EXPECT_NE(stops.firstChild->FindAttribute("compressed"), nullptr);  // packed before the stop
    EXPECT_EQ(stops.lastChild->FindAttribute("compressed"), nullptr);   // not reached
}

TEST(PresetPacking, ExchangeFolderIsFlattened)
{
    YElement tree;
    FromXml(tree, "<t><Directory Name='ONLINE EXCHANGE'><preset name='E'/><Directory Name='A'><preset name='a1'/>"
                  "<Directory Name='B'><preset name='b1'/></Directory><preset name='a2'/></Directory></Directory>"
                  "<Directory Name='Other'><Directory Name='Kept'/></Directory></t>");
    // One for the flattening, however many folders it dissolves, and one each for E, a1, a2 and
    // b1.
    EXPECT_EQ(PackPresetTree(tree), 1 + 4);
    // Only the exchange folder loses its sub-folders; Kept stays in Other although it is empty.
    EXPECT_EQ(Outline(tree), "ONLINE EXCHANGE[E,a1,a2,b1],Other[Kept[]]");
}

TEST(PresetPacking, SharedAttributesStopAtTheFirstMissingNumber)
{
    YElement tree;
    FromXml(tree, "<t><Directory Name='F' SharedAttribute0='zero' SharedAttribute2='two'><preset name='P'/>"
                  "<preset name='Q' SharedAttribute1='own'/></Directory></t>");
    YElement out;
    CopySharedAttributes(*tree.firstChild->firstChild, out);
    // The folder's number 2 is not reached, because neither the preset nor the folder has number
    // 1.
    EXPECT_EQ(AttributeNames(out), "SharedAttribute0");
    YElement own;
    CopySharedAttributes(*tree.firstChild->lastChild, own);
    // The preset's own number 1 closes the gap, so 0 and 2 still come from the folder.
    EXPECT_EQ(AttributeNames(own), "SharedAttribute0,SharedAttribute1,SharedAttribute2");
    EXPECT_EQ(Attribute(own, "SharedAttribute1"), "own");
}

}  // namespace
