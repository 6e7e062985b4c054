// Style definitions from arbitrary bytes. Byte 0 chooses the form of the rest: even, a style
// package in its stream form (definition and data block as the package file holds them); odd,
// the bare definition text (XML or YBX, as the element reader takes it) over a fixed package
// data block: both DejaVu Sans fonts under the default style's resource ids and small masks and
// images under the ids the default and Contrast definitions name. Each definition is read at
// the display scales 1 and 1.5, then every control type the style paints is painted into 1 x 1 and 64 x 64 in
// the draw states that choose different state images. Oracle:
//  - reading fails only with a YException, painting never throws;
//  - no pixel outside the control's rectangle changes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/YControl.h"
#include "core/PathCodec.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/drawing/YDrawerOffset.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/BindCompressionStreams.h"
#include "io/YMemoryResourceLibrary.h"
#include "platform/FontConfig.h"
#include "styles/TexturedStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_style_definition: %s\n", what);
    std::abort();
}

void QuietLog(const YString&) {}

constexpr YColor Background = 0xFF123456;
constexpr int32_t Margin = 2;
constexpr int32_t Largest = 64;

// A 32-bit TGA image (bottom-up, straight alpha) of a diagonal pattern.
std::string Tga(int32_t width, int32_t height)
{
    std::string s(18, '\0');
    s[2] = 2;
    s[12] = char(width & 255);
    s[13] = char(width >> 8);
    s[14] = char(height & 255);
    s[15] = char(height >> 8);
    s[16] = 32;
    s[17] = 8;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            s += std::string{char(x * 8), char(y * 4), char((x + y) * 2), char(x == y ? 255 : 128)};
    return s;
}

// The fixed data block of the bare definitions: the resource ids of the default and Contrast
// definitions, fonts stored deflated as the style tool stores them.
struct FixedResources {
    FixedResources()
    {
        BindCompressionStreams();
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            package.AddResource((std::string("fonts/") + name).c_str(),
                                testsupport::ReadFileBytes(std::string("/usr/share/fonts/truetype/dejavu/") + name),
                                true);
        for (const char* id : {"iconon", "iconoff", "icongrayed"})
            package.AddResource(id, styletest::MaskStream(12, 12, 200), true);
        for (const char* id : {"checkmark", "radiodot", "checkon", "checkoff", "radioon", "radiooff", "hscrollbar",
                               "vscrollbar", "rotatorface", "knobdot", "knobarc", "knobtrack", "bitmapyes", "bitmapno",
                               "bitmapquestion", "bitmapexclamation", "bitmapnotice"})
            package.AddResource(id, Tga(16, 16), true);
        package.AddResource("knobface", Tga(16, 16 * 5), true);
        package.AddResource("knobfacealpha", styletest::MaskStream(16, 16 * 5, 255), true);
    }
    styletest::TestPackage package;  // its root is replaced by each input's definition
};

// A control whose draw state is fixed (painting reads nothing else of it).
class StatedControl : public YControl {
public:
    using YControl::YControl;
    uint8_t GetDrawState() override { return state; }
    uint8_t state = 1;
};

const bool started = [] {
    BindLogSink(&QuietLog);
    BindCompressionStreams();
    // Fonts named by "face" are looked up among a fixed set: a folder holding DejaVu Serif.
    static testsupport::TempFolder scratch{"quarrio-fuzz-style-"};
    scratch.Write("fonts/DejaVuSerif.ttf",
                  testsupport::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
    const std::string config = "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + (scratch / "fonts") + "</dir><cachedir>" +
                               (scratch / "fccache") + "</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", scratch.Write("fonts.conf", config).c_str(), 1);
    platform::ResetFontConfiguration();
    GetSpecialFolderTable().SetPath(SpecialFolderUserData, PathFromSystem(scratch / "user"));
    GetSpecialFolderTable().SetPath(SpecialFolderData, PathFromSystem(scratch / "machine"));
    fontlibrary::Start();
    return true;
}();

void PaintEveryType(YTexturedStyles& style)
{
    YControl window(nullptr, YString("window"));
    window.SetWindowStyle(&style);
    window.SetSize(YPoint{200, 200});
    StatedControl control(&window, YString("control"));
    // Disabled, normal, focused, highlighted, pressed.
    const uint8_t states[] = {0, 1, 3, 5, 9};
    // The types the style paints: frames, buttons, value and selector boxes, tab and menu bars.
    const ControlKind types[] = {ControlKind::Window,        ControlKind::Panel,    ControlKind::Control,
                                 ControlKind::Display,       ControlKind::Editor,   ControlKind::Button,
                                 ControlKind::CaptionButton, ControlKind::Edit,     ControlKind::Switcher,
                                 ControlKind::Value,         ControlKind::Selector, ControlKind::TabSet,
                                 ControlKind::Menu,          ControlKind::MenuBar};
    YBitmap target(Largest + 2 * Margin, Largest + 2 * Margin);
    for (const ControlKind type : types) {
        control.SetControlType(type);
        for (const int32_t extent : {1, Largest}) {
            control.SetSize(YPoint{extent, extent});
            for (const uint8_t state : states) {
                control.state = state;
                target.Fill(Background);
                YDrawerToYBitmap bitmapDrawer(&target);
                YDrawerOffset drawer(&bitmapDrawer, YPoint{Margin, Margin});
                drawer.sizeOverrideWidth = extent;
                drawer.sizeOverrideHeight = extent;
                if (const std::optional<bool> inverted = style.GetContentInversion(control.Described()))
                    control.SetInvertedContent(*inverted);
                style.PaintControl(&control, control.Described(), drawer);
                for (int32_t y = 0; y < target.height; ++y)
                    for (int32_t x = 0; x < target.width; ++x) {
                        const bool inside = x >= Margin && x < Margin + extent && y >= Margin && y < Margin + extent;
                        if (!inside && target.At(x, y) != Background) {
                            std::fprintf(stderr, "pixel %d,%d of type %d in state %d at %d x %d\n", x - Margin,
                                         y - Margin, type, state, extent, extent);
                            Fail("a pixel outside the control changed");
                        }
                    }
            }
        }
    }
}

std::unique_ptr<YMemoryResourceLibrary> PackageOf(const uint8_t* data, size_t size)
{
    if ((data[0] & 1) == 0) {
        YMemoryStream stream;
        stream.Write(data + 1, static_cast<int64_t>(size - 1));
        stream.Seek(0, YStream::FromStart);
        auto library = std::make_unique<YMemoryResourceLibrary>();
        library->LoadFromStream(stream);
        return library;
    }
    static FixedResources fixed;
    YElement root;
    YMemoryStream stream;
    stream.Write(data + 1, static_cast<int64_t>(size - 1));
    stream.Seek(0, YStream::FromStart);
    root.Load(stream);
    fixed.package.root.Assign(root);
    return fixed.package.Build();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!started || size < 1 || size > 100000)
        return 0;
    std::unique_ptr<YMemoryResourceLibrary> package;
    try {
        package = PackageOf(data, size);
    } catch (const YException&) {
        return 0;
    }
    YTexturedStyles style;
    style.SetPackage(std::move(package));
    for (const double scale : {1.0, 1.5}) {
        style.explicitScale = scale;
        try {
            style.ReadDefinition(nullptr);
        } catch (const YException&) {
            return 0;  // refused with a message: the style is unusable and its creator releases it
        }
        try {
            PaintEveryType(style);
        } catch (...) {
            Fail("painting threw");
        }
    }
    return 0;
}
