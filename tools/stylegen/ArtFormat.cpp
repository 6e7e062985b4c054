/*
 * Turns the XML text of an image into an ArtDocument held wholly in integers, and works out what a
 * keyframed number is at a given frame. ReadArtFile hands its bytes to ReadArtText, which builds
 * the element tree for ReadArt; that reads the root's attributes and then passes each child to
 * ReadShape. Both go through an Attributes object, which remembers the names that were looked up,
 * so its closing check has to follow the last lookup. Errors are raised by Fail, whose exception
 * ends the reading, so no half-read document is returned.
 */
#include "tools/stylegen/ArtFormat.h"

#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "text/NumberText.h"
#include "text/YElement.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace stylegen {

// Callers rely on this not returning: Attributes::Required, for one, dereferences its pointer
// right after the null check that calls it.
void Fail(const std::string& message)
{
    throw YException(DecodeUTF8(message));
}

namespace {

// Tied to the literal 6 in ParseArtValue: the digit limit and the padding loop there assume this
// same count of digits, so they can only change together.
constexpr int64_t FractionScale = 1000000;  // six fraction digits

// a / b rounded half away from zero (b > 0).
int64_t DivideRounded(int64_t a, int64_t b)
{
    // Integer division cuts toward zero, so half of b is added to the magnitude and the sign put
    // back afterwards. 5 / 2 gives (5 + 1) / 2 = 3 and -5 / 2 gives -3; adding the half to -5
    // directly would give -2.
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// Keeps empty parts: "1::2" gives three parts, "1:" gives two and an empty text gives one.
// ParseArtNumber needs this, since the empty part then fails as a number instead of vanishing. The
// parts are views into the text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Splits at runs of blanks (space, tab, line ends), dropping empty parts.
std::vector<std::string_view> SplitBlanks(std::string_view text)
{
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
        const size_t start = i;
        while (i < text.size() && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
        // Trailing blanks leave start at the end of the text with nothing after it; without this
        // test they would add an empty part.
        if (i > start)
            parts.push_back(text.substr(start, i - start));
    }
    return parts;
}

// The attributes of one element as UTF-8 texts; every name may be used once, and each one that
// the reader never asks for is an error at the end (a misspelt attribute must not pass silently).
class Attributes {
public:
    // Names are stored in lower case, so lookups must be spelt in lower case too, and "Fill"
    // beside "fill" counts as the same attribute given twice.
    Attributes(const YElement& element, std::string where) : where(std::move(where))
    {
        for (const AttributeNode* node = element.firstAttribute; node != nullptr; node = node->nextNode) {
            std::string name = node->key.GetName().ToString().ToUTF8StdString();
            std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::tolower(c)); });
            // The member has to be named through this, because the parameter of the same name
            // hides it and has already been moved from.
            if (!values.emplace(name, node->value.ToText().ToUTF8StdString()).second)
                Fail(this->where + ": attribute \"" + name + "\" given twice");
        }
    }

    // Does not mark the name as used. A caller that accepts the attribute must still fetch it, or
    // CheckAllUsed reports it as unknown.
    bool Has(const std::string& name) const { return values.count(name) != 0; }

    // Looking a name up is what marks it as known to the reader. The pointer leads into the map,
    // which does not change after construction, so it holds as long as this object.
    const std::string* Find(const std::string& name)
    {
        const auto found = values.find(name);
        if (found == values.end())
            return nullptr;
        used.insert(name);
        return &found->second;
    }

    const std::string& Required(const std::string& name)
    {
        const std::string* text = Find(name);
        if (text == nullptr)
            Fail(where + ": attribute \"" + name + "\" is missing");
        return *text;
    }

    ArtNumber Number(const std::string& name) { return ParseArtNumber(Required(name), Name(name)); }

    // The default is taken as it stands, in 1/64 units and not in canvas units: 64 would mean 1.
    ArtNumber NumberOr(const std::string& name, int64_t defaultValue)
    {
        const std::string* text = Find(name);
        return text != nullptr ? ParseArtNumber(*text, Name(name)) : ArtNumber{{defaultValue}};
    }

    // The bounds are whole numbers while the parsed value is in 1/64 units. "32" parses to 2048, a
    // multiple of 64, and gives 32; "32.5" parses to 2080, leaves 32 over and fails. Keyframes
    // fail as well, because ParseArtValue does not accept the ':'.
    int32_t Integer(const std::string& name, int32_t low, int32_t high)
    {
        const std::string& text = Required(name);
        int64_t value = 0;
        if (!ParseArtValue(text, value) || value % 64 != 0 || value / 64 < low || value / 64 > high)
            Fail(Name(name) + ": \"" + text + "\" is not a whole number from " + std::to_string(low) + " to " +
                 std::to_string(high));
        return int32_t(value / 64);
    }

    std::string Name(const std::string& name) const { return where + " attribute \"" + name + "\""; }

    // Call it after the last lookup, since a name not yet asked for counts as unknown. The map is
    // sorted, so the first unknown name in that order is the one reported.
    void CheckAllUsed() const
    {
        for (const auto& [name, text] : values) {
            if (used.count(name) == 0)
                Fail(where + ": unknown attribute \"" + name + "\"");
        }
    }

