/*
 * Tests the resource container and its users: the application's library and the read-ahead on
 * worker threads. LibraryContent builds a definition and a data block, right or deliberately
 * wrong, and StreamForm joins them into the bytes a load expects. The tests load these bytes by
 * copying, by borrowing or from a file, and then read entries back through ReadAll. Failure turns
 * a thrown YException into a message and code that can be compared. The application tests also
 * start and stop state reached through free functions, which their fixture has to undo after each
 * test.
 */
#include "io/YMemoryResourceLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Upward.h"
#include "core/YException.h"
#include "core/YModule.h"
#include "io/ApplicationResourceLibrary.h"
#include "io/BindCompressionStreams.h"
#include "io/ResourcePrefetch.h"
#include "io/YZlibStream.h"
#include "testsupport/TestData.h"

namespace {

// The output is taken only after Finish, which writes out what the deflater still holds; without
// it the zlib stream would be cut short.
std::string Deflate(const std::string& plain)
{
    YMemoryStream out;
    YZlibStream z(&out, true, 100);
    z.Write(plain.data(), static_cast<int64_t>(plain.size()));
    z.Finish();
    return std::string(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetLength()));
}

// Goes on until a read gives zero or less, so content longer than the 1000-byte buffer takes
// several rounds. An exception from the stream passes through, which the failure tests rely on.
std::string ReadAll(YStream& stream)
{
    std::string out;
    char buffer[1000];
    for (int64_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(got));
    return out;
}

std::string Bytes(const YMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

// Builds the header fields apart from the library's own code, so the byte order is checked and not
// just repeated. 266 gives 0A 01 00 00, and -1 gives four FF bytes.
std::string Int32(int32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    return out;
}

// A library's definition and data, built up resource by resource.
struct LibraryContent {
    // Offset and size are plain numbers that need not match the data, so a test can describe an
    // entry that lies outside the block.
    struct Resource {
        std::string id;
        int64_t offset;
        int64_t size;
        int compressed;  // -1: no attribute
    };
    std::vector<Resource> resources;
    std::string data;

    // Compression is applied before the size is taken, so the definition carries the stored size
    // and not the plain one.
    void Add(const std::string& id, const std::string& plain, bool compress = false)
    {
        const std::string stored = compress ? Deflate(plain) : plain;
        // The offset is the data's length before this resource is appended, so the append has to
        // come after. Adding "alpha" first gives offset 0 and size 5, and the next resource starts
        // at 5.
        resources.push_back(
            {id, static_cast<int64_t>(data.size()), static_cast<int64_t>(stored.size()), compress ? 1 : -1});
        data += stored;
    }
    // The definition as deflated YBX.
    std::string Definition() const
    {
        YElement root(YString("Library"));
        YElement* list = root.AddChild(YString("resources"));
        for (const Resource& r : resources) {
            YElement* e = list->AddChild(YString("resource"));
            e->SetAttribute("id", YVariant(YString::FromLatin1(r.id.c_str())));
            e->SetAttribute("size", YVariant(r.size));
            e->SetAttribute("offset", YVariant(r.offset));
            // Leaving the attribute out for -1 covers the case where the library has to take a
            // missing "compressed" as plain.
            if (r.compressed >= 0)
                e->SetAttribute("compressed", YVariant(r.compressed));
        }
        YMemoryStream out;
        root.SaveYBX(out, true);
        return Bytes(out);
    }
    // Always gives sizes that match the bytes. Tests that need a wrong size put the header
    // together themselves.
    std::string StreamForm() const
    {
        const std::string definition = Definition();
        return Int32(0) + Int32(static_cast<int32_t>(definition.size())) + Int32(static_cast<int32_t>(data.size())) +
               definition + data;
    }
};

// Only a YException is caught; one of another type goes on to the test framework and fails the
// test. A call that returns gives code -1, which the tests use as the sign of success.
std::pair<std::string, int32_t> Failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const YException& e) {
        return {e.message.ToUTF8StdString(), e.code};
    }
    return {"no exception", -1};
}

