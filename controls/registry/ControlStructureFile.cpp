#include "controls/registry/ControlStructureFile.h"

#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YFormatter.h"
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
    return JoinPath(GetSpecialFolder(SpecialFolderLogs), fileName);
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
