/*
 * Checks written libraries from two sides: the file is cut apart with a small trailer parser and
 * compared with frames packed on the spot, and it is opened with YResourceLibrary to read the
 * entries back. Most tests build a tree of "file" elements, fill a MemoryProvider with their
 * contents and go through the fixture's Write, which leaves the file's location in path for the
 * reader. The provider also counts open streams and can fail on demand, which shows batch limits
 * and cleanup after errors. Comparisons with the tree must come after writing, because the writer
 * adds attributes to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YString.h"
#include "io/BindCompressionStreams.h"
#include "io/ProgressControls.h"
#include "io/ResourceLibraryWriter.h"
#include "io/YResourceLibrary.h"
#include "io/YZstdStream.h"
#include "testsupport/TestData.h"
#include "core/testsupport/TextConversions.h"
#include "text/YElement.h"
#include "core/CoreTestHelpers.h"

using testsupport::FromLatin1;
using testsupport::Utf8;

// Writing resource libraries: what lands in the file (entry frames, definition, trailer) and
// that the reader gets every entry back.

namespace {

using coretest::Thrown;

// Starts at the highest byte and shifts it up as lower ones follow: the bytes 35, 1 give 1, then
// 256 + 35 = 291. The range must lie inside the string.
uint64_t LittleEndian(const std::string& bytes, size_t at, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

struct Trailer {
    std::string digest;
    uint64_t definitionSize = 0;
    uint32_t flags = 0;
    // Not stored in the file; worked out from the file size and definitionSize.
    size_t definitionStart = 0;
};

// The trailer is 16 + 8 + 4 = 28 bytes at the very end, and the definition lies right before it.
// In a file of 128 bytes with definitionSize 60, the trailer starts at 100 and the definition at
// 40. EXPECT_GE does not stop the function, hence the separate return for a short file, which
// would otherwise make the offset wrap around.
Trailer ReadTrailer(const std::string& file)
{
    Trailer t;
    EXPECT_GE(file.size(), 28u);
    if (file.size() < 28)
        return t;
    size_t at = file.size() - 28;
    t.digest = file.substr(at, 16);
    t.definitionSize = LittleEndian(file, at + 16, 8);
    t.flags = static_cast<uint32_t>(LittleEndian(file, at + 24, 4));
    t.definitionStart = at - static_cast<size_t>(t.definitionSize);
    return t;
}

// The frame the writer should have produced. It is packed with a single Write while the writer
// copies in pieces, so the tests also rely on the frame not depending on how the input was split.
std::string Zstd(const std::string& plain, int32_t level, bool scramble)
{
    YMemoryStream out;
    YZstdStream packer;
    packer.SetScramble(scramble);
    packer.Init(&out, true, level);
    packer.Write(plain.data(), static_cast<int64_t>(plain.size()));
    packer.Finish();
    return std::string(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetLength()));
}

// Must be called after the writer has run: filestart and filesize are part of the serialised tree,
// so bytes taken earlier would not match the file.
std::string DefinitionBytes(const YElement& root)
{
    YMemoryStream bytes;
    root.SaveYBX(bytes, true);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetLength()));
}

// Compressible, but not trivially: levels 16 and 20 give different frames.
std::string Content(size_t n, uint32_t seed)
{
    std::string random = testsupport::PatternBytes(n / 8 + 16, seed);
    std::string s;
    s.reserve(n);
    const char* words[] = {"preset ", "bank ", "oscillator ", "filter ", "envelope ", "lfo "};
    size_t r = 0;
    while (s.size() < n) {
        // One random byte picks both parts: 13 gives word 13 % 6 = 1, "bank ", and being odd adds
        // the digit 13 % 10 = 3. The index wraps around if the random bytes run out before n is
        // reached.
        uint8_t pick = static_cast<uint8_t>(random[r++ % random.size()]);
        s += words[pick % 6];
        if (pick & 1)
            s.push_back(static_cast<char>('0' + pick % 10));
    }
    // The last word usually runs past n and is cut, so the length is exact.
    s.resize(n);
    return s;
}

int64_t IntAttribute(YElement& element, const char* name)
{
    AttributeNode* node = element.FindAttribute(YKey(FromLatin1(name)));
    // -1 stands for a missing attribute, so a comparison with an expected offset or size fails
    // instead of passing on a default 0.
    return node ? node->value.ToInt64() : -1;
}

bool HasAttribute(YElement& element, const char* name)
{
    return element.FindAttribute(YKey(FromLatin1(name))) != nullptr;
}

// Direct children only, in document order, so an index means the same element in the written tree
// and in the one read back.
std::vector<YElement*> Children(YElement& root)
{
    std::vector<YElement*> list;
    for (YElement* child = root.firstChild; child; child = child->nextSibling)
        list.push_back(child);
    return list;
}

std::string ReadEntry(YResourceLibrary& library, YElement& element)
{
    std::unique_ptr<LayeredMemoryStream> entry = library.OpenFileEntry(element);
    std::string bytes;
    char buffer[65536];
    while (true) {
        int64_t got = entry->Read(buffer, sizeof buffer);
        bytes.append(buffer, static_cast<size_t>(got));
        // A short read marks the end. An entry of exactly 65536 bytes fills the buffer once and
        // needs a second read that returns 0.
        if (got < static_cast<int64_t>(sizeof buffer))
            break;
    }
    return bytes;
}

// Entries from memory, keyed by "path"; counts the streams alive at once.
class MemoryProvider : public ResourceEntryProvider {
public:
    // Looked up with operator[], so a path that was not put in gives an empty entry rather than an
    // error.
    std::map<std::string, std::string> contents;
    // Atomic because the parallel tasks delete their sources on worker threads while the counts
    // are in use elsewhere.
    std::atomic<int> open{0};
    std::atomic<int> mostOpen{0};
    std::atomic<int> asked{0};
    std::string failingPath;  // this entry's stream fails after its first piece
    std::string contextSeen;

    class CountedStream : public YMemoryStream {
    public:
        CountedStream(MemoryProvider& owner, const std::string& bytes, bool fail) : owner(owner), fail(fail)
        {
            Write(bytes.data(), static_cast<int64_t>(bytes.size()));
            Seek(0, FromStart);
            int now = ++owner.open;
            int seen = owner.mostOpen.load();
            // Raises the maximum without a lock. A failed exchange reloads seen, and the loop ends
            // as soon as another thread has stored a value at least as high as now.
            while (now > seen && !owner.mostOpen.compare_exchange_weak(seen, now)) {
            }
        }
        ~CountedStream() override { --owner.open; }
        int64_t Read(void* buffer, int64_t count) override
        {
            // The first read starts at position 0 and succeeds, so the failure comes in the middle
            // of an entry, after part of it has reached the compressor or the output.
            if (fail && GetPosition() > 0)
                throw YException(YString("Error reading from file \"broken\", error \"Input/output error\"."), 256);
            // Capped so that one large read cannot swallow the entry before the failure: 70000
            // bytes give 65536 first, and the next read throws.
            return YMemoryStream::Read(buffer, std::min<int64_t>(count, 65536));
        }

    private:
        MemoryProvider& owner;
        bool fail;
    };

    YStream* OpenEntry(const YString& context, YElement& element) override
    {
        // Counts each element the writer asks about, including those that turn out to have no
        // data.
        ++asked;
        contextSeen = Utf8(context);
        if (!element.IsNamed(YString("file")))
            return nullptr;
        std::string path = Utf8(element.GetRequiredAttribute(YKey("path")).ToText());
        // The stream belongs to the writer but keeps a reference to this provider, which therefore
        // has to outlive it.
        return new CountedStream(*this, contents[path], path == failingPath);
    }
};

class ResourceLibraryWriterTest : public ::testing::Test {
protected:
    void SetUp() override { BindCompressionStreams(); }

    // A path list "f0".."f(n-1)" of files with the given contents.
    void MakeFiles(YElement& root, MemoryProvider& provider, const std::vector<std::string>& contents)
    {
        for (size_t i = 0; i < contents.size(); ++i) {
            std::string path = "f" + std::to_string(i);
            provider.contents[path] = contents[i];
            root.AddChild(YString("file"))->SetAttribute(YKey("path"), YVariant(FromLatin1(path)));
        }
    }

    std::string Write(YElement& root, ResourceEntryProvider& provider, uint32_t flags, int32_t quality,
                      ProgressControls* progress = nullptr)
    {
        // Set before anything can throw, so a test can still look at the partial file after a
        // failed write.
        path = dir / "out.lib";
        YFileStream output(FromLatin1(path), YFileStream::OpenCreate);
        WriteResourceLibrary(YString("base"), root, output, provider, progress, flags, quality);
        // Closed before reading back, so the bytes returned are those of the finished file; a
        // failure while closing is not lost in the destructor.
        output.CloseChecked();
        return testsupport::ReadFileBytes(path);
    }

    testsupport::TempFolder dir;
    std::string path;
};

// Round trips: each flag set gives its trailer, its entry frames and its definition, and the
// reader returns every entry as it was.
TEST_F(ResourceLibraryWriterTest, RoundTripsWithTheFramesOfEachMode)
{
    struct Case {
        uint32_t flags;
        int32_t entryLevel;  // the level every entry frame is compressed at
        bool scrambled;
        bool elementOrder;  // entries lie in element order
    };
    // The flags add up as 35 = 1 + 2 + 32, 43 = 35 + 8 for one by one, and 51 = 35 + 16 for
    // scrambled. Quality 80 gives level 80 / 5 = 16 wherever the quality counts.
    const Case cases[] = {
        {35, 20, false, false},  // parallel, level 20 whatever the quality
        {43, 16, false, true},   // one by one at quality / 5
        {51, 20, true, false},   // parallel and scrambled
    };
    // Sizes around the 65536-byte piece: several pieces, none, one piece plus 4464 bytes, exactly
    // one, and a single byte.
    const std::vector<std::string> contents = {Content(200000, 1), std::string(), Content(70000, 2), Content(65536, 3),
                                               std::string(1, 'x')};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // A fresh tree for each case, so no filestart or filesize from the previous one can hide a
        // missing update.
        YElement root(YString("Backup"));
        MemoryProvider provider;
        MakeFiles(root, provider, contents);
        std::string file = Write(root, provider, c.flags, 80);
        EXPECT_EQ(provider.contextSeen, "base");

        Trailer trailer = ReadTrailer(file);
        EXPECT_EQ(trailer.flags, c.flags);
        // The definition: level 16 when compressed, the MD5 of the serialised tree.
        std::string definition = DefinitionBytes(root);
        // Level 16 even where the entries use 20, since the definition follows the quality in
        // either mode.
        EXPECT_EQ(file.substr(trailer.definitionStart, trailer.definitionSize), Zstd(definition, 16, c.scrambled));
        std::string digestHex;
        for (unsigned char ch : trailer.digest) {
            const char* hex = "0123456789abcdef";
            digestHex += hex[ch >> 4];
            digestHex += hex[ch & 15];
        }
        EXPECT_EQ(digestHex, testsupport::Md5Hex(definition));

        // Every entry is one frame of the expected level; together they fill the data part.
        std::vector<YElement*> files = Children(root);
        // Parallel entries lie in finishing order, so offsets are sorted together with their
        // element index. Compressed, even the empty entry takes up a frame, so no two offsets are
        // equal.
        std::vector<std::pair<int64_t, size_t>> starts;
        for (size_t i = 0; i < files.size(); ++i)
            starts.push_back({IntAttribute(*files[i], "filestart"), i});
        std::sort(starts.begin(), starts.end());
        EXPECT_EQ(starts.front().first, 0);
        for (size_t k = 0; k < starts.size(); ++k) {
            size_t i = starts[k].second;
            // No stored size is recorded per entry; a frame ends where the next one starts, and
            // the last one at the definition. A gap or overlap would therefore show up as a
            // differing frame.
            size_t end = k + 1 < starts.size() ? static_cast<size_t>(starts[k + 1].first) : trailer.definitionStart;
            std::string stored = file.substr(static_cast<size_t>(starts[k].first), end - starts[k].first);
            EXPECT_EQ(stored, Zstd(contents[i], c.entryLevel, c.scrambled)) << "entry " << i;
            EXPECT_EQ(IntAttribute(*files[i], "filesize"), static_cast<int64_t>(contents[i].size()));
            if (c.elementOrder) {
                EXPECT_EQ(starts[k].second, k);
            }
        }

        YResourceLibrary library;
        library.OpenFile(FromLatin1(path));
        std::vector<YElement*> read = Children(library);
        ASSERT_EQ(read.size(), contents.size());
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(ReadEntry(library, *read[i]), contents[i]) << "entry " << i;
    }
    // The levels really differ, so the frame comparisons above tell them apart.
    EXPECT_NE(Zstd(contents[0], 16, false), Zstd(contents[0], 20, false));
}

// Without flag 1 the entries are stored as they are, one after the other from the output's
// starting position; the definition stays plain without flag 2.
TEST_F(ResourceLibraryWriterTest, StoresEntriesPlainAfterWhatTheOutputHolds)
{
    YElement root(YString("Pack"));
    MemoryProvider provider;
    MakeFiles(root, provider, {"hello", "", "world!"});
    path = dir / "out.lib";
    YFileStream output(FromLatin1(path), YFileStream::OpenCreate);
    // Ten bytes the library must leave alone. Offsets count from after them, so "hello" gets 0,
    // the empty entry 5, and "world!" also 5 because nothing was stored in between.
    output.Write("0123456789", 10);
    WriteResourceLibrary(YString(), root, output, provider, nullptr, 0, 50);
    output.CloseChecked();
    std::string file = testsupport::ReadFileBytes(path);

    std::vector<YElement*> files = Children(root);
    EXPECT_EQ(IntAttribute(*files[0], "filestart"), 0);
    EXPECT_EQ(IntAttribute(*files[1], "filestart"), 5);
    EXPECT_EQ(IntAttribute(*files[2], "filestart"), 5);
    EXPECT_EQ(file.substr(10, 11), "helloworld!");
    Trailer trailer = ReadTrailer(file);
    EXPECT_EQ(trailer.flags, 32u);
    EXPECT_EQ(file.substr(trailer.definitionStart, trailer.definitionSize), DefinitionBytes(root));
    // 10 bytes already there + 5 + 0 + 6 bytes of entries = 21, an absolute position in the file,
    // unlike filestart.
    EXPECT_EQ(trailer.definitionStart, 21u);
}

// A path list of a folder and two files; the system's provider reads the files (one through
// "srcpath") below the base folder, and only "file" elements get entry attributes.
TEST_F(ResourceLibraryWriterTest, PathListWithSourceFiles)
{
    dir.Write("base/Presets/a.presets", "aaa");
    dir.Write("base/Presets/b.presets", "bbbb");
    dir.Write("base/other/real-b.presets", "from srcpath");
    YString base = FromLatin1(dir / "base");
    YStringArray paths;
    paths.Add(YString("Presets"));
    paths.Add(YString("Presets/a.presets"));
    paths.Add(YString("Presets/b.presets"));
    YElement root(YString("Backup"));
    AddPathElements(paths, root, base);
    std::vector<YElement*> list = Children(root);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(Utf8(list[0]->name), "dir");
    EXPECT_EQ(Utf8(list[1]->name), "file");
    EXPECT_EQ(Utf8(list[2]->name), "file");
    EXPECT_EQ(Utf8(list[2]->GetAttributeText(YKey("path"))), "Presets/b.presets");
    // Only the place the bytes are read from changes; "path" keeps the name set by
    // AddPathElements.
    list[2]->SetAttribute(YKey("srcpath"), YVariant(YString("other/real-b.presets")));

    SourceFileProvider files;
    path = dir / "out.lib";
    {
        YFileStream output(FromLatin1(path), YFileStream::OpenCreate);
        WriteResourceLibrary(base, root, output, files, nullptr, 35, 80);
        output.CloseChecked();
    }
    EXPECT_FALSE(HasAttribute(*list[0], "filestart"));
    EXPECT_FALSE(HasAttribute(*list[0], "filesize"));
    EXPECT_TRUE(HasAttribute(*list[1], "filestart"));
    // "from srcpath" has 12 bytes and b.presets only 4, so the size alone tells which file was
    // read.
    EXPECT_EQ(IntAttribute(*list[2], "filesize"), 12);

    YResourceLibrary library;
    library.OpenFile(FromLatin1(path));
    std::vector<YElement*> read = Children(library);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(ReadEntry(library, *read[1]), "aaa");
    EXPECT_EQ(ReadEntry(library, *read[2]), "from srcpath");
}

TEST_F(ResourceLibraryWriterTest, SourceFileProviderGivesDataOnlyForFiles)
{
    dir.Write("x.bin", "x");
    SourceFileProvider files;
    YElement root(YString("file"));  // the root has no data, whatever its name
    // The path names an existing file, so the null result can only come from the element having no
    // parent.
    root.SetAttribute(YKey("path"), YVariant(YString("x.bin")));
    EXPECT_EQ(files.OpenEntry(FromLatin1(dir.Path()), root), nullptr);
    YElement* folder = root.AddChild(YString("dir"));
    folder->SetAttribute(YKey("path"), YVariant(YString("x.bin")));
    EXPECT_EQ(files.OpenEntry(FromLatin1(dir.Path()), *folder), nullptr);
    // In capitals to show that the element name is matched without regard to case.
    YElement* file = root.AddChild(YString("FILE"));
    file->SetAttribute(YKey("path"), YVariant(YString("x.bin")));
    std::unique_ptr<YStream> stream(files.OpenEntry(FromLatin1(dir.Path()), *file));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetSize(), 1);

    YElement* missing = root.AddChild(YString("file"));
    missing->SetAttribute(YKey("path"), YVariant(YString("none.bin")));
    // If no exception came, the delete would free the stream that was opened by mistake.
    EXPECT_EQ(Thrown([&] { delete files.OpenEntry(FromLatin1(dir.Path()), *missing); }).code, 257);
    YElement* nameless = root.AddChild(YString("file"));
    EXPECT_EQ(Utf8(Thrown([&] { delete files.OpenEntry(FromLatin1(dir.Path()), *nameless); }).message),
              "Could not find required attribute (path).");
}

// The parallel writer runs batches of 17: never more sources open at once, every task
// reported to the progress sink, and nested elements visited too.
TEST_F(ResourceLibraryWriterTest, ParallelBatchesKeepAtMostSeventeenSourcesOpen)
{
    YElement root(YString("Backup"));
    MemoryProvider provider;
    std::vector<std::string> contents;
    // With the nested file below there are 19 entries: 17 fill the first batch, and the eighteenth
    // waits with the nested one for the second.
    for (int i = 0; i < 18; ++i)
        contents.push_back(Content(3000 + 100 * i, 10 + i));
    MakeFiles(root, provider, contents);
    YElement* group = root.AddChild(YString("group"));
    provider.contents["nested"] = "nested bytes";
    group->AddChild(YString("file"))->SetAttribute(YKey("path"), YVariant(YString("nested")));

    SilentProgressControls progress;
    Write(root, provider, 1, 100, &progress);
    EXPECT_EQ(provider.asked.load(), 20);  // 19 files and the group
    // The writer runs the waiting tasks before it opens another source, which holds the count at
    // 17. The lower bound of 2 makes sure the sources really waited together instead of being
    // handled one at a time.
    EXPECT_LE(provider.mostOpen.load(), 17);
    EXPECT_GE(provider.mostOpen.load(), 2);
    EXPECT_EQ(provider.open.load(), 0);
    // One report for each task; the group has no data and so no task.
    EXPECT_EQ(progress.GetFinishedTasks(), 19);

    YResourceLibrary library;
    library.OpenFile(FromLatin1(path));
    std::vector<YElement*> read = Children(library);
    ASSERT_EQ(read.size(), 19u);
    for (size_t i = 0; i < contents.size(); ++i)
        EXPECT_EQ(ReadEntry(library, *read[i]), contents[i]) << i;
    // Index 18 is the group, after the 18 files; its child shows that offsets are also set and
    // read below the first level.
    ASSERT_NE(read[18]->firstChild, nullptr);
    EXPECT_EQ(ReadEntry(library, *read[18]->firstChild), "nested bytes");
}

// A source that fails while being read ends the writer with its message, in either mode, and
// the output is not a library.
TEST_F(ResourceLibraryWriterTest, FailingSourceEndsTheWriterWithoutATrailer)
{
    // 35 takes the parallel way, 43 the sequential one; both have to end with the same message.
    for (uint32_t flags : {35u, 43u}) {
        SCOPED_TRACE(flags);
        YElement root(YString("Backup"));
        MemoryProvider provider;
        std::vector<std::string> contents;
        // The failing entry needs more than 65536 bytes, because its stream throws only on a read
        // after the first piece.
        for (int i = 0; i < 19; ++i)
            contents.push_back(Content(i == 18 ? 70000 : 20000, 40 + i));  // the failing one has two pieces
        MakeFiles(root, provider, contents);
        provider.failingPath = "f18";  // in the second batch of the parallel writer
        YException e = Thrown([&] { Write(root, provider, flags, 80); });
        EXPECT_EQ(Utf8(e.message), "Error reading from file \"broken\", error \"Input/output error\".");
        EXPECT_EQ(provider.open.load(), 0);
        std::string file = testsupport::ReadFileBytes(path);
        // Earlier entries are already in the file, so it is the missing definition and trailer,
        // not an empty file, that keep it from opening.
        EXPECT_GT(file.size(), 0u);
        YResourceLibrary library;
        Thrown([&] { library.OpenFile(FromLatin1(path)); });
        EXPECT_EQ(library.firstChild, nullptr);
    }
}

// A provider that fails to open ends the writer too; the waiting tasks and their sources go.
TEST_F(ResourceLibraryWriterTest, ProviderFailureDeletesWaitingTasks)
{
    class Failing : public MemoryProvider {
    public:
        YStream* OpenEntry(const YString& context, YElement& element) override
        {
            // Tested before the base class counts the call, so five sources are open when the
            // sixth request throws. That is below a full batch: no task has run, and the sources
            // can only go with the waiting tasks.
            if (asked.load() == 5)
                throw YException(YString("cannot open"), 257);
            return MemoryProvider::OpenEntry(context, element);
        }
    } provider;
    YElement root(YString("Backup"));
    MakeFiles(root, provider, {"a", "b", "c", "d", "e", "f", "g"});
    EXPECT_EQ(Utf8(Thrown([&] { Write(root, provider, 35, 80); }).message), "cannot open");
    EXPECT_EQ(provider.open.load(), 0);
}

// The definition of an empty tree still makes a library that opens.
TEST_F(ResourceLibraryWriterTest, DefinitionAloneOpens)
{
    YElement root(YString("Empty"));
    root.SetAttribute(YKey("LRLVersion"), YVariant(1));
    path = dir / "def.lib";
    {
        YFileStream output(FromLatin1(path), YFileStream::OpenCreate);
        // Called directly, without WriteResourceLibrary: flags 3 come back as 35, and with no
        // entries in front the definition starts at 0.
        WriteLibraryDefinition(root, output, 3, 100);
        output.CloseChecked();
    }
    Trailer trailer = ReadTrailer(testsupport::ReadFileBytes(path));
    EXPECT_EQ(trailer.flags, 35u);
    EXPECT_EQ(trailer.definitionStart, 0u);
    YResourceLibrary library;
    library.OpenFile(FromLatin1(path));
    EXPECT_EQ(library.GetAttributeText(YKey("LRLVersion")).ToUTF8StdString(), "1");
}

}  // namespace
