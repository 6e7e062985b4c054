/*
 * Draws two comparison sheets into bitmaps that the caller passes in; nothing here saves them.
 * Prepare comes first because it sets up the fonts that every label and paragraph is drawn with.
 * The image sheet writes one raw pattern, has the external convert program encode it once per
 * fixture, then decodes each result both with LoadImageFile and with convert, and places the two
 * side by side. The text sheet renders one paragraph with several layout flags. Text reaches a
 * sheet as an alpha mask, and masks and images alike are mixed in through Blend.
 */
#include "tools/graphics_sheet/GraphicsSheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/PathCodec.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/YFont.h"
#include "graphics/images/ImageFiles.h"
#include "platform/FontConfig.h"
#include "testsupport/TestData.h"

namespace graphicssheet {

namespace {

constexpr int32_t PatternWidth = 48, PatternHeight = 32;
constexpr int32_t Zoom = 2;
constexpr int32_t LabelWidth = 150;
constexpr int32_t Gap = 6;
constexpr uint32_t Background = 0xFFC8C8C8u;

// Prepare copies exactly these files, so they must exist in the system's DejaVu folder; a missing
// one makes copy_file throw.
const char* const DejaVuFiles[] = {"DejaVuSans.ttf",          "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                   "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",     "DejaVuSerif-Bold.ttf"};

// One row of the image sheet. The name serves as both the file name in the work folder and the
// row's label, so names must differ.
struct SheetFixture {
    const char* name;
    const char* options;  // the last word names the output format
};

// Table order is row order, and the sheet's height follows from the number of entries. The options
// go into a shell command as they stand.
const SheetFixture Fixtures[] = {
    {"rgba8.png", "PNG32:"},
    {"palette8.png", "PNG8:"},
    {"grey16.png", "-alpha off -colorspace Gray -depth 16 PNG:"},
    {"interlaced.png", "-interlace PNG PNG32:"},
    {"rgb.tif", "-alpha off -compress none TIFF:"},
    {"associated.tif", "-define tiff:alpha=associated -compress none TIFF:"},
    {"palette.tif", "-alpha off -type Palette -depth 8 -compress none TIFF:"},
    {"lzw.tif", "-compress LZW TIFF:"},
    {"interlaced.gif", "-interlace GIF GIF:"},
    {"uncompressed.tga", "-compress none TGA:"},
    {"rle.tga", "-compress RLE TGA:"},
    {"colormapped.tga", "-alpha off -type Palette TGA:"},
    {"colour.jpg", "-alpha off -quality 90 JPEG:"},
    {"grey.jpg", "-alpha off -colorspace Gray JPEG:"},
    {"progressive.jpg", "-alpha off -interlace JPEG JPEG:"},
};

// Gradients in red and green, blue checks, alpha falling to the right.
std::string Pattern()
{
    std::string rgba;
    for (int32_t y = 0; y < PatternHeight; ++y)
        for (int32_t x = 0; x < PatternWidth; ++x) {
            rgba.push_back(char(x * 255 / (PatternWidth - 1)));
            rgba.push_back(char(y * 255 / (PatternHeight - 1)));
            rgba.push_back(char(((x / 6 + y / 4) & 1) * 200));
            // Opaque in the left half, then 10 less per column: x = 24 gives 255 and the last
            // column, x = 47, gives 255 - 230 = 25. A pattern wider than 52 would take this below
            // zero and wrap in the byte.
            rgba.push_back(char(x < PatternWidth / 2 ? 255 : 255 - (x - PatternWidth / 2) * 10));
        }
    return rgba;
}

// Runs convert through the shell and throws if the program is missing or returns a nonzero status.
// Its own error output is discarded, so the exception carries the whole command instead.
void Convert(const std::string& arguments)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        throw YException(YString("ImageMagick's convert is needed for the image sheet."));
    const std::string command = "convert " + arguments + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        throw YException(YString::FromLatin1(("Failed: " + command).c_str()));
}

// Mixes each of the three colour channels by alpha, 0 to 255, with 127 added so that the division
// rounds to nearest. For example, 255 over 144 at alpha 128 gives (144 * 127 + 255 * 128 + 127) /
// 255 = 200. The top byte of both inputs is ignored and the result is always opaque.
uint32_t Blend(uint32_t under, uint32_t colour, uint32_t alpha)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (under >> shift) & 255, b = (colour >> shift) & 255;
        out |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return out;
}

// The bitmap's colour at (x, y), paletted ones through their palette.
uint32_t PixelOf(const YBitmap& bitmap, int32_t x, int32_t y)
{
    if (bitmap.paletted)
        return bitmap.Palette()[bitmap.Indices()[int64_t(y) * bitmap.width + x]];
    return bitmap.At(x, y);
}

// The image magnified over a checkerboard at (left, top).
void PlaceImage(YBitmap& sheet, const YBitmap& image, int32_t left, int32_t top)
{
    for (int32_t y = 0; y < image.height * Zoom; ++y)
        for (int32_t x = 0; x < image.width * Zoom; ++x) {
            const int32_t sx = left + x, sy = top + y;
            // Clips at the right and bottom only, so left and top must not be negative. The image
            // may have any size, because a reader's result need not match the cell.
            if (sx >= sheet.width || sy >= sheet.height)
                continue;
            // The checks are 8 sheet pixels wide, which is 4 image pixels at the present zoom.
            const uint32_t check = ((x / 8 + y / 8) & 1) ? 0xFFFFFFFFu : 0xFF909090u;
            const uint32_t c = PixelOf(image, x / Zoom, y / Zoom);
            sheet.At(sx, sy) = Blend(check, c, c >> 24);
        }
}

// The mask painted in the colour at (left, top).
void PlaceMask(YBitmap& sheet, const YAlphaMask& mask, int32_t left, int32_t top, uint32_t colour)
{
    for (int32_t y = 0; y < mask.height; ++y)
        for (int32_t x = 0; x < mask.width; ++x) {
            const int32_t sx = left + x, sy = top + y;
            // A mask value of 0 leaves the sheet's pixel as it was and 255 replaces it with the
            // colour. As in PlaceImage, only the right and bottom edges are clipped.
            if (sx < sheet.width && sy < sheet.height)
                sheet.At(sx, sy) = Blend(sheet.At(sx, sy), colour, mask.At(x, y));
        }
}

// Overwrites without blending and clips on all four sides; the right and bottom edges are
// exclusive.
void FillRectangle(YBitmap& sheet, int32_t left, int32_t top, int32_t width, int32_t height, uint32_t colour)
{
    for (int32_t y = std::max(top, 0); y < std::min(top + height, sheet.height); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(left + width, sheet.width); ++x)
            sheet.At(x, y) = colour;
}

void SetFont(YFont& font, double height, bool bold)
{
    FontDescription d;
    d.family = YString("DejaVu Sans");
    d.bold = bold;
    d.height = height;
    font.SetDescription(d);
}

// Renders into a mask of the cell's own size, so text too long for the cell cannot spill into the
// neighbouring column. The text is centred vertically and drawn in black.
void Label(YBitmap& sheet, const YFont& font, const std::string& text, int32_t left, int32_t top, int32_t width,
           int32_t height)
{
    YAlphaMask mask;
    mask.SetSize(width, height);
    mask.Fill(0);
    RenderTextToMask(mask, YRect{0, 0, width - 1, height - 1}, YString::FromLatin1(text.c_str()), font,
                     TextLayout::VCenter, 255);
    PlaceMask(sheet, mask, left, top, 0xFF000000u);
}

}  // namespace

