#include "text/XmlWriter.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/CompressionStream.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YStream.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"

namespace {

constexpr int32_t MaximumIndent = 32;
constexpr int32_t WrapColumn = 60;

// How the one-pass escaping sees the ASCII characters: 0 as they are, 1 through their entity's
// reference (from the entity list), 2 a space (where values may be wrapped).
struct EscapeKinds {
    struct Reference {
        char text[8];
        int32_t length;
    };
    uint8_t kind[128] = {};
    // 1 where a run of plain characters stops: the entity characters, and with them the space.
    uint8_t entityStop[128] = {};
    uint8_t entityOrSpaceStop[128] = {};
    Reference reference[128] = {};
    EscapeKinds() {
        kind[0x20] = 2;
        const XmlEntity* entities = XmlEntityTable::GetEntities();
        for (int32_t e = 0; e < XmlEntityTable::EntityCount; ++e) {
            const XmlEntity& entity = entities[e];
            Reference& r = reference[entity.character];
            r.text[0] = '&';
            std::memcpy(r.text + 1, entity.name, static_cast<size_t>(entity.nameLength));
            r.text[1 + entity.nameLength] = ';';
            r.length = entity.nameLength + 2;
            kind[entity.character] = 1;
            entityStop[entity.character] = 1;
            entityOrSpaceStop[entity.character] = 1;
        }
        entityOrSpaceStop[0x20] = 1;
    }
};
const EscapeKinds escapeKinds;

// The output channel: text encoded as UTF-8 straight into a byte buffer that goes to the stream
// whenever it fills, so the stream sees few, large writes. A high surrogate that its low half does
// not follow within the same piece is dropped, and so is a lone low surrogate.
class XmlOutput {
public:
    static constexpr size_t BufferSize = 65536;

    explicit XmlOutput(YStream& target) : stream(target), buffer(new uint8_t[BufferSize]) {}
    XmlOutput(const XmlOutput&) = delete;
    XmlOutput& operator=(const XmlOutput&) = delete;

    void Flush() {
        if (used > 0) {
            const size_t n = used;
            used = 0;
            stream.Write(buffer.get(), static_cast<int64_t>(n));
        }
    }

    void PutByte(uint8_t b) {
        if (used == BufferSize)
            Flush();
        buffer[used++] = b;
    }
    void PutAscii(const char* text, size_t n) {
        if (n <= BufferSize - used) {
            // The usual case, a few bytes of markup: a fixed-size copy once inlined.
            std::memcpy(buffer.get() + used, text, n);
            used += n;
            return;
        }
        while (n > 0) {
            if (used == BufferSize)
                Flush();
            const size_t k = std::min(n, BufferSize - used);
            std::memcpy(buffer.get() + used, text, k);
            used += k;
            text += k;
            n -= k;
        }
    }
    template <size_t N>
    void PutLiteral(const char (&text)[N]) {
        PutAscii(text, N - 1);
    }
    void PutTabs(int32_t n) {
        if (used + static_cast<size_t>(n) > BufferSize)
            Flush();
        std::memset(buffer.get() + used, '\t', static_cast<size_t>(n));
        used += static_cast<size_t>(n);
    }

    // 8-bit text: each byte is the character of the same code.
    void PutLatin1(const char* text, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (used + 2 > BufferSize)
                Flush();
            const uint8_t c = static_cast<uint8_t>(text[i]);
            if (c < 0x80) {
                buffer[used++] = c;
            } else {
                buffer[used++] = static_cast<uint8_t>(0xC0 | (c >> 6));
                buffer[used++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            }
        }
    }

