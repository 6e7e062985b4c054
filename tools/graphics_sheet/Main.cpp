// graphics_sheet <output folder>: writes images.png and text.png (tools/graphics_sheet/
// GraphicsSheet.h) into the folder, for a person to look at. Exit code 1 on any failure.

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/ImageFiles.h"
#include "testsupport/TestData.h"
#include "tools/graphics_sheet/GraphicsSheet.h"

int main(int argc, char** argv)
{
    // argc counts the program name, so 2 means exactly one argument. A wrong command line returns
    // 2, which keeps it apart from the 1 of a YException.
    if (argc != 2) {
        std::fprintf(stderr, "usage: graphics_sheet <output folder>\n");
        return 2;
    }
    const std::filesystem::path output(argv[1]);
    try {
        std::filesystem::create_directories(output);
        testsupport::TempFolder work("quarrio-sheet-");
        // Prepare runs on the work folder before MakeImageSheet is given the same path. The text
        // sheet takes no folder.
        graphicssheet::Prepare(work.Path());
        YBitmap images;
        graphicssheet::MakeImageSheet(images, work.Path());
        SavePNGFile(images, PathFromSystem((output / "images.png").string()));
        YBitmap text;
        graphicssheet::MakeTextSheet(text);
        SavePNGFile(text, PathFromSystem((output / "text.png").string()));
    } catch (const YException& e) {
        std::fprintf(stderr, "graphics_sheet: %s\n", e.message.ToUTF8StdString().c_str());
        return 1;
    }
    // Reached only once both sheets are saved, so a script reading standard output gets no paths
    // from a run that ended in an error.
    std::printf("%s\n%s\n", (output / "images.png").c_str(), (output / "text.png").c_str());
    return 0;
}
