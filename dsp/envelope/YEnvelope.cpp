/*
 * Keeps envelope points as separately allocated objects behind a pointer array, and brings them
 * into range and order on request. Inserting, removing and sorting points leave the point cache
 * and the change counter alone, so a series of edits is closed with Update, which validates,
 * copies the leading points into the cache and then bumps the counter. Reset and Assign bump the
 * counter themselves. The sorts share one merge sort and one ordering rule, whether they move
 * pointers or whole point records. The lookups at the end read the list as it stands and rely on
 * it being in x order.
 */
#include "dsp/envelope/YEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "text/FrameworkRandom.h"

namespace {

// Indexed directly by the type value, so the order here must match EnvelopePointType.
const char* const kTypeNames[EnvelopePointTypeCount] = {"Mode 1",   "Mode 2",    "Mode 3",   "Free 1", "Double 1",
                                                        "Double 2", "Smooth 1",  "Smooth 2", "Stairs", "Pulses",
                                                        "Saw",      "Triangles", "Sines"};

constexpr uint8_t kBothFixed = EnvelopePoint::FixedX | EnvelopePoint::FixedY;

// Rounds to the nearest integer, halves to the even neighbour, kept in a range an int64 holds.
int64_t RoundHalfEven(double v)
{
    // The negated comparison also catches NaN, which compares false with everything and so gives
    // 0.
    if (!(std::fabs(v) < 1e15))
        return 0;
    double r = std::round(v);
    // An exact half is halved, rounded and doubled, which gives an even result: 12.5 becomes 6.25,
    // then 6, then 12, while -37.5 becomes -18.75, then -19, then -38.
    if (std::fabs(v - std::trunc(v)) == 0.5)
        r = 2.0 * std::round(v / 2.0);
    return static_cast<int64_t>(r);
}

// Bottom-up merge sort: runs of 1, 2, 4, ... merged from one array into the other.
template <class T, class Before>
void MergeSort(T* items, int32_t count, Before goesFirst)
{
    // Empty runs are normal input: SortFreeRuns passes a count of 0 when two pinned points are
    // adjacent.
    if (count < 2)
        return;
    constexpr int32_t kStackItems = 1024;
    T stackWork[kStackItems];
    std::unique_ptr<T[]> heapWork;
    T* work = stackWork;
    if (count > kStackItems) {
        heapWork.reset(new T[size_t(count)]);
        work = heapWork.get();
    }
    T* from = items;
    T* to = work;
    for (int32_t width = 1; width < count; width *= 2) {
        for (int32_t start = 0; start < count; start += 2 * width) {
            int32_t mid = std::min(start + width, count);
            int32_t end = std::min(start + 2 * width, count);
            int32_t i = start, j = mid, k = start;
            // The right item is taken only when it strictly goes first, so on a tie the left one
            // wins. This is what makes the sort stable.
            while (i < mid && j < end)
                to[k++] = goesFirst(from[j], from[i]) ? from[j++] : from[i++];
            while (i < mid)
                to[k++] = from[i++];
            while (j < end)
                to[k++] = from[j++];
        }
        std::swap(from, to);
    }
    // After an odd number of passes the result lies in the work array. Two items need one pass and
    // are copied back; three items need two passes and are already in place.
    if (from != items)
        std::copy(from, from + count, items);
}

}  // namespace

const char* GetEnvelopePointTypeName(int32_t type)
{
    return type >= 0 && type < EnvelopePointTypeCount ? kTypeNames[type] : nullptr;
}

// Here a comes from the left run and b from the right. Positions within 1e-10 tie, and b then
// overtakes a only if b has both fixed bits and a does not; returning true for equal points would
// break stability.
bool EnvelopePointGoesFirst(const EnvelopePoint& b, const EnvelopePoint& a)
{
    double d = a.x - b.x;
    if (d < -1e-10)
        return false;
    if (d > 1e-10)
        return true;
    if (a.Has(kBothFixed))
        return false;
    return b.Has(kBothFixed);
}

void SortEnvelopePointCopies(EnvelopePoint* points, int32_t count)
{
    MergeSort(points, count,
              [](const EnvelopePoint& b, const EnvelopePoint& a) { return EnvelopePointGoesFirst(b, a); });
}

// ---------------------------------------------------------------------------------------
// EnvelopePoint
// ---------------------------------------------------------------------------------------

double EnvelopePoint::GetRepeatCount() const
{
    double n = c * c * 64.0;
    if (Flags & IntegralCurvature)
        return std::max(std::floor(n + 0.5), 1.0);
    return std::max(n, 0.5);
}

