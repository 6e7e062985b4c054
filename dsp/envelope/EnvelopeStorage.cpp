// Storing envelopes in element trees: attributes and "Point" children, the compact "ENVPRESET"
// code, and the older forms ("DrawingMode", "Flags", "fixed", points without types).

#include <algorithm>
#include <cmath>

#include "core/YLock.h"
#include "dsp/envelope/YEnvelope.h"
#include "text/YElement.h"

namespace {

// The position of a name is its mode number: writing indexes the table with Mode, and reading
// takes the index of the matching name as the new Mode.
const char* const kModeNames[] = {"Normal", "Drawing", "Bells"};

const AttributeNode* Find(const YElement& element, const YKey& key)
{
    return element.FindAttribute(key);
}

// A stored double, or the default when it is missing or not finite ("nan", "inf", "1e400").
double ReadDouble(const YElement& element, const YKey& key, double fallback)
{
    const AttributeNode* node = Find(element, key);
    if (node == nullptr)
        return fallback;
    double v = node->value.ToDouble();
    return std::isfinite(v) ? v : fallback;
}

bool ReadBool(const YElement& element, const YKey& key, bool fallback)
{
    const AttributeNode* node = Find(element, key);
    return node == nullptr ? fallback : node->value.ToBool();
}

int32_t ReadInt(const YElement& element, const YKey& key, int32_t fallback)
{
    const AttributeNode* node = Find(element, key);
    return node == nullptr ? fallback : node->value.ToInt();
}

// The reference must be the default that the reading side uses for the same key, since a value
// left out comes back as that default. The comparison is false for NaN, so a NaN is left out as
// well.
void WriteDoubleUnlessNear(YElement& element, const YKey& key, double value, double reference)
{
    if (std::fabs(value - reference) >= 1e-10)
        element.SetAttribute(key, YVariant(value));
}

int32_t LookUp(const YString& text, const char* const* names, int32_t count, int32_t fallback)
{
    for (int32_t i = 0; i < count; ++i)
        if (text.EqualsNoCase(YString::FromLatin1(names[i])))
            return i;
    return fallback;
}

// Writing and reading must agree on this rule, because a Type equal to it is not stored. The limit
// is the one below which c itself is left out, so a c dropped as near 0 reads back as 0 and gives
// the same type.
int32_t DefaultType(double c)
{
    return std::fabs(c) < 1e-10 ? EnvelopeMode2 : EnvelopeMode3;
}

// The level code of y: 0 MinY, 1 the middle, 2 MaxY; -1 for any other y.
int32_t LevelOf(double y, double minY, double maxY)
{
    // The order decides when the range has no width: all three levels then coincide and the code
    // is 0. A NaN y fails every test and gives -1.
    if (std::fabs(y - minY) < 1e-8)
        return 0;
    if (std::fabs(y - maxY) < 1e-8)
        return 2;
    if (std::fabs(y - (minY + maxY) / 2) < 1e-8)
        return 1;
    return -1;
}

// The inverse of LevelOf for two bits of the code. LevelOf never returns 3, but a stored code can
// hold it, and it reads as the middle.
double LevelValue(int32_t bits, double minY, double maxY)
{
    if (bits == 2)
        return maxY;
    if (bits == 1 || bits == 3)
        return (minY + maxY) / 2;
    return minY;
}

const YElement* RootOf(const YElement* element)
{
    while (element->parent != nullptr)
        element = element->parent;
    return element;
}

}  // namespace

