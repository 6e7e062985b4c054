// style_sheet [--package FILE_OR_FOLDER] [--setting NAME=VALUE]... [--scale S] OUT.png: paints
// the style sheet (styles/StyleSheet.h: every control type the style paints, in every state,
// labelled) headless with the software drawer and writes it as PNG, for a person to look at.
// Without --package the built-in default style is painted; a package is a style package file,
// or a styles folder whose first package (in name order) is taken. Each --setting is a style
// setting applied to the package, the built-in one without --package (such as InvertColors=1 or
// MainColor3=D06000FF). The scale is the display's (1, 1.5, 2 ...; the DPI is 96 times it). Exit code 1 on any failure, 2 on a wrong command line.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/YControl.h"
#include "core/PathCodec.h"
#include "core/SpecialFolders.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/images/ImageFiles.h"
#include "gui/GuiHooks.h"
#include "gui/GuiSettings.h"
#include "gui/WindowSystem.h"
#include "gui/NativeWindowSystem.h"
#include "io/BindCompressionStreams.h"
#include "platform/FontConfig.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/StyleSheet.h"
#include "styles/YTexturedStyles.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

struct Options {
    std::string package;
    std::vector<std::pair<std::string, std::string>> settings;
    double scale = 1.0;
    std::string output;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--package" && i + 1 < argc) {
            options.package = argv[++i];
        } else if (argument == "--setting" && i + 1 < argc) {
            const std::string setting = argv[++i];
            const size_t equals = setting.find('=');
            if (equals == 0 || equals == std::string::npos)
                return false;
            options.settings.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
        } else if (argument == "--scale" && i + 1 < argc) {
            char* end = nullptr;
            options.scale = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(options.scale >= 0.5 && options.scale <= 4))
                return false;
        } else if (options.output.empty() && !argument.starts_with("--")) {
            options.output = argument;
        } else {
            return false;
        }
    }
    return !options.output.empty();
}

// The package file the option names: the file itself, or a styles folder's first package.
std::filesystem::path PackageFile(const std::string& named)
{
    const std::filesystem::path path(named);
    if (!std::filesystem::is_directory(path)) {
        if (!std::filesystem::is_regular_file(path))
            throw YException(DecodeUTF8(std::string_view(("No style package at " + named + "."))));
        return path;
    }
    std::vector<std::filesystem::path> packages;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file() && entry.path().extension() == ".ystyle18")
            packages.push_back(entry.path());
    if (packages.empty())
        throw YException(DecodeUTF8(std::string_view(("The folder " + named + " holds no style package."))));
    std::sort(packages.begin(), packages.end());
    return packages.front();
}

// A package is loaded by name from a styles folder, as the program finds it.
void UsePackage(YTexturedStyles& style, const std::filesystem::path& file, const testsupport::TempFolder& work,
                YElement& settings)
{
    const std::string folder = work / "styles";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(file, std::filesystem::path(folder) / file.filename());
    style.stylesFolder = PathFromSystem(folder);
    settings.SetAttribute("Style", DecodeUTF8(std::string_view(file.stem().string())));
}

void PaintSheet(const Options& options, const testsupport::TempFolder& work, YBitmap& sheet)
{
    auto system = std::make_unique<YHeadlessWindowSystem>();
    system->GetHeadlessDisplay().SetDpi(96.0 * options.scale);
    MakeRoomForStyleSheet(*system);
    YHeadlessWindowSystem* headless = system.get();
    auto module = std::make_unique<YWindowsModule>();
    module->InitGUI(nullptr, nullptr, std::move(system));

    auto style = std::make_unique<YTexturedStyles>();
    YElement settings;
    for (const auto& [name, value] : options.settings)
        settings.SetAttribute(YKey(DecodeUTF8(std::string_view(name))), DecodeUTF8(std::string_view(value)));
    if (!options.package.empty()) {
        UsePackage(*style, PackageFile(options.package), work, settings);
        style->Load(settings);
    } else if (!options.settings.empty()) {
        // Without a package the settings tune the built-in style. The style's own Load would
        // choose a package from a styles folder, and the run's has none.
        style->LoadBuiltInStyle();
        style->YTexturedStylesBase::Load(settings);
    }
    style->ReadDefinition(module.get());

    YStyleSheet layout(*style);
    std::unique_ptr<YControl> window = MakeStyleSheetWindow(module->rootControl->GetControl(), *style, layout);
    window->ShowWindow();
    for (int32_t round = 0, quiet = 0; round < 200 && quiet < 3; ++round) {
        quiet = headless->ProcessPendingMessages() == 0 ? quiet + 1 : 0;
        GetGlobalEventDispatcher().Drain();
    }
    headless->TakeScreenshot(window.get(), sheet);
    layout.RemoveCells();
    window.reset();
    module.reset();
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: style_sheet [--package FILE_OR_FOLDER] [--setting NAME=VALUE]... [--scale S] OUT.png\n");
        return 2;
    }
    try {
        // The program's per-user data stays in a folder of its own for the run.
        testsupport::TempFolder work("quarrio-style-sheet-");
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, PathFromSystem(work / "user"));
        GetSpecialFolderTable().SetPath(SpecialFolderProgramFiles, PathFromSystem(work / "opt"));
        InitGuiGlobals();
        GpuEnabled = 0;
        BindCompressionStreams();
        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        styletest::LoadBuiltInStyleBlock();
        fontlibrary::Start();
        YBitmap sheet;
        PaintSheet(options, work, sheet);
        fontlibrary::Stop();
        platform::ResetFontConfiguration();  // fontconfig's own configuration goes with the run
        const std::filesystem::path folder = std::filesystem::path(options.output).parent_path();
        if (!folder.empty())
            std::filesystem::create_directories(folder);
        SavePNGFile(sheet, PathFromSystem(options.output));
    } catch (const YException& e) {
        std::fprintf(stderr, "style_sheet: %s\n", e.message.ToUTF8StdString().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "style_sheet: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", options.output.c_str());
    return 0;
}
