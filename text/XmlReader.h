#pragma once
// The XML reader: a line-oriented tokenizer, the markup engine that reports tags and character
// data to a handler, and the handler that builds an element tree.
//
// The accepted language is a practical subset of XML: elements with attributes, character data,
// the six entities of text/XmlEscape.h, CDATA sections, comments, other "<!" declarations
// (skipped) and "<?" items (the declaration's "encoding" selects the codec). Character data has
// its blanks collapsed; end tags are compared without case. A document in a plain memory stream is
// read where it lies first (text/XmlInPlaceReader.h), with the same results.
//
//     // a tree from a stream (YElement::Load and YElement::LoadXML come here)
//     LoadXmlDocument(root, stream);
//
//     // the markup engine over one text, with a handler of one's own
//     XmlTokenizer tokenizer(text);
//     MyHandler handler;
//     XmlParser::Parse(handler, tokenizer);
//
// Errors of the input are YException with code 256 and messages that begin with
// "Invalid file contents. ".

#include <cstdint>
#include <string>

#include "core/YString.h"

class YCodec;
class YElement;
class YShortString;
class YStream;
struct AttributeNode;
struct TextByteReader;

// The attributes of one tag, in document order: nodes from the AttributeNodePool linked through
// their previousNode/nextNode fields, each with its key and a Text value. A handler may take
// nodes out of the list (fixing first, last and count); the parser returns what is left to the
// pool after every tag.
struct XmlAttributeList {
    AttributeNode* first = nullptr;
    AttributeNode* last = nullptr;
    int32_t count = 0;

    // Returns every node to the pool and empties the list.
    void Release() noexcept;
    // Appends a node (its links are set here).
    void Append(AttributeNode* node) noexcept;
};

// The client of the markup engine.
class XmlHandler {
public:
    virtual ~XmlHandler();
    // A start tag (closing false) or an end tag (closing true, empty list); an empty-element tag
    // "<a/>" gives both calls in turn, the attributes with the first. The handler may move the name
    // away (the second call of an empty-element tag then gets what it left). True ends the parse
    // at once.
    virtual bool OnElement(YString& name, XmlAttributeList& attributes, bool closing) = 0;
    // Character data, entities replaced, blanks collapsed (or the content of a CDATA section,
    // trimmed). The handler may move the text away. True ends the parse as the end of input does.
    virtual bool OnText(YString& text) = 0;
};

// Reads the input line by line (line ends are never seen as characters) and hands out words,
// special characters and texts. The class of a character: separator (codes 0 to 32), special
// ('!', '"', '/', '<', '=', '>') or word (every other character, all above 255 included).
//
// Lines are held as UTF-8 in which every sequence is well-formed: a line of the stream that is
// already so (nearly every line) is used in place in the byte buffer; any other line (decoding
// faults, which give U+0001, byte-order marks, which are dropped, carriage returns, which are
// skipped, or text from another codec) is decoded by the codec's rules and stored normalised.
// The structural characters are all ASCII, so the scan works on bytes, and only the words and
// texts handed out are decoded.
class XmlTokenizer {
public:
    // Bytes taken from the stream per read (the line source's buffer; a longer line grows it).
    static constexpr int32_t ByteBufferSize = 65536;

    // No line source and no input.
    XmlTokenizer();
    // No line source: the text is the whole input (one line).
    explicit XmlTokenizer(const YString& text);
    ~XmlTokenizer();
    XmlTokenizer(const XmlTokenizer&) = delete;
    XmlTokenizer& operator=(const XmlTokenizer&) = delete;

    // Reads the stream's lines from its position on, decoded as UTF-8 until SetCodec changes it
    // (a byte-order mark is dropped).
    void AttachStream(YStream& stream);
    // The codec that decodes from the next line on (only with a line source).
    void SetCodec(const YCodec& codec);
    bool HasLineSource() const noexcept { return source != nullptr; }
    // No further input exists.
    bool IsEnd() const noexcept { return endFlag; }

    // A word, one special character (left in place), or empty at the end of input.
    YString NextToken();
    // A special character (consumed), or 0 before a word character or at the end of input.
    char16_t NextSpecial();
    // The text up to the delimiter (consumed) with every blank run collapsed into one space. The
    // delimiters of these operations are ASCII characters.
    YString ReadTextUntil(char16_t delimiter);
    // The raw text up to the delimiter (consumed), lines joined with nothing between them; with
    // collapse, blanks are collapsed as by ReadTextUntil.
    YString ReadUntil(char16_t delimiter, bool collapse);
    // Words up to the one that contains the sequence (found without ASCII case), joined by
    // single spaces; the position moves past the sequence.
    YString ReadUntilSequence(const YString& sequence);