// The written form leaves out what the reading half restores by default, so a default changed in
// one half must change in the other.
void EnvelopePoint::Serialize(YElementIO& io)
{
    YElement& e = *io.element;
    if (io.IsWriting()) {
        WriteDoubleUnlessNear(e, "x", x, 0);
        WriteDoubleUnlessNear(e, "y", y, 0);
        WriteDoubleUnlessNear(e, "c", c, 0);
        WriteDoubleUnlessNear(e, "cx", cx, 0);
        // A type without a name is left out too and reads back as the default for c.
        if (Type != DefaultType(c) && GetEnvelopePointTypeName(Type) != nullptr)
            e.SetAttribute("Type", YVariant(YString::FromLatin1(GetEnvelopePointTypeName(Type))));
        // Stored as a signed byte, so flags 0x8C appear as -116; reading masks with 0xFF and gets
        // 0x8C again.
        e.SetAttribute("FlagsB", YVariant(static_cast<int8_t>(Flags)));
        if (SmoothingType == 1)
            e.SetAttribute("SmoothingType", YVariant("Mode 2"));
        WriteDoubleUnlessNear(e, "SmoothX1", SmoothX1, 0);
        if (!(Flags & LockSides))
            WriteDoubleUnlessNear(e, "SmoothX2", SmoothX2, 0);
        return;
    }
    x = ReadDouble(e, "x", 0);
    y = ReadDouble(e, "y", 0);
    // c is clamped before DefaultType looks at it below, so a stored 1.7 counts as 1 and gives
    // Mode 3.
    c = std::clamp(ReadDouble(e, "c", 0), -1.0, 1.0);
    cx = std::clamp(ReadDouble(e, "cx", 0), -1.0, 1.0);
    if (const AttributeNode* node = Find(e, "Type")) {
        YString text = node->value.ToText();
        // A Type that is present but unknown gives Mode 2 whatever c is; only a missing one is
        // derived from c.
        Type = EnvelopeMode2;
        for (int32_t i = 0; i < EnvelopePointTypeCount; ++i)
            if (text.EqualsNoCase(YString::FromLatin1(GetEnvelopePointTypeName(i))))
                Type = i;
    } else {
        Type = DefaultType(c);
    }
    // FlagsB wins over the older forms. An old Flags value gains bit 0x80, so 1 becomes 0x81,
    // while a point with neither attribute gets 0x0C, or 0x0D when "fixed" is true, without that
    // bit.
    if (const AttributeNode* node = Find(e, "FlagsB"))
        Flags = static_cast<uint8_t>(node->value.ToInt() & 0xFF);
    else if (const AttributeNode* old = Find(e, "Flags"))
        Flags = static_cast<uint8_t>((old->value.ToInt() & 0xFF) | 0x80);
    else
        Flags = static_cast<uint8_t>((ReadBool(e, "fixed", false) ? FixedX : 0) | LockSides | Proportional);
    SmoothingType = 0;
    if (const AttributeNode* node = Find(e, "SmoothingType")) {
        static const char* const kSmoothingNames[] = {"Mode 1", "Mode 2"};
        SmoothingType = LookUp(node->value.ToText(), kSmoothingNames, 2, 0);
    }
    // Smoothing widths are fractions of the zone: anything else would reach past the neighbours.
    SmoothX1 = std::clamp(ReadDouble(e, "SmoothX1", 0), 0.0, 1.0);
    // Needs Flags and SmoothX1 to be read already. Under LockSides the writer stores no SmoothX2,
    // and a stored one is ignored.
    SmoothX2 = (Flags & LockSides) ? SmoothX1 : std::clamp(ReadDouble(e, "SmoothX2", 0), 0.0, 1.0);
}

