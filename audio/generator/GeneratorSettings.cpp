// The generator's settings as an element tree: top-level attributes, the shape settings with the
// custom shape and the steps, the shape operations and the custom sample, the harmonic tables and
// the harmonics generator's parameters.
//
// Reading never trusts a stored number: one that is not finite reads as its attribute's default,
// table entries that are not finite read as 0, counts are limited to the tables they index and
// step types outside the step shapes read as 0.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/generator/FiniteValues.h"
#include "audio/generator/ShapeTables.h"
#include "audio/generator/YSignalGenerator.h"
#include "core/KeywordSwitch.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "text/YElement.h"

namespace {

// The frame count of a stored custom sample; longer FLAC data fails to load.
constexpr int32_t kCustomSampleFrameLimit = WaveLength + 1;

// Attribute access in both directions on one element. Doubles are written when they differ from
// their reference by 1e-10 or more, flags when they differ from theirs.
class Attributes {
public:
    // Keeps a reference to the element, which must outlive this object. One call per attribute
    // serves both directions, so a value left out on writing comes back through the same default
    // on reading.
    Attributes(YElement& element, bool writing) : m_element(element), m_writing(writing) {}

    // Written unless near the default; a missing or not finite stored value reads as the default.
    void Double(const YKey& key, double& value, double defaultValue)
    {
        if (m_writing) {
            // With a default of 5, a value of 5.00000000001 is left out and reads back as exactly
            // 5. The negated comparison is also true for a value that is not a number, so such a
            // value is written, not taken for the default.
            if (!(std::fabs(value - defaultValue) < 1e-10))
                m_element.SetAttribute(key, YVariant(value));
            return;
        }
        value = ReadDouble(key, defaultValue);
    }
    // Always written; missing or not finite keeps the value.
    void DoubleKept(const YKey& key, double& value)
    {
        if (m_writing)
            m_element.SetAttribute(key, YVariant(value));
        else
            value = ReadDouble(key, value);
    }
    // An absent attribute means the default, so changing a default here also changes what already
    // stored settings read as.
    void Bool(const YKey& key, bool& value, bool defaultValue)
    {
        if (m_writing) {
            if (value != defaultValue)
                m_element.SetAttribute(key, YVariant(value));
            return;
        }
        const AttributeNode* node = m_element.FindAttribute(key);
        value = node == nullptr ? defaultValue : node->value.ToBool();
    }
    // No range is applied here; a caller that uses the number as a length or an index has to limit
    // it.
    void Int(const YKey& key, int32_t& value, int32_t defaultValue)
    {
        if (m_writing) {
            if (value != defaultValue)
                m_element.SetAttribute(key, YVariant(value));
            return;
        }
        const AttributeNode* node = m_element.FindAttribute(key);
        value = node == nullptr ? defaultValue : node->value.ToInt();
    }
    // Both infinities and not-a-number give the fallback, so callers can clamp the result without
    // a separate check.
    double ReadDouble(const YKey& key, double fallback) const
    {
        const AttributeNode* node = m_element.FindAttribute(key);
        if (node == nullptr)
            return fallback;
        const double v = node->value.ToDouble();
        return std::isfinite(v) ? v : fallback;
    }

private:
    YElement& m_element;
    bool m_writing;
};

// Only the low two flag bits pass to the child: flags of 5 arrive as 1.
YElementIO ChildContext(const YElementIO& io, YElement* child)
{
    return YElementIO{uint8_t(io.flags & 3), child};
}

// GetOrAddSubItem creates an element even while reading, so this takes away one that ended up with
// nothing in it. A value held by the child itself is not looked at, so it suits only elements that
// carry attributes or children.
void RemoveIfEmpty(YElement& parent, YElement* child)
{
    if (child->attributeCount == 0 && !child->HasChildren())
        parent.RemoveChild(child);
}

// count floats as a compressed byte buffer in the child, or back from it (missing bytes and
// undecodable values read as zeros).
void FloatTable(YElement& parent, const YString& name, float* values, int32_t count, bool writing)
{
    YElement* child = parent.GetOrAddSubItem(name);
    if (writing) {
        child->SetValueBuffer(values, int64_t(sizeof(float)) * count, true);
        return;
    }
    try {
        child->ReadValueBuffer(values, int64_t(sizeof(float)) * count, true, YElement::ReadShortZeroFilled);
    } catch (const YException&) {
        // Damaged tables read as silence; the rest of the settings still load.
        std::fill(values, values + count, 0.0f);
    }
    // Stored bytes can form any bit pattern, so even a table that was read without an exception
    // may hold infinities or not-a-number.
    ZeroNonFinite(values, count);
}

// The decoded custom sample into the table. The reader scales 32-bit integers by 1/2147483647
// while the writer stores 24-bit values of sample × 8388605 (truncated), so a 24-bit stream is
// taken back on the writer's grid: each sample becomes the float nearest its 24-bit value over
// 8388605 that the writer truncates to that same value. Writing, reading and writing again then
// gives the same stream instead of losing a step on loud samples at every round.
void TakeDecodedSample(float* table, const YSampleBuffer& decoded)
{
    const float* source = decoded.GetChannel(0);
    if (decoded.bitsPerSample != 24) {
        std::memcpy(table, source, sizeof(float) * WaveLength);
        return;
    }
    for (int32_t i = 0; i < WaveLength; ++i) {
        // Undoes the reader's scale, and the rounding removes the float error. Full scale 1.0 is
        // stored as 8388605 and read as about 0.99999964; this line gets 8388605 back and the
        // division below gives 1.0. Kept as read, the sample would be written as 8388602 the next
        // time.
        const double value = std::nearbyint(double(source[i]) * (2147483647.0 / 256));
        float f = static_cast<float>(value / 8388605.0);
        // The nearest float can lie just below the exact quotient in size, and truncation would
        // then drop to the next smaller step. One float further from zero corrects that; the
        // targets of -2 and 2 lie outside the sample range, so the move is always outward.
        if (std::trunc(double(f) * 8388605.0) != value)
            f = std::nextafter(f, value < 0 ? -2.0f : 2.0f);
        table[i] = f;
    }
}

// The points listed here must match those ResetShapeEnvelope builds: Serialize leaves a matching
// envelope out, and a later read rebuilds it with that method. Only the number of points and their
// x and y are compared.
bool IsDefaultShapePositions(const YEnvelope& envelope)
{
    static const double xs[4] = {0, 0.25, 0.75, 1};
    static const double ys[4] = {0, 1, -1, 0};
    if (envelope.GetPointCount() != 4)
        return false;
    for (int32_t i = 0; i < 4; ++i) {
        const EnvelopePoint& p = envelope.GetPoint(i);
        if (!(std::fabs(p.x - xs[i]) < 1e-10 && std::fabs(p.y - ys[i]) < 1e-10))
            return false;
    }
    return true;
}

// For example, "Harmonic" and 2 give "Harmonic2".
YString Numbered(const char* prefix, int32_t n)
{
    YString name = YString::FromLatin1(prefix);
    name.Append(YString::FromInteger(n));
    return name;
}

}  // namespace

