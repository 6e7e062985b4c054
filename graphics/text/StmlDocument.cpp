/*
 * Turns STML markup into a tree of paragraphs, table rows, cells and elements held by the
 * document. SetText resets the parse state and gives the document to the XML parser; OnElement and
 * OnText then lead to ParseStmlTag and ParseStmlText, which build the tree as they go, with no
 * second pass. A tag is tried as a style, then a block, then an element, and last as the name of a
 * recorded tag set. The handlers share currentBlock (where new content goes, null where none is
 * accepted), currentParagraph (null when the next text must start one), rowStack and the style
 * stacks. The image table is separate and is not touched by parsing.
 */
#include "graphics/text/StmlDocument.h"

#include <algorithm>

#include "core/KeywordSwitch.h"
#include "core/YException.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/drawing/StdIcon.h"
#include "text/Colours.h"
#include "text/NumberText.h"
#include "text/YElement.h"

// --- value forms --------------------------------------------------------------------------------

namespace stmlvalue {

// Reads an optional minus and then digits up to the first other character, so "12px" gives 12 and
// text without leading digits gives 0. It never fails: a number too large wraps to its low 32
// bits, so 4294967297 gives 1.
int32_t Integer(const YString& text)
{
    int32_t i = 0;
    const bool negative = text.CharAt(0) == u'-';
    if (negative)
        ++i;
    uint64_t value = 0;
    for (; i < text.Length(); ++i) {
        const char16_t c = text.CharAt(i);
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - u'0');
    }
    // Negating in unsigned arithmetic keeps the wrap well defined where negating a signed number
    // could overflow.
    if (negative)
        value = 0 - value;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The hexadecimal counterpart of Integer, cut to the low byte: "80" gives 128, "1FF" gives 255 and
// "-1" gives 255. Reading stops at the first character that is not a hex digit, so "#80" gives 0.
uint8_t HexByte(const YString& text)
{
    int32_t i = 0;
    const bool negative = text.CharAt(0) == u'-';
    if (negative)
        ++i;
    uint64_t value = 0;
    for (; i < text.Length(); ++i) {
        const char16_t c = text.CharAt(i);
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    if (negative)
        value = 0 - value;
    return static_cast<uint8_t>(value);
}

// The first character decides the form. "50%" is a percentage of 50 and "12" is 12 pixels, while
// text starting with anything but a digit, a minus included, is looked up as a metric name. Empty
// text gives a default StmlSize.
StmlSize Size(const YString& text)
{
    StmlSize size;
    if (text.IsEmpty())
        return size;
    const char16_t first = text.CharAt(0);
    if (first >= u'0' && first <= u'9') {
        // Integer stops at the percent sign by itself, so the same call serves both kinds.
        size.kind = text.FindChar(u'%') >= 0 ? StmlSize::Percentage : StmlSize::Pixels;
        size.value = Integer(text);
        return size;
    }
    size.kind = StmlSize::Metric;
    // Find gives a negative number for an unknown name; the clamp turns that into metric 0 so that
    // no invalid metric is stored.
    size.metric = FromStyleNumber<StyleMetric>(std::max(0, StyleMetricKeywords.Find(text)));
    return size;
}

// An unknown word gives 1 rather than an error, as in Vertical, so a misspelt alignment still lays
// out.
int32_t Horizontal(const YString& text)
{
    const int32_t found = HorizontalAlignmentKeywords.Find(text);
    return found < 0 ? 1 : found;
}

int32_t Vertical(const YString& text)
{
    const int32_t found = VerticalAlignmentKeywords.Find(text);
    return found < 0 ? 1 : found;
}

}  // namespace stmlvalue

namespace {

// The value of the last attribute of the name (the later one wins), or null.
const YString* Attribute(const StmlAttributes& attributes, const char* name)
{
    // Names are compared without regard to case. The loop runs to the end on purpose, since
    // stopping at the first match would make the earlier value win. The result points into the
    // caller's list and lives only as long as that list.
    const YString key = YString::FromLiteral(name);
    const YString* found = nullptr;
    for (const auto& [attributeName, value] : attributes)
        if (attributeName.EqualsNoCase(key))
            found = &value;
    return found;
}

// Like Attribute, but the earliest of repeated attributes wins. The value of "alpha" and the name
// of a tag set are read this way.
const YString* FirstAttribute(const StmlAttributes& attributes, const char* name)
{
    const YString key = YString::FromLiteral(name);
    for (const auto& [attributeName, value] : attributes)
        if (attributeName.EqualsNoCase(key))
            return &value;
    return nullptr;
}

bool Is(const YString& name, const char* tag)
{
    return name.EqualsNoCase(YString::FromLiteral(tag));
}

// A standard colour name; unknown gives 1 ("shape").
int32_t StdColor(const YString& text)
{
    const int32_t found = StyleColorKeywords.Find(text);
    return found < 0 ? 1 : found;
}

// Up to four characters packed into a 32-bit code, the first in the lowest byte.
uint32_t PackId(const YString& text)
{
    // "AB" gives 0x41 | 0x42 << 8 = 0x4241. Characters after the fourth are ignored, and only the
    // low byte of each is kept, so different texts can share a code.
    uint32_t id = 0;
    for (int32_t i = 0; i < std::min<int32_t>(4, text.Length()); ++i)
        id |= static_cast<uint32_t>(text.CharAt(i) & 0xFF) << (8 * i);
    return id;
}

// Shared by paragraphs and cells. An attribute that is absent leaves the element's default in
// place. The alpha is read as hexadecimal here, unlike the decimal one of ReadLine.
void ReadBackground(StmlElement& element, const StmlAttributes& attributes)
{
    if (const YString* v = Attribute(attributes, "invert"))
        element.invert = stmlvalue::Integer(*v) != 0;
    if (const YString* v = Attribute(attributes, "fillalpha"))
        element.fillAlpha = stmlvalue::HexByte(*v);
    if (const YString* v = Attribute(attributes, "fill"))
        element.fillColor = HexToColor(*v);
}

void ReadBox(StmlBoxElement& box, const StmlAttributes& attributes)
{
    if (const YString* v = Attribute(attributes, "width"))
        box.width = stmlvalue::Size(*v);
    if (const YString* v = Attribute(attributes, "height"))
        box.boxHeight = stmlvalue::Size(*v);
    if (const YString* v = Attribute(attributes, "align"))
        box.horizontalAlignment = stmlvalue::Horizontal(*v);
    if (const YString* v = Attribute(attributes, "valign"))
        box.verticalAlignment = stmlvalue::Vertical(*v);
}

// When several source attributes are given, the order of these tests decides and not the order in
// the markup: bitmap beats icon, icon beats number and number beats id, since each overwrites the
// kind and number together.
void ReadImage(StmlImage& image, const StmlAttributes& attributes)
{
    ReadBox(image, attributes);
    if (const YString* v = Attribute(attributes, "id")) {
        image.sourceKind = StmlImage::DocumentImage;
        image.sourceNumber = PackId(*v);
    }
    if (const YString* v = Attribute(attributes, "number")) {
        image.sourceKind = StmlImage::DocumentImage;
        image.sourceNumber = static_cast<uint32_t>(stmlvalue::Integer(*v));
    }
    if (const YString* v = Attribute(attributes, "icon")) {
        image.sourceKind = StmlImage::StdIconSource;
        // An unknown icon name becomes icon 0, so the unsigned number never holds a converted -1;
        // the bitmap below is clamped the same way.
        image.sourceNumber = static_cast<uint32_t>(std::max(0, StyleNumber(FindStdIcon(*v))));
    }
    if (const YString* v = Attribute(attributes, "bitmap")) {
        image.sourceKind = StmlImage::StdBitmapSource;
        image.sourceNumber = static_cast<uint32_t>(std::max(0, StdBitmapKeywords.Find(*v)));
    }
}

std::unique_ptr<StmlLine> ReadLine(const StmlAttributes& attributes)
{
    auto line = std::make_unique<StmlLine>();
    ReadBox(*line, attributes);
    if (const YString* v = Attribute(attributes, "size"))
        line->size = stmlvalue::Integer(*v);
    if (const YString* v = Attribute(attributes, "color"))
        line->colorKind = StdColor(*v);
    // Decimal, then cut to a byte: "300" gives 300 - 256 = 44.
    if (const YString* v = Attribute(attributes, "alpha"))
        line->alpha = static_cast<uint8_t>(stmlvalue::Integer(*v));
    if (const YString* v = Attribute(attributes, "hspace"))
        line->horizontalSpace = stmlvalue::Integer(*v);
    if (const YString* v = Attribute(attributes, "vspace"))
        line->verticalSpace = stmlvalue::Integer(*v);
    return line;
}

std::unique_ptr<StmlRectangle> ReadRectangle(const StmlAttributes& attributes)
{
    auto rectangle = std::make_unique<StmlRectangle>();
    ReadBox(*rectangle, attributes);
    if (const YString* v = Attribute(attributes, "color"))
        rectangle->color = HexToColor(*v);
    if (const YString* v = Attribute(attributes, "bordercolor"))
        rectangle->borderColor = HexToColor(*v);
    return rectangle;
}

std::unique_ptr<StmlIndicator> ReadIndicator(const StmlAttributes& attributes)
{
    auto indicator = std::make_unique<StmlIndicator>();
    ReadBox(*indicator, attributes);
    if (const YString* v = Attribute(attributes, "color"))
        indicator->color = HexToColor(*v);
    if (const YString* v = Attribute(attributes, "bordercolor"))
        indicator->borderColor = HexToColor(*v);
    if (const YString* v = Attribute(attributes, "value"))
        indicator->value = ParseDouble(*v);
    if (const YString* v = Attribute(attributes, "min"))
        indicator->minimum = ParseDouble(*v);
    if (const YString* v = Attribute(attributes, "max"))
        indicator->maximum = ParseDouble(*v);
    if (const YString* v = Attribute(attributes, "middle"))
        indicator->middle = ParseDouble(*v);
    return indicator;
}

}  // namespace

// --- the document -------------------------------------------------------------------------------

std::unique_ptr<YStmlDocument> YStmlDocument::Copy() const
{
    // The children are cloned, so the two trees can change independently. The parse state (style
    // stacks, open rows, recorded tag sets) is not carried over.
    auto copy = std::make_unique<YStmlDocument>(singleLineDefault);
    copy->height = height;
    copy->invert = invert;
    copy->fillAlpha = fillAlpha;
    copy->fillColor = fillColor;
    for (const auto& child : children)
        copy->children.push_back(child->Clone());
    // This copies the table's entries, not the pictures they refer to, so both documents use the
    // same bitmaps and masks.
    std::copy(std::begin(images), std::end(images), copy->images);
    return copy;
}

// Folds the four bytes of the id together with exclusive or and keeps six bits, giving a place
// from 0 to 63. For 0x4241 that is 0x41 ^ 0x42 = 3.
int32_t YStmlDocument::ImagePlace(int32_t id)
{
    const uint32_t u = static_cast<uint32_t>(id);
    return static_cast<int32_t>((u ^ (u >> 8) ^ (u >> 16) ^ (u >> 24)) & 63);
}

// Open addressing: starting at the id's own place, the first free entry is taken, wrapping round
// at the end of the table. An id already present is not replaced; the new entry goes further along
// the probe, and FindImage keeps returning the earlier one. Throws when no entry is free.
void YStmlDocument::AddImage(int32_t id, YBitmap* bitmap, YAlphaMask* mask)
{
    const int32_t first = ImagePlace(id);
    for (int32_t k = 0; k < ImageTableSize; ++k) {
        StmlImageEntry& entry = images[(first + k) % ImageTableSize];
        // An id of -1 marks a free entry, so it cannot serve as the id of an image.
        if (entry.id == -1) {
            entry = StmlImageEntry{id, bitmap, mask};
            return;
        }
    }
    throw YException(YString("The hash set is full."));
}

const StmlImageEntry* YStmlDocument::FindImage(int32_t id) const
{
    // Without this test, a search for -1 would match a free entry and return it as an image.
    if (id == -1)
        return nullptr;
    const int32_t first = ImagePlace(id);
    // The search does not stop at a free entry, so a missing id costs a pass over the whole table.
    for (int32_t k = 0; k < ImageTableSize; ++k) {
        const StmlImageEntry& entry = images[(first + k) % ImageTableSize];
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

void YStmlDocument::ResetParseState()
{
    // Each style stack starts with one base entry, and the pops in this file leave it there, so
    // back() is valid even when the markup closes more tags than it opened.
    fontStyles.assign(1, -1);
    colors.assign(1, {-1, 0});
    alphas.assign(1, 255);
    inverseCounter = 0;
    alignment = TextLayout::Left;
    currentBlock = this;
    currentParagraph = nullptr;
    recordingSet = nullptr;
    tagSets.clear();
    colorPushes.clear();
    replaying.clear();
    // The replay budget is counted for the whole parse, not for each tag, and starts afresh here.
    replayedTags = 0;
}

void YStmlDocument::SetText(const YString& text)
{
    ResetParseState();
    XmlTokenizer tokenizer(text);
    XmlParser::Parse(*this, tokenizer);
}

bool YStmlDocument::OnElement(YString& name, XmlAttributeList& attributes, bool closing)
{
    // The attributes go into a plain list in the order of the nodes, with duplicates kept:
    // Attribute and FirstAttribute depend on that order, and a tag set may store the list well
    // after this call.
    StmlAttributes list;
    for (AttributeNode* node = attributes.first; node; node = node->nextNode)
        list.emplace_back(node->key.GetName().ToString(), node->value.ToText());
    ParseStmlTag(name, list, closing);
    return false;
}

bool YStmlDocument::OnText(YString& text)
{
    ParseStmlText(text);
    return false;
}

// --- style ----------------------------------------------------------------------------------

void YStmlDocument::SetSegmentStyle(StmlSegment& segment) const
{
    segment.fontStyle = fontStyles.back();
    segment.colorKind = colors.back().first;
    segment.colorValue = colors.back().second;
    segment.alpha = alphas.back();
    segment.inverse = inverseCounter > 0;
}

// Does nothing where content is not accepted, such as between the cells of a row. Otherwise the
// new paragraph gets one empty segment with the current style at once, so code holding a
// currentParagraph can use segments.back() without a check.
void YStmlDocument::StartParagraph(const StmlAttributes* attributes)
{
    if (!currentBlock)
        return;
    auto paragraph = std::make_unique<StmlParagraph>();
    paragraph->flags = singleLineDefault ? alignment | TextLayout::SingleLine : alignment;
    paragraph->segments.emplace_back();
    SetSegmentStyle(paragraph->segments.back());
    // The raw pointer is taken before the move hands the paragraph to the block; the attributes
    // below are then read into the paragraph where it lies.
    currentParagraph = paragraph.get();
    currentBlock->children.push_back(std::move(paragraph));
    if (!attributes)
        return;
    // An explicit "singleline" overrides the document's default in both directions.
    if (const YString* v = Attribute(*attributes, "singleline")) {
        if (stmlvalue::Integer(*v) != 0)
            currentParagraph->flags |= TextLayout::SingleLine;
        else
            currentParagraph->flags &= ~TextLayout::SingleLine;
    }
    ReadBackground(*currentParagraph, *attributes);
}

// Called after a change to a style stack. An empty last segment is restyled instead of being left
// behind, so b directly followed by i and then text makes one segment with the i style, not two.
// Once the segment has text, a new one is opened and the earlier text keeps its look.
void YStmlDocument::ApplyStyle()
{
    if (!currentBlock)
        return;
    if (!currentParagraph)
        StartParagraph(nullptr);
    if (!currentParagraph->segments.back().text.IsEmpty())
        currentParagraph->segments.emplace_back();
    SetSegmentStyle(currentParagraph->segments.back());
}

// The stack changes even where ApplyStyle finds no block to work on, so a font opened between two
// cells applies to the next cell.
void YStmlDocument::PushFont(int32_t style)
{
    fontStyles.push_back(style);
    ApplyStyle();
}

void YStmlDocument::PopFont()
{
    if (fontStyles.size() > 1)
        fontStyles.pop_back();
    ApplyStyle();
}

bool YStmlDocument::HandleStyleTag(const YString& name, const StmlAttributes& attributes, bool closing)
{
    // The position in this list is the font style number that is pushed, so the order matters: "b"
    // is 1 and "l1" is 4.
    static const char* const fontTags[] = {"normal", "b", "i", "s", "l1", "l2", "l3", "l4"};
    for (int32_t style = 0; style < 8; ++style)
        if (Is(name, fontTags[style])) {
            closing ? PopFont() : PushFont(style);
            return true;
        }
    if (Is(name, "header1") || Is(name, "header2")) {
        if (!closing) {
            if (currentParagraph)
                StartParagraph(&attributes);
            // The headers share their style numbers with "l1" and "l2".
            PushFont(Is(name, "header1") ? 4 : 5);
        } else {
            // The font is popped first, so that the paragraph started for the following text takes
            // the style from before the header.
            PopFont();
            if (currentBlock)
                StartParagraph(nullptr);
        }
        return true;
    }
    // As with the fonts, the position is the colour kind: "cred" is kind 2.
    static const char* const colorTags[] = {"cd", "", "cred", "cgreen", "cblue"};
    for (int32_t kind = 0; kind < 5; ++kind)
        if (*colorTags[kind] && Is(name, colorTags[kind])) {
            if (closing) {
                if (colors.size() > 1)
                    colors.pop_back();
            } else {
                colors.emplace_back(kind, 0);
            }
            ApplyStyle();
            return true;
        }
    if (Is(name, "c")) {
        // One push per "color" attribute; a closing tag (which has none) pops what its
        // opening pushed, so that the colour ends with its tag.
        if (!closing) {
            int32_t pushed = 0;
            for (const auto& [attributeName, value] : attributes)
                if (attributeName.EqualsNoCase(YString("color"))) {
                    colors.emplace_back(0, HexToColor(value));
                    ++pushed;
                }
            // The count is stored even when it is 0, so that the closing tag of a "c" without a
            // colour finds its own count and not that of an enclosing "c".
            colorPushes.push_back(pushed);
        } else if (!colorPushes.empty()) {
            for (int32_t n = colorPushes.back(); n > 0 && colors.size() > 1; --n)
                colors.pop_back();
            colorPushes.pop_back();
        }
        ApplyStyle();
        return true;
    }
    if (Is(name, "ci")) {
        // A counter and not a flag, so that nesting works: after two openings and one closing it
        // is 1, and text is still inverse.
        inverseCounter += closing ? -1 : 1;
        ApplyStyle();
        return true;
    }
    if (Is(name, "alpha")) {
        if (closing) {
            if (alphas.size() > 1)
                alphas.pop_back();
        } else {
            const YString* v = FirstAttribute(attributes, "value");
            alphas.push_back(v ? static_cast<uint8_t>(stmlvalue::Integer(*v)) : 255);
        }
        ApplyStyle();
        return true;
    }
    return false;
}

// --- blocks, rows and cells -------------------------------------------------------------------

void YStmlDocument::EndRow()
{
    if (rowStack.empty()) {
        currentBlock = this;
        currentParagraph = nullptr;
        return;
    }
    // A null entry stands for a row that was opened where none was accepted. Its closing tag
    // removes only the marker and leaves the outer row as it was.
    const bool ignored = rowStack.back() == nullptr;
    rowStack.pop_back();
    if (ignored)
        return;
    currentBlock = this;
    if (!rowStack.empty()) {
        StmlTableRow* top = rowStack.back();
        currentBlock = top && !top->cells.empty() ? top->cells.back().get() : nullptr;
    }
    currentParagraph = nullptr;
}

void YStmlDocument::StartTableRow(const StmlAttributes& attributes)
{
    if (!currentBlock) {
        // The marker keeps openings and closings paired. Without it, the end of this ignored row
        // would close the row around it.
        rowStack.push_back(nullptr);
        return;
    }
    auto row = std::make_unique<StmlTableRow>();
    if (const YString* v = Attribute(attributes, "height"))
        row->rowHeight = stmlvalue::Size(*v);
    if (const YString* v = Attribute(attributes, "padding"))
        row->padding = static_cast<int16_t>(stmlvalue::Integer(*v));
    if (const YString* v = Attribute(attributes, "cellspaces"))
        row->cellSpaces = static_cast<int16_t>(stmlvalue::Integer(*v));
    if (const YString* v = Attribute(attributes, "border"))
        row->border = static_cast<int16_t>(stmlvalue::Integer(*v));
    if (const YString* v = Attribute(attributes, "borderalpha"))
        row->borderAlpha = stmlvalue::HexByte(*v);
    // rowStack only borrows the row; the block's children own it from the next line on.
    rowStack.push_back(row.get());
    currentBlock->children.push_back(std::move(row));
    // Until a cell opens, text and elements have nowhere to go and are dropped, such as the line
    // breaks between "tr" and "td".
    currentBlock = nullptr;
    currentParagraph = nullptr;
}

void YStmlDocument::StartCell(const StmlAttributes& attributes)
{
    // A cell outside a row, or in an ignored one, is skipped, and its content goes on into the
    // current block if there is one. A cell needs no closing tag before it, since the new cell
    // simply becomes currentBlock.
    if (rowStack.empty() || !rowStack.back())
        return;
    auto cell = std::make_unique<StmlTableCell>();
    if (const YString* v = Attribute(attributes, "width"))
        cell->width = stmlvalue::Size(*v);
    if (const YString* v = Attribute(attributes, "valign")) {
        const int32_t found = VerticalAlignmentKeywords.Find(*v);
        cell->verticalAlignment = found < 0 ? 1 : found;
    }
    if (const YString* v = Attribute(attributes, "padding"))
        cell->padding = static_cast<int16_t>(stmlvalue::Integer(*v));
    if (const YString* v = Attribute(attributes, "autosize"))
        cell->autosize = static_cast<uint8_t>(stmlvalue::Integer(*v));
    if (const YString* v = Attribute(attributes, "border"))
        cell->border = static_cast<int16_t>(stmlvalue::Integer(*v));
    if (const YString* v = Attribute(attributes, "borderalpha"))
        cell->borderAlpha = stmlvalue::HexByte(*v);
    ReadBackground(*cell, attributes);
    currentBlock = cell.get();
    currentParagraph = nullptr;
    rowStack.back()->cells.push_back(std::move(cell));
}

// Builds an item as a row of two cells, an automatically sized one with the bullet icon and one
// for the text. The text cell is open at once, without a "td", and EndRow closes the item like any
// other row.
void YStmlDocument::StartListItem(const StmlAttributes& attributes)
{
    if (!currentBlock) {
        rowStack.push_back(nullptr);
        return;
    }
    const YString* sizeText = Attribute(attributes, "size");
    // Without a size the second bullet is used; a size other than 1 or 2, including text that
    // reads as 0, takes the third.
    const int32_t size = sizeText ? stmlvalue::Integer(*sizeText) : 2;
    auto row = std::make_unique<StmlTableRow>();
    auto bullet = std::make_unique<StmlTableCell>();
    bullet->autosize = 1;
    bullet->verticalAlignment = 1;
    auto image = std::make_unique<StmlImage>();
    image->sourceKind = StmlImage::StdIconSource;
    image->sourceNumber = static_cast<uint32_t>(StyleNumber(size == 1   ? StdIcon::Bullet1
                                                            : size == 2 ? StdIcon::Bullet2
                                                                        : StdIcon::Bullet3));
    image->verticalAlignment = 1;
    bullet->children.push_back(std::move(image));
    row->cells.push_back(std::move(bullet));
    row->cells.push_back(std::make_unique<StmlTableCell>());
    // The cell is held by a unique_ptr, so this pointer stays good when the row is moved into the
    // block below.
    StmlTableCell* text = row->cells.back().get();
    rowStack.push_back(row.get());
    currentBlock->children.push_back(std::move(row));
    currentBlock = text;
    currentParagraph = nullptr;
}

bool YStmlDocument::HandleBlockTag(const YString& name, const StmlAttributes& attributes, bool closing)
{
    static constexpr struct {
        const char* tag;
        TextLayout alignment;
    } alignmentTags[] = {{"left", TextLayout::Left},
                         {"center", TextLayout::Center},
                         {"right", TextLayout::Right},
                         {"justify", TextLayout::Justify}};
    for (const auto& a : alignmentTags)
        if (Is(name, a.tag)) {
            if (closing) {
                // Closing ends the paragraph but leaves the alignment set, so later paragraphs
                // keep it until another alignment tag.
                currentParagraph = nullptr;
            } else {
                // Must come before StartParagraph, which builds the flags from it.
                alignment = a.alignment;
                StartParagraph(&attributes);
            }
            return true;
        }
    if (Is(name, "p")) {
        if (closing)
            currentParagraph = nullptr;
        else
            StartParagraph(&attributes);
        return true;
    }
    if (Is(name, "tr")) {
        closing ? EndRow() : StartTableRow(attributes);
        return true;
    }
    if (Is(name, "td")) {
        if (!closing) {
            StartCell(attributes);
        } else if (!rowStack.empty() && rowStack.back() && !rowStack.back()->cells.empty()) {
            // Content between this cell and the next is dropped from here on. The test above keeps
            // a stray closing tag outside a row from shutting off the document.
            currentBlock = nullptr;
            currentParagraph = nullptr;
        }
        return true;
    }
    if (Is(name, "li")) {
        closing ? EndRow() : StartListItem(attributes);
        return true;
    }
    return false;
}

// --- elements -----------------------------------------------------------------------------------

void YStmlDocument::PutInline(std::unique_ptr<StmlBoxElement> element)
{
    ApplyStyle();
    StmlSegment& segment = currentParagraph->segments.back();
    segment.element = std::move(element);
    segment.text = YString(" ");
    ApplyStyle();
}

bool YStmlDocument::HandleElementTag(const YString& name, const StmlAttributes& attributes, bool closing)
{
    if (Is(name, "spacer")) {
        ParseStmlText(YString(" "));
        return true;
    }
    if (closing)
        return false;  // the closing forms of the elements are unrecognised names
    if (Is(name, "img")) {
        if (currentBlock) {
            auto image = std::make_unique<StmlImage>();
            // Moving the unique_ptr does not move the image, so it can still be filled through
            // this pointer once it is in its segment.
            StmlImage* placed = image.get();
            PutInline(std::move(image));
            ReadImage(*placed, attributes);
        }
        return true;
    }
    if (Is(name, "hline")) {
        if (currentBlock) {
            currentBlock->children.push_back(ReadLine(attributes));
            // Text after the line starts a new paragraph. A rectangle or indicator leaves the
            // paragraph open, and text after it joins the one begun before.
            currentParagraph = nullptr;
        }
        return true;
    }
    if (Is(name, "rectangle")) {
        if (currentBlock)
            currentBlock->children.push_back(ReadRectangle(attributes));
        return true;
    }
    if (Is(name, "indicator")) {
        if (currentBlock)
            currentBlock->children.push_back(ReadIndicator(attributes));
        return true;
    }
    return false;
}

// --- tags and text ------------------------------------------------------------------------------

void YStmlDocument::ReplayTagSets(const YString& name, bool closing)
{
    // Sets with the same name are replayed in the order they were defined. The loop can hold on to
    // tagSets while it calls ParseStmlTag because "tagset" tags are never recorded, so a replay
    // cannot add a set.
    for (const auto& set : tagSets) {
        if (!set->name.EqualsNoCase(name))
            continue;
        if (std::find(replaying.begin(), replaying.end(), set.get()) != replaying.end())
            continue;  // a set inside its own replay would never end
        replaying.push_back(set.get());
        const std::vector<StmlRecordedTag>& tags = set->tags;
        if (!closing) {
            for (const StmlRecordedTag& tag : tags) {
                // The check on replaying stops endless recursion but not growth: ten sets, the
                // first with two tags and each other naming the one before it twice, would replay
                // 2 + 4 + ... + 1024 = 2046 tags. Past the limit the rest is left out without an
                // error.
                if (replayedTags >= MaximumReplayedTags)
                    break;
                ++replayedTags;
                ParseStmlTag(tag.name, tag.attributes, tag.closing);
            }
        } else {
            // Undoes the set by closing its opening tags in reverse: a set of b and cred closes
            // cred first, then b.
            for (auto it = tags.rbegin(); it != tags.rend(); ++it) {
                if (it->closing)
                    continue;
                if (replayedTags >= MaximumReplayedTags)
                    break;
                ++replayedTags;
                ParseStmlTag(it->name, StmlAttributes(), true);
            }
        }
        replaying.pop_back();
    }
}

void YStmlDocument::ParseStmlTag(const YString& name, const StmlAttributes& attributes, bool closing)
{
    // Handled before recording, so an opening "tagset" inside a set is not stored; it ends the
    // outer recording and starts its own.
    if (Is(name, "tagset")) {
        if (closing) {
            recordingSet = nullptr;
        } else {
            auto set = std::make_unique<StmlTagSet>();
            if (const YString* v = FirstAttribute(attributes, "name"))
                set->name = *v;
            recordingSet = set.get();
            tagSets.push_back(std::move(set));
        }
        return;
    }
    if (recordingSet) {
        // Tags are stored without being carried out. Only tags are recorded; text goes through
        // ParseStmlText as usual.
        recordingSet->tags.push_back(StmlRecordedTag{name, closing ? StmlAttributes() : attributes, closing});
        return;
    }
    // Built-in names come first, so a set named like one of them is never replayed. A name that
    // matches nothing at all is ignored.
    if (HandleStyleTag(name, attributes, closing) || HandleBlockTag(name, attributes, closing) ||
        HandleElementTag(name, attributes, closing))
        return;
    ReplayTagSets(name, closing);
}

void YStmlDocument::ParseStmlText(const YString& text)
{
    if (!currentBlock)
        return;
    if (!currentParagraph)
        StartParagraph(nullptr);
    StmlSegment& segment = currentParagraph->segments.back();
    YString added = text;
    // Blanks and control characters are dropped only at the very start of a paragraph: "\n  Hello"
    // becomes "Hello". Text that is all blanks leaves the segment empty, so the next piece is
    // trimmed too. After a style change behind text, or after an image, there is more than one
    // segment and the blanks stay, keeping words apart.
    if (currentParagraph->segments.size() == 1 && segment.text.IsEmpty()) {
        int32_t blanks = 0;
        while (blanks < added.Length() && added.CharAt(blanks) <= 32)
            ++blanks;
        added.Remove(0, blanks);
    }
    segment.text.Append(added);
}
