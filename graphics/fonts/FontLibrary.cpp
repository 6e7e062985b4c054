#include "graphics/fonts/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

#include "core/Upward.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/SystemFonts.h"

namespace fontlibrary {

namespace {

// Guards the handle, the start count and the open faces: FreeType's library-level calls (opening
// and closing faces, the library's own start and end) must not run at once.
std::mutex libraryMutex;
FT_Library library = nullptr;
int startCount = 0;
long openFaces = 0;

void EndLibraryWhenUnused()
{
    if (library && startCount == 0 && openFaces == 0) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

const bool bound = [] {
    BindFontLibrary(&Start, &Stop);
    BindLibraryHook(LibraryHook::FontFaces, &UnlistSharedFontFaces);
    return true;
}();

}  // namespace

void Start()
{
    // The handle (and FreeType itself, a library loaded on its first call) waits for the first
    // face: a run that draws nothing never opens one.
    std::lock_guard<std::mutex> guard(libraryMutex);
    ++startCount;
}

void Stop()
{
    {
        std::lock_guard<std::mutex> guard(libraryMutex);
        if (startCount == 0)
            return;
        if (--startCount > 0)
            return;
    }
    ReleaseSystemFontState();
    UnlistSharedFontFaces();
    std::lock_guard<std::mutex> guard(libraryMutex);
    EndLibraryWhenUnused();
}

int OpenFace(const void* data, long size, FT_FaceRec_** face)
{
    std::lock_guard<std::mutex> guard(libraryMutex);
    *face = nullptr;
    if (!library && (startCount == 0 || FT_Init_FreeType(&library) != 0)) {
        library = nullptr;
        return FT_Err_Invalid_Library_Handle;
    }
    const FT_Error error = FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), size, 0, face);
    if (error != 0) {
        *face = nullptr;
        return error;
    }
    ++openFaces;
    return 0;
}

void CloseFace(FT_FaceRec_* face) noexcept
{
    if (!face)
        return;
    std::lock_guard<std::mutex> guard(libraryMutex);
    FT_Done_Face(face);
    --openFaces;
    EndLibraryWhenUnused();
}

bool IsFreeTypeAlive()
{
    std::lock_guard<std::mutex> guard(libraryMutex);
    (void)bound;
    return library != nullptr;
}

}  // namespace fontlibrary