// Builds the default custom shape: up to 1 at a quarter, down to -1 at three quarters and back to
// 0 at the end.
void YSignalGenerator::ResetShapeEnvelope(YEnvelope& envelope)
{
    envelope.DeleteAllPoints();
    envelope.BumpChangeCounter();
    envelope.Reset(0, 0);
    // The flags go on while the two end points are still at indexes 0 and 1; the inserts below
    // move the last one to index 3.
    envelope.GetPoint(0).Flags |= 2;
    envelope.GetPoint(1).Flags |= 2;
    envelope.MinY = -1;
    envelope.InsertPoint(1, EnvelopePoint(0.25, 1, 0));
    envelope.InsertPoint(2, EnvelopePoint(0.75, -1, 0));
    envelope.RefreshPointCache();
    envelope.BumpChangeCounter();
}

// Writes or reads the whole generator through the same calls. Reading starts from Reset, so
// anything absent from the element has a known value, and Mode comes early because it selects
// which group of settings follows. The derived data is rebuilt only at the end.
void YSignalGenerator::Serialize(YElementIO& io)
{
    YElement& element = *io.element;
    const bool writing = io.IsWriting();
    if (!writing)
        Reset(false);
    Attributes attributes(element, writing);

    if (writing) {
        // Normal mode is stored as an absent attribute; on reading, a missing or unknown name
        // gives normal mode again.
        if (Mode == ModeHarmonics)
            element.SetAttribute("Mode", YVariant(YString::FromLatin1(SignalGeneratorModeNames[ModeHarmonics])));
    } else {
        const int32_t mode = SignalGeneratorModeKeywords.Find(element.GetAttributeText("Mode"));
        Mode = mode < 0 ? ModeNormal : mode;
    }
    attributes.Bool("Normalize", Normalize, true);
    attributes.Bool("Invert", Invert, false);
    attributes.Bool("InterpolateShapeChanges", InterpolateShapeChanges, true);
    // Bool needs a plain bool reference, so the flag passes through a local copy and is stored
    // back in both directions.
    bool show = ShowHighlightPosition.load();
    attributes.Bool("ShowHighlightPosition", show, true);
    ShowHighlightPosition.store(show);
    attributes.Bool("Interpolate10", Interpolate10, true);
    attributes.Bool("Assignable", Assignable, true);

    YElementIO zoom = ChildContext(io, element.GetOrAddSubItem("Zoom"));
    Zoom.Serialize(zoom, "Zoom");

    // Only the active mode's settings are stored. After a read, the other mode's settings are not
    // taken from the element but start from what Reset left.
    if (Mode == ModeHarmonics) {
        YElementIO harmonics = ChildContext(io, element.GetOrAddSubItem("Harmonics"));
        SerializeHarmonicsTables(harmonics);
        SerializeHarmonicsGenerator(harmonics);
    } else {
        attributes.Double("value", Edited.value, 5);
        attributes.Double("Smoothness", Edited.Smoothness, 0);
        attributes.Double("EnvelopeDepth", Edited.EnvelopeDepth, 0);
        if (!writing)
            Edited.Smoothness = std::clamp(Edited.Smoothness, 0.0, 1.0);

        if (writing) {
            if (!IsDefaultShapePositions(CustomShape)) {
                YElementIO shape = ChildContext(io, element.GetOrAddSubItem("Envelope"));
                CustomShape.Serialize(shape, true);
            }
        } else if (YElement* stored = element.FindSubItem("Envelope")) {
            YElementIO shape = ChildContext(io, stored);
            CustomShape.Serialize(shape, true);
        } else {
            // No Envelope element means the default shape, the counterpart of leaving it out
            // above.
            ResetShapeEnvelope(CustomShape);
        }

        YElement* step = element.GetOrAddSubItem("Step");
        YElementIO stepIO = ChildContext(io, step);
        Attributes stepAttributes(*step, writing);
        // The count must be limited before the arrays below use it as their length: a stored 40
        // becomes 32 and a stored 0 becomes 1.
        stepAttributes.Int("StepItemCount", StepItemCount, 8);
        // The step arrays hold 32 entries.
        StepItemCount = std::clamp(StepItemCount, 1, StepCapacity);
        stepAttributes.Double("StepDepth", Edited.StepDepth, 0);
        stepAttributes.Bool("StepBaseLowest", StepBaseLowest, true);
        stepAttributes.Int("StepQuantization", StepQuantization, 1);
        if (writing) {
            // When the items form the step pattern, this one attribute on the parent element
            // replaces them. Reading tests only that it is present and ignores its value.
            if (Edited.HasStepPattern())
                element.SetAttribute("STEPPRESET", YVariant(int32_t(0)));
            else
                stepIO.DoubleArray(Edited.Item, StepItemCount, "Item", 0, 1.0);
        } else if (element.FindAttribute("STEPPRESET") != nullptr) {
            Edited.SetStepPattern();
        } else {
            stepIO.DoubleArray(Edited.Item, StepItemCount, "Item", 0, 1.0);
        }
        stepIO.IntArray(Types, StepItemCount, "Types", 0, 0);
        // Goes through the whole array, not just the first StepItemCount entries, so a larger
        // count set later finds valid types too.
        for (int32_t& type : Types)
            if (type < 0 || type >= StepShapeCount)
                type = 0;
        // Has to follow the last use of stepIO and stepAttributes, which both refer to this
        // element.
        RemoveIfEmpty(element, step);
        // Passes the parent's context, because the custom sample is stored beside the Operations
        // element, not inside it.
        SerializeOperations(io);
    }

    CurrentPreset.Serialize(io);

    // Runs once everything has been read, so that ApplySettings and Rebuild work from the complete
    // settings.
    if (!writing) {
        AnalysisSample.Clear();
        PeriodSample.Clear();
        RegenerateHarmonics = false;
        ApplySettings();
        Rebuild();
    }
}

