/*
 * Checks how a plug-in record is read from its two elements, changed, stored and read back, and
 * how the catalogue links packages to records. The fixture builds a small definition tree inside a
 * real catalogue and binds a recording view, so a test can look at the state element's attributes
 * and at the tile refreshes that StoreState asked for. Most tests set record fields directly, call
 * one method and then compare the record, the element and the recorded refreshes. No test here
 * saves a settings file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/RecordingView.h"
#include "core/YException.h"

namespace {

class PluginRecordTest : public ::testing::Test {
protected:
    // The view has to be bound before a record stores its state: GetView falls back to the
    // catalogue's silent view when none is bound, and the refreshes would not be recorded.
    void SetUp() override
    {
        catalog.BindView(&view);
        category = catalog.installerDefinition.AddChild(YString("category"));
        category->SetAttribute(YKey("name"), YVariant(YString("Synths")));
    }

    // Each call adds a new item, even for a name used before, and the attributes are set in the
    // order given.
    YElement* AddItem(std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        YElement* item = category->AddChild(YString("item"));
        for (const auto& [name, value] : attributes)
            item->SetAttribute(YKey(YString::FromLatin1(name)), YVariant(YString::FromLatin1(value)));
        return item;
    }

    // The element lives in the catalogue's plug-in settings and carries its "name" attribute from
    // the start, so its attribute count begins at 1, not 0.
    YElement* StateFor(const char* name)
    {
        return catalog.pluginSettings.GetOrAddSubItemWithAttribute(YString("item"), YKey("name"),
                                                                   YVariant(YString::FromLatin1(name)));
    }

    // The catalogue owns the record through a unique_ptr, so the returned reference stays valid
    // when later calls make the vector grow. Category and index are fixed at "Synths" and 3.
    PluginRecord& MakeRecord(YElement* definition, YElement* state)
    {
        catalog.pluginRecords.push_back(
            std::make_unique<PluginRecord>(&catalog, definition, state, YString("Synths"), 3));
        return *catalog.pluginRecords.back();
    }

    // Follows the attribute list from its first node, so the result shows the stored order as well
    // as the values; flags come out as "1" or "0".
    static std::vector<std::pair<std::string, std::string>> Attributes(const YElement& element)
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const AttributeNode* node = element.firstAttribute; node != nullptr; node = node->nextNode)
            out.emplace_back(U(node->key.GetNameString()), U(node->value.ToText()));
        return out;
    }

    // The catalogue keeps a plain pointer to the view. Members are destroyed in reverse order, so
    // declaring the view first lets it outlive the catalogue.
    RecordingView view;
    QuarriosCatalog catalog;
    YElement* category = nullptr;
};

}  // namespace

TEST_F(PluginRecordTest, NewPluginReadsTheDefinitionAndStartsEmpty)
{
    YElement* state = StateFor("Tyde");
    PluginRecord& record = MakeRecord(AddItem({{"name", "Tyde"},
                                               {"flags", "fx"},
                                               {"needspkg", "Base"},
                                               {"bundles", "All;Synths"},
                                               {"flconly", "257"},
                                               {"free", "1"}}),
                                      state);

    EXPECT_EQ(U(record.Name), "Tyde");
    EXPECT_EQ(U(record.Flags), "fx");
    EXPECT_EQ(U(record.NeedsPackage), "Base");
    EXPECT_EQ(U(record.Bundles), "All;Synths");
    EXPECT_EQ(record.FlcOnly, 1);  // the low 8 bits
    EXPECT_TRUE(record.Free);
    EXPECT_FALSE(record.CustomGui);
    EXPECT_EQ(U(record.Category), "Synths");
    EXPECT_EQ(record.CategoryIndex, 3);
    EXPECT_EQ(record.Owner, &catalog);
    EXPECT_EQ(record.StateElement, state);

    // The state element holds only its name here, so each flag and text below comes from a missing
    // attribute.
    EXPECT_FALSE(record.Installed);
    EXPECT_FALSE(record.InstallRequested);
    EXPECT_FALSE(record.UninstallRequested);
    EXPECT_FALSE(record.OfflineData);
    EXPECT_FALSE(record.VersionChangePending);
    EXPECT_TRUE(record.Version.IsEmpty());
    EXPECT_TRUE(record.ManualVersion.IsEmpty());
    EXPECT_TRUE(record.PreviousVersion.IsEmpty());
    EXPECT_TRUE(record.PreviousManualVersion.IsEmpty());
    EXPECT_FALSE(record.HasPendingRequest());
    // Reading touches neither the state nor the tile.
    EXPECT_EQ(state->attributeCount, 1);
    // The view is bound, so a StoreState call in the constructor would show up here.
    EXPECT_TRUE(view.RefreshedTiles().empty());
}

TEST_F(PluginRecordTest, CustomGuiCountsByPresence)
{
    // "0" and the empty text separate this rule from that of ReadFlag, which would take "0" as
    // false.
    const struct {
        const char* value;  // null: no attribute
        bool expected;
    } cases[] = {{nullptr, false}, {"0", true}, {"1", true}, {"", true}};
    for (const auto& c : cases) {
        YElement* item = AddItem({{"name", "P"}});
        if (c.value != nullptr)
            item->SetAttribute(YKey("customgui"), YVariant(YString::FromLatin1(c.value)));
        // Built on the stack with a null state element: the constructor accepts that and the
        // record never enters the catalogue's list.
        PluginRecord record(&catalog, item, nullptr, YString(), 0);
        EXPECT_EQ(record.CustomGui, c.expected) << (c.value ? c.value : "(missing)");
    }
}

TEST_F(PluginRecordTest, MissingNameThrows)
{
    YElement* item = AddItem({{"flags", "x"}});
    // Caught by hand, not with EXPECT_THROW, because the message is checked too.
    try {
        PluginRecord record(&catalog, item, StateFor("x"), YString(), 0);
        FAIL() << "a plug-in without a name must be refused";
    } catch (const YException& error) {
        EXPECT_EQ(U(error.message), "Could not find required attribute (name).");
    }
    // A null definition takes another path: the constructor's own check throws before any
    // attribute is looked up.
    EXPECT_THROW(PluginRecord(&catalog, nullptr, nullptr, YString(), 0), YException);
}

TEST_F(PluginRecordTest, StoreStateWritesNineAttributesInOrderAndRefreshesTheTile)
{
    // A bare element without even a name, so the attributes compared below are exactly those
    // StoreState wrote.
    YElement state(YString("item"));
    PluginRecord& record = MakeRecord(AddItem({{"name", "Tyde"}}), &state);
    record.InstallRequested = true;
    record.Version = "1.2";
    record.ManualVersion = "1.1";
    record.VersionChangePending = true;
    record.PreviousManualVersion = "1.0";
    record.PreviousVersion = "0.9";
    record.OfflineData = true;
    record.StoreState();

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Install", "1"},
        {"Installed", "0"},
        {"Uninstall", "0"},
        {"Version", "1.2"},
        {"ManualVersion", "1.1"},
        {"VersionChangePending", "1"},
        {"PreviousManualVersion", "1.0"},
        {"PreviousVersion", "0.9"},
        {"OfflineData", "1"},
    };
    // Comparing the whole list fails on a wrong value, a missing or extra attribute, or a changed
    // order. Installed and UninstallRequested were left at their defaults and must still be
    // written, as "0".
    EXPECT_EQ(Attributes(state), expected);
    EXPECT_EQ(view.RefreshedTiles(), std::vector<PluginRecord*>{&record});

    // Storing again replaces the values in place: no attribute twice.
    record.InstallRequested = false;
    record.StoreState();
    // Nine after two stores, where appending would give eighteen.
    EXPECT_EQ(state.attributeCount, 9);
    EXPECT_EQ(U(state.GetAttributeText(YKey("Install"))), "0");
    // One refresh per store; the view does not merge the two requests for the same record.
    EXPECT_EQ(view.RefreshedTiles().size(), 2u);
}

TEST_F(PluginRecordTest, StoredStateIsReadBackExceptOfflineData)
{
    YElement* definition = AddItem({{"name", "Tyde"}});
    YElement* state = StateFor("Tyde");
    // Values written by hand or by an older version come as texts.
    state->SetAttribute(YKey("Installed"), YVariant(YString("1")));
    // Present but zero must read as false, unlike "customgui", where presence is enough.
    state->SetAttribute(YKey("Uninstall"), YVariant(YString("0")));
    PluginRecord& first = MakeRecord(definition, state);
    EXPECT_TRUE(first.Installed);
    EXPECT_FALSE(first.UninstallRequested);

    first.UninstallRequested = true;
    first.InstallRequested = true;
    first.Version = "2.0";
    first.ManualVersion = "1.5";
    first.VersionChangePending = true;
    first.PreviousManualVersion = "1.4";
    first.PreviousVersion = "1.9";
    first.OfflineData = true;
    first.StoreState();

    // Built over the same two elements, so it sees only what StoreState put into the state
    // element. "OfflineData" is there as "1", yet the constructor does not read it.
    PluginRecord second(&catalog, definition, state, YString("Synths"), 0);
    EXPECT_TRUE(second.Installed);
    EXPECT_TRUE(second.InstallRequested);
    EXPECT_TRUE(second.UninstallRequested);
    EXPECT_EQ(U(second.Version), "2.0");
    EXPECT_EQ(U(second.ManualVersion), "1.5");
    EXPECT_TRUE(second.VersionChangePending);
    EXPECT_EQ(U(second.PreviousManualVersion), "1.4");
    EXPECT_EQ(U(second.PreviousVersion), "1.9");
    // Recomputed at every start from the downloaded packages.
    EXPECT_FALSE(second.OfflineData);
}

TEST_F(PluginRecordTest, PendingRequestFlag)
{
    // The third and fourth rows differ only in the pending change: an installed plug-in with its
    // request still set is pending only while its version is changing. The last row shows that a
    // pending change without a request does not count.
    const struct {
        bool install, installed, changePending, expected;
    } cases[] = {
        {false, false, false, false}, {true, false, false, true}, {true, true, false, false},
        {true, true, true, true},     {false, true, true, false},
    };
    // One record serves all rows, because HasPendingRequest looks only at the three fields set in
    // the loop.
    PluginRecord record(&catalog, AddItem({{"name", "P"}}), nullptr, YString(), 0);
    for (const auto& c : cases) {
        record.InstallRequested = c.install;
        record.Installed = c.installed;
        record.VersionChangePending = c.changePending;
        EXPECT_EQ(record.HasPendingRequest(), c.expected) << c.install << c.installed << c.changePending;
    }
}

TEST_F(PluginRecordTest, SetVersionKeepsTwoParts)
{
    // The rows lie on both sides of the two-part limit. "3." counts as two parts, the second
    // empty, and so comes back unchanged.
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        {"15", "15"}, {"15.0.2", "15.0"}, {"", ""}, {"1.2", "1.2"}, {"1.2.3.4", "1.2"}, {"3.", "3."},
    };
    YElement state(YString("item"));
    PluginRecord& record = MakeRecord(AddItem({{"name", "P"}}), &state);
    // The record is reused, so each row must also replace the previous one: the empty version has
    // to wipe the "15.0" stored before it.
    for (const auto& c : cases) {
        record.SetVersion(YString::FromLatin1(c.given));
        EXPECT_EQ(U(record.Version), c.stored) << c.given;
        EXPECT_EQ(U(state.GetAttributeText(YKey("Version"))), c.stored) << c.given;
    }
    // SetVersion stores even when the text needs no cutting, so there is one refresh per row.
    EXPECT_EQ(view.RefreshedTiles().size(), std::size(cases));
}

TEST_F(PluginRecordTest, RevertVersionChange)
{
    YElement state(YString("item"));
    PluginRecord& record = MakeRecord(AddItem({{"name", "P"}}), &state);

    // Nothing pending: nothing changes and nothing is stored.
    record.Version = "2.0";
    record.ManualVersion = "2.0";
    // A previous version is filled in while the flag is false, which proves that the flag alone
    // decides whether to roll back.
    record.PreviousVersion = "1.0";
    record.RevertVersionChange();
    EXPECT_EQ(U(record.Version), "2.0");
    EXPECT_EQ(U(record.PreviousVersion), "1.0");
    EXPECT_EQ(state.attributeCount, 0);
    EXPECT_TRUE(view.RefreshedTiles().empty());

    record.VersionChangePending = true;
    // An empty previous value is restored like any other: ManualVersion must go from "2.0" to
    // empty, not keep its text.
    record.PreviousManualVersion = "";
    record.PreviousVersion = "1.0";
    record.InstallRequested = true;
    record.RevertVersionChange();
    EXPECT_EQ(U(record.Version), "1.0");
    EXPECT_TRUE(record.ManualVersion.IsEmpty());
    EXPECT_FALSE(record.VersionChangePending);
    EXPECT_TRUE(record.PreviousVersion.IsEmpty());
    EXPECT_TRUE(record.PreviousManualVersion.IsEmpty());
    EXPECT_TRUE(record.InstallRequested);  // requests are the caller's
    // The rollback has to reach the state element too, not just the fields.
    EXPECT_EQ(U(state.GetAttributeText(YKey("Version"))), "1.0");
    EXPECT_EQ(U(state.GetAttributeText(YKey("VersionChangePending"))), "0");
    EXPECT_EQ(U(state.GetAttributeText(YKey("PreviousVersion"))), "");
    // Exactly one refresh in the whole test: the first call, with nothing pending, added none.
    EXPECT_EQ(view.RefreshedTiles(), std::vector<PluginRecord*>{&record});
}

TEST_F(PluginRecordTest, PackagesLinkToTheirPlugin)
{
    // The records are made before the table because its rows hold the address of this one; adding
    // "Other" afterwards does not move it.
    PluginRecord& tyde = MakeRecord(AddItem({{"name", "Tyde"}}), StateFor("Tyde"));
    MakeRecord(AddItem({{"name", "Other"}}), StateFor("Other"));
    // Expected links: names match without regard to case, the suffixes may be combined, and the
    // plug-in name keeps the package's own spelling, as in "TYDE". "Ty-pcde" becomes "Tyde" once
    // "-pc" is taken out, while "Tydes" shows that sharing a beginning is not enough.
    const struct {
        const char* package;
        PluginRecord* plugin;
        const char* pluginName;
    } cases[] = {
        {"Tyde", &tyde, "Tyde"},     {"Tyde-presets", &tyde, "Tyde"}, {"Tyde-pc", &tyde, "Tyde"},
        {"Tyde-mac", &tyde, "Tyde"}, {"TYDE-PRESETS", &tyde, "TYDE"}, {"Tyde-Presets-PC", &tyde, "Tyde"},
        {"Ty-pcde", &tyde, "Tyde"},  // the suffix is searched anywhere
        {"Tydes", nullptr, ""},      {"Unknown-pc", nullptr, ""},
    };
    // Packages are added in table order to an empty list, so index k below means the same row in
    // both.
    for (const auto& c : cases) {
        const YString name = YString::FromLatin1(c.package);
        catalog.packageItems.push_back(
            std::make_unique<PackageItem>(&catalog, nullptr, nullptr, nullptr, name, YString("CVPKG/x"), YString()));
    }
    // Linking comes after both lists are filled, as it connects what the catalogue holds at that
    // moment.
    catalog.LinkPackagesToPlugins();
    for (size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(catalog.packageItems[k]->Plugin, cases[k].plugin) << cases[k].package;
        EXPECT_EQ(U(catalog.packageItems[k]->PluginName), cases[k].pluginName) << cases[k].package;
    }

    // With two records of one name the later wins.
    PluginRecord& again = MakeRecord(AddItem({{"name", "tyde"}}), StateFor("tyde"));
    // Linking again must replace an existing link: the first package pointed to the "Tyde" record
    // and now moves to "tyde", which differs only in case and was added later.
    catalog.LinkPackagesToPlugins();
    EXPECT_EQ(catalog.packageItems[0]->Plugin, &again);
}