const std::pair<std::string, int32_t> ReadFailure{"Could not read the required data from stream.", 256};
const std::pair<std::string, int32_t> Corrupt{"Resource library file is corrupt.", 0};

class MemoryResourceLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { BindCompressionStreams(); }

    // The stream wants a writable pointer, hence the cast. The form may be a temporary, because
    // LoadFromStream copies the data block and the library keeps nothing of the stream.
    static void Load(YMemoryResourceLibrary& library, const std::string& form)
    {
        YMemoryStream stream(const_cast<char*>(form.data()), static_cast<int64_t>(form.size()));
        library.LoadFromStream(stream);
    }
    // Looks at the entries, the tree and the data size, the three parts that a failed load or a
    // Clear has to empty together.
    static void ExpectEmpty(const YMemoryResourceLibrary& library)
    {
        EXPECT_EQ(library.GetEntryCount(), 0);
        EXPECT_FALSE(library.HasChildren());
        EXPECT_EQ(library.GetDataSize(), 0);
    }
};

TEST_F(MemoryResourceLibraryTest, LoadsFindsAndReadsEntries)
{
    LibraryContent content;
    content.Add("logo", "logo bytes: 0123456789");
    content.Add("Style", std::string(10000, 's') + "end", true);
    content.Add("empty", "");
    content.Add("\xdc"
                "ber",
                "umlaut");  // "Über" in Latin-1
    // Counts as an entry of its own, so the library has five, but a search for this id in any case
    // stops at index 0.
    content.Add("LOGO", "a second logo is never found");
    YMemoryResourceLibrary library;
    Load(library, content.StreamForm());
    ASSERT_EQ(library.GetEntryCount(), 5);
    EXPECT_EQ(library.GetDataSize(), static_cast<int64_t>(content.data.size()));

    // Ids compare without case (and folded); the first match wins.
    EXPECT_EQ(library.IndexOf(YString("Logo")), 0);
    EXPECT_EQ(library.IndexOf(YString("style")), 1);
    EXPECT_EQ(library.IndexOf(YString("uber")), 3);
    EXPECT_EQ(library.IndexOf(YString("missing")), -1);
    EXPECT_TRUE(library.Contains(YString("EMPTY")));
    EXPECT_FALSE(library.Contains(YString("missing")));
    EXPECT_EQ(Failure([&] { library.Find(YString("missing")); }),
              std::make_pair(std::string("Cannot find requested resource (missing)."), 0));

    ResourceEntry& logo = library.Find(YString("Logo"));
    EXPECT_EQ(logo.GetId(), YString("logo"));
    EXPECT_FALSE(logo.IsCompressed());
    char ten[10];
    EXPECT_EQ(logo.GetMemoryStream().Read(ten, 10), 10);
    // The read above moved the entry's stream to 10, so position 0 shows that Find rewinds it.
    EXPECT_EQ(library.Find(YString("logo")).GetMemoryStream().GetPosition(), 0);
    EXPECT_EQ(ReadAll(library.Find(YString("logo")).GetStream()), "logo bytes: 0123456789");
    // The bytes are the library's block, not a copy.
    EXPECT_EQ(logo.GetMemoryStream().GetData(), library.GetData());

    ResourceEntry& style = library.Find(YString("STYLE"));
    EXPECT_TRUE(style.IsCompressed());
    EXPECT_EQ(Failure([&] { style.GetMemoryStream(); }),
              std::make_pair(std::string("Attempt to attach compressed resource using memory-stream."), 0));
    YStream& first = style.GetStream();
    // Leaves the inflater in the middle of the entry. If the second GetStream did not start
    // afresh, the text read below would lack its first ten letters.
    EXPECT_EQ(first.Read(ten, 10), 10);
    // Every call restarts the resource; the stream is the same object.
    YStream& again = style.GetStream();
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(ReadAll(again), std::string(10000, 's') + "end");

    // An entry of size 0 is attached with a null pointer; reading it has to end at once and not
    // fail.
    EXPECT_EQ(ReadAll(library.Find(YString("empty")).GetStream()), "");
    EXPECT_EQ(library.Find(YString("empty")).GetElement()->GetAttributeText("id"), YString("empty"));
}

