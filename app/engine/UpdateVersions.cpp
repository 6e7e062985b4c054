// Update versions of packages and the update notices.

#include "app/engine/UpdateVersions.h"

#include "app/catalog/InstallerDatabase.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosView.h"
#include "core/Upward.h"
#include "core/YDateTime.h"
#include "text/DateTimeParse.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"

void ComputeUpdateVersion(PackageItem& item, bool betasWanted)
{
    if (item.DatabaseElement == nullptr) {
        item.UpdateVersion = YString("n.a.");
        return;
    }
    // Worked out in locals first: a version without "time" leaves the item as it was.
    const YDateTime start(1980, 1, 1);
    YDateTime releaseTime = start;
    YDateTime betaTime = start;
    YString latestRelease;
    YString latestBeta;
    bool hasRelease = false;
    bool hasBeta = false;
    double defaultSize = 0;
    for (const YElement* child = item.DatabaseElement->firstChild; child != nullptr; child = child->nextSibling) {
        const YString version = child->GetAttributeText("version");
        // 64 bits: packages above 2 GiB keep their exact size.
        const AttributeNode* size = child->FindAttribute("size");
        defaultSize = size != nullptr ? static_cast<double>(size->value.ToInt64()) : 0;
        const AttributeNode* beta = child->FindAttribute("beta");
        const bool isBeta = beta != nullptr && beta->value.ToInt64() != 0;
        const YDateTime time = ParseDateTime(child->GetRequiredAttribute("time").ToText());
        if (isBeta) {
            latestBeta = version;
            betaTime = time;
            hasBeta = true;
        } else {
            latestRelease = version;
            releaseTime = time;
            hasRelease = true;
        }
    }
    const bool newerBeta = hasBeta && releaseTime < betaTime;
    item.LatestReleaseVersion = latestRelease;
    item.LatestBetaVersion = latestBeta;
    item.VersionSize = defaultSize;
    item.UpdateVersion = hasRelease ? latestRelease : latestBeta;
    if (betasWanted && newerBeta)
        item.UpdateVersion = latestBeta;
    item.NewerBetaAvailable = newerBeta;
    if (item.Version.IsEmpty())
        item.Version = item.UpdateVersion;
    WriteToLog(YString(" Package ") + item.GetName() + YString(", UpdateVersion: ") + item.UpdateVersion +
               YString(" "));
}

int32_t CompareVersionTexts(const YString& a, const YString& b)
{
    YStringArray partsA;
    YStringArray partsB;
    a.SplitToArray(u'.', partsA);
    b.SplitToArray(u'.', partsB);
    const int32_t count = partsA.GetCount() > partsB.GetCount() ? partsA.GetCount() : partsB.GetCount();
    const YString zero("0");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t order =
            CompareVersionComponent(i < partsA.GetCount() ? partsA[i] : zero, i < partsB.GetCount() ? partsB[i] : zero);
        if (order != 0)
            return order;
    }
    return 0;
}

bool HasUpdate(const PackageItem& item)
{
    if (!item.GetPluginManualVersion().IsEmpty())
        return false;
    // Compared with what the update installs: comparing with the latest beta even when the update
    // goes to a newer release would offer the same update at every start.
    if (item.UpdateVersion.IsEmpty() || item.UpdateVersion.EqualsNoCase(YString("n.a.")))
        return false;
    return CompareVersionTexts(item.Version, item.UpdateVersion) < 0;
}

YString GetNoticeDisplayName(const PackageItem& item)
{
    YString name;
    if (item.Plugin != nullptr) {
        name = item.Plugin->DefinitionElement != nullptr
                   ? item.Plugin->DefinitionElement->GetAttributeText("namevisual", item.Plugin->Name)
                   : item.Plugin->Name;
    } else {
        name = item.PluginName;
    }
    if (name.IsEmpty())
        name = YString("Shared files");
    return name;
}

void AddUpdateNoticeLine(const PackageItem& item, YStringArray& names, YStringArray& details)
{
    const YString name = GetNoticeDisplayName(item);
    int32_t index = -1;
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        if (names[i].EqualsNoCase(name)) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        index = names.Add(name);
        // Keep the two lists parallel even when the caller's were not.
        while (details.GetCount() <= index)
            details.Add(YString());
    }
    if (item.Flags.EqualsNoCase(YString("global"))) {
        while (details.GetCount() <= index)
            details.Add(YString());
        details[index] = item.Version + YString(" to ") + item.UpdateVersion;
    }
}

void AppendNoticeSection(YString& text, const YString& title, const YStringArray& names, const YStringArray& details)
{
    if (names.IsEmpty())
        return;
    text +=
        YString("<p><p><b>") + title + YString(" (") + YString::FromInteger(names.GetCount(), 10) + YString(")</b>");
    if (names.GetCount() <= 12) {
        for (int32_t i = 0; i < names.GetCount(); ++i) {
            text += YString("<p>") + EscapeXmlText(names[i]);
            if (i < details.GetCount() && !details[i].IsEmpty())
                text += YString(" <alpha value=128>") + EscapeXmlText(details[i]) + YString("</alpha>");
        }
        return;
    }
    text += YString("<p>");
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        if (i > 0)
            text += YString(", ");
        text += EscapeXmlText(names[i]);
    }
}

YString BuildUpdateNoticeText(bool ask, YStringArray& newPluginNames, const YStringArray& names,
                              const YStringArray& details)
{
    YString text = YString("<b>") + YString("A new version of the installed plugins is available.") + YString("</b>") +
                   YString("<p>") + (ask ? YString("Would you like to update them now?") : YString("Updating now!"));
    AppendNoticeSection(text, YString("New plugins"), newPluginNames, YStringArray());
    newPluginNames.Free();
    AppendNoticeSection(text, YString("Updated plugins"), names, details);
    return text;
}

bool ShowUpdateNotice(QuarriosView& view, bool ask, YStringArray& newPluginNames, const YStringArray& names,
                      const YStringArray& details)
{
    const YString text = BuildUpdateNoticeText(ask, newPluginNames, names, details);
    YStringArray buttons;
    if (ask)
        buttons.Add(YString("Update now"));
    buttons.Add(YString("Later"));
    const YString chosen = view.ShowHelpWindow(text, YString("Update available"), buttons);
    return ask && chosen == YString("Update now");
}

void ShowNewPluginsNotice(QuarriosView& view, YStringArray& newPluginNames)
{
    if (newPluginNames.IsEmpty())
        return;
    YString text =
        YString("<b>") + YString("New plugins have been released since you last used this manager.") + YString("</b>");
    AppendNoticeSection(text, YString("New plugins"), newPluginNames, YStringArray());
    newPluginNames.Free();
    view.ShowHelpWindow(text, YString("New plugins"), YStringArray());
}
