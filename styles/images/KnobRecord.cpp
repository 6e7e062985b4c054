/*
 * Reads a knob's definition into a KnobRecord: its faces, pointer, arc, background, value button,
 * fonts and colours. The images are read first, then the settings that steer them; after that the
 * images are bound to the knob's positions and the normal faces are fitted to the style scale.
 * That order matters, because binding copies the base angle and fitting looks at the multi-image
 * flag. Optional parts are read only when their flag is on, so the flags tell which parts of the
 * record are meaningful.
 */
#include "styles/images/KnobRecord.h"

#include "core/KeywordSwitch.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "styles/images/ElementValues.h"
#include "styles/images/ImageStyleContext.h"
#include "styles/images/SelectorRecord.h"
#include "text/YElement.h"

#include <numbers>

namespace {

using namespace styleimages;

// Keeps the low byte, so it serves for 0..255 values such as "valuealpha" as well as for switches.
// A switch given as 256 therefore reads as off.
uint8_t ReadFlag(const YElement& element, const char* name, int32_t defaultValue)
{
    return static_cast<uint8_t>(ReadInt(element, name, defaultValue) & 0xFF);
}

// The records follow the knob's positions; the painter only stores the positions.
void BindValues(StateImageSet& set, KnobRecord& record, uint8_t arc, uint8_t rotate)
{
    for (ImageRecord& image : set.images) {
        // These are addresses inside the record itself, so it must stay in place and outlive the
        // images' use of them.
        image.value = &record.valuePosition;
        image.startValue = &record.defaultPosition;
        image.arc = arc;
        image.rotate = rotate;
        // Unlike the positions, the angle is copied: baseAngle must be read before this runs, and
        // a later change to it does not reach the images.
        image.angleMargin = record.baseAngle;
    }
}

// Fits the normal face of a set, read unresampled, to the style scale.
void FitFace(ImageRecord& face, const KnobRecord& record, const ImageStyleContext& style)
{
    // Scaling 100 gives the style scale as a percentage.
    const int32_t scale = style.ScaleX(100);
    if (record.multiImage != 0) {
        // A multi-image face is never resized to the style scale. It is reduced to its plain size
        // at 100 percent or below and keeps its full resolution above that.
        if (scale <= 100)
            DownsampleLayers(face);
        return;
    }
    if (scale == 100)
        return;
    for (const auto& layer : face.layers) {
        const int32_t o = layer->layout.oversampling >= 2 ? layer->layout.oversampling : 1;
        // The oversampling is divided out before the scale is applied. At 150 percent a bitmap 200
        // wide with oversampling 2 goes to 200 / 2 = 100 and then to 150.
        layer->bitmap.Resize(style.ScaleX(layer->bitmap.width / o), style.ScaleY(layer->bitmap.height / o), 1);
    }
}

}  // namespace

void ResetKnobRecord(KnobRecord& record)
{
    record.image.Reset();
    record.centerImage.Reset();
    record.pointer.Reset();
    record.valueButton.Reset();
}

// Brings each layer to its plain size and sets its oversampling to 1, so a second call changes
// nothing. Divisions truncate: with a factor of 2, a width of 301 becomes 150 and a corner of 9
// becomes 4.
void DownsampleLayers(ImageRecord& record)
{
    bool first = true;
    for (const auto& layer : record.layers) {
        ImageLayout& l = layer->layout;
        // Taken as a copy because l.oversampling is overwritten before the natural size is
        // divided.
        const int32_t f = l.oversampling;
        if (f > 1) {
            layer->bitmap.Resize(layer->bitmap.width / f, layer->bitmap.height / f, 1);
            l.hCorner /= f;
            l.vCorner /= f;
            l.minWidth /= f;
            l.minHeight /= f;
            l.oversampling = 1;
            // The record's natural size follows the first layer alone; dividing it for later
            // layers too would shrink it repeatedly.
            if (first) {
                record.naturalWidth /= f;
                record.naturalHeight /= f;
            }
        }
        // Cleared even when the layer needed no reduction, so a later layer can never stand in for
        // the first.
        first = false;
    }
}

