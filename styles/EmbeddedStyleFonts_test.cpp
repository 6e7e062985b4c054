// The styles on a system without fonts: fontconfig reads a configuration that names an empty
// folder (FONTCONFIG_FILE), so no family is installed. The built-in style still gets all eight
// fonts, from the DejaVu files its package embeds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/PathCodec.h"
#include "core/SpecialFolders.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/fonts/YFont.h"
#include "io/BindCompressionStreams.h"
#include "platform/FontConfig.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "testsupport/TestData.h"

namespace {

class EmbeddedStyleFontsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* saved = std::getenv("FONTCONFIG_FILE"))
            savedConfig = saved;
        folder.Write("empty/.keep", "");
        const std::string config = "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + (folder / "empty") +
                                   "</dir><cachedir>" + (folder / "fccache") + "</cachedir></fontconfig>\n";
        setenv("FONTCONFIG_FILE", folder.Write("fonts.conf", config).c_str(), 1);
        platform::ResetFontConfiguration();
        savedUser = GetSpecialFolder(SpecialFolderUserData);
        savedMachine = GetSpecialFolder(SpecialFolderData);
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, PathFromSystem(folder / "user"));
        GetSpecialFolderTable().SetPath(SpecialFolderData, PathFromSystem(folder / "machine"));
        BindCompressionStreams();
        fontlibrary::Start();
        styletest::LoadBuiltInStyleBlock();
    }
    void TearDown() override
    {
        fontlibrary::Stop();
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, savedUser);
        GetSpecialFolderTable().SetPath(SpecialFolderData, savedMachine);
        if (savedConfig)
            setenv("FONTCONFIG_FILE", savedConfig->c_str(), 1);
        else
            unsetenv("FONTCONFIG_FILE");
        platform::ResetFontConfiguration();
    }

    // Every font of the style has the embedded DejaVu Sans face (bold where the definition says)
    // and measures text.
    static void ExpectEmbeddedFaces(YTexturedStyles& style)
    {
        for (int32_t i = 0; i < StyleFontCount; ++i) {
            YFont& font = style.resources.fonts[i];
            ASSERT_NE(font.face, nullptr) << "font " << i;
            const std::string face = font.face->Face.ToUTF8StdString();  // "DejaVu Sans Book", "... Bold"
            EXPECT_EQ(face.rfind("DejaVu Sans", 0), 0u) << "font " << i << ": " << face;
            EXPECT_EQ(face.find("Serif"), std::string::npos) << "font " << i << ": " << face;
            EXPECT_GT(font.GetTextWidth(YString("Hag")), 0) << "font " << i;
        }
        EXPECT_FALSE(style.resources.fonts[0].face->Bold);
        EXPECT_TRUE(style.resources.fonts[1].face->Bold);
    }

    testsupport::TempFolder folder{"quarrio-nofonts-"};
    std::optional<std::string> savedConfig;
    YString savedUser, savedMachine;
};

TEST_F(EmbeddedStyleFontsTest, WithNoFontInstalledTheBuiltInStyleUsesItsEmbeddedFonts)
{
    EnsureInstalledFontsScanned();
    ASSERT_TRUE(GetInstalledFontList().empty()) << "the configuration names no font";
    YTexturedStyles builtIn;
    builtIn.ReadDefinition(nullptr);  // no package: the built-in one
    ExpectEmbeddedFaces(builtIn);
}

}  // namespace
