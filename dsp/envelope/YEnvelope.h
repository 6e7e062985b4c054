#pragma once
// YEnvelope: an x-ordered list of points inside x and y ranges, each point carrying the curve
// type of the span that starts at it. The envelope owns its points (reached through pointers, so
// sorting and inserting move pointers only) and keeps a change counter by which compiled curves
// (dsp/envelope/EnvelopeCurve.h) notice that they are out of date.
//
// Rules:
// - Two x positions closer than 1e-8 count as one (a step in the curve); values equal within
//   1e-10 count as equal; 1.7e308 stands for an unbounded end of the x axis.
// - No operation here takes a lock or fires an event: the editors that change an envelope fire
//   OnChange, OnChangeQueued and OnChangeDone themselves, and owners that share an envelope
//   between threads attach an ExternalLock that compiling and storing hold.
// - Validate keeps the invariants: every point inside the ranges, the points ordered by x, a
//   free point at least 1e-10 away from a pinned (FixedX or Locked) neighbour. When the order is
//   broken, the free points between two pinned ones are sorted among themselves before they are
//   pushed against their neighbours, so free points stored out of order keep their positions.
// - The change counter is never -1 after construction; a bump goes from 2147483647 to
//   -2147483648 and from any negative value to 0.

#include <cstdint>

#include "core/AlignedArray.h"
#include "core/YEvent.h"
#include "core/YString.h"

class YElement;
class YLock;
struct YElementIO;

// The curve types of the span that starts at a point, in the order of their stored names.
enum EnvelopePointType : int32_t {
    EnvelopeMode1 = 0,
    EnvelopeMode2 = 1,
    EnvelopeMode3 = 2,
    EnvelopeFree1 = 3,
    EnvelopeDouble1 = 4,
    EnvelopeDouble2 = 5,
    EnvelopeSmooth1 = 6,
    EnvelopeSmooth2 = 7,
    EnvelopeStairs = 8,
    EnvelopePulses = 9,
    EnvelopeSaw = 10,
    EnvelopeTriangles = 11,
    EnvelopeSines = 12,
};
constexpr int32_t EnvelopePointTypeCount = 13;

// The stored name of a point type ("Mode 1" .. "Sines"); null outside 0..12.
const char* GetEnvelopePointTypeName(int32_t type);

struct EnvelopePoint {
    // Flag bits.
    static constexpr uint8_t FixedX = 0x01;
    static constexpr uint8_t FixedY = 0x02;
    static constexpr uint8_t LockSides = 0x04;     // SmoothX2 follows SmoothX1
    static constexpr uint8_t Proportional = 0x08;  // symmetric smoothing zone
    static constexpr uint8_t Selected = 0x10;
    static constexpr uint8_t Locked = 0x40;
    static constexpr uint8_t IntegralCurvature = 0x80;  // whole repeat counts
    static constexpr uint8_t NewPointFlags = 0x8C;
    static constexpr uint8_t EndPointFlags = 0x8D;
    static constexpr uint8_t PinnedX = FixedX | Locked;

    double x = 0;
    double y = 0;
    uint8_t Flags = NewPointFlags;
    double cx = 0;
    double c = 0;
    double SmoothX1 = 0;
    double SmoothX2 = 0;
    int32_t Type = EnvelopeMode2;
    int32_t SmoothingType = 0;  // 0 "Mode 1", 1 "Mode 2" (faster smoothing)

    EnvelopePoint() = default;
    EnvelopePoint(double x_, double y_, double c_ = 0) : x(x_), y(y_), c(c_) {}

    bool Has(uint8_t bits) const { return (Flags & bits) == bits; }
    bool IsPinnedX() const { return (Flags & PinnedX) != 0; }
    // The repeat count of the periodic types: n = 64 c², whole (at least 1) with
    // IntegralCurvature, else at least 0.5.
    double GetRepeatCount() const;
    // Copies Type, SmoothingType and the bits LockSides, Proportional and IntegralCurvature.
    void CopyShapeFrom(const EnvelopePoint& other);
    // The short text of the curve setting: "25%", "0% x 50%", "4 teeth", "1 tooth", or empty.
    YString GetCurveText() const;
    // The attributes of one stored "Point" element, both directions (dsp/envelope/EnvelopeStorage.cpp).
    void Serialize(YElementIO& io);
};

// The argument of OnChange: the sender and the index of the changed point (-1: all of them).
struct EnvelopeChangeArgs : YEventArgs {
    int64_t reserved1 = 0;
    void* envelope = nullptr;
    int64_t reserved2 = 0;
    int32_t pointIndex = -1;
};

