/*
 * Turns drawn art into the byte streams of the style packages and moves whole files in and out.
 * RenderArtStream draws a document and picks the mask or the TGA form by its kind. The two knob
 * codings work on a strip already drawn: one rewrites the image, which must happen before it is
 * made into a stream, and the other returns a separate alpha plane. Header numbers go through
 * AppendLittle, so the bytes do not depend on the machine's byte order.
 */
#include "tools/stylegen/ImageStreams.h"

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/YZlibStream.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace stylegen {

namespace {

// Writes the lowest byte first: 300 in two bytes becomes 2C 01. Bits above the given byte count
// are dropped, so the caller has to check the range beforehand.
void AppendLittle(std::string& out, uint32_t value, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string MaskStream(int32_t width, int32_t height, const std::vector<uint8_t>& coverage)
{
    std::string out = "MASK";
    AppendLittle(out, uint32_t(width), 4);
    AppendLittle(out, uint32_t(height), 4);
    AppendLittle(out, 0, 4);
    AppendLittle(out, 0, 4);
    // The coverage starts at byte 20, after the four letters and four words.
    out.append(reinterpret_cast<const char*>(coverage.data()), coverage.size());
    return out;
}

std::string TgaStream(const RgbaImage& image)
{
    // The header has 16 bits for a side, so 65536 would be written as 0.
    if (image.width > 65535 || image.height > 65535)
        Fail("a TGA image is at most 65535 pixels on a side");
    std::string out;
    out.push_back(0);  // no image id
    out.push_back(0);  // no colour map
    out.push_back(2);  // uncompressed true-colour
    out.append(5, '\0');
    AppendLittle(out, 0, 2);  // origin
    AppendLittle(out, 0, 2);
    AppendLittle(out, uint32_t(image.width), 2);
    AppendLittle(out, uint32_t(image.height), 2);
    out.push_back(32);
    out.push_back(char(0x28));  // 8 alpha bits, rows from the top
    // Comparing i + 3 with the size, rather than i with the size minus 3, keeps an empty image
    // from wrapping the unsigned subtraction.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        out.push_back(char(image.pixels[i + 2]));
        out.push_back(char(image.pixels[i + 1]));
        out.push_back(char(image.pixels[i]));
        out.push_back(char(image.pixels[i + 3]));
    }
    return out;
}

std::string YimgStream(const RgbaImage& image)
{
    std::string out = "YIMG";
    AppendLittle(out, uint32_t(image.width), 4);
    AppendLittle(out, uint32_t(image.height), 4);
    out.append(4 * 4 + 8, '\0');  // band rows, type 0, JPEG and alpha sizes; reserved
    std::string pixels;
    pixels.reserve(image.pixels.size());
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        pixels.push_back(char(image.pixels[i + 2]));
        pixels.push_back(char(image.pixels[i + 1]));
        pixels.push_back(char(image.pixels[i]));
        pixels.push_back(char(image.pixels[i + 3]));
    }
    return out + Deflate(pixels);
}

std::string Deflate(const std::string& bytes)
{
    YMemoryStream out;
    YZlibStream zlib(&out, true, 100);
    zlib.Write(bytes.data(), int64_t(bytes.size()));
    // The compressor holds data back until it is finished, so out is complete only after this
    // call.
    zlib.Finish();
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetLength()));
}

void EncodeFrameDifferences(RgbaImage& image, int32_t frameRows)
{
    // Widened before multiplying, so that a tall strip does not overflow 32 bits.
    const size_t frameBytes = size_t(frameRows) * size_t(image.width) * 4;
    // A strip of a single frame has nothing above to be coded against and stays as it is.
    if (frameRows < 1 || frameBytes >= image.pixels.size())
        return;
    // From the bottom up, so that every byte is coded against the byte as drawn.
    for (size_t i = image.pixels.size(); i-- > frameBytes;)
        image.pixels[i] = uint8_t(image.pixels[i] - image.pixels[i - frameBytes] + 128);
}

std::string FrameDifferenceAlphaPlane(const RgbaImage& image, int32_t frameRows)
{
    const std::vector<uint8_t> alpha = AlphaChannel(image);
    const size_t framePixels = size_t(frameRows) * size_t(image.width);
    std::string plane(alpha.begin(), alpha.end());
    // This return also keeps the modulo below from dividing by zero: with a width of 0 there is no
    // alpha, and 0 >= 0 holds.
    if (frameRows < 1 || framePixels >= alpha.size())
        return plane;
    // Source and result are separate here, so the direction does not matter. j % framePixels is
    // the same place in the first frame: with one-pixel frames of alpha 0, 255, 16 the plane
    // becomes 0, 127, 144.
    for (size_t j = framePixels; j < alpha.size(); ++j)
        plane[j] = char(uint8_t(alpha[j] - alpha[j % framePixels] + 128));
    return plane;
}

std::string RenderArtStream(const ArtDocument& document, int32_t frameWidth, int32_t frameHeight)
{
    const RgbaImage image = RenderArt(document, frameWidth, frameHeight);
    if (document.kind == ArtKind::Mask)
        return MaskStream(image.width, image.height, AlphaChannel(image));
    return TgaStream(image);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        Fail(path + ": cannot be opened");
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        Fail(path + ": cannot be read");
    return bytes;
}

// Written beside the target and renamed over it, so that a failed run never leaves a partial
// output that a build would take as up to date.
void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    // In the same folder as the target, so the rename stays within one file system.
    const std::string partial = path + ".partial";
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes what is still buffered, so a full disk shows in the stream state before the
    // rename is tried.
    file.close();
    std::error_code error;
    if (file)
        std::filesystem::rename(partial, path, error);
    if (!file || error) {
        // This may overwrite the rename's error, which is no longer needed: the failure is
        // reported either way.
        std::filesystem::remove(partial, error);
        Fail(path + ": cannot be written");
    }
}

}  // namespace stylegen