// Tells whether the whole envelope fits in one small integer, and sets code only when it returns
// true. Settings that the code cannot carry must have the values that Serialize restores when it
// reads ENVPRESET.
bool YEnvelope::WritesCompactForm(int32_t& code) const
{
    if (HasOption(StoreRanges) || m_points.count != 2 || Mode != ModeNormal || SnapToGridX || SnapToGridY ||
        OverrideUnitsX != 0 || OverrideUnitsY != 0 || !ShowEnvPoints)
        return false;
    const EnvelopePoint& a = *m_points[0];
    const EnvelopePoint& b = *m_points[1];
    // The code holds no x, so both points must lie on the range ends. Written as a negated "less
    // than", the test also sends a NaN to the full form.
    if (!(std::fabs(a.x - MinX) < 1e-8 && std::fabs(b.x - MaxX) < 1e-8))
        return false;
    if (!(std::fabs(a.cx) < 1e-10 && std::fabs(a.c) < 1e-10 && std::fabs(a.SmoothX1) < 1e-10 &&
          std::fabs(a.SmoothX2) < 1e-10 && a.Type == EnvelopeMode2 && a.SmoothingType == 0 &&
          a.Has(EnvelopePoint::Proportional | EnvelopePoint::IntegralCurvature)))
        return false;
    if (!(std::fabs(b.SmoothX1) < 1e-10 && std::fabs(b.SmoothX2) < 1e-10 && b.SmoothingType == 0 &&
          b.Has(EnvelopePoint::Proportional)))
        return false;
    // The code restores both points with the end-point flags: any other flags need the full form.
    constexpr uint8_t kKept = uint8_t(~EnvelopePoint::Selected);
    // Selected is masked out, so a selected end point does not prevent the compact form; the
    // selection is not stored there.
    if ((a.Flags & kKept) != EnvelopePoint::EndPointFlags || (b.Flags & kKept) != EnvelopePoint::EndPointFlags)
        return false;
    int32_t start = LevelOf(a.y, MinY, MaxY);
    int32_t end = LevelOf(b.y, MinY, MaxY);
    if (start < 0 || end < 0)
        return false;
    static const int32_t kEndCodes[] = {0, 4, 8};
    // The start level takes bits 0 and 1, the end level bits 2 and 3. From MaxY to the middle
    // gives 2 + 4 = 6, which reads back as 6 & 3 = 2 and (6 >> 2) & 3 = 1.
    code = start + kEndCodes[end];
    return true;
}

// replace matters only for reading, where false adds the loaded points to the present ones.
// Writing appends one child per point, in point order, after any children the element already has.
void YEnvelope::SerializePoints(YElementIO& io, const YString& name, bool replace)
{
    YElement& element = *io.element;
    if (io.IsWriting()) {
        for (int32_t i = 0; i < m_points.count; ++i) {
            YElement* child = YElement::New(name);
            element.AppendChild(child);
            YElementIO childIO{YElementIO::WriteFlag, child};
            m_points[i]->Serialize(childIO);
        }
        return;
    }
    if (replace)
        DeleteAllPoints();
    for (YElement* child = element.firstChild; child != nullptr; child = child->nextSibling) {
        if (!child->IsNamed(name))
            continue;
        EnvelopePoint point;
        YElementIO childIO{0, child};
        point.Serialize(childIO);
        AppendPoint(point);
    }
}

// Runs after the points are loaded. A missing bound defaults to the envelope's own, so an element
// without ranges leaves the values in place apart from rounding. With a stored 0..2 and an
// envelope of 0..1, x = 1 becomes 0 + 1 * (1 - 0) / 2 = 0.5.
void YEnvelope::MapFromPresetRanges(YElement& element)
{
    const double minX = ReadDouble(element, "MinX", MinX);
    const double maxX = ReadDouble(element, "MaxX", MaxX);
    const double minY = ReadDouble(element, "MinY", MinY);
    const double maxY = ReadDouble(element, "MaxY", MaxY);
    // An axis stored without width cannot be mapped; its values stay as they are.
    const bool mapX = std::fabs(maxX - minX) >= 1e-10;
    const bool mapY = std::fabs(maxY - minY) >= 1e-10;
    for (EnvelopePoint* p : m_points) {
        if (mapX)
            p->x = MinX + (MaxX - MinX) * (p->x - minX) / (maxX - minX);
        if (mapY)
            p->y = MinY + (MaxY - MinY) * (p->y - minY) / (maxY - minY);
    }
}