private:
    std::string where;
    std::map<std::string, std::string> values;
    std::set<std::string> used;
};

// Blanks part the points, so none may stand beside the comma. Each coordinate may have keyframes
// of its own: "4:8,4" moves x from 4 to 8 while y stays at 4. An empty text gives no points;
// ReadShape checks the least count.
std::vector<ArtPoint> ParsePoints(std::string_view text, const std::string& what)
{
    std::vector<ArtPoint> points;
    for (std::string_view pair : SplitBlanks(text)) {
        const std::vector<std::string_view> xy = Split(pair, ',');
        if (xy.size() != 2)
            Fail(what + ": \"" + std::string(pair) + "\" is not a point x,y");
        points.push_back(ArtPoint{ParseArtNumber(xy[0], what), ParseArtNumber(xy[1], what)});
    }
    return points;
}

// The four coordinates may be keyframes, as ':' does not clash with the commas; the colours are
// fixed for all frames. The order of the parts is the member order of ArtGradient.
ArtGradient ParseGradient(std::string_view text, const std::string& what)
{
    const std::vector<std::string_view> parts = Split(text, ',');
    if (parts.size() != 6)
        Fail(what + ": \"" + std::string(text) + "\" is not x0,y0,x1,y1,RRGGBBAA,RRGGBBAA");
    return ArtGradient{ParseArtNumber(parts[0], what), ParseArtNumber(parts[1], what), ParseArtNumber(parts[2], what),
                       ParseArtNumber(parts[3], what), ParseArtColor(parts[4], what),  ParseArtColor(parts[5], what)};
}

// The paint attributes every shape may carry.
void ReadPaint(Attributes& attributes, ArtShape& shape, bool lineRequired)
{
    // After this check at most one of hasFill and hasGradient can become true.
    if (attributes.Has("fill") && attributes.Has("gradient"))
        Fail(attributes.Name("gradient") + ": a shape has either fill or gradient");
    if (const std::string* fill = attributes.Find("fill")) {
        shape.hasFill = true;
        shape.fill = ParseArtColor(*fill, attributes.Name("fill"));
    }
    if (const std::string* gradient = attributes.Find("gradient")) {
        shape.hasGradient = true;
        shape.gradient = ParseGradient(*gradient, attributes.Name("gradient"));
    }
    if (const std::string* outline = attributes.Find("outline")) {
        shape.hasOutline = true;
        shape.outline = ParseArtColor(*outline, attributes.Name("outline"));
    }
    // An outline makes the width mandatory. Without one it is still looked up, so a lone "line" is
    // accepted and not reported as unknown.
    if (shape.hasOutline || lineRequired)
        shape.line = attributes.Number("line");
    else
        shape.line = attributes.NumberOr("line", 0);
}

