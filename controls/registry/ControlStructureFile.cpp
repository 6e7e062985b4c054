#include "controls/registry/ControlStructureFile.h"

#include <string>

#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "platform/SecureFiles.h"
#include "text/YElement.h"

YString ReplacePathSeparators(const YString& text)
{
    YString result = text;
    result.ReplaceChar('/', '_');
    result.ReplaceChar('\\', '_');
    return result;
}

YString MakeTempFilePath(const YString& fileName)
{
    const YString folder = GetSpecialFolder(SpecialFolderLogs);
    // The scratch folder has a predictable name and may be written by root: only its owner may
    // look into it, and a link planted in its place is refused rather than followed.
    std::string bytes;
    int error = 0;
    if (!PathToSystemBytes(folder, bytes, error))
        ThrowFormatted(0, "Could not create path \"{0}\". {1}", folder, GetSystemErrorText(error));
    if (int failed = platform::MakeFolderPrivate(bytes))
        ThrowFormatted(0, "Could not create path \"{0}\". {1}", folder, GetSystemErrorText(failed));
    return JoinPath(folder, fileName);
}

YString MakeControlStructureFileName(const YString& windowId)
{
    return YString("ControlStructure_") + ReplacePathSeparators(windowId) + YString(".xml");
}

YString SaveControlStructure(const YElement& structure, const YString& windowId)
{
    const YString path = MakeTempFilePath(MakeControlStructureFileName(windowId));
    structure.SaveXMLFile(path, false);
    return path;
}

YString FormatControlStructurePair(int32_t x, int32_t y)
{
    return FormatText("{0.6},{1.6}", x, y);
}
