// The fixture trees hold what the browser tests rely on: each ".dirsettings" form really is
// that encoding and loads back, the icons decode at their sizes, the links lead where named.

#include "windows/browser/BrowserTestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/YException.h"
#include "graphics/images/ImageFiles.h"

namespace fs = std::filesystem;
using browsertest::FixtureTree;
using browsertest::SettingsForm;

TEST(BrowserFixtures, SettingsFormsAreTheirEncodingsAndLoadBack)
{
    struct Row {
        SettingsForm form;
        unsigned char first;  // the first byte that tells the encoding
    } rows[] = {
        {SettingsForm::Xml, '<'},          {SettingsForm::Ybx, 0x00},   {SettingsForm::DeflatedYbx, 0x78},
        {SettingsForm::DeflatedXml, 0x78}, {SettingsForm::Base64, '$'},
    };
    // Both deflated forms start with 0x78, the usual first byte of a zlib stream, so that byte
    // does not tell them apart; the attributes read back afterwards are what show the content
    // survived.
    for (const Row& r : rows) {
        const std::string bytes = FixtureTree::EncodeSettings(r.form, {{"priority", "-1"}, {"font", "BOLD"}});
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ((unsigned char)bytes[0], r.first) << int(r.form);
        YMemoryStream memory(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
        YElement root;
        root.Load(memory);
        EXPECT_EQ(root.GetAttributeText(YKey("priority")).ToUTF8StdString(), "-1") << int(r.form);
        EXPECT_EQ(root.GetAttributeText(YKey("font")).ToUTF8StdString(), "BOLD") << int(r.form);
    }
    // Corrupt yields fixed bytes whatever the attributes, hence the empty list.
    const std::string corrupt = FixtureTree::EncodeSettings(SettingsForm::Corrupt, {});
    YMemoryStream memory(const_cast<char*>(corrupt.data()), int64_t(corrupt.size()));
    YElement root;
    // The exception type matters: DirectoryNode::ReadSettingsFile swallows a YException quietly
    // but reports anything else.
    EXPECT_THROW(root.Load(memory), YException);
}

TEST(BrowserFixtures, IconsLinksAndNames)
{
    FixtureTree tree;
    tree.DirectoryIcon("small", 16);
    tree.DirectoryIcon("large", 32);
    tree.CorruptDirectoryIcon("corrupt");
    tree.DeclaredSizeDirectoryIcon("huge", 4096);
    for (auto [folder, side] : {std::pair{"small", 16}, std::pair{"large", 32}}) {
        YBitmap bitmap;
        LoadPNGFile(bitmap, tree.Path(std::string(folder) + "/.directoryicon"));
        EXPECT_EQ(bitmap.width, side);
        EXPECT_EQ(bitmap.height, side);
    }
    // "corrupt" fails after a good signature; "huge" has a well-formed IHDR for 4096 x 4096 pixels
    // but no pixel data behind it.
    for (const char* folder : {"corrupt", "huge"}) {
        YBitmap bitmap;
        EXPECT_THROW(LoadPNGFile(bitmap, tree.Path(std::string(folder) + "/.directoryicon")), YException) << folder;
    }
    // 8 bytes of signature, 4 of length, 4 of chunk type, 13 of header data and 4 of CRC make 33.
    EXPECT_EQ(fs::file_size(tree.Sys("huge/.directoryicon")), 33u);

    tree.Links("links");
    EXPECT_TRUE(fs::is_directory(tree.Sys("links/toOutside/Outside Sub")));
    EXPECT_TRUE(fs::is_regular_file(tree.Sys("links/toFile")));
    // exists() follows the link to its missing target, while is_symlink() looks at the link
    // itself.
    EXPECT_FALSE(fs::exists(tree.Sys("links/dangling")));
    EXPECT_TRUE(fs::is_symlink(tree.Sys("links/dangling")));
    // Each "a" leads back to "links", so the path resolves to links/toOutside.
    EXPECT_TRUE(fs::is_directory(tree.Sys("links/a/a/a/toOutside")));

    tree.ByteFFFolder("names");
    EXPECT_TRUE(fs::is_directory(tree.Sys("names/caf\xFF/inner")));
    tree.Unreadable("closed");
    EXPECT_EQ(fs::status(tree.Sys("closed")).permissions(), fs::perms::none);
    tree.ManyFiles("many", 50, "wav");
    // A number repeated by the shuffle would reopen an existing file and leave fewer than 50
    // entries.
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.Sys("many")), fs::directory_iterator()), 50);
}