void YEnvelope::Serialize(YElementIO& io, bool validate)
{
    YElement& e = *io.element;
    const bool writing = io.IsWriting();
    // Held for the whole call, and exclusive only for reading, which replaces the points and
    // settings.
    ScopedLock lock(ExternalLock, LockMode{.wait = true, .exclusive = !writing});
    if (writing) {
        // Comes before the compact form returns, since the code does not include this setting.
        if (!Assignable)
            e.SetAttribute("Assignable", YVariant(int8_t(0)));
        int32_t code = 0;
        if (WritesCompactForm(code)) {
            e.SetAttribute("ENVPRESET", YVariant(code));
            return;
        }
        // Mode is a plain number here; one outside the name table is written as Normal instead of
        // indexing past its end.
        const int32_t mode = Mode >= 0 && Mode <= 2 ? Mode : 0;
        e.SetAttribute("Mode", YVariant(YString::FromLatin1(kModeNames[mode])));
        if (SnapToGridX)
            e.SetAttribute("SnapToGridX", YVariant(int8_t(1)));
        if (SnapToGridY)
            e.SetAttribute("SnapToGridY", YVariant(int8_t(1)));
        if (OverrideUnitsX != 0)
            e.SetAttribute("OverrideUnitsX", YVariant(OverrideUnitsX));
        if (OverrideUnitsY != 0)
            e.SetAttribute("OverrideUnitsY", YVariant(OverrideUnitsY));
        if (!ShowEnvPoints)
            e.SetAttribute("ShowEnvPoints", YVariant(int8_t(0)));
        if (HasOption(StoreRanges)) {
            WriteDoubleUnlessNear(e, "MinX", MinX, 0);
            WriteDoubleUnlessNear(e, "MinY", MinY, 0);
            WriteDoubleUnlessNear(e, "MaxX", MaxX, 1);
            WriteDoubleUnlessNear(e, "MaxY", MaxY, 1);
        }
        SerializePoints(io, YString("Point"), true);
        return;
    }

    Assignable = ReadBool(e, "Assignable", true);
    if (const AttributeNode* node = Find(e, "ENVPRESET")) {
        const int32_t code = node->value.ToInt();
        DeleteAllPoints();
        BumpChangeCounter();
        // The code stores levels, not values, so they are taken from this envelope's own range:
        // code 8 runs from 0 to 1 on 0..1, but from -1 to 1 on -1..1.
        Reset(LevelValue(code & 3, MinY, MaxY), LevelValue((code >> 2) & 3, MinY, MaxY));
        Mode = ModeNormal;
        OverrideUnitsX = OverrideUnitsY = 0;
        SnapToGridX = SnapToGridY = false;
        ShowEnvPoints = true;
    } else {
        Mode = ModeNormal;
        if (const AttributeNode* node = Find(e, "Mode"))
            Mode = LookUp(node->value.ToText(), kModeNames, 3, ModeNormal);
        // Read after Mode so that the older attribute wins whenever it is present: true gives
        // Drawing even over Bells, false gives Normal.
        if (const AttributeNode* node = Find(e, "DrawingMode"))
            Mode = node->value.ToBool() ? ModeDrawing : ModeNormal;
        if (Mode == ModeBells && !HasOption(AllowBells))
            Mode = ModeNormal;
        SnapToGridX = ReadBool(e, "SnapToGridX", false);
        SnapToGridY = ReadBool(e, "SnapToGridY", false);
        OverrideUnitsX = ReadInt(e, "OverrideUnitsX", 0);
        OverrideUnitsY = ReadInt(e, "OverrideUnitsY", 0);
        ShowEnvPoints = ReadBool(e, "ShowEnvPoints", true);
        if (HasOption(StoreRanges)) {
            MinX = ReadDouble(e, "MinX", 0);
            MinY = ReadDouble(e, "MinY", 0);
            MaxX = ReadDouble(e, "MaxX", 1);
            MaxY = ReadDouble(e, "MaxY", 1);
        }
        SerializePoints(io, YString("Point"), true);
        // The mark is looked up on the root of the tree, not on this element. An envelope with
        // StoreRanges has just taken over the stored ranges, so its points already fit them.
        if (!HasOption(StoreRanges) && (RootOf(&e)->marks & YElement::Mark0) != 0)
            MapFromPresetRanges(e);
    }
    if (validate) {
        Validate();
        RefreshPointCache();
        BumpChangeCounter();
    }
    // Runs even when validate is false, and after Validate when it is true.
    if (!HasOption(CacheByHash))
        RemoveLoadedCoincidentPoints();
    // Counted after the last step that can change the points, so every load moves the counter,
    // with or without validation.
    BumpChangeCounter();
}
