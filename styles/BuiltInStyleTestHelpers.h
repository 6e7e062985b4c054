#pragma once
// Test helpers for the whole style: the built-in package put where the style looks for it (the
// application resource library, as the library services fill it from the embedded block at
// start), and the Contrast package that the build makes into the build tree.

#include "core/YFileStream.h"
#include "io/ApplicationResourceLibrary.h"
#include "io/YMemoryResourceLibrary.h"
#include "styles/default/BuiltInStyle.h"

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

// The file "Contrast.ystyle18" made from styles/testdata/contrast.
inline std::string ContrastPackagePath()
{
    return std::string(QUARRIO_BINARY_DIR) + "/styles/testdata/Contrast.ystyle18";
}

}  // namespace styletest