class YEnvelope {
public:
    // Modes.
    static constexpr int32_t ModeNormal = 0;
    static constexpr int32_t ModeDrawing = 1;
    static constexpr int32_t ModeBells = 2;
    // Option bits.
    static constexpr uint8_t CacheByHash = 0x01;
    static constexpr uint8_t StoreRanges = 0x04;
    static constexpr uint8_t AllowBells = 0x10;
    static constexpr int32_t PointCacheSize = 32;

    int32_t Mode = ModeNormal;
    double MinX = 0, MaxX = 1, MinY = 0, MaxY = 1;
    double FillLevel = 0;
    int32_t ChangeCounter;
    YLock* ExternalLock = nullptr;
    YEvent<EnvelopeChangeArgs> OnChange;
    YEvent<EnvelopeChangeArgs> OnChangeQueued;
    YEvent<EnvelopeChangeArgs> OnChangeDone;
    EnvelopePoint PointCache[PointCacheSize];
    int32_t OverrideUnitsX = 0, OverrideUnitsY = 0;
    bool SnapToGridX = false, SnapToGridY = false;
    bool ShowEnvPoints = true;
    bool Assignable = true;
    uint8_t Options = 0;

    YEnvelope();
    ~YEnvelope();
    YEnvelope(const YEnvelope&) = delete;
    YEnvelope& operator=(const YEnvelope&) = delete;

    bool HasOption(uint8_t bit) const { return (Options & bit) != 0; }
    void SetOption(uint8_t bit, bool on) { Options = on ? uint8_t(Options | bit) : uint8_t(Options & ~bit); }

    int32_t GetPointCount() const { return m_points.count; }
    EnvelopePoint& GetPoint(int32_t index) { return *m_points[index]; }
    const EnvelopePoint& GetPoint(int32_t index) const { return *m_points[index]; }

    // Inserts a copy of point at index (clamped to 0..count) and returns its index.
    int32_t InsertPoint(int32_t index, const EnvelopePoint& point);
    int32_t AppendPoint(const EnvelopePoint& point) { return InsertPoint(m_points.count, point); }
    // Deletes the point at index; nothing outside 0..count-1.
    void RemovePoint(int32_t index);
    void DeleteAllPoints();

    void BumpChangeCounter();
    void RefreshPointCache();

    // Deletes all points and makes (MinX, startY) and (MaxX, endY), both pinned end points.
    void Reset(double startY, double endY);
    // Deep copy of points, mode, ranges, view settings, StoreRanges and the point cache; the
    // target keeps its lock, events and AllowBells, becomes Assignable and drops CacheByHash.
    void Assign(const YEnvelope& other);
    void Validate();
    // Validate, refresh the cache, bump the counter.
    void Update();
    // Stable merge sort by x; ties (within 1e-10) put a point with both FixedX and FixedY first.
    void SortPoints();
    // Deletes every point within 1e-10 in x and y of its left neighbour, whatever its flags.
    void RemoveCoincidentPoints();
    // i - 1 for the first point i with x(i) > x; the count when no point lies beyond x.
    int32_t FindSpan(double x) const;
    int32_t CountSelected() const;
    void SelectAll();
    void DeselectAll();
    // The x values that smoothing widths of 1 reach on each side of point index (needs two
    // points at least).
    void GetSmoothingRange(int32_t index, double& left, double& right) const;

    // Writes the envelope into io's element or reads it from there (dsp/envelope/EnvelopeStorage.cpp):
    // attributes, then one "Point" child per point, or the compact "ENVPRESET" code for a
    // default-like envelope. A stored number that is not finite reads as its default. Holds
    // ExternalLock (shared writing, exclusive reading); validate matters only when reading.
    void Serialize(YElementIO& io, bool validate);
    // One child called name per point; reading with replace deletes the points first.
    void SerializePoints(YElementIO& io, const YString& name, bool replace);

private:
    SmallArray<EnvelopePoint*, 8, false> m_points;

    uint64_t HashX() const;
    void SortFreeRuns();
    void RemoveLoadedCoincidentPoints();
    bool WritesCompactForm(int32_t& code) const;
    void MapFromPresetRanges(YElement& element);
    void ShrinkPointArray();
};

// The merge sort rule shared with compiled curves: whether b goes before a, a from the left run.
bool EnvelopePointGoesFirst(const EnvelopePoint& b, const EnvelopePoint& a);

// Sorts n plain point records by the rule of YEnvelope::SortPoints (stable).
void SortEnvelopePointCopies(EnvelopePoint* points, int32_t count);
