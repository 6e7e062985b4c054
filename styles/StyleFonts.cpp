/*
 * Fills a font from its element in a style, trying one source after another until one works:
 * installed faces named by "face" children, the package font given by "id", the fallback families,
 * and last the first installed font. StartInflating can queue package fonts before ReadFont is
 * called. PackageFont then takes the queued result or reads the resource itself, and keeps the
 * bytes for later fonts with the same id.
 */
#include "styles/StyleFonts.h"

#include "core/KeywordSwitch.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/drawing/DrawerStyle.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/fonts/YFont.h"
#include "io/YMemoryResourceLibrary.h"
#include "io/ResourcePrefetch.h"
#include "styles/StyleNumbers.h"
#include "text/YElement.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

namespace {

// The largest font a package may hold once inflated (the face reader's own limit).
constexpr int64_t MaximumFontBytes = int64_t(64) << 20;

// Tried in this order; the first family the font accepts wins.
const char* const FallbackFamilies[] = {"Roboto", "D-Din", "Arial", "Tahoma"};

// Shared by all readers in the process, so the system fonts are rescanned here at most once.
std::atomic<bool> SystemFontsRescanned{false};

int32_t IntegerOr(YElement& element, const YKey& key, int32_t absent)
{
    // GetAttribute takes no key and reads what HasAttribute has just found, so no other lookup on
    // the element may come between the two.
    return element.HasAttribute(key) ? element.GetAttribute().ToInt() : absent;
}

// The element font `index` is read from and its size factor: its own, else its stand-in's at the
// stand-in's factor ("large4" from "large3" at three times its size). Null when missing.
YElement* FindFontElement(YElement& fonts, int32_t index, double& factor)
{
    factor = 1.0;
    if (YElement* element = fonts.FindSubItem(YString::FromLiteral(StyleFontNames[index])))
        return element;
    const StyleFontStandIn& standIn = StyleFontStandIns[index];
    if (StyleNumber(standIn.font) == index)
        return nullptr;
    factor = standIn.factor;
    return fonts.FindSubItem(YString::FromLiteral(StyleFontNames[StyleNumber(standIn.font)]));
}

// A "face" with a name comes before the package font, which it may make unneeded.
bool NamesFace(YElement& element)
{
    for (YElement* face = element.firstChild; face != nullptr; face = face->nextSibling) {
        if (face->GetName().EqualsNoCase(YString("face")) && !face->GetAttributeText("name").IsEmpty())
            return true;
    }
    return false;
}

FontDescription Describe(const YString& family, bool bold, bool italic, double width, double height)
{
    FontDescription d;
    d.family = family;
    d.bold = bold;
    d.italic = italic;
    d.allowStyleFallback = true;
    d.height = height;
    d.width = width;
    return d;
}

}  // namespace

// Width and height are updated together or not at all: without a "height" both keep the caller's
// values, even if a "width" is present.
void ReadFontSize(YElement& element, double factor, double metricScale, double& width, double& height)
{
    if (!element.HasAttribute("height"))
        return;
    // The factor is applied before truncation: 10.5 at factor 3 gives 31.5 and then 31, where
    // truncating first would give 30.
    double h = element.GetAttribute().ToDouble() * factor;
    double w = (element.HasAttribute("width") ? element.GetAttribute().ToDouble() : 0.0) * factor;
    // A missing, zero, negative or below-one width becomes the height. Written as a negation so
    // that NaN, which fails every comparison, is replaced as well.
    if (!(w >= 1.0))
        w = h;
    width = double(ScaleLength(metricScale, TruncateToInt32(w)));
    height = double(ScaleLength(metricScale, TruncateToInt32(h)));
}

StyleFontReader::StyleFontReader(YMemoryResourceLibrary& package, double metricScale)
    : package(package), metricScale(metricScale), prefetch(package)
{
}

StyleFontReader::~StyleFontReader() = default;

void StyleFontReader::StartInflating(YElement& fonts)
{
    for (int32_t index = 0; index < StyleFontCount; ++index) {
        double factor = 1.0;
        YElement* element = FindFontElement(fonts, index, factor);
        if (element != nullptr && element->HasAttribute("id") && !NamesFace(*element))
            prefetch.Start(package.IndexOf(element->GetRequiredAttribute("id").ToText()));
    }
}

std::shared_ptr<const YMemoryStream> StyleFontReader::PackageFont(const YString& id)
{
    // Fonts naming the same id, in whatever letter case, share one buffer.
    for (auto& [name, bytes] : inflated) {
        if (name.EqualsNoCase(id))
            return bytes;
    }
    // A font the prefetch could not read is read here, where its failure is met.
    std::shared_ptr<const YMemoryStream> bytes = prefetch.Take(package.IndexOf(id));
    if (bytes == nullptr) {
        ResourceEntry& entry = package.Find(id);
        bytes = ReadPlainResource(entry.GetStream(), entry.GetStoredSize(), MaximumFontBytes);
    }
    // Reached only when the bytes were obtained; a read that throws stores nothing, so the next
    // font with this id tries again.
    inflated.emplace_back(id, bytes);
    return bytes;
}

