// Fuzzes the message formatter and the format-directed scanner with arbitrary formats, texts
// and arguments, and the number, date and colour texts built on them.
//
// Input: byte 0 flags (bit 0: format and text are UTF-8, else one character per byte), byte 1
// the format's length, byte 2 the text's length, then the format, the text, and the rest as a
// stream of arguments (a kind byte and its payload each).
//
// Checks (abort on a mismatch), each a property the formatter and the scanner promise together:
// - an int64 written by "{0}", "{0x}", "{0:020}" or "{0x;016}" scans back by the same format;
// - two int32 written by "{0},{1}" and four by "{0:02}:{1:02}:{2:02}.{3}" scan back;
// - a double written with 17 significant digits ("{0.17}") scans back to the same bits;
// - a date with fields in range written by YDateTime::ToText parses back;
// - ColorToHex then HexToColor gives the colour back;
// - IsNewerVersion is never true both ways.
// Anything else only has to run without a crash or a sanitizer report; the one exception the
// formatter and the scanner may throw is the unclosed placeholder.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Utf8.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "text/Colours.h"
#include "text/DateTimeParse.h"
#include "text/FormatScanner.h"
#include "text/NumberText.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool Empty() const { return pos >= size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    template <class T>
    T Raw()
    {
        T value{};
        uint8_t bytes[sizeof(T)] = {};
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = Byte();
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    YString Text(size_t n, bool utf8)
    {
        if (n > size - pos)
            n = size - pos;
        const uint8_t* p = data + pos;
        pos += n;
        return utf8 ? DecodeUTF8(p, static_cast<int64_t>(n))
                    : YString::FromLatin1(reinterpret_cast<const char*>(p), static_cast<int32_t>(n));
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

bool IsFormatError(const YException& e)
{
    return e.message == UnclosedPlaceholderMessage() && e.code == 0;
}

void FormatArbitrary(const YString& format, Input& in, bool utf8)
{
    try {
        YFormatter formatter(format);
        for (int32_t i = 0; i < 40 && !in.Empty(); ++i) {
            switch (in.Byte() % 7) {
            case 0: formatter.Substitute(in.Text(in.Byte() % 16, utf8)); break;
            case 1: formatter.Arg(in.Raw<char16_t>()); break;
            case 2: formatter.Arg(in.Raw<int64_t>()); break;
            case 3: formatter.Arg(in.Raw<uint64_t>()); break;
            case 4: {
                const int64_t value = in.Raw<int64_t>();
                formatter.Arg(value, 2 + in.Byte() % 15);
                break;
            }
            case 5: formatter.Arg(in.Raw<double>()); break;
            default: formatter.Arg(static_cast<int32_t>(in.Raw<int16_t>())); break;
            }
        }
        (void)formatter.Result().Length();
    } catch (const YException& e) {
        Check(IsFormatError(e), "formatter threw another exception");
    }
}

void ScanArbitrary(const YString& format, const YString& text, Input& in)
{
    try {
        YFormatScanner scanner(format, text);
        Check(scanner.GetPlaceholderCount() >= 0, "placeholder count");
        for (int32_t i = 0; i < 34; ++i) {
            switch (in.Byte() % 6) {
            case 0: {
                int64_t v = 0;
                scanner.Get(v);
                break;
            }
            case 1: {
                int32_t v = 0;
                scanner.Get(v);
                break;
            }
            case 2: {
                int16_t v = 0;
                scanner.Get(v);
                break;
            }
            case 3: {
                int8_t v = 0;
                scanner.Get(v);
                break;
            }
            case 4: {
                double v = 0;
                scanner.Get(v);
                break;
            }
            default: {
                float v = 0;
                scanner.Get(v);
                break;
            }
            }
        }
    } catch (const YException& e) {
        Check(IsFormatError(e), "scanner threw another exception");
    }
}

void CheckIntegerRoundTrips(Input& in)
{
    static const char* const formats[] = {"{0}", "{0x}", "{0:020}", "{0x;016}"};
    const int64_t value = in.Raw<int64_t>();
    const YString format = YString::FromLiteral(formats[in.Byte() % 4]);
    YFormatter formatter(format);
    formatter.Arg(value);
    int64_t back = ~value;
    YFormatScanner(format, formatter.Result()).Get(back);
    Check(back == value, "int64 round trip");

    const int32_t a = in.Raw<int32_t>();
    const int32_t b = in.Raw<int32_t>();
    int32_t a2 = ~a, b2 = ~b;
    YFormatScanner(YString("{0},{1}"), FormatText(YString("{0},{1}"), a, b)).Get(a2).Get(b2);
    Check(a2 == a && b2 == b, "two int32 round trip");

    int32_t t[4];
    for (int32_t& x : t)
        x = in.Raw<int32_t>();
    const YString timeFormat("{0:02}:{1:02}:{2:02}.{3}");
    int32_t r[4] = {~t[0], ~t[1], ~t[2], ~t[3]};
    YFormatScanner(timeFormat, FormatText(timeFormat, t[0], t[1], t[2], t[3])).Get(r[0]).Get(r[1]).Get(r[2]).Get(r[3]);
    Check(std::memcmp(r, t, sizeof t) == 0, "time fields round trip");
}

void CheckDoubleRoundTrip(Input& in)
{
    const double value = in.Raw<double>();
    double back = 1.0;
    YFormatScanner(YString("{0}"), FormatText(YString("{0.17}"), value)).Get(back);
    if (std::isnan(value))
        Check(std::isnan(back), "NaN round trip");
    else
        Check(std::memcmp(&back, &value, sizeof value) == 0, "double round trip");
}

void CheckDateRoundTrip(Input& in)
{
    YDateTime v(static_cast<int16_t>(in.Raw<uint16_t>() % 10000), static_cast<uint8_t>(1 + in.Byte() % 12),
                static_cast<int8_t>(1 + in.Byte() % 31), static_cast<int8_t>(in.Byte() % 24),
                static_cast<int8_t>(in.Byte() % 60), static_cast<int8_t>(in.Byte() % 60));
    const YDateTime back = ParseDateTime(v.ToText());
    Check(back.year == v.year && back.month == v.month && back.day == v.day && back.hour == v.hour &&
              back.minute == v.minute && back.second == v.second && back.microsecond == 0,
          "date round trip");
}

void CheckTexts(const YString& format, const YString& text, Input& in)
{
    const uint32_t color = in.Raw<uint32_t>();
    Check(HexToColor(ColorToHex(color)) == color, "colour hex round trip");
    uint8_t h, s, v;
    RGBToHSV(color, h, s, v);
    uint32_t rgb = color;
    HSVToRGB(rgb, h, s, v);
    Check((rgb >> 24) == (color >> 24), "HSVToRGB keeps alpha");
    uint32_t pixel = in.Raw<uint32_t>();
    const uint32_t before = pixel;
    AdjustColorHSV(pixel, color, (h & 1) != 0, (h & 2) != 0, static_cast<int32_t>(s % 4));
    Check((pixel >> 24) == (before >> 24), "AdjustColorHSV keeps the pixel's alpha");
    (void)HexToColor(text);

    Check(!(IsNewerVersion(format, text) && IsNewerVersion(text, format)), "IsNewerVersion both ways");
    Check(!IsNewerVersion(text, text), "IsNewerVersion of itself");

    (void)ParseDouble(text);
    (void)ParseFrequency(text);
    YDateTime date;
    try {
        ParseDateTime(date, text);
    } catch (const YException& e) {
        Check(e.message == YString("Invalid datetime format."), "date parse threw another exception");
    }

    const double x = in.Raw<double>();
    const int64_t n = in.Raw<int64_t>();
    (void)FormatLevel(x);
    (void)FormatFrequency(x);
    (void)FormatPitch(x);
    (void)FormatPan(x);
    (void)FormatPhase(x);
    (void)FormatPercent(x);
    (void)FormatTimeMs(x);
    (void)FormatByteSize(n);
    (void)FormatDuration(n);
    (void)FormatMilliseconds(static_cast<int32_t>(n), (n & 1) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const uint8_t flags = in.Byte();
    const bool utf8 = (flags & 1) != 0;
    const size_t formatLength = in.Byte();
    const size_t textLength = in.Byte();
    const YString format = in.Text(formatLength, utf8);
    const YString text = in.Text(textLength, utf8);

    FormatArbitrary(format, in, utf8);
    ScanArbitrary(format, text, in);
    CheckIntegerRoundTrips(in);
    CheckDoubleRoundTrip(in);
    CheckDateRoundTrip(in);
    CheckTexts(format, text, in);
    return 0;
}
