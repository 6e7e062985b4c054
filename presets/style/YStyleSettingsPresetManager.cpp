/*
 * Moves a colour scheme between a preset element and a style's resources, and paints a scheme as a
 * bitmap for its caption. The manager passes its own presetable to SetTarget, in the constructor
 * and again for each style name, so only the type changes and the target stays. Saving and loading
 * go through the presetable's style pointer, while a caption reads its colours from the preset
 * alone.
 */
#include "presets/style/YStyleSettingsPresetManager.h"

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/text/TextPainter.h"
#include "graphics/text/TextPainterPtr.h"
#include "styles/StyleSettings.h"
#include "styles/YTexturedStylesBase.h"
#include "text/Colours.h"
#include "text/YElement.h"

namespace {

const YKey InvertColorsKey("InvertColors");
const YKey EnableUpperCaseKey("EnableUpperCase");

// A switch stored as one byte.
bool ByteSwitch(const YElement& preset, const YKey& key, bool absent)
{
    const AttributeNode* node = preset.FindAttribute(key);
    // Only the low byte counts: 256 is stored as 0 and reads as false, 257 reads as true.
    return node != nullptr ? uint8_t(node->value.ToInt()) != 0 : absent;
}

bool IsAsciiLetterOrDigit(char16_t c)
{
    // Spelled out as ranges so that accented letters fail. Names that differ only in dropped
    // characters, such as "Dark Blue-2" and "DarkBlue2", get the same type.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

YString StyleSettingsPresetType(const YString& styleName)
{
    YString type("StyleSettings_");
    for (int32_t i = 0; i < styleName.Length(); ++i)
        if (IsAsciiLetterOrDigit(styleName[i]))
            type.AppendChar(styleName[i]);
    return type;
}

bool YStyleSettingsPresetable::GetPresetCaption(YElement& preset, YTextPainterPtr& painter, YControl*)
{
    YColor colors[StyleMainColorCount];
    ReadMainColors(preset, colors);
    auto* strip = new YBitmap(StyleMainColorCount * cellWidth, cellHeight);
    for (int32_t k = 0; k < StyleMainColorCount; ++k)
        strip->FillRect(YRect{k * cellWidth, 0, (k + 1) * cellWidth - 1, cellHeight - 1}, colors[k]);
    YTextPainter& edit = painter.Edit();
    // An earlier call may have left a strip that this painter owns; it is freed before the pointer
    // is overwritten, or it would leak.
    if (edit.attachedKind == 2 && edit.attachedOwned != 0)
        delete edit.attached;
    edit.SetBitmap(strip);
    edit.attachedKind = 2;
    edit.attached = strip;
    edit.attachedOwned = 1;
    return true;
}

bool YStyleSettingsPresetable::SavePreset(YElement& preset, int32_t, YControl*, bool, YString&)
{
    if (style == nullptr)
        return true;
    // The configured colours are saved, not the effective ones.
    const StyleResourceSet& settings = style->resources;
    for (int32_t i = 0; i < StyleMainColorCount; ++i)
        preset.SetAttribute(MainColorKey(i), YVariant(ColorToHex(settings.configuredMainColors[i])));
    preset.SetAttribute(InvertColorsKey, YVariant(settings.invertColors));
    preset.SetAttribute(EnableUpperCaseKey, YVariant(settings.enableUpperCase));
    return true;
}

bool YStyleSettingsPresetable::LoadPreset(YElement& preset, YControl*)
{
    if (style == nullptr)
        return true;
    StyleResourceSet& settings = style->resources;
    YColor colors[StyleMainColorCount];
    ReadMainColors(preset, colors);
    for (int32_t i = 0; i < StyleMainColorCount; ++i) {
        // Both sets take the scheme's colour, so a later SavePreset, which reads the configured
        // set, writes back what was loaded.
        settings.configuredMainColors[i] = colors[i];
        settings.effectiveMainColors[i] = colors[i];
    }
    settings.invertColors = ByteSwitch(preset, InvertColorsKey, false);
    settings.enableUpperCase = ByteSwitch(preset, EnableUpperCaseKey, true);
    return true;
}

YStyleSettingsPresetManager::YStyleSettingsPresetManager()
{
    SetTarget(&presetable, YString("StyleSettings"), nullptr, YString());
}

YStyleSettingsPresetManager::~YStyleSettingsPresetManager() = default;

void YStyleSettingsPresetManager::SetStyleName(const YString& styleName)
{
    SetTarget(&presetable, StyleSettingsPresetType(styleName), nullptr, YString());
}
