/*
 * Writes a reproducible catalogue tree to disk and returns a description of it. WriteDemoCatalog
 * checks its arguments, then builds each version up to the asked one through WritePackages, where
 * seeded bytes become a package that is read back for its size and its MD5 list. The last
 * version's description then drives the definition, the database, the pictures and finally the
 * manifest. The Versions table is the source of the packaged content, and the target folder is
 * what carries over between calls: packages of older versions found there are kept. The manifest
 * functions form a pair, one printing the tab-separated lines that the other splits and checks.
 */
#include "tools/demo_catalog/DemoCatalog.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "app/catalog/QuarriosCatalog.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/PngImage.h"
#include "io/BindCompressionStreams.h"
#include "io/ResourceLibraryWriter.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

// The header's extern declarations give these constants external linkage; a namespace-scope const
// defined without them would be private to this source. The two times are spelled again in
// Versions, which is constexpr and cannot read these pointers, so a change has to be made in both
// places.
const char* const DemoFileTime = "2024-05-06 07:08:09";
const char* const DemoFileTimeV2 = "2025-06-07 08:09:10";
const char* const DemoManifestName = "manifest.tsv";
const int DemoPictureWidth = 160;
const int DemoPictureHeight = 96;
const int MaximumExtraDemoPlugins = 999;
// These two names are compared with the plug-in names of Versions when the definition is built. A
// name that matches no plug-in there simply tags or lists nothing.
const char* const NewDemoPlugin = "Basalt";
const char* const FreeDemoPlugin = "Cobalt";

