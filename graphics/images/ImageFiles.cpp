/*
 * Loads and saves images by path, leaving the decoding and encoding to the stream readers and the
 * writer. LoadImageFile wraps each reader with OnFile, which opens a fresh stream, and hands it to
 * TryReader, which turns a YException into false so that the next test can run. The remaining
 * functions open one file, call one reader or writer and let its exceptions through.
 */
#include "graphics/images/ImageFiles.h"

#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "graphics/images/GifImage.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/JpegImage.h"
#include "graphics/images/PngImage.h"
#include "graphics/images/TgaImage.h"
#include "graphics/images/TiffImage.h"
#include "graphics/images/YimgImage.h"

namespace {

// One try of LoadImageFile: true when the reader returned without a YException.
template <typename Reader>
bool TryReader(const YString& path, Reader read)
{
    try {
        read(path);
        return true;
    } catch (const YException&) {
        // The next reader gets its chance; only the last failure is reported, without detail.
        return false;
    }
}

template <typename Reader>
auto OnFile(YBitmap& bitmap, Reader read)
{
    // The lambda holds the bitmap by reference, so it must not outlive it; here it is used up
    // within the TryReader call.
    return [&bitmap, read](const YString& path) {
        YFileStream file(path, YFileStream::OpenRead);
        read(bitmap, file);
        file.Close();
    };
}

}  // namespace

void LoadImageFile(YBitmap& bitmap, const YString& path)
{
    // Runs before any try, so the call is made even when loading ends in an exception.
    bitmap.SetModified();
    const YString extension = GetFileExtension(path);
    auto is = [&extension](const YString& name) { return extension.EqualsNoCase(name); };
    if (is("png") && TryReader(path, OnFile(bitmap, LoadPNG)))
        return;
    if (is("yimg") && TryReader(path, OnFile(bitmap, LoadYIMG)))
        return;
    if ((is("jpg") || is("jpeg")) && TryReader(path, OnFile(bitmap, LoadJPEG)))
        return;
    if (is("gif") && TryReader(path, OnFile(bitmap, LoadGIF)))
        return;
    // LoadTIFF is given the path itself, so it needs no OnFile.
    if ((is("tif") || is("tiff")) && TryReader(path, [&bitmap](const YString& p) { LoadTIFF(bitmap, p); }))
        return;
    // No extension is tested here: a .png file that LoadPNG refused is opened again and tried as
    // TGA.
    if (TryReader(path, OnFile(bitmap, [](YBitmap& b, YStream& s) { LoadTGA(b, s, false); })))
        return;
    ThrowError("Could not load image \"{0}\".", path);
}

void LoadPNGFile(YBitmap& bitmap, const YString& path)
{
    YFileStream file(path, YFileStream::OpenRead);
    LoadPNG(bitmap, file);
    file.Close();
}

void LoadTGAFile(YBitmap& bitmap, const YString& path, bool expand)
{
    YFileStream file(path, YFileStream::OpenRead);
    LoadTGA(bitmap, file, expand);
    file.Close();
}

void SavePNGFile(const YBitmap& bitmap, const YString& path)
{
    // The file is created before SavePNG runs, so a failed save has already touched the path.
    YFileStream file(path, YFileStream::OpenCreate);
    SavePNG(bitmap, file);
    file.CloseChecked();
}