// Handles the shape operations and the custom sample, then copies Edited to Working. That copy
// also covers the values and steps Serialize handled before, so this call has to come after them.
void YSignalGenerator::SerializeOperations(YElementIO& io)
{
    YElement& element = *io.element;
    const bool writing = io.IsWriting();
    YElement* operations = element.GetOrAddSubItem("Operations");
    YElementIO opsIO = ChildContext(io, operations);
    Attributes a(*operations, writing);
    a.Double("Phase", Edited.Phase, 0);
    a.Double("Skew", Edited.Skew, 0);
    a.Double("FullSkew", Edited.FullSkew, 0);
    a.Double("Halve", Edited.Halve, 0);
    a.Bool("PostEnable", Edited.PostEnable, false);
    a.Bool("PostWrap", Edited.PostWrap, false);
    a.Double("PostScale", Edited.PostScale, 1);
    a.Double("PostAdd", Edited.PostAdd, 0);
    a.Bool("TransformEnable", TransformEnable, false);
    a.Bool("AmplitudeTransformEnable", AmplitudeTransformEnable, false);
    // Harmonics 2 to 8 use indexes 0 to 6, so "Harmonic2" is entry 0. The first harmonic is
    // Fundamental, whose default is 1 where the others have 0.
    for (int32_t n = 2; n <= 8; ++n) {
        a.Double(YKey(Numbered("Harmonic", n)), Edited.Harmonic[n - 2], 0);
        a.Double(YKey(Numbered("HarmonicPhase", n)), Edited.HarmonicPhase[n - 2], 0);
    }
    a.Double("Fundamental", Fundamental, 1);

    // The flag has already been read at this point, so it decides in both directions; a transform
    // that is switched off is not stored.
    if (TransformEnable) {
        YElementIO t = ChildContext(opsIO, operations->GetOrAddSubItem("Transform"));
        Transform.Serialize(t, true);
    }
    if (AmplitudeTransformEnable) {
        YElementIO t = ChildContext(opsIO, operations->GetOrAddSubItem("AmplitudeTransform"));
        AmplitudeTransform.Serialize(t, true);
    }

    if (writing) {
        if (CustomSampleLoaded) {
            YElement* sample = element.GetOrAddSubItem("CustomSample");
            sample->SetAttribute("Depth", YVariant(Edited.Depth));
            YSampleBuffer view;
            float* channel = CustomSample;
            // The view works on the generator's own table. Detach lets go of it before view leaves
            // the scope.
            view.SetView(&channel, 1, WaveLength, 0);
            YMemoryStream stream;
            view.SaveFLAC(stream);
            view.Detach();
            // FLAC data is already compressed, so the compression used for the float tables is
            // left off.
            sample->SetValueBuffer(stream.GetData(), stream.GetLength(), false);
            sample->SetAttribute("flac", YVariant(true));
        }
    } else if (YElement* sample = element.FindSubItem("CustomSample")) {
        // Set before the data is decoded, so a sample with the wrong length still counts as
        // loaded.
        CustomSampleLoaded = true;
        Attributes s(*sample, false);
        Edited.Depth = s.ReadDouble("Depth", Edited.Depth);
        if (sample->FindAttribute("flac") != nullptr) {
            YMemoryStream stream;
            sample->WriteValueBufferTo(stream, true);
            YSampleBuffer decoded;
            decoded.LoadFLAC(stream, kCustomSampleFrameLimit);
            // The length must match exactly: a stream of WaveLength + 1 frames passes the load
            // limit but gives a silent table. Further channels are ignored, as only channel 0 is
            // taken.
            if (decoded.frames == WaveLength && decoded.channels >= 1)
                TakeDecodedSample(CustomSample, decoded);
            else
                std::fill(CustomSample, CustomSample + WaveLength, 0.0f);
        } else {
            // Read into a local array first, so data of the wrong size leaves CustomSample as it
            // was.
            float raw[WaveLength];
            if (sample->ReadValueBuffer(raw, sizeof raw, true, YElement::ReadStrict) == int64_t(sizeof raw)) {
                ZeroNonFinite(raw, WaveLength);
                std::memcpy(CustomSample, raw, sizeof raw);
            }
        }
    } else {
        CustomSampleLoaded = false;
        Edited.Depth = 0;
    }

    Working = Edited;
    // Comes after the transforms, since their elements count as children and keep Operations in
    // place.
    RemoveIfEmpty(element, operations);
}