void Prepare(const std::string& workFolder)
{
    const std::filesystem::path work(workFolder);
    std::filesystem::create_directories(work / "fonts");
    std::filesystem::create_directories(work / "user");
    std::filesystem::create_directories(work / "machine");
    for (const char* name : DejaVuFiles)
        std::filesystem::copy_file(std::filesystem::path("/usr/share/fonts/truetype/dejavu") / name,
                                   work / "fonts" / name, std::filesystem::copy_options::overwrite_existing);
    // The configuration names only the copied fonts and a cache inside the work folder, which
    // keeps other installed fonts from changing the sheets.
    const std::string config = "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + (work / "fonts").string() +
                               "</dir>\n  <cachedir>" + (work / "fccache").string() + "</cachedir>\n</fontconfig>\n";
    YFileStream file(PathFromSystem((work / "fonts.conf").string()), YFileStream::OpenCreate);
    file.Write(config.data(), int64_t(config.size()));
    // The file has to be complete on disk before fontconfig is pointed at it below.
    file.CloseChecked();
    // The variable must be set before the configuration is reset, and both must precede the start
    // of the font library, or fonts would be looked up through the earlier configuration.
    setenv("FONTCONFIG_FILE", (work / "fonts.conf").c_str(), 1);
    platform::ResetFontConfiguration();
    GetSpecialFolderTable().SetPath(SpecialFolderUserData, PathFromSystem((work / "user").string()));
    GetSpecialFolderTable().SetPath(SpecialFolderData, PathFromSystem((work / "machine").string()));
    fontlibrary::Start();
}

