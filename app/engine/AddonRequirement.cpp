// The minimum manager version of an add-on.

#include "app/engine/AddonRequirement.h"

#include <cstdint>
#include <string>

#include "app/catalog/PackageItem.h"
#include "core/CharFold.h"
#include "text/NumberText.h"
#include "text/YElement.h"

namespace {

// An optional leading '-', then the digits up to the first non-digit; saturates instead of
// overflowing on absurdly long digit runs.
int32_t ReadLeadingInteger(const YString& text)
{
    int32_t i = 0;
    bool negative = false;
    if (text.Length() > 0 && text[0] == u'-') {
        negative = true;
        i = 1;
    }
    int64_t value = 0;
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > INT32_MAX) {
            value = INT32_MAX;
            break;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

YString WithoutControlsAndBlanks(const YString& text)
{
    std::u16string kept;
    for (int32_t i = 0; i < text.Length(); ++i) {
        if (text[i] > 32)
            kept.push_back(text[i]);
    }
    return YString(kept.data(), static_cast<int32_t>(kept.size()));
}

}  // namespace

YString GetMinVersion(const InstallItem& addon)
{
    const YString fallback("15.00");
    if (addon.DefinitionElement == nullptr)
        return fallback;
    return addon.DefinitionElement->GetAttributeText("minversion", fallback);
}

int32_t GetRequiredVersionNumber(const InstallItem& addon)
{
    YString text = GetMinVersion(addon);
    text.KeepAcceptedCharacters(CharacterFilter::Alphanumeric());
    return ReadLeadingInteger(text);
}

bool IsVersionRequirementMet(const InstallItem& addon, const YString& managerVersionText)
{
    YString manager = WithoutControlsAndBlanks(managerVersionText);
    if (manager.IsEmpty())
        manager = YString("17.00");
    // By parts: running the digits together would let "18" (18) and "17.5" (175) pass 17.00 (1700).
    return !IsNewerVersion(WithoutControlsAndBlanks(GetMinVersion(addon)), manager);
}
