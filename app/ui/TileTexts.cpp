/*
 * Builds the strings a plug-in tile shows, with FormatPluginNameMarkup escaping the display name
 * itself and inserting the finished mark-up of FormatPluginTag unescaped.
 */
#include "app/ui/TileTexts.h"

#include "core/YFormatter.h"
#include "text/XmlEscape.h"

YString FormatPluginStatus(bool pending, bool installed, const YString& version, bool manual, bool noInstallData)
{
    // Collected before the state is known; the last two returns drop it, so a version or manual
    // flag shows only for a pending or installed plug-in.
    YString suffix;
    if (!version.IsEmpty())
        suffix = YString(u" v") + version;
    if (manual)
        suffix = suffix + YString(u" (manual)");
    if (pending)
        return YString(u"      Installing") + suffix;
    if (installed)
        return YString(u"      Installed") + suffix;
    if (noInstallData)
        return YString(u"        No inst. data");
    return YString(u"        ");
}

YString FormatPluginTag(const YString& postfix, bool free, const YString& categoryName)
{
    const YString shown = EscapeXmlText(postfix);
    if (postfix.EqualsNoCase(YString(u"(new)")))
        return YString(u"<cgreen>") + shown + YString(u"</cgreen>");
    // Tested before the free rule, so a free plug-in marked "(beta)" keeps its blue tag and shows
    // no FREE.
    if (postfix.EqualsNoCase(YString(u"(alpha)")) || postfix.EqualsNoCase(YString(u"(beta)")))
        return YString(u"<cblue>") + shown + YString(u"</cblue>");
    if (free || categoryName.EqualsNoCase(YString(u"Free effects")))
        return YString(u"<cred>FREE</cred>");
    return shown;
}

YString FormatPluginNameMarkup(const YString& displayName, const YString& postfix, bool free,
                               const YString& categoryName)
{
    return FormatText(YString(u"<center><l1>{0}</l1><spacer><spacer><i>{1}</i>"), EscapeXmlText(displayName),
                      FormatPluginTag(postfix, free, categoryName));
}