void MakeImageSheet(YBitmap& sheet, const std::string& workFolder)
{
    const std::filesystem::path work(workFolder);
    const std::string raw = (work / "pattern.rgba").string();
    {
        const std::string pattern = Pattern();
        YFileStream file(PathFromSystem(raw), YFileStream::OpenCreate);
        file.Write(pattern.data(), int64_t(pattern.size()));
        // Closed before the first Convert call, since a separate process reads this file.
        file.CloseChecked();
    }
    const int32_t cellWidth = PatternWidth * Zoom, cellHeight = PatternHeight * Zoom;
    const int32_t count = int32_t(std::size(Fixtures));
    // With 15 fixtures and cells of 96 by 64 this gives 150 + 2 * 102 + 6 = 360 by 30 + 15 * 70 +
    // 6 = 1086. The 30 rows at the top hold the column headings, and each row's top below starts
    // from the same 30.
    sheet.SetSize(LabelWidth + 2 * (cellWidth + Gap) + Gap, 30 + count * (cellHeight + Gap) + Gap);
    sheet.Fill(Background);
    YFont font;
    SetFont(font, 12, true);
    Label(sheet, font, "file", Gap, 4, LabelWidth, 22);
    Label(sheet, font, "ours", LabelWidth + Gap, 4, cellWidth, 22);
    Label(sheet, font, "ImageMagick", LabelWidth + cellWidth + 2 * Gap, 4, cellWidth + Gap, 22);
    SetFont(font, 12, false);
    // Raw RGBA has no header, so the size and depth must come before the file name for convert to
    // read it.
    const std::string input =
        "-size " + std::to_string(PatternWidth) + "x" + std::to_string(PatternHeight) + " -depth 8 rgba:" + raw + " ";
    for (int32_t i = 0; i < count; ++i) {
        const SheetFixture& f = Fixtures[i];
        const std::string options = f.options;
        // Splits off the last word because the format prefix must touch the output path:
        // "-compress RLE TGA:" becomes "-compress RLE " and "TGA:", giving "TGA:" followed by the
        // path. An entry without a space, such as "PNG32:", is all format.
        const size_t last = options.rfind(' ');
        const std::string format = last == std::string::npos ? options : options.substr(last + 1);
        const std::string rest = last == std::string::npos ? std::string() : options.substr(0, last) + " ";
        const std::string image = (work / f.name).string();
        Convert(input + rest + format + image);
        // Each fixture reuses this file, so its bytes must be read before the next round
        // overwrites it.
        const std::string decoded = (work / "decoded.rgba").string();
        // Upright: ImageMagick keeps a TGA file's bottom-up origin as an orientation attribute.
        Convert(image + " -auto-orient -depth 8 rgba:" + decoded);

        const int32_t top = 30 + i * (cellHeight + Gap);
        Label(sheet, font, f.name, Gap, top, LabelWidth, cellHeight);
        YBitmap ours;
        // Both columns decode the same encoded file, so losses from JPEG or a palette appear in
        // both, and a difference between them points to the decoding.
        LoadImageFile(ours, PathFromSystem(image));
        PlaceImage(sheet, ours, LabelWidth + Gap, top);

        const std::string bytes = testsupport::ReadFileBytes(decoded);
        YBitmap theirs(PatternWidth, PatternHeight);
        // Stops at the last complete pixel if the file is shorter than the expected 48 * 32 * 4 =
        // 6144 bytes, so nothing is read past its end.
        for (int32_t p = 0; p < PatternWidth * PatternHeight && size_t(p) * 4 + 3 < bytes.size(); ++p) {
            const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + size_t(p) * 4;
            // Reorders the bytes R, G, B, A into alpha, red, green, blue from the top: 10 20 30 FF
            // in hexadecimal becomes 0xFF102030.
            theirs.pixels[p] = uint32_t(b[3]) << 24 | uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
        }
        PlaceImage(sheet, theirs, LabelWidth + cellWidth + 2 * Gap, top);
    }
}

