// The 26 blend rules, both forms, against a reference written from the rules' formulas one
// channel at a time, plus the worked values of the rules.
#include "graphics/software/BlendRules.h"

#include "core/KeywordSwitch.h"
#include "text/Colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

namespace {

// Channel i counts from the low byte: 0 blue, 1 green, 2 red, 3 alpha. Signed, so that differences
// such as d - 127 in Reference may go below zero.
int B(YColor c, int i)
{
    return int((c >> (8 * i)) & 0xFF);
}

// Takes the high byte first, the reverse of B's numbering, hence out[2], out[1], out[0] in the
// calls. Nothing is masked: a value outside 0 .. 255 would spill into its neighbour.
YColor Pack(int a, int r, int g, int b)
{
    return (YColor(a) << 24) | (YColor(r) << 16) | (YColor(g) << 8) | YColor(b);
}

// Reference: the pixel after painting colour src with effective alpha a in the mode.
YColor Reference(int mode, YColor dst, YColor src, int a)
{
    const int da = int(dst >> 24);
    // The ends are exact: a = 0 gives dst back whole and a = 255 gives r, where the shift would
    // lose one: 255 * 255 >> 8 is 254. The alpha byte stays that of dst.
    auto mix = [&](const int r[3]) {
        if (a == 0)
            return dst;
        int out[3];
        for (int i = 0; i < 3; ++i)
            out[i] = a == 255 ? r[i] : (r[i] * a + B(dst, i) * (255 - a)) >> 8;
        return Pack(da, out[2], out[1], out[0]);
    };
    // r collects results that still have to go through mix; out, further down, collects those of
    // modes whose formula already contains a.
    int r[3] = {0, 0, 0};
    // Modes 8 and 9 take v, the largest channel of dst, in place of the converted vd. The alpha
    // byte of c plays no part, since just its three colour channels are copied to r.
    auto hsv = [&](int which) {
        uint8_t hd, sd, vd, hs, ss, vs;
        RGBToHSV(dst, hd, sd, vd);
        RGBToHSV(src, hs, ss, vs);
        const uint8_t v = uint8_t(std::max({B(dst, 0), B(dst, 1), B(dst, 2)}));
        YColor c = 0;
        switch (which) {
        case 7: HSVToRGB(c, hs, sd, vd); break;
        case 8: HSVToRGB(c, hs, ss, v); break;
        case 9: HSVToRGB(c, hs, uint8_t(((ss + 1) * sd) >> 8), v); break;
        case 10: HSVToRGB(c, hd, ss, vd); break;
        default: HSVToRGB(c, hd, sd, vs); break;
        }
        for (int i = 0; i < 3; ++i)
            r[i] = B(c, i);
    };
    if (mode >= 7 && mode <= 11) {
        hsv(mode);
        return mix(r);
    }
    const int smax = std::max({B(src, 0), B(src, 1), B(src, 2)});
    const int dmax = std::max({B(dst, 0), B(dst, 1), B(dst, 2)});
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const int s = B(src, i), d = B(dst, i);
        const int scr = 255 - (((255 - s) * (256 - d)) >> 8);
        const int mod = ((d + 1) * s) >> 8;
        switch (mode) {
        case 1:
        case 13: r[i] = s; break;
        // Shifting by 7 and clearing the low bit equals 2 * (x >> 8) in the rule under test. With
        // s = 200 and d = 100: 101 * 200 = 20200, >> 7 is 157, cleared to 156.
        case 2: r[i] = d < 128 ? (((d + 1) * s) >> 7) & ~1 : 255 - (((255 - s) * (512 - 2 * d)) >> 8); break;
        case 3: r[i] = mod; break;
        case 4: r[i] = scr; break;
        // The ends pick one side directly: at d = 255 scr is 255, but the weighted form would give
        // 254.
        case 5: r[i] = d == 255 ? scr : d == 0 ? mod : (scr * d + mod * (255 - d)) >> 8; break;
        case 6: r[i] = d == 0 ? scr : d == 255 ? mod : (scr * (255 - d) + mod * d) >> 8; break;
        case 14: r[i] = 255 - d; break;
        case 15: out[i] = std::min(d + (((s + 1) * a) >> 8), 255); break;
        case 16: out[i] = std::max(d - (((s + 1) * a) >> 8), 0); break;
        case 17: r[i] = (s + d) >> 1; break;
        case 18: r[i] = std::min(s, d); break;
        case 19: r[i] = std::max(s, d); break;
        case 20: {
            // Channels 200, 100, 50 with smax = 255 and a = 128: n = min(200 + 128, 255) = 255,
            // and d * n / dmax gives 255, 127, 63, which keeps their ratios. A black pixel has no
            // ratio and takes n in each channel.
            const int n = std::min(dmax + (((smax + 1) * a) >> 8), 255);
            out[i] = dmax == 0 ? n : d * n / dmax;
            break;
        }
        case 21: {
            const int n = std::max(dmax - (((256 - smax) * a) >> 8), 0);
            out[i] = dmax == 0 ? n : d * n / dmax;
            break;
        }
        case 22: r[i] = std::max(s - d, 0); break;
        // For s = 0 and d = 130: 4335 * 3 / 255 = 51, and 51 + 127 = 178. The division truncates
        // toward zero on both sides of 127.
        case 23: r[i] = std::clamp((4335 - 16 * s) * (d - 127) / 255, -127, 128) + 127; break;
        case 24: r[i] = (d - 127) * s / 255 + 127; break;
        case 25: {
            // k reaches 255 only when s and a are both 255, and then 255 - k would divide by zero.
            const int k = ((s + 1) * a) >> 8;
            out[i] = k == 255 ? 255 : std::min(d * 255 / (255 - k), 255);
            break;
        }
        case 26: {
            const int k = ((256 - s) * a) >> 8;
            out[i] = k == 255 ? 0 : std::clamp((d - k) * 255 / (255 - k), 0, 255);
            break;
        }
        default: break;
        }
    }
    switch (mode) {
    case 12: return (src & 0xFFFFFF) | (YColor(a) << 24);
    case 13: {
        // A pixel of alpha 0 takes the source colour unmixed with a as its alpha, so its colour
        // bytes change even when a = 0.
        if (da == 0)
            return (src & 0xFFFFFF) | (YColor(a) << 24);
        const YColor m = mix(r);
        return (m & 0xFFFFFF) | (YColor(std::min(da + a, 255)) << 24);
    }
    case 17:
        if (da == 0)
            return (src & 0xFFFFFF) | (YColor(a) << 24);
        return mix(r);
    // These six have used a inside the loop, and mix would weigh them twice. At a = 0 each formula
    // already gives d back.
    case 15:
    case 16:
    case 20:
    case 21:
    case 25:
    case 26: return Pack(da, out[2], out[1], out[0]);
    default: return mode >= 1 && mode <= 26 ? mix(r) : dst;
    }
}