    // --- for the markup engine (texts as normalised UTF-8) ---------------------------------------
    // Skips separators (reading lines as needed); the next character's first byte, or 0 at the
    // end of input.
    uint8_t PeekAfterSeparators();
    // Consumes one byte (after PeekAfterSeparators returned an ASCII character).
    void Skip() noexcept { ++position; }
    // The next word as bytes of the current line (valid until the next line is read); false at
    // the end of input or before a special character.
    bool NextWord(const uint8_t*& chars, int32_t& length);
    void ReadTextUntilInto(uint8_t delimiter, std::string& out);
    void ReadUntilInto(uint8_t delimiter, bool collapse, std::string& out);
    void ReadUntilSequenceInto(const std::string& sequence, std::string& out);

    static bool IsSpecial(uint32_t c) noexcept
    {
        return c == '!' || c == '"' || c == '/' || c == '<' || c == '=' || c == '>';
    }
    static bool IsWord(uint32_t c) noexcept { return c > 32 && !IsSpecial(c); }

    // Normalised UTF-8 to 16-bit text (appending), and the reverse.
    static void AppendDecoded(YString& target, const uint8_t* bytes, int32_t length);
    static void AppendNormalised(std::string& target, const char16_t* chars, int32_t length);

private:
    // Makes a character available at the position: reads lines until one is not empty; false
    // (end flag set) when no input is left.
    bool Refill();
    bool ReadNextLine();
    bool ReadLineUTF8();
    // Moves the unread bytes to the buffer's start and reads more behind them; false when the
    // stream gave nothing.
    bool ReadMoreBytes();
    void SetLineFromText(const YString& text);
    [[noreturn]] void ThrowNoDelimiter() const;

    const uint8_t* line = nullptr;  // the current line: line[0 .. lineLength)
    int32_t lineLength = 0;
    int32_t position = 0;  // next byte of the line
    bool endFlag = false;
    std::string normalised;            // storage of a line that is not used in place
    YStream* source = nullptr;         // the line source's stream, or none
    const YCodec* codec = nullptr;     // null: the built-in UTF-8 line reading
    TextByteReader* reader = nullptr;  // the byte source of a codec's line reading
    uint8_t* bytes = nullptr;          // the built-in reading's byte buffer
    int32_t byteCapacity = 0;
    int32_t byteCount = 0;
    int32_t bytePosition = 0;
    bool sourceExhausted = false;
};

// The markup engine.
class XmlParser {
public:
    // Runs over the tokenizer's input, reporting to the handler. True when the handler ended the
    // parse through OnElement, or when the input ended after at least one markup item; false when
    // the input ended before any.
    static bool Parse(XmlHandler& handler, XmlTokenizer& tokenizer);
};

// Builds the tree under a root element: the first start tag names the root, later ones append
// children (from the ElementPool) to the current element; character data is appended to the
// current element's value, joined by single spaces. The end tag of the root stops the parse.
class XmlTreeBuilder : public XmlHandler {
public:
    // Deepest nesting that a document may have (the root counts as 1).
    static constexpr int32_t MaximumDepth = 1024;

    explicit XmlTreeBuilder(YElement& root) noexcept : root(&root) {}
    bool OnElement(YString& name, XmlAttributeList& attributes, bool closing) override;
    bool OnText(YString& text) override;
    // Character data that has no blank at either end: what OnText does with it after trimming.
    void AppendTrimmedText(YString& text);
    void AppendTrimmedText(YShortString& text);
    // The text of the innermost open element's value while that is a new, empty Text (trimmed
    // character data may be written straight into it), else null.
    YShortString* EmptyTextOfCurrent() noexcept;
    // A start tag as OnElement takes it (the attributes move over), less the name: the new
    // element's name, empty, which the caller fills in at once.
    YString& OpenElement(XmlAttributeList& attributes);
    // An end tag whose name the caller found to be exactly the innermost open element's (there
    // is one): what OnElement does with it, without a text of the name.
    bool CloseCurrent() noexcept;

    // The innermost open element, or null (before the root, or after its end tag).
    YElement* GetCurrent() const noexcept { return current; }
    // A start tag reached the builder.
    bool HasStarted() const noexcept { return started; }

private:
    YElement* root;
    YElement* current = nullptr;
    int32_t depth = 0;
    bool started = false;
};

// Replaces the element's content by the document in the stream (plain XML, UTF-8 unless the
// declaration names another encoding). "Error parsing a XML file." when no markup was found,
// "The XML does not contain any elements." when no start tag was, and "Invalid file contents.
// Unexpected end of data, element '{0}' is not closed." (256) when the input ends inside an
// element. The element keeps what was read up to a failure. A plain memory stream's bytes are read
// where they lie (with the same results; the stream is then at its end).
void LoadXmlDocument(YElement& element, YStream& stream);
// The document through an inflating stream; when that fails, from the same position as plain XML.
void LoadXmlDocumentMaybeDeflated(YElement& element, YStream& stream);