void StyleFontReader::ReadFont(YElement& fonts, int32_t index, YFont& font)
{
    double factor = 1.0;
    YElement* element = FindFontElement(fonts, index, factor);
    if (element == nullptr) {
        // The message names the element looked for last.
        const int32_t required = StyleNumber(StyleFontStandIns[index].font);
        element = fonts.GetRequiredSubItem(YString::FromLiteral(StyleFontNames[required]));
    }
    double width = 0.0;
    // The size used when neither the element nor a face gives a height; neither the factor nor the
    // metric scale is applied to it.
    double height = 12.0;
    ReadFontSize(*element, factor, metricScale, width, height);

    bool done = false;
    YElement* remembered = nullptr;
    for (YElement* face = element->firstChild; face != nullptr && !done; face = face->nextSibling) {
        if (!face->GetName().EqualsNoCase(YString("face")))
            continue;
        const YString family = face->GetAttributeText("name");
        if (family.IsEmpty())
            continue;
        // The first named face is kept, whether it loads or not, because Fallback takes its size
        // and style from it.
        if (remembered == nullptr)
            remembered = face;
        // Sizes carry over from face to face: if a face of height 20 fails and the next has no
        // height, the next is tried at 20 too.
        ReadFontSize(*face, factor, metricScale, width, height);
        const bool italic = IntegerOr(*face, "italic", 0) != 0;
        const bool bold = IntegerOr(*face, "bold", 0) != 0;
        try {
            font.SetDescription(Describe(family, bold, italic, width, height));
            done = true;
        } catch (const YException&) {
            // The next face may be installed.
        }
    }
    if (!done && element->HasAttribute("id")) {
        const bool italic = IntegerOr(*element, "italic", 0) != 0;
        const bool bold = IntegerOr(*element, "bold", 0) != 0;
        try {
            const YString id = element->GetRequiredAttribute("id").ToText();
            // Height comes before width here, the reverse of Describe. Both are doubles, so a swap
            // would compile unnoticed. They may still hold the size of a face that failed above.
            font.SetFaceFromSharedBytes(PackageFont(id), bold, italic, height, width);
            done = true;
        } catch (const YException&) {
            // The fallback families follow.
        }
    }
    if (!done)
        Fallback(remembered, factor, width, height, font);

    const double spacing = element->HasAttribute("spacebetweenchars") ? element->GetAttribute().ToDouble() : 0.0;
    // The spacing is a float in 1/64 pixel; a value beyond the float range saturates below.
    const double single = std::fabs(spacing) <= double(FLT_MAX) ? double(float(spacing)) : spacing;
    // A spacing of 0.5 pixel is stored as 32.
    font.letterSpacing = RoundToInt32(single * 64.0);
    font.verticalShift = IntegerOr(*element, "verticalshift", 0);
    font.verticalSpace = IntegerOr(*element, "verticalspace", 0);
}

// Width and height arrive as the last attempt left them and are replaced by the remembered face's
// size if it has a height. Being copies, they don't change the caller's values.
void StyleFontReader::Fallback(YElement* rememberedFace, double factor, double width, double height, YFont& font)
{
    bool italic = false;
    bool bold = false;
    if (rememberedFace != nullptr) {
        ReadFontSize(*rememberedFace, factor, metricScale, width, height);
        italic = IntegerOr(*rememberedFace, "italic", 0) != 0;
        bold = IntegerOr(*rememberedFace, "bold", 0) != 0;
    }
    for (const char* family : FallbackFamilies) {
        try {
            font.SetDescription(Describe(YString::FromLiteral(family), bold, italic, width, height));
            return;
        } catch (const YException&) {
            // The next family.
        }
    }
    // exchange returns the previous value, so only the first caller sees false and rescans, even
    // with several threads. The families aren't tried again afterwards; the installed list is used
    // directly.
    if (!SystemFontsRescanned.exchange(true))
        YFont::ReScanSystemFonts();
    InstalledFontArray& list = GetInstalledFontList();
    // This exception leaves ReadFont as well, since Fallback is called outside its try blocks.
    if (list.empty())
        throw YException(YString("No fonts are available on the system."));
    font.Clear();
    // Description and face are set separately here, so both must come from the same list entry and
    // size.
    font.description = Describe(list.front()->Face, bold, italic, width, height);
    font.face = YFontFace::GetShared(*list.front(), height, width);
}