    void PutWide(const char16_t* text, size_t n) {
        size_t i = 0;
        while (i < n) {
            if (used + 16 > BufferSize)
                Flush();
            // Plain characters: as many as the buffer takes, without further tests.
            size_t room = (BufferSize - used) - 4;
            uint8_t* out = buffer.get() + used;
            while (i < n && room > 0 && text[i] < 0x80) {
                *out++ = static_cast<uint8_t>(text[i++]);
                --room;
            }
            used = static_cast<size_t>(out - buffer.get());
            if (i >= n)
                break;
            if (room == 0)
                continue;
            const uint32_t c = text[i++];
            if (c < 0x80) {
                buffer[used++] = static_cast<uint8_t>(c);
            } else if (c < 0x800) {
                buffer[used++] = static_cast<uint8_t>(0xC0 | (c >> 6));
                buffer[used++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDBFF) {
                if (i < n && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
                    const uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i]) - 0xDC00);
                    ++i;
                    buffer[used++] = static_cast<uint8_t>(0xF0 | (cp >> 18));
                    buffer[used++] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
                    buffer[used++] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
                    buffer[used++] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                }
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                // a low surrogate without its high half
            } else {
                buffer[used++] = static_cast<uint8_t>(0xE0 | (c >> 12));
                buffer[used++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
                buffer[used++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            }
        }
    }

    // The text escaped (each of the six entity characters as its reference) and encoded in one
    // pass. With a value indentation of 0 or more, the text is broken into lines: a space found
    // 60 or more escaped characters after the start of a line ends that line (the space itself
    // is dropped), and each line starts with that many tabs. A line ends with a line feed.
    //
    // Runs of plain ASCII (no entity character, and no space once the line is long enough to be
    // broken) go out in a tight loop, one byte each; every other character takes the full path.
    template <class C>
    void PutEscaped(const C* text, size_t n, int32_t valueIndent) {
        const bool wrap = valueIndent >= 0;
        bool lineOpen = !wrap;   // the tabs of the current line are written
        int32_t column = 0;      // escaped characters on the current line
        const int32_t wrapAt = wrap ? WrapColumn : INT32_MAX;
        uint8_t* out = buffer.get() + used;
        // Room for the most one character writes: a line feed and the tabs of the next line.
        uint8_t* const limit = buffer.get() + BufferSize - 64;
        if (wrap && n > 0) {
            if (out > limit) {
                used = static_cast<size_t>(out - buffer.get());
                Flush();
                out = buffer.get();
            }
            std::memset(out, '\t', static_cast<size_t>(valueIndent));
            out += valueIndent;
            lineOpen = true;
        }
        size_t i = 0;
        while (i < n) {
            if (out > limit) {
                used = static_cast<size_t>(out - buffer.get());
                Flush();
                out = buffer.get();
            }
            // The run: as many characters as the buffer takes and, while a space does not yet end
            // the line, at most up to the wrap column.
            const bool spacesPlain = column < wrapAt;
            const uint8_t* stops = spacesPlain ? escapeKinds.entityStop : escapeKinds.entityOrSpaceStop;
            size_t end = std::min(n, i + static_cast<size_t>(limit - out) + 1);
            if (spacesPlain)
                end = std::min(end, i + static_cast<size_t>(wrapAt - column));
            const size_t runStart = i;
            while (i < end) {
                const uint32_t c = static_cast<std::make_unsigned_t<C>>(text[i]);
                if (c >= 0x80 || stops[c])
                    break;
                *out++ = static_cast<uint8_t>(c);
                ++i;
            }
            column += static_cast<int32_t>(i - runStart);
            if (i == end)
                continue;
            if (out > limit) {
                used = static_cast<size_t>(out - buffer.get());
                Flush();
                out = buffer.get();
            }
            const uint32_t c = static_cast<std::make_unsigned_t<C>>(text[i++]);
            if (c < 0x80) {
                if (escapeKinds.kind[c] == 2) {
                    // The line is long enough: the space ends it; the next character opens the
                    // next line.
                    *out++ = '\n';
                    column = 0;
                    if (i < n) {
                        std::memset(out, '\t', static_cast<size_t>(valueIndent));
                        out += valueIndent;
                    } else {
                        lineOpen = false;
                    }
                } else {
                    const EscapeKinds::Reference& r = escapeKinds.reference[c];
                    std::memcpy(out, r.text, 8);
                    out += r.length;
                    column += r.length;
                }
                continue;
            }
            ++column;
            if (c < 0x800) {
                out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
                out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
                out += 2;
            } else if (c >= 0xD800 && c <= 0xDBFF) {
                if (i < n && static_cast<uint32_t>(text[i]) >= 0xDC00 && static_cast<uint32_t>(text[i]) <= 0xDFFF) {
                    const uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i]) - 0xDC00);
                    ++i;
                    ++column;
                    out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
                    out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
                    out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
                    out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                    out += 4;
                }
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                // a low surrogate without its high half is dropped
            } else {
                out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
                out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
                out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
                out += 3;
            }
        }
        used = static_cast<size_t>(out - buffer.get());
        if (wrap && lineOpen)
            PutByte('\n');
    }

    template <class S>
    void PutEscapedText(const S& text, int32_t valueIndent) {
        text.Visit([&](const auto* chars, int32_t n) { PutEscaped(chars, static_cast<size_t>(n), valueIndent); });
    }

    template <class S>
    void PutText(const S& text) {
        text.Visit([&](const auto* chars, int32_t n) {
            if constexpr (sizeof(*chars) == 1)
                PutLatin1(chars, static_cast<size_t>(n));
            else
                PutWide(chars, static_cast<size_t>(n));
        });
    }

