/*
 * Decodes a TIFF stream into a bitmap through libtiff's client interface. LoadTIFF opens a
 * TiffReader, which hands libtiff its own address as the client handle, so stream access and error
 * messages come back to that one object. Open collects and checks the tags, ReadImage then checks
 * the sample layout, sizes the bitmap and pulls the rows from top to bottom. Palette rows are
 * copied as indexes, the others go through ConvertRow. What the callbacks keep in failure and
 * firstError surfaces in ThrowFailure, once the library call has returned.
 */
#include "graphics/images/TiffImage.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YStream.h"
#include "graphics/images/ImageRows.h"

// libtiff reports failures by return values and through the message handlers; nothing throws
// across its frames. The client procedures catch what the stream throws, keep it and return
// libtiff's failure value; the reader throws after the library call has returned.

namespace {

// Not copyable: libtiff keeps the address of this object for its callbacks, and a copy would also
// close the same handle a second time.
class TiffReader {
public:
    TiffReader() = default;
    TiffReader(const TiffReader&) = delete;
    TiffReader& operator=(const TiffReader&) = delete;
    // Open can throw after the handle exists, for instance on a bad orientation; the destructor
    // then closes it during unwinding.
    ~TiffReader() { Close(); }

    void Open(YStream& source, const YString& name);
    void Close();

    bool IsPaletted() const { return photometric == PHOTOMETRIC_PALETTE; }
    void GetPalette(uint32_t* palette);
    // Row nextRow into the buffer (scanlineSize bytes), then the next row.
    void ReadRow(uint8_t* buffer);
    // The library's first error message, else the stream's failure, else the fallback.
    [[noreturn]] void ThrowFailure(const YString& fallback) const;

    TIFF* tiff = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t photometric = 0xFFFF;
    uint16_t samplesPerPixel = 1;
    bool associatedAlpha = false;
    uint64_t scanlineSize = 0;  // bytes that TIFFReadScanline writes
    uint32_t nextRow = 0;
    YStream* stream = nullptr;
    // The latest stream exception; a later one replaces it, whereas firstError is never replaced
    // once it is set.
    std::exception_ptr failure;
    YString firstError;
};

// A short read is passed on as its smaller count, not as a failure; libtiff compares it with the
// count it asked for.
tmsize_t ReadProcedure(thandle_t client, void* buffer, tmsize_t count)
{
    auto* reader = static_cast<TiffReader*>(client);
    try {
        return static_cast<tmsize_t>(reader->stream->Read(buffer, static_cast<int64_t>(count)));
    } catch (...) {
        reader->failure = std::current_exception();
        return -1;
    }
}

// The handle is opened with "r"; this procedure is here because the open call takes the full set.
tmsize_t WriteProcedure(thandle_t client, void* buffer, tmsize_t count)
{
    auto* reader = static_cast<TiffReader*>(client);
    try {
        reader->stream->Write(buffer, static_cast<int64_t>(count));
        return count;
    } catch (...) {
        reader->failure = std::current_exception();
        return -1;
    }
}

// toff_t is unsigned, so a backward offset arrives wrapped; the cast to int64_t turns it back
// into, say, -4. The result must be the position reached, because libtiff compares it with the one
// it wanted.
toff_t SeekProcedure(thandle_t client, toff_t offset, int origin)
{
    auto* reader = static_cast<TiffReader*>(client);
    try {
        reader->stream->Seek(static_cast<int64_t>(offset), origin);
        return static_cast<toff_t>(reader->stream->GetPosition());
    } catch (...) {
        reader->failure = std::current_exception();
        return static_cast<toff_t>(-1);
    }
}

int CloseProcedure(thandle_t)
{
    return 0;  // the reader closes its stream itself
}

// The result type is unsigned, so a failure is reported as size 0 and the exception itself is
// kept.
toff_t SizeProcedure(thandle_t client)
{
    auto* reader = static_cast<TiffReader*>(client);
    try {
        return static_cast<toff_t>(reader->stream->GetSize());
    } catch (...) {
        reader->failure = std::current_exception();
        return 0;
    }
}

int MapProcedure(thandle_t, void**, toff_t*)
{
    return 0;  // no mapping: libtiff reads through the read procedure
}

void UnmapProcedure(thandle_t, void*, toff_t) {}

int ErrorHandler(TIFF*, void* client, const char* module, const char* format, va_list arguments)
{
    auto* reader = static_cast<TiffReader*>(client);
    // Later messages are often consequences of the first, so they are dropped but still reported
    // as handled.
    if (!reader->firstError.IsEmpty())
        return 1;
    // vsnprintf cuts longer messages to 511 characters and the terminator.
    char text[512];
    std::vsnprintf(text, sizeof(text), format, arguments);
    try {
        // Built in a local and assigned last, so that running out of memory halfway leaves
        // firstError empty and not half a message.
        YString message;
        if (module && *module) {
            message = YString::FromLatin1(module);
            message.Append(YString(": "));
        }
        message.Append(YString::FromLatin1(text));
        reader->firstError = message;
    } catch (...) {
        // Out of memory for the text: the reader falls back on its own message.
    }
    return 1;  // handled: the process-wide handler is not called
}

int WarningHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;  // warnings are dropped
}

