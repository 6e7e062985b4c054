// Arbitrary element trees as the installation definition and the installer database, taken
// through what the start-up does with them: the loaders of the stored copies, the path macros,
// the package items with their architecture, the plug-in records, the links between them and
// the choice of each package's version. Input: one flag byte, two bytes of the definition's
// length (little-endian), the definition's bytes, then the database's bytes. Each is stored as a
// file in a temporary data folder and read by the program's loader: with flag bit 3 a tree that
// loads in any element-file form is stored as the program writes it (bit 4: deflated), otherwise
// the bytes are stored as given; bytes the loader refuses are then loaded in any element-file
// form from memory, so that every tree reaches the record walk.
// Nothing may crash, and every link must point at a record of the same name.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/InstallerDatabase.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/RecordingView.h"
#include "app/engine/Quarrios.h"
#include "app/startup/ManagerStartup.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "text/YElement.h"
#include "fuzz/FuzzScratch.h"

namespace {

[[noreturn]] void Fail(const char* what, const YString& detail)
{
    std::fprintf(stderr, "fuzz_catalog_trees: %s (%s)\n", what, detail.ToUTF8StdString().c_str());
    std::abort();
}

bool LoadTree(YElement& tree, std::string bytes)
{
    try {
        YMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
        tree.Load(stream);
        return true;
    } catch (const YException&) {
        return false;
    }
}

// Stores a tree's bytes where the loader reads them (see the flags above).
void StoreTree(const std::string& file, const std::string& bytes, bool asWritten, bool deflate)
{
    if (asWritten) {
        YElement tree;
        if (LoadTree(tree, bytes)) {
            try {
                tree.Save(Y(file), deflate);
                return;
            } catch (const YException&) {
            }
        }
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The plug-in records of every "item" of each "category", for definitions whose categories the
// start-up refuses (no "name" or "columns").
void MakeRecords(QuarriosCatalog& catalog)
{
    int32_t categoryIndex = 0;
    for (YElement* category = catalog.installerDefinition.firstChild; category != nullptr;
         category = category->nextSibling) {
        if (!category->IsNamed(YString("category")))
            continue;
        const YString categoryName = category->GetAttributeText(YKey("name"));
        for (YElement* item = category->firstChild; item != nullptr; item = item->nextSibling) {
            if (!item->IsNamed(YString("item")))
                continue;
            try {
                YElement* state = catalog.pluginSettings.GetOrAddSubItemWithAttribute(
                    YString("item"), YKey("name"), YVariant(item->GetAttributeText(YKey("name"))));
                catalog.pluginRecords.push_back(
                    std::make_unique<PluginRecord>(&catalog, item, state, categoryName, categoryIndex));
            } catch (const YException&) {
                // A plug-in without a name is refused; the others are built.
            }
        }
        ++categoryIndex;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzscratch::StartTarget("fuzz_catalog_trees");
    (void)ready;
    if (size < 3 || size > 65536)
        return 0;
    const uint8_t flags = data[0];
    const size_t definitionLength = std::min<size_t>(data[1] | (data[2] << 8), size - 3);
    const std::string definitionBytes(reinterpret_cast<const char*>(data + 3), definitionLength);
    const std::string databaseBytes(reinterpret_cast<const char*>(data + 3 + definitionLength),
                                    size - 3 - definitionLength);

    static CatalogTestEnvironment environment;
    const bool asWritten = (flags & 8) != 0;
    const bool deflate = (flags & 16) != 0;
    StoreTree(environment.machineData + "/" + U(DefinitionFileName), definitionBytes, asWritten, deflate);
    const std::string databaseFile = environment.userData + "/" + U(DatabaseFileName);
    StoreTree(databaseFile, databaseBytes, asWritten, deflate);

    RecordingView view;
    Quarrios catalog;
    catalog.BindView(&view);
    try {
        catalog.LoadInstallerDefinition(DefinitionFileName);
    } catch (const YException&) {
        catalog.installerDefinition.Clear();
        if (!LoadTree(catalog.installerDefinition, definitionBytes))
            return 0;
    }
    LoadInstallerDatabase(catalog, PackageFolderRecord, Y(databaseFile));
    if (catalog.installerDatabase.firstChild == nullptr)
        LoadTree(catalog.installerDatabase, databaseBytes);

    catalog.CreatePathMacros();
    if (catalog.pathMacroNames.GetCount() != catalog.pathMacroValues.GetCount())
        Fail("macro arrays differ in length", YString());
    for (YElement* files = catalog.installerDefinition.firstChild; files != nullptr; files = files->nextSibling) {
        try {
            catalog.ExpandPathMacros(files->GetAttributeText(YKey("path")));
        } catch (const YException&) {
        }
    }

    try {
        catalog.LoadPackagesAndArchitecture();
    } catch (const YException&) {
        // A "files" element without "path": the items built so far stay.
    }
    try {
        BuildPluginRecords(catalog);
    } catch (const YException&) {
        // The start-up refused a category; the walk runs again over every item.
        for (const auto& item : catalog.packageItems)
            item->Plugin = nullptr;
        catalog.pluginRecords.clear();
        MakeRecords(catalog);
        catalog.LinkPackagesToPlugins();
    }

    for (const auto& item : catalog.packageItems) {
        if (item->Plugin != nullptr) {
            bool found = false;
            for (const auto& record : catalog.pluginRecords)
                found = found || record.get() == item->Plugin;
            if (!found || !item->Plugin->Name.EqualsNoCase(item->PluginName))
                Fail("a package links to a record that is not its plug-in", item->GetName());
        }
        // The update version is the engine's; take the database's last version here.
        item->UpdateVersion = YString("n.a.");
        if (item->DatabaseElement != nullptr && item->DatabaseElement->lastChild != nullptr)
            item->UpdateVersion = item->DatabaseElement->lastChild->GetAttributeText(YKey("version"));
        try {
            const YString manual =
                (flags & 2) != 0 && item->Plugin != nullptr ? item->Plugin->ManualVersion : YString();
            item->SetCurrentVersion((flags & 1) != 0, manual);
        } catch (const YException&) {
        }
    }
    for (const auto& record : catalog.pluginRecords) {
        catalog.FindGlobalPackageOfPlugin(record.get());
        record->VersionChangePending = (flags & 4) != 0;
        record->SetVersion(record->PreviousVersion);
        record->RevertVersionChange();
    }
    return 0;
}