void EnvelopePoint::CopyShapeFrom(const EnvelopePoint& other)
{
    constexpr uint8_t kShapeBits = LockSides | Proportional | IntegralCurvature;
    Type = other.Type;
    SmoothingType = other.SmoothingType;
    // Bits outside the mask, such as FixedX and Selected, stay as they were on this point. The
    // values c, cx, SmoothX1 and SmoothX2 are not copied either.
    Flags = uint8_t((Flags & ~kShapeBits) | (other.Flags & kShapeBits));
}

YString EnvelopePoint::GetCurveText() const
{
    static const char* const kOne[] = {"1 stair", "1 pulse", "1 tooth", "1 triangle", "1 wave"};
    static const char* const kMany[] = {" stairs", " pulses", " teeth", " triangles", " waves"};
    switch (Type) {
    case EnvelopeMode1:
    case EnvelopeMode2:
    case EnvelopeMode3:
    case EnvelopeDouble1:
    case EnvelopeDouble2: {
        YString text = YString::FromInteger(RoundHalfEven(c * 100.0));
        text.Append(YString("%"));
        return text;
    }
    case EnvelopeFree1: {
        YString text = YString::FromInteger(RoundHalfEven(cx * 100.0));
        text.Append(YString("% x "));
        text.Append(YString::FromInteger(RoundHalfEven(c * 100.0)));
        text.Append(YString("%"));
        return text;
    }
    case EnvelopeStairs:
    case EnvelopePulses:
    case EnvelopeSaw:
    case EnvelopeTriangles:
    case EnvelopeSines: {
        int64_t r = RoundHalfEven(GetRepeatCount());
        // The periodic types must stay consecutive from EnvelopeStairs on, in the same order as
        // both word tables.
        int32_t k = Type - EnvelopeStairs;
        // A count can round to 0: with c = 0 and no IntegralCurvature it is 0.5, whose even
        // neighbour is 0. That also reads as one.
        if (r < 2)
            return YString::FromLatin1(kOne[k]);
        YString text = YString::FromInteger(r);
        text.Append(YString::FromLatin1(kMany[k]));
        return text;
    }
    default: return YString();
    }
}

// ---------------------------------------------------------------------------------------
// YEnvelope
// ---------------------------------------------------------------------------------------

YEnvelope::YEnvelope()
{
    uint32_t seed = FrameworkRandom::DrawUInt32();
    // All 32 bits set would convert to -1, the value the counter must not take, so that draw
    // becomes 0.
    ChangeCounter = seed == 0xFFFFFFFFu ? 0 : static_cast<int32_t>(seed);
}

YEnvelope::~YEnvelope()
{
    DeleteAllPoints();
    m_points.Release();
}

int32_t YEnvelope::InsertPoint(int32_t index, const EnvelopePoint& point)
{
    // The copy stays owned here until the array has taken the pointer, so it is freed if InsertAt
    // throws.
    auto owned = std::make_unique<EnvelopePoint>(point);
    int32_t at = m_points.InsertAt(index, owned.get());
    owned.release();
    return at;
}

void YEnvelope::RemovePoint(int32_t index)
{
    if (index < 0 || index >= m_points.count)
        return;
    // The point is deleted first, because RemoveAt closes the gap and the pointer at this index is
    // then lost.
    delete m_points[index];
    m_points.RemoveAt(index);
}

void YEnvelope::DeleteAllPoints()
{
    for (EnvelopePoint* p : m_points)
        delete p;
    m_points.count = 0;
}

void YEnvelope::BumpChangeCounter()
{
    // Unsigned arithmetic: the step past 2147483647 wraps to -2147483648 without overflow.
    ChangeCounter = ChangeCounter >= 0 ? static_cast<int32_t>(static_cast<uint32_t>(ChangeCounter) + 1u) : 0;
}

void YEnvelope::RefreshPointCache()
{
    // Only the first 32 points fit. Slots beyond the point count keep their earlier contents, so a
    // reader must go by the count as well.
    int32_t n = std::min(m_points.count, PointCacheSize);
    for (int32_t i = 0; i < n; ++i)
        PointCache[i] = *m_points[i];
}

// The end points take MinX and MaxX as they are now, so a new range has to be set before the call.
// The y values are stored without clamping.
void YEnvelope::Reset(double startY, double endY)
{
    DeleteAllPoints();
    BumpChangeCounter();
    EnvelopePoint first(MinX, startY);
    first.Flags = EnvelopePoint::EndPointFlags;
    EnvelopePoint last(MaxX, endY);
    last.Flags = EnvelopePoint::EndPointFlags;
    AppendPoint(first);
    AppendPoint(last);
    RefreshPointCache();
    BumpChangeCounter();
}