// One pixel painted through both forms of mode M.
struct FormResults {
    YColor paint;
    YColor blend;
};

// Runs both forms from the same dst, which is written back before the second. The sample is a copy
// because BlendSourcePixel overwrites its alpha byte. Both form a from the colour's alpha and the
// same weight, so their results must agree.
template <BlendMode M>
FormResults PaintBoth(YColor dst, YColor colour, uint8_t weight)
{
    YBitmap target(1, 1);
    target.At(0, 0) = dst;
    PaintPixel<M>(colour, target, 0, 0, weight);
    FormResults out{target.At(0, 0), 0};
    target.At(0, 0) = dst;
    YColor sample = colour;
    BlendSourcePixel<M>((YColor(weight) << 24) | 0xFFFFFF, target, 0, 0, &sample);
    out.blend = target.At(0, 0);
    return out;
}

// out starts as dst, so a mode for which DispatchBlendMode calls nothing reports an untouched
// pixel in both forms.
FormResults PaintBothMode(BlendMode mode, YColor dst, YColor colour, uint8_t weight)
{
    FormResults out{dst, dst};
    DispatchBlendMode(mode, [&](auto rule) { out = PaintBoth<decltype(rule)::mode>(dst, colour, weight); });
    return out;
}

TEST(BlendRules, TheModeTableKeepsTheStoredNumbersAndNames)
{
    // Style files name a mode by its keyword and store its number: the table must agree with both.
    struct Entry {
        int32_t number;
        BlendMode mode;
        const char* name;
    };
    const Entry entries[] = {
#define DRAWING_BLEND_MODE(Number, Name) {Number, BlendMode::Name, #Name},
#include "core/BlendModes.def"
    };
    ASSERT_EQ(std::size(entries), size_t(BlendModeCount));
    EXPECT_STREQ(BlendModeNames[0], "None");
    for (size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(entries[i].name);
        EXPECT_EQ(entries[i].number, int32_t(i) + 1);
        EXPECT_EQ(BlendModeNumber(entries[i].mode), entries[i].number);
        EXPECT_EQ(BlendModeFromNumber(entries[i].number), entries[i].mode);
        // DrawingBlendModes is indexed from zero, BlendModeNames by the mode number, where entry 0
        // is None.
        EXPECT_EQ(DrawingBlendModes[i], entries[i].mode);
        EXPECT_STREQ(BlendModeNames[entries[i].number], entries[i].name);
        EXPECT_EQ(BlendModeKeywords.Find(YString::FromLatin1(entries[i].name)), entries[i].number);
    }
}