void ReadKnobRecord(KnobRecord& record, YElement& element, ImageStyleContext& style, KnobKind kind)
{
    // Cleared up front so that a record read again without a face does not keep the old flag.
    record.hasCenterImage = 0;
    // Without a face there is no centre face either.
    if (YElement* face = element.FindSubItem(YString::FromLiteral("image"))) {
        record.image.Read(*face, style, ResampleNever);
        YElement* center = element.FindSubItem(YString::FromLiteral("imagecenter"));
        // Both the switch and the element are needed; a switch without "imagecenter" leaves the
        // flag at 0.
        if (ReadInt(element, "hascenterimage", 0) != 0 && center != nullptr) {
            record.hasCenterImage = 1;
            record.centerImage.Read(*center, style, ResampleNever);
        }
    }
    if (YElement* pointer = element.FindSubItem(YString::FromLiteral("selector")))
        record.pointer.Read(*pointer, style, ResampleNever);
    record.enabled = ReadFlag(element, "enabled", 0);
    record.hasArc = ReadFlag(element, "hasarc", 0);
    // A missing "imagearc" is added to the element and then read, so reading can change the
    // definition tree. This is why the element is not const.
    if (record.hasArc != 0)
        record.arc.Read(*element.GetOrAddSubItem(YString::FromLiteral("imagearc")), style, ResampleAlways);
    record.hasBackground = ReadFlag(element, "hasbackground", 0);
    if (record.hasBackground != 0)
        record.background.Read(*element.GetOrAddSubItem(YString::FromLiteral("imagebackground")), style,
                               ResampleAlways);

    // The default of pi / 4 is 45 degrees in radians.
    record.baseAngle = ReadDouble(element, "baseangle", std::numbers::pi / 4);
    record.pointerRatio = ReadDouble(element, "selectorratio", 0.5);
    record.valueButtonOn = ReadFlag(element, "enablevaluebutton", 0);
    record.pointerOn = ReadFlag(element, "enablepointer", 0);
    record.multiImage = ReadFlag(element, "enablemultiimage", 0);
    const uint8_t rotation = ReadFlag(element, "enablerotation", 0);

    record.valuePosition = 0;
    record.defaultPosition = 0;
    // The faces may rotate but are not arcs, while the arc set gets the opposite: arc on, rotation
    // off. The background is not bound to the positions.
    BindValues(record.image, record, 0, rotation);
    if (record.hasCenterImage != 0)
        BindValues(record.centerImage, record, 0, rotation);
    if (record.hasArc != 0)
        BindValues(record.arc, record, 1, 0);

    // Has to follow the read of "enablemultiimage", which decides how a face is fitted. Only the
    // normal state is fitted.
    FitFace(record.image.images[StateNormal], record, style);
    if (record.hasCenterImage != 0)
        FitFace(record.centerImage.images[StateNormal], record, style);

    record.centerTexts = ReadFlag(element, "centertext", 1);
    record.upperCaseLabel = ReadFlag(element, "uppercasename", 1);
    record.valueButtonOffsetX = ReadInt(element, "valuebuttonoffsetx", 0);
    record.valueButtonOffsetY = ReadInt(element, "valuebuttonoffsety", 0);
    // The kind of knob matters here only for the label font used when "fontlabel" is absent.
    const StyleFont labelDefault = kind == KnobKind::Rotator ? StyleFont::Large1 : StyleFont::Bold;
    record.labelFont = FromStyleNumber<StyleFont>(
        ReadKeywordAttribute(element, YString::FromLiteral("fontlabel"), StyleFontKeywords, StyleNumber(labelDefault)));
    record.valueFont = FromStyleNumber<StyleFont>(ReadKeywordAttribute(
        element, YString::FromLiteral("fontunits"), StyleFontKeywords, StyleNumber(StyleFont::Normal)));
    // Label and units both start from fresh settings, not from those of the face; the prefixes
    // keep their attributes apart within the one element.
    const ColorizationSettings defaults;
    record.labelColorization = ReadColorizationSettings(element, YString::FromLiteral("label"), defaults);
    record.valueColorization = ReadColorizationSettings(element, YString::FromLiteral("units"), defaults);
    record.valueAlpha = ReadFlag(element, "valuealpha", 255);
    record.valueLightness = ReadInt(element, "valuelightness", 0);

    if (record.valueButtonOn != 0) {
        record.valueButton.Read(*element.GetOrAddSubItem(YString::FromLiteral("valuebutton")), style,
                                ResampleOversampled);
        // Works on the button just read, so it must come after the Read above.
        WidenValueButton(record.valueButton, style);
    }
}