// Each branch asks only for the attributes of its own kind, so one that belongs to another kind,
// such as "r" on a rect, stays unused and fails in CheckAllUsed at the end.
ArtShape ReadShape(const YElement& element, const std::string& where)
{
    Attributes attributes(element, where);
    ArtShape shape;
    const std::string name = element.GetName().ToUTF8StdString();
    if (element.IsNamed(YString("rect"))) {
        shape.kind = ShapeKind::Rect;
        shape.x = attributes.Number("x");
        shape.y = attributes.Number("y");
        shape.w = attributes.Number("w");
        shape.h = attributes.Number("h");
        shape.corner = attributes.NumberOr("corner", 0);
        if (const std::string* type = attributes.Find("cornertype")) {
            if (*type == "round")
                shape.cornerType = CornerType::Round;
            else if (*type == "cut")
                shape.cornerType = CornerType::Cut;
            else
                Fail(attributes.Name("cornertype") + ": \"" + *type + "\" is neither round nor cut");
        }
        ReadPaint(attributes, shape, false);
    } else if (element.IsNamed(YString("circle"))) {
        shape.kind = ShapeKind::Circle;
        shape.cx = attributes.Number("cx");
        shape.cy = attributes.Number("cy");
        shape.r = attributes.Number("r");
        ReadPaint(attributes, shape, false);
    } else if (element.IsNamed(YString("ellipse")) || element.IsNamed(YString("arc"))) {
        const bool arc = element.IsNamed(YString("arc"));
        shape.kind = arc ? ShapeKind::Arc : ShapeKind::Ellipse;
        shape.cx = attributes.Number("cx");
        shape.cy = attributes.Number("cy");
        shape.rx = attributes.Number("rx");
        shape.ry = attributes.Number("ry");
        if (arc) {
            shape.ax0 = attributes.Number("x0");
            shape.ay0 = attributes.Number("y0");
            shape.ax1 = attributes.Number("x1");
            shape.ay1 = attributes.Number("y1");
        }
        ReadPaint(attributes, shape, false);
    } else if (element.IsNamed(YString("polygon")) || element.IsNamed(YString("polyline"))) {
        const bool polyline = element.IsNamed(YString("polyline"));
        shape.kind = polyline ? ShapeKind::Polyline : ShapeKind::Polygon;
        shape.points = ParsePoints(attributes.Required("points"), attributes.Name("points"));
        // A polyline may consist of a single point; a polygon needs three.
        if (shape.points.size() < (polyline ? 1u : 3u))
            Fail(attributes.Name("points") + ": too few points");
        if (polyline) {
            if (const std::string* cap = attributes.Find("cap")) {
                if (*cap == "round")
                    shape.cap = CapType::Round;
                else if (*cap == "butt")
                    shape.cap = CapType::Butt;
                else
                    Fail(attributes.Name("cap") + ": \"" + *cap + "\" is neither butt nor round");
            }
            // Has to come before ReadPaint, which would read the fill and mark it as used, so that
            // CheckAllUsed would no longer object.
            if (attributes.Has("fill") || attributes.Has("gradient"))
                Fail(where + ": a polyline is drawn with outline and line only");
            ReadPaint(attributes, shape, true);
            if (!shape.hasOutline)
                Fail(where + ": a polyline needs an outline colour");
        } else {
            ReadPaint(attributes, shape, false);
        }
    } else {
        Fail(where + ": unknown shape \"" + name + "\"");
    }
    // A polyline is left out because its branch has already insisted on an outline. A "line" width
    // alone does not count as paint.
    if (shape.kind != ShapeKind::Polyline && !shape.hasFill && !shape.hasGradient && !shape.hasOutline)
        Fail(where + ": the shape has neither fill, gradient nor outline");
    attributes.CheckAllUsed();
    return shape;
}

}  // namespace

// Expects frame to be 0 or more. With the keys 0, 64, 0 and 5 frames there are 2 segments over a
// span of 4: frame 1 has position 2, so index 0 and remainder 2, and gives 0 + 64 * 2 / 4 = 32.
int64_t ArtNumber::At(int32_t frame, int32_t frames) const
{
    const int64_t segments = int64_t(keys.size()) - 1;
    // A single frame would make the span below 0 and the division fail, so it takes the first key.
    // A number without keys, as in members the shape's kind does not use, reads as 0.
    if (segments <= 0 || frames <= 1)
        return keys.empty() ? 0 : keys.front();
    // Frame i lies at i * segments / (frames - 1) along the keys.
    const int64_t position = int64_t(frame) * segments;
    const int64_t span = frames - 1;
    const int64_t index = position / span;
    const int64_t remainder = position % span;
    // The last frame lands exactly on the last key (frame 4 of 5 with 2 segments: 8 / 4 = 2),
    // where there is no next key to interpolate to. Frames beyond it hold that key.
    if (index >= segments)
        return keys.back();
    const int64_t from = keys[size_t(index)];
    const int64_t to = keys[size_t(index + 1)];
    return from + DivideRounded((to - from) * remainder, span);
}

// Writes value only on success. "-12.5" is read as 12 and 500000 millionths, makes 12500000, times
// 64 / 1000000 is 800, and ends as -800. ".5", "5." and "+3" are accepted; an exponent is not.
bool ParseArtValue(std::string_view text, int64_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t whole = 0;
    int32_t wholeDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        whole = whole * 10 + (text[i] - '0');
        // Tested at every digit, so a long run of digits stops here before it can overflow.
        if (whole > MaxArtNumber)
            return false;
        ++i;
        ++wholeDigits;
    }
    int64_t fraction = 0;
    int32_t fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (++fractionDigits > 6)
                return false;
            fraction = fraction * 10 + (text[i] - '0');
            ++i;
        }
    }
    // Refuses leftover characters and texts without a digit, such as "-" or ".".
    if (i != text.size() || wholeDigits + fractionDigits == 0)
        return false;
    // Pads to six digits so that fraction counts millionths: "5" and "50" after the point both
    // become 500000.
    for (int32_t d = fractionDigits; d < 6; ++d)
        fraction *= 10;
    const int64_t millionths = whole * FractionScale + fraction;
    // The test in the loop sees only the whole part; this one catches a fraction on top of the
    // limit, such as 10000.5.
    if (millionths > MaxArtNumber * FractionScale)
        return false;
    const int64_t units = DivideRounded(millionths * 64, FractionScale);
    value = negative ? -units : units;
    return true;
}