// Frees the options at the end of Open, also when it throws. libtiff copies what it needs into the
// handle while opening, so the handle does not depend on them afterwards.
struct TiffOptions {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    ~TiffOptions() { TIFFOpenOptionsFree(options); }
};

void TiffReader::Open(YStream& source, const YString& name)
{
    // Must be set before the open call, which already reads the file header through the
    // procedures.
    stream = &source;
    TiffOptions options;
    if (!options.options)
        throw std::bad_alloc();
    // No single allocation of the library above 1 GiB, whatever the file's tags claim.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.options, tmsize_t(1) << 30);
    TIFFOpenOptionsSetErrorHandlerExtR(options.options, ErrorHandler, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options.options, WarningHandler, this);
    // libtiff uses the name as a label only; the data comes through the procedures.
    YBuffer name8;
    name.ToBuffer8(name8, true);
    tiff =
        TIFFClientOpenExt(static_cast<const char*>(name8.data), "r", this, ReadProcedure, WriteProcedure, SeekProcedure,
                          CloseProcedure, SizeProcedure, MapProcedure, UnmapProcedure, options.options);
    if (!tiff)
        ThrowFailure(FormatText("Error opening file \"{0}\".", name));
    // TIFFGetField leaves its target alone when a tag is absent, so the member initialisers act as
    // defaults: sides of 0, and a photometric of 0xFFFF, which ReadImage refuses.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) == 1 && orientation != ORIENTATION_TOPLEFT)
        throw YException(YString("Invalid image orientation."));
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    // The defaulted getter supplies 1 for an absent tag, so a file without a bit depth fails the
    // check for 8 below.
    uint16_t bitsPerSample = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    uint16_t extraCount = 0;
    // Points into memory of the handle, so it is not freed here. Only the first extra sample
    // counts, the one that ConvertRow takes as alpha.
    uint16_t* extraValues = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraValues);
    associatedAlpha = extraCount > 0 && extraValues && extraValues[0] == EXTRASAMPLE_ASSOCALPHA;
    if (bitsPerSample != 8)
        throw YException(YString("The image does not have 8 bit-per-sample resolution."));
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    // ReadRow asks for sample plane 0 only, which holds whole pixels just when the samples are
    // interleaved.
    if (planar != PLANARCONFIG_CONTIG)
        throw YException(YString("Only planar TIFF files are supported."));
    // Kept in 64 bits so that ReadImage can check it before it becomes a buffer size. libtiff
    // gives 0 when it cannot compute the size, and the check refuses that for any width above 0.
    scanlineSize = TIFFScanlineSize64(tiff);
    nextRow = 0;
}

void TiffReader::Close()
{
    if (tiff)
        TIFFClose(tiff);
    // Makes a second Close harmless: LoadTIFF closes explicitly and the destructor calls Close
    // again.
    tiff = nullptr;
}

// The map's 16-bit components keep their high byte: red 0xFFFF, green 0x8000, blue 0 become
// 0xFFFF8000. The three arrays belong to the handle. The caller provides room for 256 entries.
void TiffReader::GetPalette(uint32_t* palette)
{
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 || !red || !green || !blue)
        throw YException(YString("Could not retrieve image palette."));
    // libtiff's colour map holds 1 << BitsPerSample entries: 256 here.
    for (int i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | uint32_t(red[i] >> 8) << 16 | uint32_t(green[i] >> 8) << 8 | uint32_t(blue[i] >> 8);
}

void TiffReader::ReadRow(uint8_t* buffer)
{
    if (TIFFReadScanline(tiff, buffer, nextRow, 0) < 0)
        ThrowFailure(YString("Could not read the required data from stream."));
    // Advances only after a successful read. Going forward row by row also spares libtiff from
    // decoding a compressed strip again from its start.
    ++nextRow;
}

void TiffReader::ThrowFailure(const YString& fallback) const
{
    // A YException from the stream is swallowed in favour of the message below; an exception of
    // another type, such as std::bad_alloc, leaves from here unchanged.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const YException&) {
            // The library's message (or the fallback) tells what failed.
        }
    }
    throw YException(firstError.IsEmpty() ? fallback : firstError);
}