void YSignalGenerator::SerializeHarmonicsTables(YElementIO& io)
{
    YElement& element = *io.element;
    if (io.IsWriting()) {
        // Writing limits a local copy and leaves Count alone, while reading limits Count itself.
        const int32_t n = std::clamp(Count, 1, HarmonicCapacity);
        element.SetAttribute("Count", YVariant(int32_t(n)));
        FloatTable(element, "Magnitudes", EditedHarmonics.Magnitudes, n, true);
        FloatTable(element, "Phases", EditedHarmonics.Phases, n, true);
    } else {
        if (const AttributeNode* node = element.FindAttribute("Count"))
            Count = node->value.ToInt();
        // The tables hold 256 entries.
        Count = std::clamp(Count, 1, HarmonicCapacity);
        // Two layouts are read, but only the one with the Magnitudes buffer is written. FloatTable
        // already zeroes values that are not finite; the X and Y arrays need their own calls for
        // that.
        if (element.FindSubItem("Magnitudes") != nullptr) {
            FloatTable(element, "Magnitudes", EditedHarmonics.Magnitudes, Count, false);
            FloatTable(element, "Phases", EditedHarmonics.Phases, Count, false);
        } else {
            io.FloatArray(EditedHarmonics.Magnitudes, Count, "X", 0);
            io.FloatArray(EditedHarmonics.Phases, Count, "Y", 0);
            ZeroNonFinite(EditedHarmonics.Magnitudes, Count);
            ZeroNonFinite(EditedHarmonics.Phases, Count);
        }
    }
    CopyHarmonicsToWorking();
}