// Saves a loaded library, loads the result into a second one and compares the two entry by entry,
// with a plain and a compressed resource.
TEST_F(MemoryResourceLibraryTest, SavedLibraryLoadsBackTheSame)
{
    LibraryContent content;
    content.Add("a", "alpha");
    content.Add("b", testsupport::PatternBytes(5000, 2), true);
    YMemoryResourceLibrary original;
    Load(original, content.StreamForm());
    YMemoryStream saved;
    original.SaveToStream(saved);

    YMemoryResourceLibrary copy;
    // Saving left the stream at its end, so it is rewound before the load reads it.
    copy.LoadFromStream(*[&] {
        saved.Seek(0, YStream::FromStart);
        return &saved;
    }());
    ASSERT_EQ(copy.GetEntryCount(), original.GetEntryCount());
    for (int32_t i = 0; i < copy.GetEntryCount(); ++i) {
        EXPECT_EQ(copy.GetEntry(i).GetId(), original.GetEntry(i).GetId());
        EXPECT_EQ(copy.GetEntry(i).GetStoredSize(), original.GetEntry(i).GetStoredSize());
        EXPECT_EQ(copy.GetEntry(i).IsCompressed(), original.GetEntry(i).IsCompressed());
        EXPECT_EQ(ReadAll(copy.GetEntry(i).GetStream()), ReadAll(original.GetEntry(i).GetStream()));
    }
    EXPECT_EQ(ReadAll(copy.Find(YString("b")).GetStream()), testsupport::PatternBytes(5000, 2));
    // The header: 0, the definition's size, the data size.
    const std::string form = Bytes(saved);
    EXPECT_EQ(form.substr(0, 4), Int32(0));
    EXPECT_EQ(form.substr(8, 4), Int32(static_cast<int32_t>(content.data.size())));
    // The block is compared as stored, so the compressed entry must have been written through
    // unchanged and not deflated anew.
    EXPECT_EQ(form.substr(form.size() - content.data.size()), content.data);
}

// The tree holds only "other". BuildEntries adds the "resources" element itself, so the load
// succeeds with no entries, and the three data bytes are kept although nothing refers to them.
TEST_F(MemoryResourceLibraryTest, DefinitionWithoutResourcesGivesNoEntries)
{
    YElement root(YString("Library"));
    root.AddChild(YString("other"));
    YMemoryStream definition;
    root.SaveYBX(definition, true);
    const std::string form =
        Int32(0) + Int32(static_cast<int32_t>(definition.GetLength())) + Int32(3) + Bytes(definition) + "abc";
    YMemoryResourceLibrary library;
    Load(library, form);
    EXPECT_EQ(library.GetEntryCount(), 0);
    EXPECT_NE(library.FindSubItem(YString("resources")), nullptr);
    EXPECT_EQ(library.GetDataSize(), 3);
}