void ConvertRow(const TiffReader& reader, const uint8_t* source, uint32_t* target)
{
    const uint32_t step = reader.samplesPerPixel;
    const bool grey = reader.photometric == PHOTOMETRIC_MINISWHITE || reader.photometric == PHOTOMETRIC_MINISBLACK;
    // Alpha follows the colours: sample 1 after grey, sample 3 after RGB. Further samples are
    // skipped by the step.
    const bool withAlpha = grey ? step > 1 : step > 3;
    for (uint32_t x = 0; x < reader.width; ++x, source += step) {
        uint32_t r, g, b;
        if (grey) {
            uint32_t v = source[0];
            if (reader.photometric == PHOTOMETRIC_MINISWHITE)
                v = 255 - v;
            r = g = b = v;
        } else {
            r = source[0];
            g = source[1];
            b = source[2];
        }
        uint32_t a = withAlpha ? source[grey ? 1 : 3] : 255;
        // Alpha 255 needs no scaling, and alpha 0 would divide by zero and carries no colour to
        // recover.
        if (reader.associatedAlpha && a != 255) {
            if (a == 0) {
                r = g = b = 0;
            } else {
                auto undo = [a](uint32_t c) {
                    // Divides by the alpha with rounding: c = 64, a = 128 gives (16320 + 64) / 128
                    // = 128. A colour above its alpha overshoots and is clamped: c = 200, a = 100
                    // gives 510, so 255.
                    uint32_t v = (c * 255 + a / 2) / a;
                    return v > 255 ? 255u : v;
                };
                r = undo(r);
                g = undo(g);
                b = undo(b);
            }
        }
        target[x] = a << 24 | r << 16 | g << 8 | b;
    }
}

void ReadImage(YBitmap& bitmap, TiffReader& reader)
{
    const uint16_t p = reader.photometric;
    const uint32_t samples = reader.samplesPerPixel;
    if (reader.IsPaletted()) {
        if (samples != 1)
            throw YException(YString("Unsupported TIFF color format."));
    } else if (p == PHOTOMETRIC_MINISWHITE || p == PHOTOMETRIC_MINISBLACK) {
        if (samples < 1 || samples > 2)
            throw YException(YString("Unsupported TIFF color format."));
    } else if (p != PHOTOMETRIC_RGB || samples < 3) {
        throw YException(YString("Unsupported TIFF color format."));
    }
    // The row buffer must hold every sample of a row.
    if (reader.scanlineSize < uint64_t(reader.width) * samples)
        throw YException(YString("Unsupported TIFF color format."));
    CheckImageSize(bitmap, reader.width, reader.height);
    // One scan line of many extra samples can outgrow the image itself.
    if (reader.scanlineSize > uint64_t(MaximumImagePixels))
        CheckImageSize(bitmap, reader.scanlineSize, 2);

    if (reader.IsPaletted()) {
        uint32_t palette[256];
        for (uint32_t& entry : palette)
            entry = 0xFFFFFFFFu;
        // Fetched before SizePaletted, so a missing colour map throws before the bitmap is laid
        // out for indexes.
        reader.GetPalette(palette);
        SizePaletted(bitmap, reader.width, reader.height, palette);
        if (reader.width == 0)
            return;
        std::vector<uint8_t> row(static_cast<size_t>(reader.scanlineSize));
        for (uint32_t y = 0; y < reader.height; ++y) {
            reader.ReadRow(row.data());
            // Copies width bytes, not scanlineSize, since the scan line may be longer than the row
            // of the bitmap.
            std::copy_n(row.data(), reader.width, IndexRow(bitmap, static_cast<int32_t>(y)));
        }
        return;
    }
    std::vector<uint8_t> row(static_cast<size_t>(reader.scanlineSize));
    SizeTrueColor(bitmap, reader.width, reader.height);
    if (reader.width == 0)
        return;
    for (uint32_t y = 0; y < reader.height; ++y) {
        reader.ReadRow(row.data());
        ConvertRow(reader, row.data(), PixelRow(bitmap, static_cast<int32_t>(y)));
    }
}

}  // namespace

// The caller's stream stays open: closing the handle reaches CloseProcedure, which leaves the
// stream alone.
void LoadTIFF(YBitmap& bitmap, YStream& stream, const YString& name)
{
    TiffReader reader;
    reader.Open(stream, name);
    ReadImage(bitmap, reader);
    reader.Close();
}

void LoadTIFF(YBitmap& bitmap, const YString& path)
{
    YFileStream file(path, YFileStream::OpenRead);
    // The reader lives inside this call, so the libtiff handle is gone before the file it reads
    // from is closed.
    LoadTIFF(bitmap, file, path);
    file.Close();
}
