/*
 * Runs the font queries against a private configuration in a temporary folder, filled with copies
 * of the system's DejaVu files. The fixture points FONTCONFIG_FILE at that configuration and
 * resets the loaded one, and puts both back after each test. The variable has to change before the
 * reset, because the next query loads whatever the variable names by then.
 */
#include "platform/FontConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "testsupport/TestData.h"

namespace {

// A configuration naming one folder with two copies of DejaVu Sans (one under an upper-case
// extension), a file that is no font, and a font file of another extension.
class FontConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string sans = testsupport::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        const std::string bold = testsupport::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        folder.Write("fonts/Sans.ttf", sans);
        folder.Write("fonts/sub/SansBold.TTF", bold);
        // The same bytes as Sans.ttf: fontconfig goes by content and knows this file too, so only
        // the extension test of ListFontFiles keeps it out.
        folder.Write("fonts/Sans.pfb", sans);
        // An accepted extension without a readable face, so fontconfig has nothing to list for it.
        folder.Write("fonts/broken.ttf", "no font");
        const std::string config = "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + (folder / "fonts") +
                                   "</dir><cachedir>" + (folder / "cache") + "</cachedir></fontconfig>\n";
        const char* old = getenv("FONTCONFIG_FILE");
        saved = old ? old : "";
        // Tells an unset variable from one set to an empty text, which TearDown restores
        // differently.
        hadOld = old != nullptr;
        setenv("FONTCONFIG_FILE", folder.Write("fonts.conf", config).c_str(), 1);
        platform::ResetFontConfiguration();
    }
    void TearDown() override
    {
        if (hadOld)
            setenv("FONTCONFIG_FILE", saved.c_str(), 1);
        else
            unsetenv("FONTCONFIG_FILE");
        // Drops the configuration that names the temporary folder, so later tests in the process
        // do not query it.
        platform::ResetFontConfiguration();
    }

    testsupport::TempFolder folder;
    std::string saved;
    bool hadOld = false;
};

TEST_F(FontConfigTest, ListsFontFilesWithTheirExtensionsInAnyCaseOnce)
{
    std::vector<std::string> paths{folder / "fonts/Sans.ttf"};  // already collected
    ASSERT_EQ(platform::ListFontFiles(paths), 0);
    // The order of the list is fontconfig's, so it is sorted for the comparison; "Sans.ttf" comes
    // before "sub" because upper-case letters have the lower byte values.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{folder / "fonts/Sans.ttf", folder / "fonts/sub/SansBold.TTF"}));
}

TEST_F(FontConfigTest, SortsTheFamilysFilesByStyleAndNamesTheirFamilies)
{
    std::vector<platform::FontConfigCandidate> bold;
    ASSERT_EQ(platform::SortFontsForFamily("DejaVu Sans", true, false, bold), 0);
    ASSERT_GE(bold.size(), 2u);  // Sans.pfb too: only the list filters extensions
    EXPECT_EQ(bold[0].path, folder / "fonts/sub/SansBold.TTF");
    EXPECT_NE(std::find(bold[0].families.begin(), bold[0].families.end(), "DejaVu Sans"), bold[0].families.end());
    EXPECT_GT(bold[0].weight, bold[1].weight);

    std::vector<platform::FontConfigCandidate> regular;
    ASSERT_EQ(platform::SortFontsForFamily("DejaVu Sans", false, false, regular), 0);
    ASSERT_FALSE(regular.empty());
    // Sans.ttf and Sans.pfb hold the same font and either may come first, so the test only rules
    // out the bold file.
    EXPECT_NE(regular[0].path, folder / "fonts/sub/SansBold.TTF");
    EXPECT_LT(regular[0].weight, bold[0].weight);

    // Another family is answered with what there is: the caller checks the names.
    std::vector<platform::FontConfigCandidate> other;
    ASSERT_EQ(platform::SortFontsForFamily("Nothing Like It", false, false, other), 0);
    // An empty answer passes too; what matters is that no candidate claims the unknown name.
    for (const auto& c : other)
        EXPECT_EQ(std::find(c.families.begin(), c.families.end(), "Nothing Like It"), c.families.end());
}

TEST_F(FontConfigTest, AddsApplicationFontFolders)
{
    EXPECT_NE(platform::AddApplicationFontFolder(folder / "absent"), 0);
    testsupport::TempFolder extra;
    // The configuration file does not name this folder, so the Serif path can only come from the
    // call below.
    extra.Write("Serif.ttf", testsupport::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
    ASSERT_EQ(platform::AddApplicationFontFolder(extra.Path()), 0);
    std::vector<std::string> paths;
    ASSERT_EQ(platform::ListFontFiles(paths), 0);
    EXPECT_NE(std::find(paths.begin(), paths.end(), extra / "Serif.ttf"), paths.end());
}

}  // namespace