void YEnvelope::Assign(const YEnvelope& other)
{
    // Without this check, assigning an envelope to itself would delete the points it is about to
    // copy.
    if (this == &other)
        return;
    DeleteAllPoints();
    for (int32_t i = 0; i < other.GetPointCount(); ++i)
        AppendPoint(other.GetPoint(i));
    Mode = other.Mode;
    MinX = other.MinX;
    MaxX = other.MaxX;
    MinY = other.MinY;
    MaxY = other.MaxY;
    FillLevel = other.FillLevel;
    OverrideUnitsX = other.OverrideUnitsX;
    OverrideUnitsY = other.OverrideUnitsY;
    SnapToGridX = other.SnapToGridX;
    SnapToGridY = other.SnapToGridY;
    ShowEnvPoints = other.ShowEnvPoints;
    SetOption(StoreRanges, other.HasOption(StoreRanges));
    SetOption(CacheByHash, false);
    // The cache is taken over from the source, not rebuilt from the copied points, so it is
    // exactly as current as the source's cache.
    std::copy(std::begin(other.PointCache), std::end(other.PointCache), PointCache);
    Assignable = true;
    BumpChangeCounter();
}

uint64_t YEnvelope::HashX() const
{
    uint64_t h = 0;
    for (int32_t i = 0; i < m_points.count; ++i) {
        const EnvelopePoint* p = m_points[i];
        uint64_t bits;
        std::memcpy(&bits, &p->x, sizeof bits);
        // The subtraction makes the result depend on the order of the points; XOR alone would give
        // the same value for any order. Unsigned wraparound is intended.
        h = (h - 4886718345ULL) ^ bits;
    }
    return h;
}

void YEnvelope::Validate()
{
    bool byHash = HasOption(CacheByHash);
    // Taken before any point moves, for comparison with the hash at the end.
    uint64_t before = byHash ? HashX() : 0;
    bool broken = false;
    // Every x goes through the same clamp, so a range stored the wrong way round (MinX above
    // MaxX) leaves all points on MinX, in order, rather than each pass on another end.
    const auto clampX = [this](double x) { return std::max(MinX, std::min(MaxX, x)); };
    for (int32_t i = 0; i < m_points.count; ++i) {
        EnvelopePoint& p = *m_points[i];
        // The left neighbour has already been clamped when the order is tested below. A NaN
        // coordinate ends on the upper limit, because std::min returns its first argument when the
        // comparison is false.
        p.x = clampX(p.x);
        p.y = std::max(MinY, std::min(MaxY, p.y));
        if (i > 0 && p.x < m_points[i - 1]->x)
            broken = true;
    }
    // Free points out of order between the same two pinned points are sorted before the pushes:
    // pushing first would pile them onto one x. A free point stays on its side of a pinned one.
    if (broken)
        SortFreeRuns();
    int32_t n = m_points.count;
    if (n >= 2 && Mode != ModeBells) {
        // The forward pass enforces the lower bound from the left neighbour: a free point at 0.4
        // after a pinned 0.5 moves to 0.5 + 1e-10.
        for (int32_t i = 1; i < n; ++i) {
            EnvelopePoint& p = *m_points[i];
            if (p.IsPinnedX())
                continue;
            const EnvelopePoint& left = *m_points[i - 1];
            // The range comes first: beside a pinned point at its end there is no room for a gap.
            p.x = clampX(std::max(p.x, left.IsPinnedX() ? left.x + 1e-10 : left.x));
        }
        // The backward pass has the last word. A free 0.2 between pinned 0.7 and 0.3 is first
        // pushed just above 0.7, then pulled to 0.3 - 1e-10.
        for (int32_t i = n - 2; i >= 0; --i) {
            EnvelopePoint& p = *m_points[i];
            if (p.IsPinnedX())
                continue;
            const EnvelopePoint& right = *m_points[i + 1];
            p.x = clampX(std::min(p.x, right.IsPinnedX() ? right.x - 1e-10 : right.x));
        }
    }
    // The pushes never move pinned points, so pinned points that were out of order are put right
    // only here.
    if (broken)
        SortPoints();
    // Only x is hashed, so clamping y alone does not trigger this refresh.
    if (byHash && HashX() != before)
        RefreshPointCache();
}

void YEnvelope::Update()
{
    // Validation comes first so that the cache receives the final positions.
    Validate();
    RefreshPointCache();
    BumpChangeCounter();
}

void YEnvelope::SortPoints()
{
    MergeSort(m_points.data, m_points.count,
              [](const EnvelopePoint* b, const EnvelopePoint* a) { return EnvelopePointGoesFirst(*b, *a); });
}

void YEnvelope::SortFreeRuns()
{
    auto before = [](const EnvelopePoint* b, const EnvelopePoint* a) { return EnvelopePointGoesFirst(*b, *a); };
    int32_t start = 0;
    // The loop runs one step past the last point to close a trailing run. For pinned, free 0.7,
    // free 0.3, pinned, the run starts at 1 and ends before 3, and only those two are swapped.
    for (int32_t i = 0; i <= m_points.count; ++i) {
        if (i < m_points.count && !m_points[i]->IsPinnedX())
            continue;
        MergeSort(m_points.data + start, i - start, before);
        start = i + 1;
    }
}