// Gives at least one key, because Split returns at least one part: "1:2.5" becomes 64 and 160, and
// an empty text fails.
ArtNumber ParseArtNumber(std::string_view text, const std::string& what)
{
    ArtNumber number;
    for (std::string_view key : Split(text, ':')) {
        int64_t value = 0;
        if (!ParseArtValue(key, value))
            Fail(what + ": \"" + std::string(text) + "\" is not a number (decimals up to 6 fraction digits, at most " +
                 std::to_string(MaxArtNumber) + ", keyframes joined by ':')");
        number.keys.push_back(value);
    }
    return number;
}

ArtColor ParseArtColor(std::string_view text, const std::string& what)
{
    int digits[8];
    bool valid = text.size() == 8;
    // The length is tested first and the loop stops at the first bad digit, so no character past
    // the end is read and digits is used only when all eight are filled. "D06000FF" gives 208, 96,
    // 0, 255.
    for (size_t i = 0; valid && i < 8; ++i) {
        digits[i] = HexDigitValueOrMinusOne(static_cast<unsigned char>(text[i]));
        valid = digits[i] >= 0;
    }
    if (!valid)
        Fail(what + ": \"" + std::string(text) + "\" is not a colour RRGGBBAA");
    return ArtColor{uint8_t(digits[0] * 16 + digits[1]), uint8_t(digits[2] * 16 + digits[3]),
                    uint8_t(digits[4] * 16 + digits[5]), uint8_t(digits[6] * 16 + digits[7])};
}

ArtDocument ReadArt(YElement& root, const std::string& source)
{
    if (!root.IsNamed(YString("art")))
        Fail(source + ": the root element is not \"art\"");
    Attributes attributes(root, source + " <art>");
    ArtDocument document;
    document.width = attributes.Integer("width", 1, MaxCanvasSide);
    document.height = attributes.Integer("height", 1, MaxCanvasSide);
    if (attributes.Has("frames"))
        document.frames = attributes.Integer("frames", 1, MaxFrames);
    const std::string& kind = attributes.Required("kind");
    if (kind == "mask")
        document.kind = ArtKind::Mask;
    else if (kind == "image")
        document.kind = ArtKind::Image;
    else
        Fail(attributes.Name("kind") + ": \"" + kind + "\" is neither mask nor image");
    // Read after the size, frames and kind because the check below compares them. An explicit 0
    // means a plain strip and skips that check.
    if (attributes.Has("knobcompression")) {
        document.knobCompression = attributes.Integer("knobcompression", 0, 2);
        // The style takes a frame to be as tall as the strip is wide.
        if (document.knobCompression != 0 &&
            (document.kind != ArtKind::Image || document.frames < 2 || document.width != document.height))
            Fail(attributes.Name("knobcompression") + ": only an image of two or more square frames is a knob strip");
    }
    attributes.CheckAllUsed();
    // Counts from 1 over all children, whatever their kind, so messages give the shape's place in
    // the document.
    int32_t index = 0;
    for (const YElement* child = root.firstChild; child != nullptr; child = child->nextSibling) {
        ++index;
        const std::string where =
            source + " shape " + std::to_string(index) + " <" + child->GetName().ToUTF8StdString() + ">";
        if (child->HasChildren())
            Fail(where + ": shapes have no children");
        document.shapes.push_back(ReadShape(*child, where));
    }
    return document;
}

ArtDocument ReadArtFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        Fail(path + ": cannot be opened");
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ReadArtText(text, path);
}

ArtDocument ReadArtText(std::string_view xml, const std::string& source)
{
    YElement root;
    try {
        YMemoryStream stream(const_cast<char*>(xml.data()), int64_t(xml.size()));
        root.LoadXML(stream);
    } catch (const YException& error) {
        // Only the loading is inside the try, to put the source in front of the XML reader's
        // message. ReadArt stays outside because its own messages already begin with the source.
        Fail(source + ": " + error.message.ToUTF8StdString());
    }
    return ReadArt(root, source);
}

}  // namespace stylegen