private:
    YStream& stream;
    std::unique_ptr<uint8_t[]> buffer;
    size_t used = 0;
};

template <class S>
void CheckName(const S& name, bool elementName) {
    const int32_t n = name.Length();
    if (n == 0)
        ThrowError("XML entity cannot have empty name.");
    // The reader takes an attribute named "?" for the "?>" that ends a "<?" item.
    bool bad = elementName ? name.CharAt(0) == u'?' : n == 1 && name.CharAt(0) == u'?';
    for (int32_t i = 0; i < n && !bad; ++i) {
        const char16_t c = name.CharAt(i);
        // U+FEFF goes too: the reader drops a byte-order mark wherever it stands, so such a name
        // would come back shorter, or empty and unreadable.
        bad = c <= 32 || c == u'!' || c == u'"' || c == u'/' || c == u'<' || c == u'=' || c == u'>' || c == 0xFEFF;
    }
    if (bad)
        ThrowError("XML entity name \"{0}\" cannot be written.", YString(name));
}

// Writes one document's elements. Both layouts walk the tree through its links (no recursion), so
// any depth is written with constant stack.
class TreeWriter {
public:
    explicit TreeWriter(XmlOutput& output) : out(output) {}

    void WriteIndented(const YElement& root) { Walk(root, false); }
    void WriteCompact(const YElement& root) { Walk(root, true); }

private:
    XmlOutput& out;

    // Asks for the memory of the texts of the element written next (they lie elsewhere in the
    // heap) while this one is written.
    static void Prefetch(const YElement* next) noexcept {
        if (next == nullptr)
            return;
        for (const AttributeNode* a = next->firstAttribute; a != nullptr; a = a->nextNode)
            if (const char16_t* chars = a->value.GetText().WideChars())
                __builtin_prefetch(chars);
        const YShortString& text = next->value.GetText();
        if (const char16_t* chars = text.WideChars()) {
            const char* p = reinterpret_cast<const char*>(chars);
            const int32_t bytes = std::min(text.Length(), 2048) * 2;
            for (int32_t k = 0; k < bytes; k += 64)
                __builtin_prefetch(p + k);
        }
    }

    static bool HasContent(const YElement& e) noexcept { return e.firstChild != nullptr || !e.value.IsEmpty(); }

    // The escaped text of a value (wrapped into lines at valueIndent when that is 0 or more).
    void PutValue(const YVariant& value, int32_t valueIndent) {
        if (value.IsText())
            out.PutEscapedText(value.GetText(), valueIndent);
        else
            out.PutEscapedText(value.ToText(), valueIndent);
    }