void YEnvelope::ShrinkPointArray()
{
    // Truncate refits the capacity to the next power of two once it reaches four times the count.
    m_points.Truncate(m_points.count);
}

void YEnvelope::RemoveCoincidentPoints()
{
    int32_t kept = 0;
    for (int32_t i = 0; i < m_points.count; ++i) {
        EnvelopePoint* p = m_points[i];
        if (kept > 0) {
            // The comparison is with the last kept point, not the last one seen. At equal y,
            // points at 0, 0.6e-10 and 1.2e-10 lose only the second one.
            const EnvelopePoint& left = *m_points[kept - 1];
            if (std::fabs(p->x - left.x) < 1e-10 && std::fabs(p->y - left.y) < 1e-10) {
                delete p;
                continue;
            }
        }
        m_points[kept++] = p;
    }
    m_points.count = kept;
    ShrinkPointArray();
}

// Like RemoveCoincidentPoints, but a repeat survives if its FixedX or FixedY bit differs from the
// last kept point. Flags none, FixedX, FixedX, none at one spot leave three points: only the
// second FixedX goes.
void YEnvelope::RemoveLoadedCoincidentPoints()
{
    auto coincide = [](const EnvelopePoint& u, const EnvelopePoint& w) {
        return std::fabs(u.x - w.x) < 1e-10 && std::fabs(u.y - w.y) < 1e-10;
    };
    int32_t kept = 0;
    int32_t i = 0;
    while (i < m_points.count) {
        EnvelopePoint* u = m_points[i];
        m_points[kept++] = u;
        int32_t j = i + 1;
        while (j < m_points.count && coincide(*u, *m_points[j])) {
            EnvelopePoint* w = m_points[j];
            bool fixedXDiffers = ((u->Flags ^ w->Flags) & EnvelopePoint::FixedX) != 0;
            bool fixedYDiffers = ((u->Flags ^ w->Flags) & EnvelopePoint::FixedY) != 0;
            if (fixedXDiffers || fixedYDiffers) {
                m_points[kept++] = w;
                u = w;
            } else {
                delete w;
            }
            ++j;
        }
        i = j;
    }
    m_points.count = kept;
    ShrinkPointArray();
}

// The results -1 and the count are not valid indices, so callers must test for them. With points
// at 0, 0.5 and 1, x = 0.5 gives 1 but x = 1 gives 3.
int32_t YEnvelope::FindSpan(double x) const
{
    for (int32_t i = 0; i < m_points.count; ++i)
        if (m_points[i]->x > x)
            return i - 1;
    return m_points.count;
}

int32_t YEnvelope::CountSelected() const
{
    int32_t n = 0;
    for (int32_t i = 0; i < m_points.count; ++i)
        n += (m_points[i]->Flags & EnvelopePoint::Selected) ? 1 : 0;
    return n;
}

void YEnvelope::SelectAll()
{
    for (EnvelopePoint* p : m_points)
        p->Flags |= EnvelopePoint::Selected;
}

void YEnvelope::DeselectAll()
{
    for (EnvelopePoint* p : m_points)
        p->Flags &= uint8_t(~EnvelopePoint::Selected);
}

void YEnvelope::GetSmoothingRange(int32_t index, double& left, double& right) const
{
    int32_t n = m_points.count;
    double x = m_points[index]->x;
    // Bells ignore their neighbours: each side reaches a fifth of the whole x range.
    if (Mode == ModeBells) {
        double w = 0.2 * (MaxX - MinX);
        left = x - w;
        right = x + w;
        return;
    }
    bool hasPrevious = index > 0;
    bool hasNext = index < n - 1;
    double previous = hasPrevious ? m_points[index - 1]->x : 0;
    double next = hasNext ? m_points[index + 1]->x : 0;
    if (m_points[index]->Flags & EnvelopePoint::Proportional) {
        // Starts beyond any ordinary gap, so the smaller existing half gap wins. For 0.2 between 0
        // and 1 that is 0.1, giving 0.1 to 0.3.
        double w = 1.7e308;
        if (hasPrevious)
            w = std::min(w, (x - previous) / 2);
        if (hasNext)
            w = std::min(w, (next - x) / 2);
        left = x - w;
        right = x + w;
        return;
    }
    left = hasPrevious ? (previous + x) / 2 : x;
    right = hasNext ? (next + x) / 2 : x;
    // An end point mirrors the side that has a neighbour, so the range may leave MinX..MaxX: with
    // points at 0 and 0.2 the first reaches from -0.1 to 0.1.
    if (!hasPrevious)
        left = x - (right - x);
    if (!hasNext)
        right = x + (x - left);
}
