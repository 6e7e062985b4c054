// The element tree's XML and YBX loading and XML saving against pugixml doing the same job on
// the same document in the same run, in the same memory conditions:
//  - a load builds the whole tree from the bytes in memory and destroys it, every iteration;
//  - a save writes the whole document into one buffer reserved once at its final size and
//    emptied before each iteration, so neither side times the growth of its output;
//  - the C allocator keeps what is freed (no return of large blocks to the system between
//    iterations), so both trees and buffers are built in memory the process already holds
//    rather than in fresh pages, whose first touch costs more than the work timed.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "text/ElementSearch.h"
#include "text/XmlReader.h"
#include "text/YElement.h"

namespace {

// Large blocks from the heap, not from their own mappings, and no trimming of the heap's top: a
// block freed by one iteration serves the next one, for our code and the reference alike.
const bool allocatorSettled = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    return true;
}();

// A fixed-seed generator, so every run times the same document.
class Lcg {
public:
    explicit Lcg(uint64_t seed) : state(seed) {}
    uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    uint32_t Below(uint32_t n) { return Next() % n; }

private:
    uint64_t state;
};

YString Hex32(Lcg& random)
{
    static const char digits[] = "0123456789abcdef";
    std::u16string s;
    for (int i = 0; i < 32; ++i)
        s.push_back(static_cast<char16_t>(digits[random.Below(16)]));
    return YString(s);
}

// About 300 characters of words, some with characters beyond ASCII.
YString Description(Lcg& random)
{
    static const char16_t* words[] = {u"Plug-in",   u"Klang",         u"f\u00FCr",       u"Stra\u00DFe",
                                      u"caf\u00E9", u"Preis",         u"12,50\u20AC",    u"filter",
                                      u"reverb",    u"\u00E9t\u00E9", u"gr\u00FC\u00DF", u"synth",
                                      u"und",       u"mit",           u"Version",        u"update"};
    std::u16string s;
    while (s.size() < 300) {
        if (!s.empty())
            s.push_back(u' ');
        s += words[random.Below(16)];
    }
    return YString(s);
}

struct Documents {
    YElement tree;
    std::string xml;  // our writer's indented document
    std::string ybx;  // the same tree as plain YBX
};

const Documents& GetDocuments()
{
    static Documents* documents = [] {
        BindCompressionStreams();
        auto* d = new Documents();
        Lcg random(20240507);
        d->tree.name = YString("InstallerDatabase");
        for (int p = 0; p < 2000; ++p) {
            YElement* package = d->tree.AddChild(YString("Package"));
            package->SetAttribute(YKey("name"), YVariant(YString(u"Package " + YString::FromInteger(p).ToU16String())));
            package->SetAttribute(YKey("id"), YVariant(int32_t(100000 + p)));
            package->SetAttribute(YKey("size"), YVariant(int64_t(1000000000) + random.Below(100000000)));
            package->SetAttribute(YKey("date"), YVariant("2024-05-07 12:30:45"));
            package->SetAttribute(YKey("md5"), YVariant(Hex32(random)));
            package->SetAttribute(YKey("beta"), YVariant(int8_t(random.Below(2))));
            for (int v = 0; v < 9; ++v) {
                YElement* version = package->AddChild(YString("Version"));
                const std::u16string text = YString::FromInteger(random.Below(10)).ToU16String() + u"." +
                                            YString::FromInteger(random.Below(20)).ToU16String() + u"." +
                                            YString::FromInteger(random.Below(100)).ToU16String();
                version->SetAttribute(YKey("version"), YVariant(YString(text)));
                version->SetAttribute(YKey("size"), YVariant(int64_t(random.Below(1000000000))));
                version->SetAttribute(YKey("md5"), YVariant(Hex32(random)));
                version->value = Description(random);
            }
        }
        YMemoryStream xml;
        d->tree.WriteXML(xml, XmlLayout::Indented);
        d->xml.assign(reinterpret_cast<const char*>(xml.GetData()), static_cast<size_t>(xml.GetLength()));
        YMemoryStream ybx;
        d->tree.SaveYBX(ybx, false);
        d->ybx.assign(reinterpret_cast<const char*>(ybx.GetData()), static_cast<size_t>(ybx.GetLength()));
        return d;
    }();
    return *documents;
}