    void Check(const YElement& e) {
        CheckName(e.name, true);
        for (const AttributeNode* a = e.firstAttribute; a; a = a->nextNode)
            CheckName(a->key.GetName(), false);
    }

    void WriteTagStart(const YElement& e) {
        out.PutByte('<');
        out.PutText(e.name);
        for (const AttributeNode* a = e.firstAttribute; a; a = a->nextNode) {
            out.PutByte(' ');
            out.PutText(a->key.GetName());
            out.PutAscii("=\"", 2);
            PutValue(a->value, -1);
            out.PutByte('"');
        }
    }

    void WriteEndTag(const YElement& e, int32_t depth, bool compact) {
        if (!compact)
            out.PutTabs(std::min(depth, MaximumIndent));
        out.PutAscii("</", 2);
        out.PutText(e.name);
        if (compact) {
            out.PutByte('>');
            if (depth <= 1)
                out.PutByte('\n');
        } else {
            out.PutAscii(">\n", 2);
        }
    }

    // Writes the element's start tag and value; returns true when its children follow (the tag is
    // then still open), else the element is complete.
    bool WriteStart(const YElement& e, int32_t depth, bool compact) {
        Prefetch(e.nextSibling);
        Check(e);
        const int32_t indent = std::min(depth, MaximumIndent);
        if (!compact)
            out.PutTabs(indent);
        WriteTagStart(e);
        if (!HasContent(e)) {
            if (compact) {
                out.PutAscii("/>", 2);
                if (depth <= 1)
                    out.PutByte('\n');
            } else {
                out.PutAscii("/>\n", 3);
            }
            return false;
        }
        if (compact) {
            out.PutByte('>');
            if (!e.value.IsEmpty())
                PutValue(e.value, -1);
        } else {
            out.PutAscii(">\n", 2);
            if (!e.value.IsEmpty())
                PutValue(e.value, indent + 1);
        }
        if (e.firstChild)
            return true;
        WriteEndTag(e, depth, compact);
        return false;
    }

    void Walk(const YElement& root, bool compact) {
        const YElement* e = &root;
        int32_t depth = 0;
        for (;;) {
            if (WriteStart(*e, depth, compact)) {
                e = e->firstChild;
                ++depth;
                continue;
            }
            for (;;) {
                if (e == &root)
                    return;
                if (e->nextSibling) {
                    e = e->nextSibling;
                    break;
                }
                e = e->parent;
                --depth;
                WriteEndTag(*e, depth, compact);
            }
        }
    }
};

}  // namespace

void CheckXmlName(const YString& name, bool elementName) { CheckName(name, elementName); }

void WriteXmlDocument(const YElement& element, YStream& stream, bool deflate, bool compact) {
    if (deflate) {
        std::unique_ptr<YCompressionStream> deflating = CreateDeflateStream(stream, true, 100);
        WriteXmlDocument(element, *deflating, false, true);
        deflating->Finish();
        return;
    }
    XmlOutput out(stream);
    out.PutLiteral(XmlDeclaration);
    out.PutByte('\n');
    TreeWriter writer(out);
    if (compact)
        writer.WriteCompact(element);
    else
        writer.WriteIndented(element);
    out.Flush();
}

void SaveXmlDocumentFile(const YElement& element, const YString& path, bool deflate) {
    YMemoryStream memory;
    WriteXmlDocument(element, memory, deflate, false);
    memory.Seek(0, YStream::FromStart);
    SafeWriteFile(path, memory);
}

void YElement::WriteXML(YStream& stream, bool deflate, bool compact) const {
    WriteXmlDocument(*this, stream, deflate, compact);
}

void YElement::SaveXMLFile(const YString& path, bool deflate) const { SaveXmlDocumentFile(*this, path, deflate); }
