/*
 * Joins a plug-in's definition element with its state element in one record and copies the
 * changeable part back. The constructor reads both elements once; after that the fields are the
 * working copy, and a caller that sets one directly must call StoreState for it to reach the
 * element. SetVersion and RevertVersionChange end in StoreState themselves. Writing the settings
 * trees to disk is a separate step, QuarriosCatalog::SaveStateFiles.
 */
#include "app/catalog/PluginRecord.h"

#include <utility>

#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/QuarriosView.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YStringSplit.h"
#include "text/YElement.h"

namespace {

// A missing element, a missing attribute and a value of zero all read as false; a nonzero number
// such as 2 reads as true.
bool ReadFlag(const YElement* element, const YKey& key)
{
    if (element == nullptr)
        return false;
    const AttributeNode* node = element->FindAttribute(key);
    return node != nullptr && node->value.ToInt64() != 0;
}

YString ReadText(const YElement* element, const YKey& key)
{
    return element == nullptr ? YString() : element->GetAttributeText(key);
}

}  // namespace

PluginRecord::PluginRecord(QuarriosCatalog* owner, YElement* definitionElement, YElement* stateElement,
                           YString category, int32_t categoryIndex)
    : Owner(owner), DefinitionElement(definitionElement), StateElement(stateElement), Category(std::move(category)),
      CategoryIndex(categoryIndex)
{
    // Has to come before the first dereference below; a null definition gets the same message as
    // an item without a name.
    if (definitionElement == nullptr)
        ThrowException(YString("Could not find required attribute (name)."));
    Name = definitionElement->GetRequiredAttribute(YKey("name")).ToText();
    Flags = ReadText(definitionElement, YKey("flags"));
    NeedsPackage = ReadText(definitionElement, YKey("needspkg"));

    // A null state element is allowed and leaves the flags false and the texts empty.
    Installed = ReadFlag(stateElement, YKey("Installed"));
    InstallRequested = ReadFlag(stateElement, YKey("Install"));
    UninstallRequested = ReadFlag(stateElement, YKey("Uninstall"));
    Version = ReadText(stateElement, YKey("Version"));
    ManualVersion = ReadText(stateElement, YKey("ManualVersion"));
    VersionChangePending = ReadFlag(stateElement, YKey("VersionChangePending"));
    PreviousManualVersion = ReadText(stateElement, YKey("PreviousManualVersion"));
    PreviousVersion = ReadText(stateElement, YKey("PreviousVersion"));

    // Presence alone counts, whatever the value says.
    CustomGui = definitionElement->FindAttribute(YKey("customgui")) != nullptr;
    const AttributeNode* flcOnly = definitionElement->FindAttribute(YKey("flconly"));
    // Only the low byte survives: 257 becomes 1, and 256 becomes 0, the same as a missing
    // attribute.
    FlcOnly = flcOnly == nullptr ? 0 : static_cast<uint8_t>(flcOnly->value.ToInt64() & 0xFF);
    Free = ReadFlag(definitionElement, YKey("free"));
    Bundles = ReadText(definitionElement, YKey("bundles"));
}

bool PluginRecord::HasPendingRequest() const
{
    return InstallRequested && (!Installed || VersionChangePending);
}

void PluginRecord::StoreState()
{
    // Without a state element nothing is written, but the tile is still refreshed.
    if (StateElement != nullptr) {
        StateElement->SetAttribute(YKey("Install"), YVariant(InstallRequested));
        StateElement->SetAttribute(YKey("Installed"), YVariant(Installed));
        StateElement->SetAttribute(YKey("Uninstall"), YVariant(UninstallRequested));
        StateElement->SetAttribute(YKey("Version"), YVariant(Version));
        StateElement->SetAttribute(YKey("ManualVersion"), YVariant(ManualVersion));
        StateElement->SetAttribute(YKey("VersionChangePending"), YVariant(VersionChangePending));
        StateElement->SetAttribute(YKey("PreviousManualVersion"), YVariant(PreviousManualVersion));
        StateElement->SetAttribute(YKey("PreviousVersion"), YVariant(PreviousVersion));
        StateElement->SetAttribute(YKey("OfflineData"), YVariant(OfflineData));
    }
    // The tile shows the new state when the window gets to it (any thread may store).
    if (Owner != nullptr)
        Owner->GetView().RefreshTile(this);
}

void PluginRecord::SetVersion(const YString& version)
{
    YStringArray parts;
    Split(version, YString("."), parts);
    // With fewer than two parts there is no parts[1] to read, so the text is kept whole.
    if (parts.GetCount() < 2)
        Version = version;
    else
        Version = parts[0] + YString(".") + parts[1];
    StoreState();
}

void PluginRecord::RevertVersionChange()
{
    if (!VersionChangePending)
        return;
    // The restore must precede the Clear calls. Clearing the flag makes a second call return
    // early; otherwise it would overwrite Version with the emptied PreviousVersion.
    ManualVersion = PreviousManualVersion;
    Version = PreviousVersion;
    VersionChangePending = false;
    PreviousManualVersion.Clear();
    PreviousVersion.Clear();
    StoreState();
}
