#pragma once
// The FreeType library behind every font face, started and stopped with a count by the
// framework's library start-up and module tear-down (bound through core/Upward.h when this
// library is linked). The library handle is made by the first face opened while started (so a
// run that opens no face never loads FreeType) and lives while the library is started or while
// any face holds a FreeType face, so a face that outlives the last stop still renders;
// FT_Done_FreeType runs after both are gone.

class YMemoryStream;
class YString;
struct FT_FaceRec_;

namespace fontlibrary {

// Counted start and stop (the bound StartFontLibrary and StopFontLibrary). The last stop empties
// the installed-font list and the in-memory font cache and takes every face off the shared list.
void Start();
void Stop();

// Opens a FreeType face on memory with the library; returns FreeType's error (FT_Err_Invalid_
// Library_Handle when the library is not started or FreeType cannot start). A face opened here
// holds the library until CloseFace.
int OpenFace(const void* data, long size, FT_FaceRec_** face);
void CloseFace(FT_FaceRec_* face) noexcept;

// Whether the FreeType library handle exists (for tests of its lifetime).
bool IsFreeTypeAlive();

}  // namespace fontlibrary

// Reads a font file whole into the bytes: the file stream's exception when it cannot be opened,
// "Invalid file contents. Invalid font file format." (256) for anything but a regular file of at
// most 64 MiB.
void ReadFontFile(const YString& path, YMemoryStream& bytes);