TEST(BlendRules, EveryModeMatchesTheReferenceInBothForms)
{
    static const uint8_t forced[] = {0, 1, 127, 128, 254, 255};
    std::mt19937 random(20);
    for (int mode = 1; mode <= 26; ++mode) {
        int failures = 0;
        for (int n = 0; n < 20000 && failures < 5; ++n) {
            // Bytes 0 to 3 are dst, 4 to 7 the colour, 8 the weight. The first 1080 rounds run 20
            // times through the 54 pairs of position and forced value: n = 13 puts forced[1] into
            // byte 2. Later about one round in three gets a forced byte at a random place.
            uint8_t bytes[9];
            for (auto& b : bytes)
                b = uint8_t(random());
            // Forced bytes sweep every position in turn.
            if (n < 9 * 6 * 20)
                bytes[(n / 6) % 9] = forced[n % 6];
            else if (random() % 3 == 0)
                bytes[random() % 9] = forced[random() % 6];
            const YColor dst = Pack(bytes[0], bytes[1], bytes[2], bytes[3]);
            const YColor colour = Pack(bytes[4], bytes[5], bytes[6], bytes[7]);
            const uint8_t w = bytes[8];
            const int a = ((bytes[4] + 1) * w) >> 8;
            const YColor expected = Reference(mode, dst, colour, a);
            const FormResults got = PaintBothMode(BlendModeFromNumber(mode), dst, colour, w);
            if (got.paint != expected || got.blend != expected) {
                ++failures;
                ADD_FAILURE() << "mode " << mode << std::hex << " dst " << dst << " colour " << colour << " w "
                              << int(w) << ": expected " << expected << " paint " << got.paint << " blend "
                              << got.blend;
            }
        }
    }
}

TEST(BlendRules, ModesOutsideOneToTwentySixLeaveThePixel)
{
    for (int32_t number : {-1, 0, 27, 30}) {
        const BlendMode mode = BlendModeFromNumber(number);
        const FormResults got = PaintBothMode(mode, 0x80102030, 0xFFFFFFFF, 255);
        EXPECT_EQ(got.paint, 0x80102030u) << number;
        EXPECT_EQ(got.blend, 0x80102030u) << number;
    }
}

struct WorkedCase {
    int mode;
    YColor dst;
    YColor colour;
    uint8_t coverage;
    YColor expected;
};

