#pragma once
// The built-in style for the benchmark programs that paint or measure controls: the embedded
// package loaded into the application resource library, the font library started and the
// style read from the package, as the program's start-up makes it.

#include <memory>

#include "core/YFileStream.h"
#include "core/YString.h"
#include "graphics/fonts/FontLibrary.h"
#include "io/ApplicationResourceLibrary.h"
#include "io/YMemoryResourceLibrary.h"
#include "styles/YTexturedStyles.h"
#include "styles/default/BuiltInStyle.h"

namespace benchstyle {

inline std::unique_ptr<YTexturedStyles> MakeBuiltInStyle()
{
    static YMemoryStream block(const_cast<uint64_t*>(BuiltInResourceBlock), BuiltInResourceBlockSize);
    BindApplicationResources();
    block.Seek(0, YStream::FromStart);
    GetApplicationResources().LoadFromMemory(block);
    fontlibrary::Start();
    auto style = std::make_unique<YTexturedStyles>();
    auto package = std::make_unique<YMemoryResourceLibrary>();
    package->LoadFromStream(GetApplicationResources().Find(YString("ystyle")).GetStream());
    style->SetPackage(std::move(package));
    style->ReadDefinition(nullptr);
    return style;
}

}  // namespace benchstyle