// Runs each damaged form through the copying and the borrowing load. Both have to give the same
// message and code and leave the library empty.
TEST_F(MemoryResourceLibraryTest, DamagedStreamsLeaveTheLibraryEmpty)
{
    LibraryContent good;
    good.Add("one", "0123456789");
    const std::string definition = good.Definition();
    // The sizes in the header are free to disagree with the bytes that follow, which the cases for
    // short, huge and negative sizes use.
    auto form = [&](int32_t d, int32_t n, const std::string& rest) { return Int32(0) + Int32(d) + Int32(n) + rest; };
    // The header and the definition are well formed here; only the entry's place in a block of ten
    // bytes is at stake.
    auto withEntry = [](int64_t offset, int64_t size) {
        LibraryContent c;
        c.data = "0123456789";
        c.resources.push_back({"bad", offset, size, -1});
        return c.StreamForm();
    };
    // The attributes that are present have the value 1. Size 1 at offset 1 fits the four data
    // bytes, so the missing attribute is the one thing that can fail.
    auto without = [](const char* attribute) {
        YElement root(YString("Library"));
        YElement* e = root.AddChild(YString("resources"))->AddChild(YString("resource"));
        for (const char* name : {"id", "size", "offset"})
            if (std::string(name) != attribute)
                e->SetAttribute(YKey(YString::FromLatin1(name)), YVariant(1));
        YMemoryStream out;
        root.SaveYBX(out, true);
        return Int32(0) + Int32(static_cast<int32_t>(out.GetLength())) + Int32(4) + Bytes(out) + "data";
    };

    struct Case {
        const char* name;
        std::string bytes;
        std::pair<std::string, int32_t> expected;
    };
    const int32_t d = static_cast<int32_t>(definition.size());
    // The first case ends before the third header value. "short data" asks for 11 bytes where 10
    // follow. "past the block" reaches 5 + 6 = 11 in a block of 10, and "offset past the block"
    // fails even with size 0. The huge sizes make the copying load take its first 16 MiB step and
    // then meet the end of the stream.
    const std::vector<Case> cases = {
        {"8 bytes", std::string(8, '\0'), ReadFailure},
        {"negative definition size", form(-1, 10, definition + good.data), ReadFailure},
        {"negative data size", form(d, -10, definition + good.data), ReadFailure},
        {"short definition", form(d, 10, definition.substr(0, static_cast<size_t>(d) - 1)), ReadFailure},
        {"huge definition size", form(INT32_MAX, 10, definition), ReadFailure},
        {"short data", form(d, 11, definition + good.data), ReadFailure},
        {"huge data size", form(d, INT32_MAX, definition + good.data), ReadFailure},
        {"negative offset", withEntry(-1, 1), Corrupt},
        {"negative size", withEntry(0, -1), Corrupt},
        {"past the block", withEntry(5, 6), Corrupt},
        {"offset past the block", withEntry(11, 0), Corrupt},
        {"sum beyond 32 bits", withEntry(INT32_MAX, INT32_MAX), Corrupt},
        {"no id", without("id"), {"Could not find required attribute (id).", 0}},
        {"no size", without("size"), {"Could not find required attribute (size).", 0}},
        {"no offset", without("offset"), {"Could not find required attribute (offset).", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YMemoryResourceLibrary library;
        Load(library, good.StreamForm());  // something to lose
        // The library already holds an entry, so this also shows that a failed load does not bring
        // the earlier content back.
        EXPECT_EQ(Failure([&] { Load(library, c.bytes); }), c.expected);
        ExpectEmpty(library);

        // The borrowing load checks the same, and the block's size too.
        YMemoryResourceLibrary borrowing;
        // The case is const and the borrowing load wants writable memory, so it gets a copy. A
        // failed load has let go of the block by the time the copy is destroyed, which happens
        // before borrowing is.
        std::string block = c.bytes;
        YMemoryStream stream(block.data(), static_cast<int64_t>(block.size()));
        EXPECT_EQ(Failure([&] { borrowing.LoadFromMemory(stream); }), c.expected);
        ExpectEmpty(borrowing);
    }
    // An entry that exactly fills the block is fine.
    YMemoryResourceLibrary library;
    // Code -1 means that nothing was thrown. Offset 0 with size 10 uses the whole block, and
    // offset 10 with size 0 starts exactly at its end.
    EXPECT_EQ(Failure([&] { Load(library, withEntry(0, 10)); }).second, -1);
    EXPECT_EQ(Failure([&] { Load(library, withEntry(10, 0)); }).second, -1);
}

// Loading checks only where an entry lies, not what its bytes are. So the load passes here, and
// the failure comes when the inflater reads the entry.
TEST_F(MemoryResourceLibraryTest, CompressedEntryThatIsNotZlibFailsWhenRead)
{
    LibraryContent content;
    content.data = "definitely not deflate";
    content.resources.push_back({"x", 0, static_cast<int64_t>(content.data.size()), 1});
    YMemoryResourceLibrary library;
    Load(library, content.StreamForm());
    EXPECT_EQ(Failure([&] { ReadAll(library.Find(YString("x")).GetStream()); }).second, 256);
}

TEST_F(MemoryResourceLibraryTest, BorrowingLoadKeepsTheCallersBlock)
{
    LibraryContent content;
    content.Add("ystyle", "style package bytes");
    // The extra text shows that the load goes by the sizes in the header and does not claim the
    // rest of the caller's block.
    std::string block = content.StreamForm() + "trailing bytes of the block";
    YMemoryStream stream(block.data(), static_cast<int64_t>(block.size()));
    YMemoryResourceLibrary library;
    library.LoadFromMemory(stream);
    EXPECT_TRUE(library.IsAttached());
    // The data block follows the 12 header bytes and the definition.
    const size_t dataStart = 12 + content.Definition().size();
    EXPECT_EQ(library.GetData(), reinterpret_cast<const uint8_t*>(block.data()) + dataStart);
    // The stream stops behind the data block and before the trailing text.
    EXPECT_EQ(stream.GetPosition(), static_cast<int64_t>(dataStart + content.data.size()));
    EXPECT_EQ(ReadAll(library.Find(YString("ystyle")).GetStream()), "style package bytes");
    library.Clear();
    ExpectEmpty(library);
    EXPECT_FALSE(library.IsAttached());
    // A borrowed block is forgotten by Clear, so the pointer is gone, unlike a kept block, which
    // stays.
    EXPECT_EQ(library.GetData(), nullptr);
    // A later copying load owns its block.
    Load(library, content.StreamForm());
    EXPECT_FALSE(library.IsAttached());
    EXPECT_NE(library.GetData(), reinterpret_cast<const uint8_t*>(block.data()) + dataStart);
}

// Loads 1000 bytes, clears, and loads 2 bytes. The same address each time shows that the block was
// neither freed nor replaced.
TEST_F(MemoryResourceLibraryTest, KeptBlockSurvivesClearAndIsReused)
{
    LibraryContent content;
    content.Add("a", std::string(1000, 'a'));
    YMemoryResourceLibrary library;
    library.SetKeepData(true);
    Load(library, content.StreamForm());
    const uint8_t* block = library.GetData();
    library.Clear();
    EXPECT_EQ(library.GetData(), block);
    // The address alone does not mean content: after Clear the block is still there but counts as
    // empty.
    EXPECT_EQ(library.GetDataSize(), 0);
    LibraryContent smaller;
    smaller.Add("b", "bb");
    Load(library, smaller.StreamForm());
    EXPECT_EQ(library.GetData(), block);
    EXPECT_EQ(ReadAll(library.Find(YString("b")).GetStream()), "bb");
}

// Entries taken with keepObjects belong to the caller, who has to delete them.
TEST_F(MemoryResourceLibraryTest, ReleaseEntriesCanHandEntriesOver)
{
    LibraryContent content;
    content.Add("a", "alpha");
    YMemoryResourceLibrary library;
    Load(library, content.StreamForm());
    ResourceEntry* taken = &library.GetEntry(0);
    library.ReleaseEntries({.keepObjects = true, .freeStorage = false});
    EXPECT_EQ(library.GetEntryCount(), 0);
    // The entry still reads from the library's block, so this works only because the library has
    // not been cleared or loaded again.
    EXPECT_EQ(ReadAll(taken->GetStream()), "alpha");
    delete taken;
    // The tree and the data were not touched by the handover, so the entries can be made again
    // from them.
    library.BuildEntries();
    EXPECT_EQ(library.IndexOf(YString("A")), 0);
}

TEST_F(MemoryResourceLibraryTest, LoadsFromAFile)
{
    testsupport::TempFolder folder;
    LibraryContent content;
    content.Add("a", "from a file", true);
    const std::string path = folder.Write("program.yrf", content.StreamForm());
    YMemoryResourceLibrary library;
    library.LoadFile(YString::FromLatin1(path.c_str()));
    // LoadFile has closed the file by now; the bytes come from the library's own copy.
    EXPECT_EQ(ReadAll(library.Find(YString("a")).GetStream()), "from a file");
    EXPECT_EQ(Failure([&] { library.LoadFile(YString::FromLatin1((folder / "missing.yrf").c_str())); }).second, 257);
}

// --- the application resource library ----------------------------------------------------------

class ApplicationResourcesTest : public MemoryResourceLibraryTest {
protected:
    // Without this, what one test registers or binds could be met by the next. Stop comes first,
    // so that the library lets go of the embedded block before its registration is removed. It has
    // to bear being called when a test has already stopped the library or never started it.
    void TearDown() override
    {
        GetLibraryState().Stop();
        RegisterEmbeddedResourceLibrary(nullptr, 0);
        BindApplicationResourceLibrary(nullptr);
    }
};

// Follows the order bind, register, start, stop. Binding alone loads nothing; the definition
// appears with Start and is gone after Stop.
TEST_F(ApplicationResourcesTest, LibraryStartLoadsTheEmbeddedBlockAndStopEmptiesIt)
{
    LibraryContent content;
    content.Add("ystyle", "built-in style", true);
    // Static, because the registered pointer stays in place until TearDown, which runs after the
    // test's local variables are gone. The value is assigned separately, so a repeated run in the
    // same process fills it again.
    static std::string block;
    block = content.StreamForm();
    BindApplicationResources();
    YApplicationResourceLibrary* bound = GetApplicationResourceLibrary();
    ASSERT_NE(bound, nullptr);
    EXPECT_FALSE(bound->HasDefinition());

    RegisterEmbeddedResourceLibrary(block.data(), static_cast<int32_t>(block.size()));
    GetLibraryState().Start();
    EXPECT_TRUE(bound->HasDefinition());
    YMemoryResourceLibrary& resources = GetApplicationResources();
    // The embedded block is used where it lies and not copied, so it has to stay unchanged until
    // Stop.
    EXPECT_TRUE(resources.IsAttached());
    EXPECT_EQ(ReadAll(resources.Find(YString("ystyle")).GetStream()), "built-in style");

    GetLibraryState().Stop();
    EXPECT_FALSE(bound->HasDefinition());
    EXPECT_EQ(resources.GetEntryCount(), 0);
    EXPECT_EQ(block, content.StreamForm());  // the borrowed block is left as it was
}

// Loads a good file first and then a cut block into the same library, so the refusal also has to
// remove what the file had brought in.
TEST_F(ApplicationResourcesTest, LoadsTheFileAndRefusesDamagedInput)
{
    testsupport::TempFolder folder;
    LibraryContent content;
    content.Add("icon", "icon bytes");
    const std::string path = folder.Write("quarrio.yrf", content.StreamForm());
    BindApplicationResources();
    YApplicationResourceLibrary* bound = GetApplicationResourceLibrary();
    bound->LoadFile(YString::FromLatin1(path.c_str()));
    EXPECT_TRUE(bound->HasDefinition());
    EXPECT_EQ(ReadAll(GetApplicationResources().Find(YString("icon")).GetStream()), "icon bytes");

    // A block too short for what its header says fails and leaves the library empty.
    const std::string form = content.StreamForm();
    // The header still promises the 10 bytes of "icon bytes", but only 9 are left.
    const std::string cut = form.substr(0, form.size() - 1);
    EXPECT_EQ(Failure([&] { bound->LoadFromMemory(cut.data(), static_cast<int64_t>(cut.size())); }), ReadFailure);
    EXPECT_FALSE(bound->HasDefinition());
    bound->Clear();
    EXPECT_EQ(GetApplicationResources().GetEntryCount(), 0);
}

}  // namespace

namespace {

// A definition that no element format reads fails with the element reader's message, and the
// library is left empty.
TEST_F(MemoryResourceLibraryTest, UnreadableDefinitionLeavesTheLibraryEmpty)
{
    const std::string junk = "\x01\x02 not an element tree \xff";
    // Both sizes in the header are right, so the size checks pass and the failure comes from the
    // element reader.
    const std::string form = Int32(0) + Int32(static_cast<int32_t>(junk.size())) + Int32(4) + junk + "data";
    LibraryContent good;
    good.Add("one", "0123456789");
    YMemoryResourceLibrary library;
    Load(library, good.StreamForm());  // something to lose
    EXPECT_EQ(Failure([&] { Load(library, form); }),
              std::make_pair(std::string("Invalid file contents. The data is neither YBX nor XML."), 256));
    ExpectEmpty(library);
    // The earlier entry is gone too: the library was cleared before the definition was read.
    EXPECT_FALSE(library.Contains(YString("one")));
}

// The read-ahead of entries on worker threads gives the bytes the entry's own stream gives, or
// nothing where that stream fails, so that its owner meets the failure itself.
TEST_F(MemoryResourceLibraryTest, PrefetchGivesTheEntrysPlainBytesOrNothing)
{
    std::string large;
    // The index is 64 bits wide because the product goes up to 2,375,692,081, more than an int32
    // can hold.
    for (int64_t i = 0; i < 300000; ++i)
        large += char('a' + (i * 7919) % 26);
    std::string corrupt = Deflate(large);
    // Changes one byte in the middle and leaves the start as it was, so the inflater begins well
    // and meets the damage on the way.
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x5A);
    const std::string deflated = Deflate(large);
    LibraryContent content;
    content.Add("plain", "stored as it is");
    content.Add("large", large, true);
    content.Add("empty", "", false);
    // Stores the bytes as given and marks them compressed. LibraryContent's Add would deflate them
    // and so could not produce a broken entry.
    const auto addStored = [&content](const char* id, const std::string& stored) {
        content.resources.push_back({id, int64_t(content.data.size()), int64_t(stored.size()), 1});
        content.data += stored;
    };
    addStored("corrupt", corrupt);
    addStored("short", deflated.substr(0, deflated.size() / 2));
    addStored("not zlib", "plain text marked compressed");
    // Has valid content but is never passed to Start, to see what Take gives for it.
    content.Add("never started", "x", true);
    YMemoryResourceLibrary library;
    Load(library, content.StreamForm());

    const struct {
        const char* id;
        bool read;  // the prefetch gives bytes
    } cases[] = {{"plain", true},    {"large", true},  {"empty", true},
                 {"corrupt", false}, {"short", false}, {"not zlib", false}};
    // Declared after the library and so destroyed before it: the workers read the library's
    // entries and have to be done before those go.
    ResourcePrefetch ahead(library);
    // Each entry is started twice and the two calls after the loop are out of range, yet the count
    // has to be 6, one for each case.
    for (const auto& c : cases) {
        ahead.Start(library.IndexOf(YString::FromLatin1(c.id)));
        ahead.Start(library.IndexOf(YString::FromLatin1(c.id)));
    }
    ahead.Start(-1);
    ahead.Start(library.GetEntryCount());
    EXPECT_EQ(ahead.GetStartedCount(), 6) << "each entry once, none out of range";

    for (const auto& c : cases) {
        const int32_t index = library.IndexOf(YString::FromLatin1(c.id));
        // No wait is needed before this call: Take has to give the final result even when the
        // worker has only just begun.
        const std::shared_ptr<const YMemoryStream> bytes = ahead.Take(index);
        if (!c.read) {
            EXPECT_EQ(bytes, nullptr) << c.id;
            // The message may differ between the three broken entries, so the test only asks that
            // the entry's own stream fails as well.
            EXPECT_NE(Failure([&] { ReadAll(library.GetEntry(index).GetStream()); }).first, "no exception") << c.id;
            continue;
        }
        ASSERT_NE(bytes, nullptr) << c.id;
        EXPECT_EQ(Bytes(*bytes), ReadAll(library.GetEntry(index).GetStream())) << c.id;
        // Compares the pointers, so a second Take has to give the same object and not an equal
        // copy.
        EXPECT_EQ(ahead.Take(index), bytes) << c.id << ": taken again, the same bytes";
    }
    EXPECT_EQ(ahead.Take(library.IndexOf(YString("never started"))), nullptr);

    // A prefetch destroyed with its workers still reading waits for them.
    auto unread = std::make_unique<ResourcePrefetch>(library);
    // The large entry makes it likely that the worker is still busy when the prefetch is destroyed
    // in the next line.
    unread->Start(library.IndexOf(YString("large")));
    unread.reset();
}

}  // namespace
