#pragma once
// YStmlDocument: a styled text ("stml") as a tree of elements (graphics/text/StmlElements.h),
// built once from its mark-up by SetText, which runs the XML reader's markup engine with the
// document as its handler.
//
//     YStmlDocument document (false);
//     document.SetText (YString ("<center><l1>Title</l1><p>Body <cred>red</cred>"));
//     StmlContext context {&document, &drawer, 0, drawer.GetColor (0)};
//     document.Layout (context, 200, 100);
//     document.Paint (context, YRect {0, 0, 199, 99}, false);
//
// The tags: "b", "i", "s", "l1" to "l4", "normal" (font styles); "header1", "header2"; "cd",
// "cred", "cgreen", "cblue", "c color=..." (colours); "ci" (inverse); "alpha value=...";
// "left", "center", "right", "justify", "p" (paragraphs); "tr", "td", "li" (rows and cells);
// "img", "hline", "rectangle", "indicator" (elements); "spacer"; "tagset name=..." records the
// tags up to its end tag under a name, and a tag of that name replays them. Tag and attribute
// names compare without case. Malformed mark-up throws the reader's YException (code 256); the
// elements built so far stay. Unknown tags and attributes are ignored.
//
// Bounds: a tag set is not replayed inside its own replay, and at most 65,536 recorded tags are
// replayed per text. A "tr" or "li" where no block takes it is ignored with its end tag.
// The image table has 64 places; the images are the owner's (not owned).

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/YString.h"
#include "graphics/text/StmlElements.h"
#include "text/XmlReader.h"

class YAlphaMask;
class YBitmap;

// A tag's attributes as name and value texts, in document order.
using StmlAttributes = std::vector<std::pair<YString, YString>>;

struct StmlRecordedTag {
    YString name;
    StmlAttributes attributes;
    bool closing = false;
};

struct StmlTagSet {
    YString name;
    std::vector<StmlRecordedTag> tags;
};

struct StmlImageEntry {
    int32_t id = -1;  // -1: free
    YBitmap* bitmap = nullptr;
    YAlphaMask* mask = nullptr;  // drawn in the text colour
};

class YStmlDocument : public StmlBlock, public XmlHandler {
public:
    static constexpr int32_t ImageTableSize = 64;
    static constexpr int32_t MaximumReplayedTags = 65536;

    explicit YStmlDocument(bool singleLineDefault = false) : singleLineDefault(singleLineDefault) {}
    // A new document with clones of the children, the same images and single-line default, and
    // an empty parse state.
    std::unique_ptr<YStmlDocument> Copy() const;

    // Parses the mark-up into the document (once, on a new document).
    void SetText(const YString& text);

    // Puts an image at the first free place from the id's own; "The hash set is full." (0).
    void AddImage(int32_t id, YBitmap* bitmap, YAlphaMask* mask);
    // The first entry with the id in search order, or null.
    const StmlImageEntry* FindImage(int32_t id) const;

    // The tag and text handlers.
    void ParseStmlTag(const YString& name, const StmlAttributes& attributes, bool closing);
    void ParseStmlText(const YString& text);

    bool OnElement(YString& name, XmlAttributeList& attributes, bool closing) override;
    bool OnText(YString& text) override;

    bool singleLineDefault = false;
    StmlImageEntry images[ImageTableSize];

    // The parse state.
    std::vector<int32_t> fontStyles;
    std::vector<std::pair<int32_t, YColor>> colors;
    std::vector<uint8_t> alphas;
    int32_t inverseCounter = 0;
    StmlBlock* currentBlock = nullptr;
    StmlParagraph* currentParagraph = nullptr;
    std::vector<StmlTableRow*> rowStack;  // null marks an ignored row
    TextLayout alignment = TextLayout::Left;
    std::vector<std::unique_ptr<StmlTagSet>> tagSets;
    StmlTagSet* recordingSet = nullptr;
    std::vector<int32_t> colorPushes;  // colours each open "c" pushed

private:
    static int32_t ImagePlace(int32_t id);
    void ResetParseState();
    bool HandleStyleTag(const YString& name, const StmlAttributes& attributes, bool closing);
    bool HandleBlockTag(const YString& name, const StmlAttributes& attributes, bool closing);
    bool HandleElementTag(const YString& name, const StmlAttributes& attributes, bool closing);
    void ReplayTagSets(const YString& name, bool closing);
    void PushFont(int32_t style);
    void PopFont();
    void ApplyStyle();
    void SetSegmentStyle(StmlSegment& segment) const;
    void StartParagraph(const StmlAttributes* attributes);
    void EndRow();
    void StartTableRow(const StmlAttributes& attributes);
    void StartCell(const StmlAttributes& attributes);
    void StartListItem(const StmlAttributes& attributes);
    void PutInline(std::unique_ptr<StmlBoxElement> element);

    std::vector<const StmlTagSet*> replaying;
    int32_t replayedTags = 0;
};

// Readers of the mark-up's value forms (integers are read in 64 bits, keeping the low 32).
namespace stmlvalue {
int32_t Integer(const YString& text);
uint8_t HexByte(const YString& text);
StmlSize Size(const YString& text);
int32_t Horizontal(const YString& text);
int32_t Vertical(const YString& text);
}  // namespace stmlvalue
