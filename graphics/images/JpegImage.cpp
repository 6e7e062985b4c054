#include "graphics/images/JpegImage.h"

#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include <csetjmp>
#include <cstdint>
#include <exception>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YStream.h"
#include "graphics/images/ImageRows.h"

// libjpeg reports a fatal error through error_exit, which must not return. Ours keeps the
// formatted message and jumps back to the return point of the function that called the
// library; those functions hold only trivially destructible locals, so the jump skips no C++
// frame. The source manager catches what the stream throws, keeps it and raises a library
// error from a frame without destructors; the kept exception is then thrown on unchanged.

namespace {

// libjpeg-turbo takes its fast Huffman path only while the buffer holds 512 bytes for each block
// of an MCU (3 KiB for 4:2:0 colour); 64 KiB blocks keep it there nearly all the time.
constexpr size_t InputBlockSize = 65536;

struct JpegErrors {
    jpeg_error_mgr manager;  // first: libjpeg sees only this part
    std::jmp_buf returnPoint;
    char message[JMSG_LENGTH_MAX];
};

struct JpegSource {
    jpeg_source_mgr manager;  // first: libjpeg sees only this part
    YStream* stream;
    JOCTET* buffer;
    bool startOfFile;
    std::exception_ptr* failure;
};

void ErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->returnPoint, 1);
}

void InitSource(j_decompress_ptr info)
{
    reinterpret_cast<JpegSource*>(info->src)->startOfFile = true;
}

// The stream's read, with what it throws kept; -1 when it threw.
int64_t ReadBlock(JpegSource* source)
{
    try {
        return source->stream->Read(source->buffer, InputBlockSize);
    } catch (...) {
        *source->failure = std::current_exception();
        return -1;
    }
}

boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    int64_t count = ReadBlock(source);
    if (count < 0)
        ERREXIT(info, JERR_FILE_READ);
    if (count == 0) {
        if (source->startOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = static_cast<size_t>(count);
    source->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* manager = info->src;
    while (count > static_cast<long>(manager->bytes_in_buffer)) {
        count -= static_cast<long>(manager->bytes_in_buffer);
        FillInputBuffer(info);
    }
    manager->next_input_byte += count;
    manager->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// Creates the decompressor, installs the source and reads the header. False on a library error.
bool StartJpeg(jpeg_decompress_struct* info, JpegErrors* errors, YStream* stream, std::exception_ptr* failure)
{
    info->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = ErrorExit;
    if (setjmp(errors->returnPoint))
        return false;
    jpeg_create_decompress(info);
    // The library's own arrays (all coefficients of a progressive image) stay below 2 GiB; more
    // ends in a library error, as there is no backing store.
    info->mem->max_memory_to_use = long(2) << 30;
    auto* source = static_cast<JpegSource*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegSource)));
    source->buffer = static_cast<JOCTET*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, InputBlockSize));
    source->stream = stream;
    source->failure = failure;
    source->startOfFile = true;
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillInputBuffer;
    source->manager.skip_input_data = SkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    info->src = &source->manager;
    jpeg_read_header(info, TRUE);
    return true;
}

// Decodes straight into the pixel rows: B, G, R and 255 are the bitmap's byte order, and the
// colour conversion is the one the RGB output uses.
bool StartDecompress(jpeg_decompress_struct* info, JpegErrors* errors)
{
    if (setjmp(errors->returnPoint))
        return false;
    info->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(info);
    return true;
}

bool DecodeRows(jpeg_decompress_struct* info, JpegErrors* errors, uint8_t* pixels, size_t stride)
{
    if (setjmp(errors->returnPoint))
        return false;
    JSAMPROW rows[16];
    while (info->output_scanline < info->output_height) {
        JDIMENSION count = info->output_height - info->output_scanline;
        if (count > 16)
            count = 16;
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = pixels + (info->output_scanline + i) * stride;
        jpeg_read_scanlines(info, rows, count);
    }
    jpeg_finish_decompress(info);
    return true;
}

struct JpegDecompressor {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    ~JpegDecompressor() { jpeg_destroy_decompress(&info); }
};

[[noreturn]] void ThrowJpegFailure(const JpegDecompressor& jpeg, const std::exception_ptr& failure)
{
    if (failure)
        std::rethrow_exception(failure);
    ThrowError("Error loading JPEG file - {0}", YString::FromLatin1(jpeg.errors.message));
}

}  // namespace

void LoadJPEG(YBitmap& bitmap, YStream& stream)
{
    std::exception_ptr failure;
    JpegDecompressor jpeg;
    if (!StartJpeg(&jpeg.info, &jpeg.errors, &stream, &failure)) {
        // Nothing of the image was read (libjpeg refuses sides above 65500 here): nothing of a
        // previous image stays either.
        bitmap.Clear();
        ThrowJpegFailure(jpeg, failure);
    }
    // Before the decompressor allocates anything for the image (a progressive image keeps all
    // its coefficients).
    CheckImageSize(bitmap, jpeg.info.image_width, jpeg.info.image_height);
    if (!StartDecompress(&jpeg.info, &jpeg.errors))
        ThrowJpegFailure(jpeg, failure);
    if (jpeg.info.output_components != 4)
        throw YException(YString("Unsupported JPEG color format."));
    SizeTrueColor(bitmap, jpeg.info.output_width, jpeg.info.output_height);
    if (bitmap.width < 1 || bitmap.height < 1)
        return;
    auto* pixels = reinterpret_cast<uint8_t*>(PixelRow(bitmap, 0));
    if (!DecodeRows(&jpeg.info, &jpeg.errors, pixels, size_t(bitmap.width) * 4))
        ThrowJpegFailure(jpeg, failure);
}
