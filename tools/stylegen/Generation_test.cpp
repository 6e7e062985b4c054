// The built-in style data and the second package are made again from the sources in the tree and
// compared with what the build made: two runs of the tool give identical bytes.
#include "io/BindCompressionStreams.h"
#include "text/YElement.h"
#include "tools/stylegen/ImageStreams.h"
#include "tools/stylegen/PackageWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace stylegen;

const std::string Source = std::string(QUARRIO_SOURCE_DIR) + "/styles";
const std::string Generated = std::string(QUARRIO_BINARY_DIR) + "/styles";

// The package of a source folder with the fonts, as the build makes it.
std::string Package(const std::string& folder)
{
    YElement definition;
    LoadDefinition(folder + "/definition.xml", definition);
    std::vector<NamedBytes> resources = ArtResources(folder + "/art");
    resources.push_back(NamedBytes{"fonts/DejaVuSans.ttf", ReadFileBytes(QUARRIO_DEJAVU_SANS)});
    resources.push_back(NamedBytes{"fonts/DejaVuSans-Bold.ttf", ReadFileBytes(QUARRIO_DEJAVU_SANS_BOLD)});
    resources.push_back(NamedBytes{"fonts/LICENSE", ReadFileBytes(QUARRIO_DEJAVU_COPYRIGHT)});
    return BuildPackage(definition, std::move(resources));
}

TEST(GenerationTest, TheBuiltInDataIsTheBytesTheBuildMade)
{
    BindCompressionStreams();
    EXPECT_TRUE(IconTablesSource(Source + "/default/art/icons") ==
                ReadFileBytes(Generated + "/default/BuiltInIcons.cpp"));
    EXPECT_TRUE(CursorTableSource(Source + "/default/art/cursors") ==
                ReadFileBytes(Generated + "/default/BuiltInCursors.cpp"));
    const std::string package = Package(Source + "/default");
    EXPECT_TRUE(package == ReadFileBytes(Generated + "/default/Default.ystyle18"));
    EXPECT_TRUE(BlockSource(BuildEmbeddedLibrary(NamedBytes{"ystyle", package})) ==
                ReadFileBytes(Generated + "/default/BuiltInResourceBlock.cpp"));
    EXPECT_TRUE(Package(Source + "/testdata/contrast") == ReadFileBytes(Generated + "/testdata/Contrast.ystyle18"));
}

}  // namespace
