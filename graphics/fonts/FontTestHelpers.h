#pragma once
// The font tests' fixture: one process-wide font set made at test time (copies of the six
// fonts-dejavu-core files in a temporary folder, a fontconfig configuration that names only that
// folder and keeps its cache beside it), and per test a fresh user data folder (where the font
// cache files go), a fresh machine-wide data folder and a started font library.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/PathCodec.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/fonts/YFont.h"
#include "platform/FontConfig.h"
#include "testsupport/TestData.h"

namespace fonttest {

inline const char* const DejaVuCoreFiles[] = {"DejaVuSans.ttf",          "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                              "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",     "DejaVuSerif-Bold.ttf"};

class FontSet {
public:
    static FontSet& Get()
    {
        static FontSet set;
        return set;
    }
    // The copy of one of the six files.
    std::string File(const std::string& name) const { return folder / ("fonts/" + name); }
    YString Path(const std::string& name) const { return PathFromSystem(File(name)); }
    const std::string& Root() const { return folder.Path(); }

private:
    FontSet()
    {
        for (const char* name : DejaVuCoreFiles)
            folder.Write(std::string("fonts/") + name,
                         testsupport::ReadFileBytes(std::string("/usr/share/fonts/truetype/dejavu/") + name));
        const std::string config = "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + (folder / "fonts") +
                                   "</dir>\n  <cachedir>" + (folder / "fccache") + "</cachedir>\n</fontconfig>\n";
        setenv("FONTCONFIG_FILE", folder.Write("fonts.conf", config).c_str(), 1);
        platform::ResetFontConfiguration();
    }

    testsupport::TempFolder folder{"quarrio-fonts-"};
};

// A test with the font set, its own data folders and the font library started (and stopped at
// the end, which empties the installed-font list and the in-memory cache).
class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FontSet::Get();
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, PathFromSystem(data / "user"));
        GetSpecialFolderTable().SetPath(SpecialFolderData, PathFromSystem(data / "machine"));
        fontlibrary::Start();
    }
    void TearDown() override { fontlibrary::Stop(); }

    YString UserFile(const std::string& name) const { return PathFromSystem(data / ("user/" + name)); }
    static std::string FileName(const YString& path)
    {
        const std::string p = path.ToUTF8StdString();
        return p.substr(p.rfind('/') + 1);
    }
    static FontDescription Describe(const char* family, double height, bool bold = false, bool italic = false,
                                    bool fallback = true)
    {
        FontDescription d;
        d.family = YString::FromLatin1(family);
        d.bold = bold;
        d.italic = italic;
        d.allowStyleFallback = fallback;
        d.height = height;
        return d;
    }

    testsupport::TempFolder data{"quarrio-fontdata-"};
};

}  // namespace fonttest
