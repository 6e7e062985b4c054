/*
 * Checks the file names, the folder and the written XML of a control-structure export, and how a
 * pair of integers is formatted. The fixture points the scratch folder into a temporary one, so
 * the real code paths run without touching the user's data.
 */
#include "controls/registry/ControlStructureFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/SpecialFolders.h"
#include "core/testsupport/TextConversions.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

using testsupport::FromUtf8;
using testsupport::Utf8;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty text, so the comparisons fail instead of throwing.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ControlStructureFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder table outlives the test, so the old path is kept and TearDown puts it back.
        saved = GetSpecialFolder(SpecialFolderLogs);
        GetSpecialFolderTable().SetPath(SpecialFolderLogs, FromUtf8(dir / "user/!temp"));
    }
    void TearDown() override { GetSpecialFolderTable().SetPath(SpecialFolderLogs, saved); }

    testsupport::TempFolder dir;
    YString saved;
};

}  // namespace

TEST_F(ControlStructureFileTest, IdsStayOneFileNameInTheScratchFolder)
{
    EXPECT_EQ(Utf8(MakeControlStructureFileName("Main")), "ControlStructure_Main.xml");
    // Only the separators are replaced; the two dots stay, harmless within a single name.
    EXPECT_EQ(Utf8(MakeControlStructureFileName("../a\\b")), "ControlStructure_.._a_b.xml");
    EXPECT_EQ(Utf8(MakeTempFilePath("x.xml")), dir / "user/!temp/x.xml");
    EXPECT_TRUE(fs::is_directory(dir / "user/!temp"));  // made on request
}

TEST_F(ControlStructureFileTest, APlantedLinkIsNotFollowed)
{
    const std::string victim = dir.Write("victim.txt", "untouched");
    fs::create_directories(dir / "user/!temp");
    // The id "w/1" becomes "w_1", so this link sits exactly at the temporary name the save will
    // use.
    fs::create_symlink(victim, dir / "user/!temp/ControlStructure_w_1.xml.~tmp");

    YElement structure("ControlStructure");
    structure.SetAttribute("ID", YString("w/1"));
    const YString path = SaveControlStructure(structure, "w/1");
    EXPECT_EQ(Utf8(path), dir / "user/!temp/ControlStructure_w_1.xml");
    EXPECT_EQ(ReadText(victim), "untouched");
    EXPECT_NE(ReadText(Utf8(path)).find("<ControlStructure ID=\"w/1\"/>"), std::string::npos);

    // A link at the file's own name is replaced, never written through.
    fs::remove(dir / "user/!temp/ControlStructure_w_1.xml");
    fs::create_symlink(victim, dir / "user/!temp/ControlStructure_w_1.xml");
    SaveControlStructure(structure, "w/1");
    EXPECT_EQ(ReadText(victim), "untouched");
    EXPECT_FALSE(fs::is_symlink(dir / "user/!temp/ControlStructure_w_1.xml"));
}

TEST(ControlStructurePair, IntegersWithoutDecimals)
{
    EXPECT_EQ(Utf8(FormatControlStructurePair(100, 100)), "100,100");
    EXPECT_EQ(Utf8(FormatControlStructurePair(-5, 10)), "-5,10");
    // The 6 in the format neither pads nor cuts: 100 stays at three digits and INT_MIN keeps all
    // ten.
    EXPECT_EQ(Utf8(FormatControlStructurePair(INT_MIN, 0)), "-2147483648,0");
}