namespace {

// The plug-ins of one version: name, seed of their bytes, size and file stem of their one binary,
// and a binary of the previous version that the package deletes. The sizes cross the 1 MiB
// blocks of the MD5 lists in different ways (a short last block, an exact multiple).
struct DemoPlugin {
    const char* name;
    uint32_t seed;
    int64_t size;
    // Stem without extension. It can differ from the plug-in's name: Cobalt's package keeps its
    // name in 2.0.0 while its binary becomes "Cobalt64".
    const char* binary;
    // Null when the version deletes nothing; WritePackage tests for that before building a string
    // from it.
    const char* removed;
};
struct DemoVersion {
    const char* version;
    // The release time goes into the database entry, the file time into the package and the
    // manifest.
    const char* releaseTime;
    const char* fileTime;
    // Fill all three places: an omitted one would be zero-initialised, and its null name cannot be
    // turned into a std::string.
    DemoPlugin plugins[3];
};
constexpr DemoVersion Versions[] = {
    {"1.0.0",
     "2024-05-06 07:08:09",
     "2024-05-06 07:08:09",
     {{"Aurora", 11, 2621440 + 17, "Aurora", nullptr},
      {"Basalt", 23, 3145728, "Basalt", nullptr},
      {"Cobalt", 37, 4194304 - 1, "Cobalt", nullptr}}},
    {"2.0.0",
     "2025-06-07 08:09:10",
     "2025-06-07 08:09:10",
     {{"Aurora", 1011, 2621440 + 4113, "Aurora", nullptr},
      {"Basalt", 1023, 3145728, "Basalt", nullptr},
      {"Cobalt", 1037, 4194304 - 4097, "Cobalt64", "Cobalt"}}},
};
constexpr int64_t Md5BlockSize = 1048576;

// Turns system-encoded text into the library's string type; it serves attribute values as well as
// paths.
YString Y(const std::string& text)
{
    return PathFromSystem(text);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The parent folder has to exist before the stream creates the file in it.
    YFile::CreatePath(GetFolderPart(Y(path)));
    YFileStream output(Y(path), YFileStream::OpenCreate);
    output.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Hands the writer the bytes of each "file" element from memory.
class MemoryProvider : public ResourceEntryProvider {
public:
    // Keyed by the element's address, so the tree that owns the elements must stay alive and in
    // place until the library is written.
    std::map<const YElement*, std::string> bytes;

    YStream* OpenEntry(const YString&, YElement& element) override
    {
        auto found = bytes.find(&element);
        // Elements without registered bytes, such as a "delete" entry, yield no stream.
        if (found == bytes.end())
            return nullptr;
        auto stream = std::make_unique<YMemoryStream>();
        stream->Write(found->second.data(), static_cast<int64_t>(found->second.size()));
        // Writing leaves the position at the end; without the rewind a reader would start behind
        // the data.
        stream->Seek(0, YStream::FromStart);
        // Ownership passes to the caller here, as release() gives up the pointer without deleting
        // the stream.
        return stream.release();
    }
};

// A plug-in package: the binary for the VST folder, a VST3 copy that renames it to ".vst3" and an
// AAX copy that makes it a bundle. A removed binary of the previous version is named with op
// "delete", which removes it from every one of the three folders.
void WritePackage(const DemoPlugin& plugin, const char* fileTime, const std::string& path, const std::string& binary)
{
    const std::string name = plugin.name;
    YElement root{YString("Item")};
    root.SetAttribute("name", YVariant(Y(name)));
    root.SetAttribute("destination", YVariant(YString("{vstplugins64}")));
    MemoryProvider provider;
    // The "delete" entry comes before the "create" entry, and the version 2 test reads them in
    // that order.
    if (plugin.removed != nullptr) {
        YElement* removed = root.AddChild(YString("file"));
        removed->SetAttribute("name", YVariant(Y(std::string(plugin.removed) + ".dll")));
        removed->SetAttribute("op", YVariant(YString("delete")));
    }
    YElement* file = root.AddChild(YString("file"));
    file->SetAttribute("name", YVariant(Y(std::string(plugin.binary) + ".dll")));
    file->SetAttribute("op", YVariant(YString("create")));
    file->SetAttribute("time", YVariant(Y(fileTime)));
    // Registered under the address of the element just added, which is how OpenEntry finds the
    // bytes again during WriteResourceLibrary.
    provider.bytes[file] = binary;
    // For Aurora this gives the elements "Aurora (VST3)" and "Aurora (AAX)", each mapping the
    // extension "dll" to its own. The binary itself is stored once. The names in braces are the
    // ids that AddDirectory puts into the definition, so the two sets must stay equal.
    const struct {
        const char* suffix;
        const char* destination;
        const char* extension;
    } copies[] = {{" (VST3)", "{vst3plugins64}", "vst3"}, {" (AAX)", "{aaxplugins64}", "aaxplugin"}};
    for (const auto& copy : copies) {
        YElement* element = root.AddChild(YString("copy"));
        element->SetAttribute("name", YVariant(Y(name + copy.suffix)));
        element->SetAttribute("destination", YVariant(Y(copy.destination)));
        YElement* map = element->AddChild(YString("extension"));
        map->SetAttribute("src", YVariant(YString("dll")));
        map->SetAttribute("dst", YVariant(Y(copy.extension)));
    }
    YFile::CreatePath(GetFolderPart(Y(path)));
    // The stream is local, so it is gone by the time WritePackages reads the finished package
    // back.
    YFileStream output(Y(path), YFileStream::OpenCreate);
    WriteResourceLibrary(YString(), root, output, provider, nullptr, 0, 50);
}

// Line 1 the file name, line 2 the size, line 3 the block size, then one digest per block.
std::string Md5List(const std::string& fileName, const std::string& bytes)
{
    // The digests cover the package file as stored, not the binary inside it. A package of 2700000
    // bytes gets three of them: two for whole blocks and one for the remaining 602848 bytes.
    std::string list = fileName + "\n" + std::to_string(bytes.size()) + "\n" + std::to_string(Md5BlockSize) + "\n";
    for (const std::string& digest : testsupport::BlockMd5Hex(bytes, Md5BlockSize))
        list += digest + "\n";
    return list;
}

// For "vstplugins64" and ".vst" the default becomes "{user}/.vst", with "{user}" repeated as the
// prefix.
void AddDirectory(YElement& root, const char* id, const char* folder)
{
    YElement* directory = root.AddChild(YString("directory"));
    directory->SetAttribute("id", YVariant(Y(id)));
    directory->SetAttribute("default", YVariant(Y(std::string("{user}/") + folder)));
    directory->SetAttribute("defaultprefix", YVariant(YString("{user}")));
}

// FNV-1a of the name: the picture's colours and shapes follow from it alone.
uint32_t NameHash(const std::string& name)
{
    uint32_t hash = 2166136261u;
    // The unsigned char keeps bytes above 127 from being sign-extended into the hash, and the
    // unsigned product wraps modulo 2^32 as the algorithm expects.
    for (const unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// An opaque colour of the hue (0..359) at the given lightness (0..255), in whole numbers only.
uint32_t HueColour(uint32_t hue, uint32_t light)
{
    // The sector picks which channel is full and which one ramps; "within" is the position in the
    // sector scaled to 0..255. Hue 90 at lightness 200 gives sector 1 and within 127, so r = 128
    // and g = 255, which the scaling turns into 100 and 200: 0xFF64C800.
    const uint32_t sector = (hue % 360) / 60, within = (hue % 60) * 255 / 60;
    uint32_t r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = 255, g = within; break;
    case 1: r = 255 - within, g = 255; break;
    case 2: g = 255, b = within; break;
    case 3: g = 255 - within, b = 255; break;
    case 4: r = within, b = 255; break;
    default: r = 255, b = 255 - within; break;
    }
    const auto mix = [light](uint32_t c) { return c * light / 255; };
    return 0xFF000000u | mix(r) << 16 | mix(g) << 8 | mix(b);
}

// The plug-in's tile picture: a gradient between two hues of the name, one disc per letter of
// the name along a wave, and a border.
std::string DemoPicture(const std::string& name)
{
    const uint32_t hash = NameHash(name);
    const uint32_t hue = hash % 360;
    YBitmap picture(DemoPictureWidth, DemoPictureHeight);
    for (int y = 0; y < DemoPictureHeight; ++y) {
        // Over the 96 rows the hue advances by 0 to 59 degrees while the lightness falls from 200
        // to 105. The sum may pass 359, as HueColour wraps it.
        const uint32_t row = HueColour(hue + static_cast<uint32_t>(y) * 60 / DemoPictureHeight, 200 - y);
        for (int x = 0; x < DemoPictureWidth; ++x)
            picture.At(x, y) = row;
    }
    // Names longer than 12 letters get 12 discs.
    const int discs = static_cast<int>(std::min<size_t>(name.size(), 12));
    for (int i = 0; i < discs; ++i) {
        const auto letter = static_cast<unsigned char>(name[static_cast<size_t>(i)]);
        // Spreads the centres from x = 12 to x = 148. The six letters of "Aurora" land at 12, 39,
        // 66, 93, 120 and 148. The max() avoids a division by zero for a name of one letter.
        const int cx = 12 + i * (DemoPictureWidth - 24) / std::max(1, discs - 1);
        // The height lies in 28..67. Shifting by the letter's index lets a repeated letter land at
        // another height.
        const int cy = 28 + static_cast<int>(((letter * 7u + hash) >> (i % 24)) % 40u);
        const int radius = 5 + static_cast<int>(letter % 7u);
        const uint32_t colour = HueColour(hue + 180 + letter % 60u, 255);
        // Scans the disc's bounding square, clipped to the bitmap, and fills the pixels within the
        // radius. With radii of 5 to 11 a disc reaches at most x = 1..159 and y = 17..78; larger
        // radii or other picture sizes would make the clipping matter.
        for (int y = std::max(0, cy - radius); y <= std::min(DemoPictureHeight - 1, cy + radius); ++y)
            for (int x = std::max(0, cx - radius); x <= std::min(DemoPictureWidth - 1, cx + radius); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    picture.At(x, y) = colour;
    }
    // The border is drawn last because a disc can reach the right edge and would otherwise cover
    // it.
    for (int x = 0; x < DemoPictureWidth; ++x)
        picture.At(x, 0) = picture.At(x, DemoPictureHeight - 1) = 0xFF202020u;
    for (int y = 0; y < DemoPictureHeight; ++y)
        picture.At(0, y) = picture.At(DemoPictureWidth - 1, y) = 0xFF202020u;
    YMemoryStream png;
    SavePNG(picture, png);
    return std::string(reinterpret_cast<const char*>(png.GetData()), static_cast<size_t>(png.GetLength()));
}

}  // namespace

namespace {

// Writes one version's packages with their MD5 lists (onlyWhenMissing keeps a package that is
// there already) and returns the version's catalogue: packages and manifest.
DemoCatalog WritePackages(const std::string& folder, const DemoVersion& version, bool onlyWhenMissing)
{
    DemoCatalog catalog;
    catalog.version = version.version;
    for (const DemoPlugin& plugin : version.plugins) {
        const std::string name = plugin.name;
        catalog.plugins.push_back(name);
        // Generated even when the package on disk is kept, because the file entries below need the
        // binary's digest.
        const std::string binary = testsupport::PatternBytes(static_cast<size_t>(plugin.size), plugin.seed);

        const std::string fileName = name + "_" + version.version + ".pkgm";
        const std::string serverPath = "/CVPKG/" + name + "/" + fileName;
        const std::string packagePath = folder + serverPath;
        std::string package;
        // A package is kept only together with its MD5 list; if either is missing, both are
        // written again.
        if (onlyWhenMissing && YFile::FileExists(Y(packagePath)) && YFile::FileExists(Y(packagePath + ".md5")))
            package = testsupport::ReadFileBytes(packagePath);
        // Reached for a package that was not kept and for one that was read as empty.
        if (package.empty()) {
            WritePackage(plugin, version.fileTime, packagePath, binary);
            package = testsupport::ReadFileBytes(packagePath);
            // The size and the MD5 list are taken from the bytes on disk, so a package that reads
            // back empty has to stop the run here.
            if (package.empty())
                throw std::runtime_error("The package " + packagePath + " could not be read back.");
            WriteBytes(packagePath + ".md5", Md5List(fileName, package));
        }
        catalog.packages.push_back({name, serverPath, static_cast<int64_t>(package.size())});

        const std::string md5 = testsupport::Md5Hex(binary);
        const std::string stem = plugin.binary;
        // The one binary lands in three places, so three plug-ins give nine file entries, with
        // size and digest shared within each plug-in. Only the first pair names its type: the
        // list's element type is deduced from it, and the loop would not compile without it.
        for (const auto& [format, relative] : {std::pair<std::string, std::string>{"VST", stem + ".dll"},
                                               {"VST3", stem + ".vst3"},
                                               {"AAX", stem + ".aaxplugin/Contents/x64/" + stem + ".aaxplugin"}})
            catalog.files.push_back({format, relative, plugin.size, md5, version.fileTime});
    }
    return catalog;
}

}  // namespace

DemoCatalog WriteDemoCatalog(const std::string& folder, int version, int extraPlugins)
{
    // Both arguments are checked before anything is written, so a refused call leaves an existing
    // folder as it was.
    if (version < 1 || version > static_cast<int>(std::size(Versions)))
        throw std::invalid_argument("The demo catalogue has no version " + std::to_string(version) + ".");
    if (extraPlugins < 0 || extraPlugins > MaximumExtraDemoPlugins)
        throw std::invalid_argument("The demo catalogue takes 0 to " + std::to_string(MaximumExtraDemoPlugins) +
                                    " extra plug-ins, not " + std::to_string(extraPlugins) + ".");
    BindCompressionStreams();
    // The folder name follows EditionFileStem, whereas the tests spell it out as
    // "corvantamanager".
    const std::string lists = folder + "/downloads/" + EditionFileStem.ToUTF8StdString();
    YFile::CreatePath(Y(lists));

    WriteBytes(folder + "/CVPKG/ConnectionTest.pkgm", "Connection test of the demo catalogue.\n");

    // Every version up to the asked one is on the server and in the database (the newest last,
    // which is the one an installation or an update takes).
    std::vector<DemoCatalog> written;
    // Only versions below the asked one may keep their packages. For version 2, i = 0 passes true
    // and i = 1 passes false, so 1.0.0 stays and 2.0.0 is written anew; for version 1 the single
    // pass writes anew.
    for (int i = 0; i < version; ++i)
        written.push_back(WritePackages(folder, Versions[i], i + 1 < version));
    // A copy, because the database loop still reads the package sizes of each version from
    // written.
    DemoCatalog catalog = written.back();

    YElement definition{YString("installerdefinition")};
    definition.SetAttribute("hostsVST", YVariant(YString("any VST host")));
    definition.SetAttribute("hostsVST3", YVariant(YString("any VST3 host")));
    AddDirectory(definition, "vstplugins64", ".vst");
    AddDirectory(definition, "vst3plugins64", ".vst3");
    AddDirectory(definition, "aaxplugins64", ".aax");
    // The free category comes first: its plug-in is also one of the instruments, whose category
    // stays the last and holds every packaged plug-in.
    YElement* freeCategory = definition.AddChild(YString("category"));
    freeCategory->SetAttribute("name", YVariant(YString("Free effects")));
    freeCategory->SetAttribute("columns", YVariant(int32_t(3)));
    YElement* category = definition.AddChild(YString("category"));
    category->SetAttribute("name", YVariant(YString("Instruments")));
    category->SetAttribute("columns", YVariant(int32_t(3)));

    YElement database{YString("installerdatabase")};

    for (size_t p = 0; p < catalog.plugins.size(); ++p) {
        const std::string& name = catalog.plugins[p];
        YElement* files = definition.AddChild(YString("files"));
        // This path has no leading slash, unlike DemoPackage::serverPath.
        files->SetAttribute("path", YVariant(Y("CVPKG/" + name)));
        files->SetAttribute("flags", YVariant(YString("global")));
        YElement* item = category->AddChild(YString("item"));
        item->SetAttribute("name", YVariant(Y(name)));
        item->SetAttribute("namevisual", YVariant(Y(name)));
        item->SetAttribute("released", YVariant(int32_t(1)));
        if (name == NewDemoPlugin)
            item->SetAttribute("postfix", YVariant(YString("(new)")));
        if (name == FreeDemoPlugin) {
            YElement* alsoFree = freeCategory->AddChild(YString("item"));
            alsoFree->SetAttribute("name", YVariant(Y(name)));
            alsoFree->SetAttribute("namevisual", YVariant(Y(name)));
            alsoFree->SetAttribute("released", YVariant(int32_t(1)));
        }

        YElement* packages = database.AddChild(YString("packages"));
        packages->SetAttribute("name", YVariant(Y(name)));
        // Goes from oldest to newest, which keeps the newest entry last.
        for (int i = 0; i < version; ++i) {
            YElement* entry = packages->AddChild(YString("package"));
            entry->SetAttribute("version", YVariant(Y(Versions[i].version)));
            entry->SetAttribute("size", YVariant(written[i].packages[p].size));
            entry->SetAttribute("time", YVariant(Y(Versions[i].releaseTime)));
        }
    }

    // Plug-ins without packages: tiles to fill a grid, nothing to install.
    if (extraPlugins > 0) {
        YElement* more = definition.AddChild(YString("category"));
        more->SetAttribute("name", YVariant(YString("More instruments")));
        more->SetAttribute("columns", YVariant(int32_t(5)));
        // Counts from 1, so the first name is "Extra01". These plug-ins go into extraPlugins alone
        // and get neither a "files" element nor a database entry.
        for (int i = 1; i <= extraPlugins; ++i) {
            const std::string name = ExtraDemoPluginName(i);
            catalog.extraPlugins.push_back(name);
            YElement* item = more->AddChild(YString("item"));
            item->SetAttribute("name", YVariant(Y(name)));
            item->SetAttribute("released", YVariant(int32_t(1)));
        }
    }
    // Must follow the loop above, which fills extraPlugins. The list holds pointers, so neither
    // vector is copied.
    for (const std::vector<std::string>* names : {&catalog.plugins, &catalog.extraPlugins})
        for (const std::string& name : *names)
            WriteBytes(folder + DemoPicturePath(name), DemoPicture(name));

    definition.Save(Y(lists + "/CVInstallerDefinition.ybx"), true);
    database.SaveXMLFile(Y(lists + "/CVINSTALLERDATABASE.xml"));

    // The version list: its newest (last) version is the running one, so nothing updates itself.
    YElement versionList{YString("quarriodatabase")};
    YElement* installers = versionList.AddChild(EditionFileStem + YString("_installers"));
    installers->SetAttribute("name", YVariant(YString("AVAILABLE_VERSIONS_PC")));
    YElement* newest = installers->AddChild(EditionFileStem);
    newest->SetAttribute("version", YVariant(ApplicationVersionText));
    // The replacement works on a copy: the "version" attribute keeps its dots and only the setup
    // name gets underscores.
    YString versionPart = ApplicationVersionText;
    versionPart.Replace(YString("."), YString("_"));
    newest->SetAttribute("setupname",
                         YVariant(EditionProductName + YString("_") + versionPart + YString("_setup.exe")));
    versionList.SaveXMLFile(Y(lists + "/" + ManagerVersionListName.ToUTF8StdString()));

    // Only the asked version's files go in, so writing version 2 over version 1 replaces the
    // manifest.
    WriteBytes(folder + "/" + DemoManifestName, FormatDemoManifest(catalog.files));
    return catalog;
}

std::string DemoPicturePath(const std::string& plugin)
{
    return "/" + EditionFileStem.ToUTF8StdString() + "/pluginpictures/" + plugin + ".png";
}

std::string ExtraDemoPluginName(int number)
{
    const std::string digits = std::to_string(number);
    // Pads to two digits: 7 gives "Extra07" and 100 stays "Extra100". The test before the
    // subtraction matters because 2 - 3 in size_t would wrap to a huge count.
    return "Extra" + std::string(digits.size() < 2 ? 2 - digits.size() : 0, '0') + digits;
}

std::string FormatDemoManifest(const std::vector<DemoFile>& files)
{
    // The fields are joined without escaping, so none may contain a tab or a line break. The
    // leading '#' makes ParseDemoManifest skip this heading.
    std::string text = "# format\trelative path\tsize\tmd5\ttime\n";
    for (const DemoFile& file : files)
        text += file.format + "\t" + file.relativePath + "\t" + std::to_string(file.size) + "\t" + file.md5 + "\t" +
                file.time + "\n";
    return text;
}

std::vector<DemoFile> ParseDemoManifest(const std::string& text)
{
    std::vector<DemoFile> files;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        size_t start = 0;
        // Pushes the text before each tab; the rest of the line follows after the loop. Four tabs
        // therefore give five fields, and two tabs in a row give an empty one.
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        // The digits test is needed because std::stoll would read "12x" as 12 and would accept a
        // sign or leading spaces.
        if (fields.size() != 5 || fields[1].empty() || fields[2].empty() ||
            fields[2].find_first_not_of("0123456789") != std::string::npos)
            throw std::runtime_error("Malformed manifest line: " + line);
        files.push_back({fields[0], fields[1], std::stoll(fields[2]), fields[3], fields[4]});
    }
    return files;
}
