// The demo catalogue read back with the system's own readers: the definition and the database
// name every plug-in's package, each package passes the engine's check against its MD5 list, and
// its packaged binary is what the manifest promises.

#include "tools/demo_catalog/DemoCatalog.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Md5Verification.h"
#include "core/PathCodec.h"
#include "core/YFileStream.h"
#include "core/testsupport/TextConversions.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/PngImage.h"
#include "io/YResourceLibrary.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

using testsupport::FromSystemPath;

namespace {

// Returns an attribute as UTF-8 text for comparison. The check of "postfix" further down relies on
// an absent attribute reading as empty text.
std::string Text(const YElement& element, const char* key)
{
    return element.GetAttributeText(YKey(FromSystemPath(key))).ToUTF8StdString();
}

// Looks at direct children only. The result is a set, so it shows which values occur but neither
// their order nor how often; the tests check order separately where it counts.
std::set<std::string> ChildTexts(const YElement& parent, const char* childName, const char* key)
{
    std::set<std::string> texts;
    for (const YElement* child = parent.firstChild; child != nullptr; child = child->nextSibling)
        if (child->IsNamed(FromSystemPath(childName)))
            texts.insert(Text(*child, key));
    return texts;
}

// Uses the default arguments, version 1 without extra plug-ins, so each package holds a single
// file entry and each database element a single version.
TEST(DemoCatalogTest, TheSystemReadsTheCatalogueBack)
{
    testsupport::TempFolder folder;
    const DemoCatalog catalog = WriteDemoCatalog(folder.Path());
    // Ends in a slash so that the file names below can be appended directly.
    const std::string lists = folder / "downloads/corvantamanager/";
    ASSERT_EQ(catalog.plugins.size(), 3u);
    EXPECT_FALSE(testsupport::ReadFileBytes(folder / "CVPKG/ConnectionTest.pkgm").empty());

    YElement definition;
    definition.LoadFile(FromSystemPath(lists + "CVInstallerDefinition.ybx"));
    EXPECT_EQ(ChildTexts(definition, "directory", "id"),
              (std::set<std::string>{"vstplugins64", "vst3plugins64", "aaxplugins64"}));
    std::set<std::string> paths, names;
    for (const std::string& plugin : catalog.plugins) {
        paths.insert("CVPKG/" + plugin);
        names.insert(plugin);
    }
    EXPECT_EQ(ChildTexts(definition, "files", "path"), paths);
    ASSERT_NE(definition.firstChild, nullptr);
    const YElement* category = nullptr;
    // Has no break on purpose of the result: category ends up on the last one, "Instruments",
    // which holds every packaged plug-in. "Free effects" comes before it and lists Cobalt alone.
    for (const YElement* child = definition.firstChild; child != nullptr; child = child->nextSibling)
        if (child->IsNamed(YString("category")))
            category = child;
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(ChildTexts(*category, "item", "name"), names);

    YElement database;
    {
        // The inner block closes the stream's lifetime as soon as the XML is loaded.
        YFileStream stream(FromSystemPath(lists + "CVINSTALLERDATABASE.xml"), YFileStream::OpenRead);
        database.LoadXML(stream);
    }
    EXPECT_EQ(ChildTexts(database, "packages", "name"), names);

    YElement versions;
    {
        YFileStream stream(FromSystemPath(lists + ManagerVersionListName.ToUTF8StdString()), YFileStream::OpenRead);
        versions.LoadXML(stream);
    }
    ASSERT_NE(versions.firstChild, nullptr);
    // The first child is the group of installers, and its last child is the newest version.
    ASSERT_NE(versions.firstChild->lastChild, nullptr);
    EXPECT_EQ(Text(*versions.firstChild->lastChild, "version"), ApplicationVersionText.ToUTF8StdString());

    ManagerClock clock;
    for (const std::string& plugin : catalog.plugins) {
        SCOPED_TRACE(plugin);
        // Built from the plug-in and version names rather than taken from catalog.packages, so the
        // path layout itself is tested too.
        const std::string package = folder / ("CVPKG/" + plugin + "/" + plugin + "_" + catalog.version + ".pkgm");
        const int64_t size = static_cast<int64_t>(testsupport::ReadFileBytes(package).size());
        const YElement* packages =
            database.FindSubItemWithAttribute(YString("packages"), "name", FromSystemPath(plugin));
        ASSERT_NE(packages, nullptr);
        ASSERT_NE(packages->firstChild, nullptr);
        EXPECT_EQ(Text(*packages->firstChild, "version"), catalog.version);
        // The database attribute is compared as decimal text with the size of the file on disk.
        EXPECT_EQ(Text(*packages->firstChild, "size"), std::to_string(size));

        YStringArray digests;
        int64_t total = 0;
        // The total comes from the list file and the size from the package itself, so the two are
        // independent until they are compared.
        ASSERT_TRUE(ReadMd5ListFile(FromSystemPath(package + ".md5"), digests, total));
        EXPECT_EQ(total, size);
        // The verification has to return the whole package size to pass.
        EXPECT_EQ(VerifyMD5(clock, nullptr, FromSystemPath(package), digests, total, YString()), size);

        // The packaged binary is the manifest's VST file, with the fixed time.
        YResourceLibrary library;
        library.OpenFile(FromSystemPath(package));
        ASSERT_NE(library.firstChild, nullptr);
        // In version 1 nothing is deleted, so the first entry is the binary. In version 2 Cobalt's
        // first entry is a deletion instead.
        YElement& entry = *library.firstChild;
        EXPECT_EQ(Text(entry, "name"), plugin + ".dll");
        EXPECT_EQ(Text(entry, "time"), DemoFileTime);
        std::unique_ptr<LayeredMemoryStream> stream = library.OpenFileEntry(entry);
        // The buffer is sized from the entry's stream before the read, so the entire binary is
        // available for the digest.
        std::string bytes(static_cast<size_t>(stream->GetSize()), '\0');
        stream->Read(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Without this flag the loop would pass silently if no manifest line matched the plug-in.
        bool listed = false;
        for (const DemoFile& file : catalog.files)
            if (file.format == "VST" && file.relativePath == plugin + ".dll") {
                listed = true;
                EXPECT_EQ(static_cast<int64_t>(bytes.size()), file.size);
                EXPECT_EQ(testsupport::Md5Hex(bytes), file.md5);
            }
        EXPECT_TRUE(listed);
    }

    // The manifest file reads back as written; a damaged line is refused.
    const std::vector<DemoFile> manifest = ParseDemoManifest(testsupport::ReadFileBytes(folder / DemoManifestName));
    ASSERT_EQ(manifest.size(), catalog.files.size());
    // DemoFile has no equality operator, so each pair is compared as formatted text, which covers
    // all five fields.
    for (size_t i = 0; i < manifest.size(); ++i)
        EXPECT_EQ(FormatDemoManifest({manifest[i]}), FormatDemoManifest({catalog.files[i]}));
    // One line for each rule of the parser: four fields instead of five, a size that is not all
    // digits, and an empty path.
    for (const char* damaged : {"VST\tA.dll\t12\tmd5", "VST\tA.dll\tx12\tmd5\ttime", "VST\t\t12\tmd5\ttime"})
        EXPECT_THROW(ParseDemoManifest(damaged), std::runtime_error) << damaged;
}

// Version 2 written over version 1: the database lists both versions with the newest last, both
// versions' packages stay on the server and pass their MD5 lists, every file of the manifest
// changed, Cobalt's package deletes its old binary and brings a new one, and the manifest file
// is version 2's.
TEST(DemoCatalogTest, VersionTwoUpdatesVersionOne)
{
    testsupport::TempFolder folder;
    const DemoCatalog v1 = WriteDemoCatalog(folder.Path());
    // Aurora's package, read before the second call writes into the same folder. substr(1) drops
    // the leading slash of the server path so that it can be joined to the folder.
    const std::string v1Package = testsupport::ReadFileBytes(folder / v1.packages[0].serverPath.substr(1));
    const DemoCatalog v2 = WriteDemoCatalog(folder.Path(), 2);
    EXPECT_EQ(v1.version, "1.0.0");
    EXPECT_EQ(v2.version, "2.0.0");
    EXPECT_EQ(v2.plugins, v1.plugins);
    EXPECT_EQ(testsupport::ReadFileBytes(folder / v1.packages[0].serverPath.substr(1)), v1Package);
    // The version is refused before any file is touched, so the checks below still see version 2's
    // tree.
    EXPECT_THROW(WriteDemoCatalog(folder.Path(), 3), std::invalid_argument);

    YElement database;
    {
        YFileStream stream(FromSystemPath(folder / "downloads/corvantamanager/CVINSTALLERDATABASE.xml"),
                           YFileStream::OpenRead);
        database.LoadXML(stream);
    }
    ManagerClock clock;
    for (size_t p = 0; p < v2.plugins.size(); ++p) {
        SCOPED_TRACE(v2.plugins[p]);
        const YElement* packages =
            database.FindSubItemWithAttribute(YString("packages"), "name", FromSystemPath(v2.plugins[p]));
        ASSERT_NE(packages, nullptr);
        ASSERT_NE(packages->firstChild, nullptr);
        // Proves that there are exactly two entries: with one, nextSibling would be null, and with
        // three it would not be the last child.
        ASSERT_EQ(packages->firstChild->nextSibling, packages->lastChild);
        EXPECT_EQ(Text(*packages->firstChild, "version"), "1.0.0");
        EXPECT_EQ(Text(*packages->lastChild, "version"), "2.0.0");
        // The times run from year to second with fixed widths, so comparing them as text orders
        // them by date.
        EXPECT_LT(Text(*packages->firstChild, "time"), Text(*packages->lastChild, "time"));
        // Goes through pointers to the two catalogues, so that the address can tell below which
        // database entry belongs to which version.
        for (const DemoCatalog* version : {&v1, &v2}) {
            const DemoPackage& package = version->packages[p];
            const std::string path = folder / package.serverPath.substr(1);
            EXPECT_EQ(package.serverPath,
                      "/CVPKG/" + v2.plugins[p] + "/" + v2.plugins[p] + "_" + version->version + ".pkgm");
            // Version 1 is the first entry and version 2 the last.
            EXPECT_EQ(Text(version == &v1 ? *packages->firstChild : *packages->lastChild, "size"),
                      std::to_string(package.size));
            YStringArray digests;
            int64_t total = 0;
            ASSERT_TRUE(ReadMd5ListFile(FromSystemPath(path + ".md5"), digests, total));
            EXPECT_EQ(total, package.size);
            EXPECT_EQ(VerifyMD5(clock, nullptr, FromSystemPath(path), digests, total, YString()), package.size);
        }
    }

    // Every file has new bytes and a new time; the file names differ in Cobalt's three only.
    std::set<std::string> oldNames, newNames, oldDigests;
    // The format goes in front of the path, so names from the three plug-in folders cannot be
    // mixed up. The three files of one plug-in share a digest, so the nine files leave three
    // entries in oldDigests.
    for (const DemoFile& file : v1.files) {
        oldNames.insert(file.format + "/" + file.relativePath);
        oldDigests.insert(file.md5);
    }
    for (const DemoFile& file : v2.files) {
        newNames.insert(file.format + "/" + file.relativePath);
        // Basalt has the same size in both versions, so for it only the other seed makes the
        // digest differ.
        EXPECT_EQ(oldDigests.count(file.md5), 0u) << file.relativePath;
        EXPECT_EQ(file.time, DemoFileTimeV2);
    }
    // The difference is taken in both directions. Aurora and Basalt keep their names and drop out,
    // which leaves Cobalt's old names in one set and its new names in the other.
    std::set<std::string> removed, added;
    for (const std::string& name : oldNames)
        if (newNames.count(name) == 0)
            removed.insert(name);
    for (const std::string& name : newNames)
        if (oldNames.count(name) == 0)
            added.insert(name);
    EXPECT_EQ(removed, (std::set<std::string>{"VST/Cobalt.dll", "VST3/Cobalt.vst3",
                                              "AAX/Cobalt.aaxplugin/Contents/x64/Cobalt.aaxplugin"}));
    EXPECT_EQ(added, (std::set<std::string>{"VST/Cobalt64.dll", "VST3/Cobalt64.vst3",
                                            "AAX/Cobalt64.aaxplugin/Contents/x64/Cobalt64.aaxplugin"}));

    YResourceLibrary library;
    // Index 2 is Cobalt, the third plug-in in the table of versions. Its package must list the
    // deletion of the old binary first and the new binary second.
    library.OpenFile(FromSystemPath(folder / v2.packages[2].serverPath.substr(1)));
    ASSERT_NE(library.firstChild, nullptr);
    EXPECT_EQ(Text(*library.firstChild, "name"), "Cobalt.dll");
    EXPECT_EQ(Text(*library.firstChild, "op"), "delete");
    ASSERT_NE(library.firstChild->nextSibling, nullptr);
    EXPECT_EQ(Text(*library.firstChild->nextSibling, "name"), "Cobalt64.dll");
    EXPECT_EQ(Text(*library.firstChild->nextSibling, "time"), DemoFileTimeV2);

    const std::vector<DemoFile> manifest = ParseDemoManifest(testsupport::ReadFileBytes(folder / DemoManifestName));
    EXPECT_EQ(FormatDemoManifest(manifest), FormatDemoManifest(v2.files));
}

}  // namespace

namespace {

// Picks a child by element name and "name" attribute. The callers test the result for null before
// they use it.
YElement* ChildNamed(YElement& parent, const char* childName, const char* name)
{
    return parent.FindSubItemWithAttribute(FromSystemPath(childName), "name", FromSystemPath(name));
}

// What the main window shows beyond an installation: a picture per plug-in (drawn from the name,
// the same bytes every run), Basalt tagged "(new)", Cobalt also a free effect, and plug-ins
// without packages that change nothing an installation produces.
TEST(DemoCatalogTest, TheWindowsExtrasLeaveTheInstallationAsItWas)
{
    // Three separate folders: one without extras to compare the installation with, and two written
    // with equal arguments to compare the picture bytes between runs.
    testsupport::TempFolder plain, extras, again;
    const DemoCatalog without = WriteDemoCatalog(plain.Path());
    const DemoCatalog with = WriteDemoCatalog(extras.Path(), 1, 4);
    WriteDemoCatalog(again.Path(), 1, 4);
    EXPECT_TRUE(without.extraPlugins.empty());
    EXPECT_EQ(with.extraPlugins, (std::vector<std::string>{"Extra01", "Extra02", "Extra03", "Extra04"}));
    EXPECT_EQ(with.plugins, without.plugins);
    // Equal manifests show that the extra plug-ins add nothing to install.
    EXPECT_EQ(FormatDemoManifest(with.files), FormatDemoManifest(without.files));
    EXPECT_EQ(ExtraDemoPluginName(100), "Extra100");
    // These are the values just outside the accepted range, -1 and 1000. The call throws before it
    // writes, so the tree in extras stays intact for the checks below.
    for (const int count : {-1, MaximumExtraDemoPlugins + 1})
        EXPECT_THROW(WriteDemoCatalog(extras.Path(), 1, count), std::invalid_argument) << count;

    // Collects whole PNG files as strings; equal pictures would collapse into one entry.
    std::set<std::string> pictures;
    for (const std::vector<std::string>* names : {&with.plugins, &with.extraPlugins})
        for (const std::string& name : *names) {
            SCOPED_TRACE(name);
            const std::string path = DemoPicturePath(name);
            EXPECT_EQ(path, "/corvantamanager/pluginpictures/" + name + ".png");
            const std::string bytes = testsupport::ReadFileBytes(extras / path.substr(1));
            // Compares inside EXPECT_TRUE, so a mismatch does not print the binary contents of
            // both files.
            EXPECT_TRUE(bytes == testsupport::ReadFileBytes(again / path.substr(1)));
            pictures.insert(bytes);
            YBitmap picture;
            YFileStream stream(FromSystemPath(extras / path.substr(1)), YFileStream::OpenRead);
            LoadPNG(picture, stream);
            EXPECT_EQ(picture.width, DemoPictureWidth);
            EXPECT_EQ(picture.height, DemoPictureHeight);
        }
    // Three packaged plug-ins and four extras must give seven different pictures.
    EXPECT_EQ(pictures.size(), with.plugins.size() + with.extraPlugins.size());
    // The loop above compares with the constants; these two lines pin the constants themselves.
    EXPECT_EQ(DemoPictureWidth, 160);
    EXPECT_EQ(DemoPictureHeight, 96);

    const std::string lists = extras / "downloads/corvantamanager/";
    YElement definition;
    definition.LoadFile(FromSystemPath(lists + "CVInstallerDefinition.ybx"));
    // A vector rather than ChildTexts, because the order of the categories is part of what is
    // tested.
    std::vector<std::string> categories;
    for (const YElement* child = definition.firstChild; child != nullptr; child = child->nextSibling)
        if (child->IsNamed(YString("category")))
            categories.push_back(Text(*child, "name"));
    EXPECT_EQ(categories, (std::vector<std::string>{"Free effects", "Instruments", "More instruments"}));
    YElement* free = ChildNamed(definition, "category", "Free effects");
    YElement* instruments = ChildNamed(definition, "category", "Instruments");
    YElement* more = ChildNamed(definition, "category", "More instruments");
    // An assertion, because all three pointers are dereferenced below.
    ASSERT_TRUE(free != nullptr && instruments != nullptr && more != nullptr);
    EXPECT_EQ(ChildTexts(*free, "item", "name"), (std::set<std::string>{FreeDemoPlugin}));
    EXPECT_EQ(ChildTexts(*more, "item", "name"),
              (std::set<std::string>(with.extraPlugins.begin(), with.extraPlugins.end())));
    for (const std::string& name : with.plugins) {
        const YElement* item = ChildNamed(*instruments, "item", name.c_str());
        ASSERT_NE(item, nullptr) << name;
        // Only Basalt carries the tag; for the others the missing attribute has to read as empty
        // text.
        EXPECT_EQ(Text(*item, "postfix"), name == NewDemoPlugin ? "(new)" : "") << name;
    }
    EXPECT_EQ(std::string(NewDemoPlugin), "Basalt");

    // Nothing to install for the extras: no package folder, no database entry.
    std::set<std::string> paths;
    // Built from the packaged plug-ins alone, so a "files" element for an extra plug-in would make
    // the comparison fail.
    for (const std::string& plugin : with.plugins)
        paths.insert("CVPKG/" + plugin);
    EXPECT_EQ(ChildTexts(definition, "files", "path"), paths);
    YElement database;
    {
        YFileStream stream(FromSystemPath(lists + "CVINSTALLERDATABASE.xml"), YFileStream::OpenRead);
        database.LoadXML(stream);
    }
    // The set has to match exactly, so an extra plug-in in the database would fail the test just
    // as a missing packaged one would.
    EXPECT_EQ(ChildTexts(database, "packages", "name"),
              (std::set<std::string>(with.plugins.begin(), with.plugins.end())));
}

}  // namespace