void LoadElement(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        YMemoryStream stream(const_cast<char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        YElement root;
        root.Load(stream);
        benchmark::DoNotOptimize(root.childCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_XmlLoad(benchmark::State& state)
{
    LoadElement(state, GetDocuments().xml);
}

void BM_YbxLoad(benchmark::State& state)
{
    LoadElement(state, GetDocuments().ybx);
}

void BM_PugixmlLoad(benchmark::State& state)
{
    const std::string& bytes = GetDocuments().xml;
    for (auto _ : state) {
        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(result.status);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// Room for a saved document of either writer (theirs differs from ours in small ways).
size_t SaveCapacity()
{
    return GetDocuments().xml.size() * 5 / 4;
}

void BM_XmlSave(benchmark::State& state)
{
    const Documents& d = GetDocuments();
    YMemoryStream stream;
    stream.Reserve(static_cast<int64_t>(SaveCapacity()));
    for (auto _ : state) {
        stream.SetSize(0);
        d.tree.WriteXML(stream, XmlLayout::Indented);
        benchmark::DoNotOptimize(stream.GetLength());
    }
    if (stream.GetCapacity() != static_cast<int64_t>(SaveCapacity()))
        state.SkipWithError("the output buffer grew: the comparison would be unfair");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.xml.size()));
}

// pugixml's document saved indented with tabs into memory.
class StringWriter : public pugi::xml_writer {
public:
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void BM_PugixmlSave(benchmark::State& state)
{
    const Documents& d = GetDocuments();
    pugi::xml_document document;
    document.load_buffer(d.xml.data(), d.xml.size());
    StringWriter writer;
    writer.text.reserve(SaveCapacity());
    const size_t capacity = writer.text.capacity();
    for (auto _ : state) {
        writer.text.clear();
        document.save(writer, "\t");
        benchmark::DoNotOptimize(writer.text.size());
    }
    if (writer.text.capacity() != capacity)
        state.SkipWithError("the output buffer grew: the comparison would be unfair");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.xml.size()));
}

// The storage of the benchmark tree alone, with no file read and no decoding: its element and
// attribute node slots and its text blocks taken, filled, read once and given back in tree order.
// Set beside BM_YbxLoad, it shows what the tree's representation (the element, node and text
// block sizes and the capacity rule of text blocks) costs in memory traffic by itself.
struct StoragePlan {
    enum Kind : uint8_t { Element, Node, Block };
    struct Step {
        Kind kind;
        int32_t length;  // characters, for a block
    };
    std::vector<Step> steps;

    void AddText(const YShortString& text)
    {
        if (text.Length() > YShortString::MaxInlineLength)
            steps.push_back({Block, text.Length()});
    }
    explicit StoragePlan(const YElement& root)
    {
        TreeIterator it;
        it.Begin(root);
        while (it.Next()) {
            const YElement* e = it.current;
            if (e != &root)  // a load fills a root it is given
                steps.push_back({Element, 0});
            for (const AttributeNode* n = e->firstAttribute; n != nullptr; n = n->nextNode) {
                steps.push_back({Node, 0});
                AddText(n->value.GetText());
            }
            AddText(e->value.GetText());
        }
    }
};

void BM_YbxTreeStorage(benchmark::State& state)
{
    static const StoragePlan plan(GetDocuments().tree);
    std::vector<void*> taken(plan.steps.size());
    for (auto _ : state) {
        for (size_t k = 0; k < plan.steps.size(); ++k) {
            const StoragePlan::Step& step = plan.steps[k];
            void* p;
            if (step.kind == StoragePlan::Element) {
                p = ElementPool::Allocate();
                std::memset(p, 1, sizeof(YElement));
            } else if (step.kind == StoragePlan::Node) {
                p = AttributeNodePool::Allocate();
                std::memset(p, 1, sizeof(AttributeNode));
            } else {
                p = YStringBlock::Allocate(step.length);
                std::memset(p, 1, sizeof(char16_t) * (static_cast<size_t>(step.length) + 1));
            }
            taken[k] = p;
        }
        benchmark::ClobberMemory();
        for (size_t k = 0; k < plan.steps.size(); ++k) {
            void* p = taken[k];
            // Asked for a few steps ahead, as a tree's destruction does (a block from its header).
            if (k + 8 < plan.steps.size()) {
                const char* ahead = static_cast<const char*>(taken[k + 8]);
                const bool block = plan.steps[k + 8].kind == StoragePlan::Block;
                __builtin_prefetch(block ? ahead - YStringBlock::HeaderBytes : ahead);
            }
            benchmark::DoNotOptimize(*static_cast<volatile char*>(p));
            if (plan.steps[k].kind == StoragePlan::Element)
                ElementPool::Release(p);
            else if (plan.steps[k].kind == StoragePlan::Node)
                AttributeNodePool::Free(p);
            else
                YStringBlock::Release(static_cast<char16_t*>(p));
        }
    }
}

BENCHMARK(BM_XmlLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YbxLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YbxTreeStorage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlSave)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The markup engine alone (no tree), to show what the tree building adds to BM_XmlLoad.
class DiscardingHandler : public XmlHandler {
public:
    bool OnElement(YString&, XmlAttributeList&, bool) override { return false; }
    bool OnText(YString&) override { return false; }
};

void BM_XmlParseOnly(benchmark::State& state)
{
    const std::string& bytes = GetDocuments().xml;
    for (auto _ : state) {
        YMemoryStream stream(const_cast<char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        XmlTokenizer tokenizer;
        tokenizer.AttachStream(stream);
        DiscardingHandler handler;
        benchmark::DoNotOptimize(XmlParser::Parse(handler, tokenizer));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

BENCHMARK(BM_XmlParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
