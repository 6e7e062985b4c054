#pragma once
// Test helpers for the whole style: the built-in package put where the style looks for it (the
// application resource library, as the library services fill it from the embedded block at
// start), and the Contrast package that the build makes into the build tree, loaded as the
// screenshots and the contrast table show it.

#include "core/PathCodec.h"
#include "core/YFileStream.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "io/ApplicationResourceLibrary.h"
#include "io/YMemoryResourceLibrary.h"
#include "styles/YTexturedStyles.h"
#include "styles/default/BuiltInStyle.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <string>

namespace styletest {

// Loads the embedded block into the application resource library (borrowed, never copied), so
// that a style without a package reads the built-in one. Again does no harm.
inline void LoadBuiltInStyleBlock()
{
    static YMemoryStream block(const_cast<uint64_t*>(BuiltInResourceBlock), BuiltInResourceBlockSize);
    BindApplicationResources();
    block.Seek(0, YStream::FromStart);
    GetApplicationResources().LoadFromMemory(block);
}

// Runs check(style, dpi) with the built-in style read for each scale of 96, 144 and 192 dpi,
// after restart(dpi) has started the GUI again at that scale and given its module; the font
// library runs throughout.
template <typename Restart, typename Check>
void AtEachBuiltInScale(Restart restart, Check check)
{
    fonttest::FontSet::Get();
    fontlibrary::Start();
    LoadBuiltInStyleBlock();
    for (double dpi : {96.0, 144.0, 192.0}) {
        SCOPED_TRACE(dpi);
        YWindowsModule* module = restart(dpi);
        YTexturedStyles builtIn;
        builtIn.ReadDefinition(module);
        check(builtIn, dpi);
    }
    fontlibrary::Stop();
}

// The file "Contrast.ystyle18" made from styles/testdata/contrast.
inline std::string ContrastPackagePath()
{
    return std::string(QUARRIO_BINARY_DIR) + "/styles/testdata/Contrast.ystyle18";
}

// How the Contrast package is shown: with the settings that show what it is for, its dark
// definition inverted (InvertColors 1) and its texts as written (EnableUpperCase 0); or with
// settings that name neither, as a user who only chose it (and tools/style_sheet) shows it: the
// dark definition as it is, its texts in upper case.
enum class ContrastLook { Inverted, AsChosen };

// Copies the Contrast package into the folder and loads it from there by name, in the look.
inline void LoadContrastPackage(YTexturedStyles& style, const testsupport::TempFolder& stylesFolder,
                                ContrastLook look = ContrastLook::Inverted)
{
    stylesFolder.Write("Contrast.ystyle18", testsupport::ReadFileBytes(ContrastPackagePath()));
    style.stylesFolder = PathFromSystem(stylesFolder.Path());
    YElement settings;
    settings.SetAttribute("Style", "contrast");
    if (look == ContrastLook::Inverted) {
        settings.SetAttribute("InvertColors", 1);
        settings.SetAttribute("EnableUpperCase", 0);
    }
    style.Load(settings);
}

}  // namespace styletest
