// The built-in style data is made again from the sources in the tree and compared with what the
// build made: two runs of the tool give identical bytes.
#include "io/BindCompressionStreams.h"
#include "tools/stylegen/ImageStreams.h"
#include "tools/stylegen/PackageWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace stylegen;

const std::string Art = std::string(QUARRIO_SOURCE_DIR) + "/styles/default/art";
const std::string Generated = std::string(QUARRIO_BINARY_DIR) + "/styles/default";

TEST(GenerationTest, TheBuiltInTablesAreTheBytesTheBuildMade)
{
    BindCompressionStreams();
    EXPECT_TRUE(IconTablesSource(Art + "/icons") == ReadFileBytes(Generated + "/BuiltInIcons.cpp"));
    EXPECT_TRUE(CursorTableSource(Art + "/cursors") == ReadFileBytes(Generated + "/BuiltInCursors.cpp"));
}

}  // namespace