void MakeTextSheet(YBitmap& sheet)
{
    static const char* const Paragraph =
        "The quick brown fox jumps over the lazy dog. Sphinx of black quartz, judge my vow! "
        "Pack my box with five dozen liquor jugs; how vexingly quick daft zebras jump.";
    struct Placement {
        const char* name;
        TextLayout flags;
    };
    const Placement placements[] = {
        {"left, top", TextLayout::Left},
        {"centred", TextLayout::Center},
        {"right", TextLayout::Right},
        {"justified", TextLayout::Justify},
        {"left, middle", TextLayout::VCenter},
        {"centred, bottom", TextLayout::Center | TextLayout::Bottom},
        {"single line", TextLayout::SingleLine},
    };
    constexpr int32_t BoxWidth = 300, BoxHeight = 96;
    const int32_t count = int32_t(std::size(placements));
    // The last 150 columns are room for the turned text. Seven placements give 612 by 7 * 102 + 6
    // = 720.
    sheet.SetSize(LabelWidth + BoxWidth + 2 * Gap + 150, count * (BoxHeight + Gap) + Gap);
    sheet.Fill(Background);
    YFont label;
    SetFont(label, 12, false);
    YFont text;
    SetFont(text, 13, false);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t top = Gap + i * (BoxHeight + Gap);
        Label(sheet, label, placements[i].name, Gap, top, LabelWidth, BoxHeight);
        FillRectangle(sheet, LabelWidth, top, BoxWidth, BoxHeight, 0xFFFFFFFFu);
        YAlphaMask mask;
        mask.SetSize(BoxWidth, BoxHeight);
        mask.Fill(0);
        // The text rectangle is inset by 4 pixels, so alignment shows against the edges of the
        // white box.
        RenderTextToMask(mask, YRect{4, 4, BoxWidth - 5, BoxHeight - 5}, YString::FromLiteral(Paragraph), text,
                         placements[i].flags, 255);
        PlaceMask(sheet, mask, LabelWidth, top, 0xFF102060u);
    }
    // The text turned both ways beside the boxes.
    const YString turned("Turned text, both ways");
    const int32_t x = LabelWidth + BoxWidth + 2 * Gap;
    for (int way = 0; way < 2; ++way) {
        YAlphaMask mask;
        // The mask is given no size here, unlike those above; the call receives it empty. The two
        // directions are drawn 60 pixels apart, at x = 462 and 522.
        text.RenderRotatedText(turned, mask, way == 1);
        PlaceMask(sheet, mask, x + way * 60, Gap, 0xFF600000u);
    }
}

}  // namespace graphicssheet
