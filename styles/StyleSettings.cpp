/*
 * Moves a style's settings between the settings element, the package's definition root and the
 * values an applied style keeps. Applying and comparing both run the colour scheme first, which
 * rewrites the settings element they were given, so what follows sees the merged colours and
 * switches. The scheme comes through one process-wide lookup that may be unbound; a failure there
 * ends as a log line and a missing scheme.
 */
#include "styles/StyleSettings.h"

#include "core/Upward.h"
#include "core/YException.h"
#include "styles/StylePackages.h"
#include "text/Colours.h"
#include "text/YElement.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::atomic<ColorSchemeLookup> BoundLookup{nullptr};

// Slot i pairs with configuredMainColors[i] and colors[i] in the loops below, so the order must
// stay.
const YKey MainColorKeys[StyleMainColorCount] = {"MainColor0", "MainColor1", "MainColor2", "MainColor3", "MainColor4"};

void LogSchemeFailure(const YString& styleName, int32_t scheme, const YString& message)
{
    WriteToLog(YString("Colour scheme ") + YString::FromInteger(scheme) + YString(" of style \"") + styleName +
               YString("\" could not be read: ") + message);
}

// The scheme, or false when there is none (also when the lookup fails).
bool LookUpScheme(const YString& styleName, int32_t scheme, YElement& preset)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // rebinds meanwhile.
    const ColorSchemeLookup lookup = BoundLookup.load();
    if (lookup == nullptr)
        return false;
    // A corrupt presets file must not keep the GUI from starting: the package's colours apply.
    try {
        return lookup(styleName, scheme, preset);
    } catch (const YException& e) {
        LogSchemeFailure(styleName, scheme, e.message);
    } catch (...) {
        LogSchemeFailure(styleName, scheme, YString("unknown failure"));
    }
    return false;
}

int32_t IntegerOr(YElement& element, const YKey& key, int32_t absent)
{
    // GetAttribute() takes no key: it reads what HasAttribute has just found, so no other search
    // may come between.
    return element.HasAttribute(key) ? element.GetAttribute().ToInt() : absent;
}

}  // namespace

void BindColorSchemeLookup(ColorSchemeLookup lookup)
{
    BoundLookup.store(lookup);
}

const YKey& MainColorKey(int32_t index) noexcept
{
    // Precondition: 0 <= index < StyleMainColorCount.
    return MainColorKeys[index];
}

int32_t ParseColorScheme(const YString& text) noexcept
{
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text[0] == '-';
    if (negative)
        ++i;
    int64_t value = 0;
    for (; i < text.Length() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at 2147483648 after each digit keeps the next value * 10 + 9 well inside 64 bits
        // and still reaches INT32_MIN: "-99999999999" gives -2147483648, and without the sign the
        // final clamp gives 2147483647.
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void ApplyColorScheme(YElement& settings)
{
    // "ColorScheme" is tested last because the GetAttribute() below reads the attribute found by
    // the latest HasAttribute.
    if (IntegerOr(settings, "SetDefaultColors", 0) == 0 || !settings.HasAttribute("ColorScheme"))
        return;
    const int32_t scheme = settings.GetAttribute().ToInt();
    YString name = settings.GetAttributeText("Style");
    if (name.IsEmpty())
        name = DefaultStyleName;
    YElement preset(YString("Preset"));
    if (LookUpScheme(name, scheme, preset)) {
        settings.AddContentsOf(preset);
        return;
    }
    // With these gone, ApplySettingsToPackage writes "InvertColors" as 0 and leaves the package's
    // main colours untouched.
    settings.RemoveAttribute("InvertColors");
    for (const YKey& key : MainColorKeys)
        settings.RemoveAttribute(key);
}

int32_t ApplySettingsToPackage(YElement& settings, YElement& packageRoot)
{
    if (settings.HasAttribute("Resize"))
        packageRoot.SetAttribute("Resize", settings.GetAttribute());
    else
        packageRoot.SetAttribute("Resize", "1");
    // Read before the merge, so the answer is the settings' own number even if a preset carries a
    // "ColorScheme".
    const int32_t colorScheme = ParseColorScheme(settings.GetAttributeText("ColorScheme"));
    ApplyColorScheme(settings);
    packageRoot.SetAttribute("InvertColors", IntegerOr(settings, "InvertColors", 0));
    packageRoot.SetAttribute("EnableUpperCase", IntegerOr(settings, "EnableUpperCase", 1));
    for (const YKey& key : MainColorKeys) {
        if (settings.HasAttribute(key))
            packageRoot.SetAttribute(key, settings.GetAttribute());
    }
    return colorScheme;
}

void StoreStyleSettings(const StyleSettingValues& values, YElement& settings)
{
    for (int32_t i = 0; i < StyleMainColorCount; ++i)
        settings.SetAttribute(MainColorKeys[i], ColorToHex(values.configuredMainColors[i]));
    settings.SetAttribute("InvertColors", values.invertColors);
    settings.SetAttribute("EnableUpperCase", values.enableUpperCase);
    settings.SetAttribute("Resize", values.resize);
    if (values.colorScheme >= 0)
        settings.SetAttribute("ColorScheme", values.colorScheme);
}

bool SettingsMatch(const StyleSettingValues& values, const YString& styleName, YElement& settings)
{
    if (settings.GetAttributeText("Style").CompareNoCase(styleName) != 0)
        return false;
    const double resize = settings.HasAttribute("Resize") ? settings.GetAttribute().ToDouble() : 1.0;
    // Negated less-than, so that a NaN counts as a mismatch.
    if (!(std::fabs(resize - values.resize) < 1e-10))
        return false;
    // Settings that fail the name or size test return before this, unmerged.
    ApplyColorScheme(settings);
    if ((IntegerOr(settings, "InvertColors", 0) != 0) != values.invertColors)
        return false;
    if ((IntegerOr(settings, "EnableUpperCase", 1) != 0) != values.enableUpperCase)
        return false;
    for (int32_t i = 0; i < StyleMainColorCount; ++i) {
        if (settings.HasAttribute(MainColorKeys[i]) &&
            HexToColor(settings.GetAttribute().ToText()) != values.configuredMainColors[i])
            return false;
    }
    return true;
}

void ReadMainColors(YElement& element, YColor (&colors)[StyleMainColorCount])
{
    // Ascending order matters: an absent fifth colour is taken from colors[3], already filled.
    // With both absent it is 0xFF7F7F7F & 0x00FFFFFF = 0x007F7F7F.
    for (int32_t i = 0; i < StyleMainColorCount; ++i) {
        if (element.HasAttribute(MainColorKeys[i]))
            colors[i] = HexToColor(element.GetAttribute().ToText());
        else
            colors[i] = i < 4 ? 0xFF7F7F7Fu : (colors[3] & 0x00FFFFFFu);
    }
}