TEST(BlendRules, WorkedValues)
{
    const WorkedCase cases[] = {
        {4, 0xFF808080, 0xFF808080, 255, 0xFFC0C0C0},   // Screen 128 on 128: 192
        {2, 0xFF646464, 0xFFC8C8C8, 255, 0xFF9C9C9C},   // Combine 200 on 100: 156
        {2, 0xFFC8C8C8, 0xFF646464, 255, 0xFFBCBCBC},   // Combine 100 on 200: 188
        {3, 0xFFC8C8C8, 0xFF646464, 255, 0xFF4E4E4E},   // Modulate 100 on 200: 78
        {5, 0xFF646464, 0xFFC8C8C8, 255, 0xFF858585},   // ModulateScreen 200 on 100: 133
        {20, 0xFFC86432, 0xFFFFFFFF, 128, 0xFFFF7F3F},  // Lighten: 63, 127, 255
        {23, 0xFF828282, 0xFF000000, 255, 0xFFB2B2B2},  // IncContrast 130: 178
        {23, 0xFF878787, 0xFF000000, 255, 0xFFFFFFFF},  // IncContrast 135: clamped to 255
        {1, 0xFFFFFFFF, 0xFFFFFFFF, 128, 0xFFFEFEFE},   // white over white at a = 128: 254
        {1, 0xFF102030, 0xFFFFFFFF, 0, 0xFF102030},     // a = 0 keeps
        {1, 0xFF102030, 0xFFA0B0C0, 255, 0xFFA0B0C0},   // a = 255 replaces
        {12, 0xFF102030, 0xFFA0B0C0, 0, 0x00A0B0C0},    // Copy at coverage 0 stores alpha 0
        {13, 0x00102030, 0x00A0B0C0, 255, 0x00A0B0C0},  // Overlay on transparent, a = 0
        {13, 0xC8000000, 0x64FFFFFF, 255, 0xFF636363},  // Overlay 200 + 100: alpha 255
        {17, 0x00102030, 0x80A0B0C0, 255, 0x80A0B0C0},  // Average on transparent stores
        {20, 0xFF000000, 0xFFFFFFFF, 255, 0xFFFFFFFF},  // Lighten black by white
        {21, 0xFF000000, 0xFF000000, 255, 0xFF000000},  // Darken black stays black
        {22, 0xFF969696, 0xFF646464, 255, 0xFF000000},  // Difference 100 on 150: 0
        {22, 0xFF646464, 0xFF969696, 255, 0xFF323232},  // Difference 150 on 100: 50
        {24, 0xFF10A0F0, 0xFF000000, 255, 0xFF7F7F7F},  // DecContrast s = 0: 127
        {25, 0xFF10A0F0, 0xFFFFFFFF, 255, 0xFFFFFFFF},  // LightenByContrast white: 255
        {26, 0xFF10A0F0, 0xFF000000, 255, 0xFF000000},  // DarkenByContrast black: 0
    };
    for (const WorkedCase& c : cases) {
        const FormResults got = PaintBothMode(BlendModeFromNumber(c.mode), c.dst, c.colour, c.coverage);
        // Only the paint form is compared here; the random test above holds both forms to the
        // reference.
        EXPECT_EQ(got.paint, c.expected) << "mode " << c.mode << std::hex << " got " << got.paint;
    }
}

// The + 1 lets a full alpha pass the weight unchanged: 256 * 128 >> 8 = 128. The other way round,
// 129 * 255 >> 8 is 128 too, and a zero on either side gives 0.
TEST(BlendRules, EffectiveAlphaEnds)
{
    EXPECT_EQ(blend_detail::EffectiveAlpha(255, 255), 255u);
    EXPECT_EQ(blend_detail::EffectiveAlpha(0, 255), 0u);
    EXPECT_EQ(blend_detail::EffectiveAlpha(255, 0), 0u);
    EXPECT_EQ(blend_detail::EffectiveAlpha(255, 128), 128u);
    EXPECT_EQ(blend_detail::EffectiveAlpha(128, 255), 128u);
}

}  // namespace