// Uses the same element as SerializeHarmonicsTables and must run after it, because the sample
// tables below take their length from Count.
void YSignalGenerator::SerializeHarmonicsGenerator(YElementIO& io)
{
    YElement& element = *io.element;
    const bool writing = io.IsWriting();
    Attributes a(element, writing);
    HarmonicsSettings& h = EditedHarmonics;
    a.DoubleKept("Harmonicity", h.Harmonicity);
    a.DoubleKept("Slope", h.Slope);
    a.DoubleKept("Fullness", h.Fullness);
    a.DoubleKept("FundamentalMinimum", h.FundamentalMinimum);
    a.DoubleKept("SampleRatio", h.SampleRatio);
    if (writing)
        element.SetAttribute("Seed", YVariant(Seed));
    else if (const AttributeNode* node = element.FindAttribute("Seed"))
        Seed = node->value.ToInt64();
    a.DoubleKept("SamplePosition", SamplePosition);
    a.Double("SampleAveraging", SampleAveraging, 1);
    if (writing) {
        // The range test guards the index into the name table. The default mode and any number
        // outside 0 to 2 are left out, and both read back as DetectionAccurateByPitch.
        if (DetectionMode != DetectionAccurateByPitch && DetectionMode >= 0 && DetectionMode <= 2)
            element.SetAttribute("DetectionMode", YVariant(YString::FromLatin1(HarmonicsAnalysisNames[DetectionMode])));
    } else {
        const int32_t mode = HarmonicsAnalysisKeywords.Find(element.GetAttributeText("DetectionMode"));
        DetectionMode = mode < 0 ? DetectionAccurateByPitch : mode;
    }
    if (writing)
        element.SetAttribute("SampleFilePath", YVariant(SampleFilePath));
    else if (element.FindAttribute("SampleFilePath") != nullptr)
        SampleFilePath = element.GetAttributeText("SampleFilePath");
    a.Bool("SampleAvailable", SampleAvailable, false);
    // SampleAvailable has just been read, so the tables are looked for only when the settings say
    // they exist.
    if (SampleAvailable) {
        const int32_t n = std::clamp(Count, 1, HarmonicCapacity);
        FloatTable(element, "SampleMagnitudes", SampleMagnitudes, n, writing);
        FloatTable(element, "SamplePhases", SamplePhases, n, writing);
    }
    // The dot is part of the attribute name; these sit on the same element, not in a child.
    a.Double("PostProcess.Sharpen", h.Sharpen, 0);
    a.Double("PostProcess.Noise", h.Noise, 0);
    a.Double("PostProcess.Clean", h.Clean, 0);
    a.Double("PostProcess.Compress", h.Compress, 0);
    a.Double("PostProcess.Harmonize", h.Harmonize, 0);
    // Needed again although SerializeHarmonicsTables made the same call: the parameters above were
    // read into EditedHarmonics after it.
    CopyHarmonicsToWorking();
}
