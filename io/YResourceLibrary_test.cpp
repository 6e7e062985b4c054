/*
 * Builds library files with TestLibraryBuilder, writes them to a temporary folder, opens them and
 * compares the entries' bytes, or the message and code of the exception, with what is expected.
 * The elements that the builder returns belong to its own tree, not to the library's.
 * OpenFileEntry takes them all the same, because it uses only their offset and size attributes.
 * Entries point into the library they came from, so the tests let them go first.
 */
#include "io/YResourceLibrary.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/testsupport/TextConversions.h"
#include "io/BindCompressionStreams.h"
#include "io/ResourceLibraryTestBuilder.h"
#include "testsupport/TestData.h"

using testsupport::FromLatin1;

namespace {

class ResourceLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { BindCompressionStreams(); }

    // Loops write the same default name again after the previous library is gone. A test that
    // keeps two libraries open passes two names, so that neither file is replaced under a live
    // mapping.
    std::string WriteFile(const std::string& bytes, const std::string& fileName = "library.pkgm")
    {
        return folder.Write(fileName, bytes);
    }
    // Joins pieces until one comes back short: "alpha" in pieces of 3 takes reads of 3 and 2. A
    // size that is a multiple of the piece ends with a read of 0. A stream that returned a short
    // piece too early would cut the text and fail the comparison.
    static std::string ReadEntry(LayeredMemoryStream& entry, int64_t piece)
    {
        std::string out;
        std::string buffer(static_cast<size_t>(piece), '\0');
        for (;;) {
            int64_t got = entry.Read(buffer.data(), piece);
            out.append(buffer.data(), static_cast<size_t>(got));
            if (got < piece)
                break;
        }
        return out;
    }
    // The entry is destroyed on return, so the library may be closed right afterwards.
    static std::string ReadWhole(YResourceLibrary& library, YElement& element)
    {
        std::unique_ptr<LayeredMemoryStream> entry = library.OpenFileEntry(element);
        return ReadEntry(*entry, 65536);
    }
    // The message and code of what the call throws ("no exception" when it does not).
    static std::pair<std::string, int32_t> Failure(const std::function<void()>& call)
    {
        // Only YException is turned into a pair; any other exception passes through and fails the
        // test. Code -1 is what the tests check for success.
        try {
            call();
        } catch (const YException& e) {
            return {e.message.ToUTF8StdString(), e.code};
        }
        return {"no exception", -1};
    }

    // As a fixture member it outlives the locals of the test body, so libraries declared there
    // have released their files before the folder object is destroyed.
    testsupport::TempFolder folder;
};

// Message and code are compared as one pair, so a right message with a wrong code still fails.
const std::pair<std::string, int32_t> ReadFailure{"Could not read the required data from stream.", 256};
const std::pair<std::string, int32_t> Corrupt{"Resource library file is corrupt.", 0};

// --- opening and reading --------------------------------------------------------------------

TEST_F(ResourceLibraryTest, EveryMethodRoundTrips)
{
    struct Case {
        uint32_t flags;
        int32_t method;
    };
    // The flags are sums of bits: 35 is 1 | 2 | 32, and 51 adds 16 for scrambling. The method is
    // what GetEntryMethod has to derive from them, and rows without bit 1 expect stored entries
    // whatever else is set.
    const Case cases[] = {
        {0, ResourceMethodStored},
        {1, ResourceMethodDeflate},
        {1 | 4, ResourceMethodBzip2},
        {1 | 2, ResourceMethodDeflate},       // definition deflated as well
        {1 | 2 | 4, ResourceMethodBzip2},     // definition in bzip2
        {1 | 2 | 16, ResourceMethodDeflate},  // scrambled deflate
        {35, ResourceMethodZstd},             // the writer's usual flags
        {51, ResourceMethodZstd},             // scrambled Zstandard
        {2 | 32, ResourceMethodStored},       // plain entries, Zstandard definition
        {8 | 32, ResourceMethodStored},       // the writer-only bit changes nothing
    };
    // The 70000 bytes do not fit one 65536-byte read of ReadWhole, so they arrive as 65536 and
    // 4464. The empty text checks that an entry without bytes keeps its place among the others.
    const std::string texts[] = {"first entry", std::string(5000, 'a') + "tail", testsupport::PatternBytes(70000, 3),
                                 ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TestLibraryBuilder builder(c.flags);
        // 1 is the highest version that ReadDefinition accepts.
        builder.root.SetAttribute("LRLVersion", YVariant(1));
        YElement* folderElement = builder.root.AddChild(YString("dir"));
        for (const std::string& text : texts)
            builder.AddEntry(text, folderElement);
        YResourceLibrary library;
        library.OpenFile(FromLatin1(WriteFile(builder.Build())));
        EXPECT_EQ(library.GetFlags(), c.flags);
        EXPECT_EQ(library.GetEntryMethod(), c.method);
        // The library is itself the root element, so the name read from the file appears on it.
        EXPECT_TRUE(library.IsNamed(YString("Library")));
        YElement* dir = library.FindSubItem(YString("dir"));
        ASSERT_NE(dir, nullptr);
        int i = 0;
        // Here the elements come from the library's own tree, so the offsets and sizes have also
        // made the trip through the file.
        for (YElement* e = dir->firstChild; e != nullptr; e = e->nextSibling, ++i)
            EXPECT_EQ(ReadWhole(library, *e), texts[i]);
        // Without the count, a folder that came back with too few children would pass unnoticed.
        EXPECT_EQ(i, 4);
    }
}

TEST_F(ResourceLibraryTest, StoredEntryReadsExactlyItsBytesAndSeeksWithinThem)
{
    const std::string file = testsupport::PatternBytes(300, 9);
    TestLibraryBuilder builder(0);
    builder.entries = file;
    // Describes a range of the bytes set above without adding any: the entry covers offsets 100 to
    // 109.
    YElement* element = builder.AddElement(100, 10);
    YResourceLibrary library;
    library.OpenFile(FromLatin1(WriteFile(builder.Build())));
    std::unique_ptr<LayeredMemoryStream> entry = library.OpenFileEntry(*element);
    EXPECT_EQ(entry->GetSize(), 10);
    EXPECT_EQ(ReadEntry(*entry, 65536), file.substr(100, 10));
    EXPECT_TRUE(entry->IsEnd());
    // The view reaches to the end of the file; the window does not.
    EXPECT_EQ(entry->GetViewStream().GetLength(), static_cast<int64_t>(builder.Build().size()) - 100);
    // Entry offset 4 is file offset 100 + 4, hence the comparison with byte 104.
    entry->Seek(4, YStream::FromStart);
    char byte = 0;
    EXPECT_EQ(entry->Read(&byte, 1), 1);
    EXPECT_EQ(byte, file[104]);
    // One byte before the end is entry offset 9, file offset 109. The read asks for 100 bytes and
    // must get just that one, although the view goes on after it.
    entry->Seek(-1, YStream::FromEnd);
    EXPECT_EQ(ReadEntry(*entry, 100), file.substr(109, 1));
    EXPECT_EQ(entry->GetEntryStart(), 100);
    EXPECT_EQ(entry->GetSourceStart(), 100);
    EXPECT_EQ(entry->GetEntrySize(), 10);
    // The source is recorded even though the bytes themselves come through the view.
    EXPECT_EQ(entry->GetSource(), &library.GetMapping());
    // Reading goes no further than the window: a write would reach the mapping.
    EXPECT_THROW(entry->Write("x", 1), YException);
}

TEST_F(ResourceLibraryTest, EmptyEntryIsAtItsEndAtOnce)
{
    // One set of flags for each method: stored, deflate, bzip2 and Zstandard.
    for (uint32_t flags : {0u, 1u, 5u, 33u}) {
        SCOPED_TRACE(flags);
        TestLibraryBuilder builder(flags);
        YElement* element = builder.AddEntry("");
        YResourceLibrary library;
        library.OpenFile(FromLatin1(WriteFile(builder.Build())));
        std::unique_ptr<LayeredMemoryStream> entry = library.OpenFileEntry(*element);
        // Asked before any read, so the end has to follow from the size 0 alone.
        EXPECT_TRUE(entry->IsEnd());
        char buffer[4];
        EXPECT_EQ(entry->Read(buffer, 4), 0);
    }
}

TEST_F(ResourceLibraryTest, CompressedEntriesReadOnlyForward)
{
    TestLibraryBuilder builder(33);
    YElement* element = builder.AddEntry("0123456789");
    YResourceLibrary library;
    library.OpenFile(FromLatin1(WriteFile(builder.Build())));
    std::unique_ptr<LayeredMemoryStream> entry = library.OpenFileEntry(*element);
    char buffer[4];
    EXPECT_EQ(entry->Read(buffer, 4), 4);
    EXPECT_NO_THROW(entry->Seek(4, YStream::FromStart));  // where it already is
    // The refused seek must also leave the position alone: the read below goes on with the six
    // bytes that remain after the first four.
    EXPECT_EQ(Failure([&] { entry->Seek(0, YStream::FromStart); }),
              std::make_pair(std::string("Seeking operation is forbidden for the size-stream."), 256));
    // The window ends at the plain size even if the frame held more.
    EXPECT_EQ(ReadEntry(*entry, 100), "456789");
}

TEST_F(ResourceLibraryTest, EntrySizesInEveryMethodAndPieceSize)
{
    // The sizes lie on and around the 65536-byte piece: 65535 ends in one short read, 65536 needs
    // a second read that returns 0, and 65537 leaves one byte for the second.
    const int64_t sizes[] = {0, 1, 65535, 65536, 65537, 131072, 1048576};
    for (uint32_t flags : {0u, 1u, 5u, 33u}) {
        SCOPED_TRACE(flags);
        TestLibraryBuilder builder(flags);
        std::vector<std::string> plain;
        std::vector<YElement*> elements;
        for (int64_t size : sizes) {
            // Half random, half repetitive, so that the compressors produce several blocks.
            std::string bytes = testsupport::PatternBytes(static_cast<size_t>(size / 2), static_cast<uint32_t>(size));
            // Subtracting the first half instead of halving again keeps odd sizes exact: 65537 is
            // made of 32768 and 32769 bytes.
            bytes += std::string(static_cast<size_t>(size - size / 2), 'r');
            plain.push_back(bytes);
            elements.push_back(builder.AddEntry(bytes));
        }
        // All sizes share one file, so an entry that ran past its own end would pick up bytes of
        // the next one.
        YResourceLibrary library;
        library.OpenFile(FromLatin1(WriteFile(builder.Build())));
        for (size_t i = 0; i < plain.size(); ++i) {
            for (int64_t piece : {int64_t(65536), int64_t(1048576), int64_t(1)}) {
                if (piece == 1 && sizes[i] > 65537)
                    continue;  // byte-by-byte reads of the large entries add nothing but time
                SCOPED_TRACE(testing::Message() << "size " << sizes[i] << " piece " << piece);
                // Each piece size needs a new stream, because a compressed entry that has been
                // read cannot be rewound.
                std::unique_ptr<LayeredMemoryStream> entry = library.OpenFileEntry(*elements[i]);
                std::string got = ReadEntry(*entry, piece);
                EXPECT_EQ(got.size(), plain[i].size());
                // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to a megabyte of
                // bytes.
                EXPECT_TRUE(got == plain[i]);
                EXPECT_TRUE(entry->IsEnd());
            }
        }
    }
}

TEST_F(ResourceLibraryTest, DefinitionFromAnotherStreamReadsEntriesThroughIt)
{
    // Without a mapping the entries are read from the source stream itself.
    TestLibraryBuilder builder(1);
    YElement* a = builder.AddEntry("alpha");
    YElement* b = builder.AddEntry(std::string(1000, 'b'));
    std::string bytes = builder.Build();
    // Declared before the library, which keeps a pointer to it as its data stream and must not
    // outlive it.
    YMemoryStream memory(bytes.data(), static_cast<int64_t>(bytes.size()));
    YResourceLibrary library;
    library.ReadDefinition(memory);
    EXPECT_EQ(library.GetDataStream(), &memory);
    // The second entry is read before the first, so each one has to seek the source to its own
    // start rather than go on from where the last read stopped.
    EXPECT_EQ(ReadWhole(library, *b), std::string(1000, 'b'));
    std::unique_ptr<LayeredMemoryStream> entry = library.OpenFileEntry(*a);
    // No view is attached on this path; the deflate stage reads the memory stream directly.
    EXPECT_EQ(entry->GetViewStream().GetLength(), 0);
    EXPECT_EQ(ReadEntry(*entry, 3), "alpha");
}

TEST_F(ResourceLibraryTest, OpensThroughTheCallersDescriptor)
{
    TestLibraryBuilder builder(35);
    YElement* element = builder.AddEntry("through the descriptor");
    const std::string path = WriteFile(builder.Build());
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        // The inner block destroys the library before the caller's descriptor is tried again.
        YResourceLibrary library;
        library.OpenDescriptor(fd, YString("package.pkgm"));
        // The file keeps being the one that was opened, whatever happens to its path.
        ASSERT_EQ(::unlink(path.c_str()), 0);
        // The mapping works on a duplicate, so closing it cannot close the caller's descriptor.
        EXPECT_NE(library.GetMapping().GetFileHandle(), fd);
        EXPECT_EQ(library.GetMapping().GetName(), YString("package.pkgm"));
        EXPECT_EQ(ReadWhole(library, *element), "through the descriptor");
    }
    // The caller's descriptor stays open and usable.
    char first = 0;
    // Reads at a given offset, so the result does not depend on where the descriptor's position
    // was left.
    EXPECT_EQ(::pread(fd, &first, 1, 0), 1);
    ::close(fd);

    YResourceLibrary closed;
    auto failure = Failure([&] { closed.OpenDescriptor(-1, YString("gone.pkgm")); });
    // Finding the prefix at position 0 is a starts-with test; the rest of the message is the
    // system's error text and is left open.
    EXPECT_EQ(failure.first.rfind("Could not open file gone.pkgm for mapping. Error: ", 0), 0u) << failure.first;
}

TEST_F(ResourceLibraryTest, LibraryVersions)
{
    struct Case {
        const char* version;  // null: no attribute
        bool opens;
    };
    // 2 is the first version refused, while 0 and a missing attribute open like 1. The value is
    // written as text, so its conversion to a number is covered too.
    for (const Case& c : {Case{nullptr, true}, Case{"1", true}, Case{"0", true}, Case{"2", false}, Case{"17", false}}) {
        TestLibraryBuilder builder(1);
        if (c.version)
            builder.root.SetAttribute("LRLVersion", YVariant(FromLatin1(c.version)));
        builder.AddEntry("x");
        YResourceLibrary library;
        auto failure = Failure([&] { library.OpenFile(FromLatin1(WriteFile(builder.Build()))); });
        if (c.opens)
            EXPECT_EQ(failure.second, -1) << failure.first;
        else
            EXPECT_EQ(failure, std::make_pair(std::string("Unsupported data format, please update the software."), 0));
    }
}

TEST_F(ResourceLibraryTest, LargestDefinitionIsAccepted)
{
    // A plain-YBX definition padded to exactly 2 MiB.
    TestLibraryBuilder builder(0);
    YElement* element = builder.AddEntry("payload");
    YElement* pad = builder.root.AddChild(YString("pad"));
    // Only a first guess for the padding; the loop corrects it by the bytes still missing.
    int64_t length = 2000000;
    std::string serialised;
    // If the serialised tree came to 2000100 bytes, the difference would be 97052 and the next
    // length 2097052. Another round is needed if the rest of the tree changes size with the
    // length, and the count stops a search that does not settle.
    for (int round = 0; round < 20; ++round) {
        pad->SetAttribute("v", YVariant(FromLatin1(std::string(static_cast<size_t>(length), 'p'))));
        serialised = builder.SerialisedDefinition(false);
        const int64_t difference = ResourceLibraryMaximumDefinitionSize - static_cast<int64_t>(serialised.size());
        if (difference == 0)
            break;
        length += difference;
    }
    // Without the exact size the test would pass without touching the limit, so it stops here
    // instead.
    ASSERT_EQ(static_cast<int64_t>(serialised.size()), ResourceLibraryMaximumDefinitionSize);
    YResourceLibrary library;
    library.OpenFile(FromLatin1(WriteFile(TestLibraryBuilder::Assemble(builder.PartsFor(serialised)))));
    // Looks the element up in the loaded tree, which shows that the large definition was really
    // read.
    EXPECT_EQ(ReadWhole(library, *library.FindSubItem(YString("file"))), "payload");
    (void)element;
}

// --- damaged files ---------------------------------------------------------------------------

TEST_F(ResourceLibraryTest, DamagedFilesAreRefused)
{
    // With flags 0 the library adds no compression to the definition, so the edits below change
    // exactly the bytes that the digest covers.
    TestLibraryBuilder base(0);
    base.AddEntry("some entry data");
    const TestLibraryBuilder::FileParts good = base.Parts();
    const std::string goodFile = TestLibraryBuilder::Assemble(good);
    const std::string sizeMessage = "Invalid large resource library format (incorrect definition size {0}).";
    // Puts the number where the formatter would, so the expected message stays in one place.
    auto sized = [&](const std::string& d) {
        std::string text = sizeMessage;
        return text.replace(text.find("{0}"), 3, d);
    };

    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        std::pair<std::string, int32_t> expected;
    };
    // The rows sit next to the limits: 27 bytes is one less than the trailer, and 2097153 is one
    // more than the largest definition. Each function builds its file when its row runs, from its
    // own copy of the good parts where it changes them.
    std::vector<Case> cases = {
        {"1 byte", [] { return std::string(1, 'x'); }, ReadFailure},
        {"20 bytes", [&] { return goodFile.substr(goodFile.size() - 20); }, ReadFailure},
        {"27 bytes", [&] { return goodFile.substr(goodFile.size() - 27); }, ReadFailure},
        {"definition size 2097153",
         [&] { return TestLibraryBuilder::Trailer(good.digest, 2097153, 0); },
         {sized("2097153"), 0}},
        {"definition size 2^64-1",
         [&] { return TestLibraryBuilder::Trailer(good.digest, UINT64_MAX, 0); },
         {sized("18446744073709551615"), 0}},
        {"definition larger than the file",
         [&] {
             // One byte more than everything before the trailer, so the definition would have to
             // start at -1.
             auto p = good;
             p.definitionSize = p.entries.size() + p.definition.size() + 1;
             return TestLibraryBuilder::Assemble(p);
         },
         ReadFailure},
        {"definition as large as the file",
         [&] {
             // This size is possible, with a start of 0, so the read succeeds. The entry bytes
             // then count as part of the definition and the digest no longer matches.
             auto p = good;
             p.definitionSize = p.entries.size() + p.definition.size();
             return TestLibraryBuilder::Assemble(p);
         },
         Corrupt},
        {"one definition byte flipped",
         [&] {
             auto p = good;
             p.definition[p.definition.size() / 2] ^= 0x20;
             return TestLibraryBuilder::Assemble(p);
         },
         Corrupt},
        {"digest of other bytes",
         [&] {
             // The definition is intact here; a digest that differs in one bit is enough to refuse
             // it.
             auto p = good;
             p.digest[0] ^= 1;
             return TestLibraryBuilder::Assemble(p);
         },
         Corrupt},
        {"compressed-definition flag over a plain definition",
         [&] {
             // The bytes go through bzip2 before the digest is taken, so the decompressor's
             // message is the one that arrives.
             auto p = good;
             p.flags = 2 | 4;
             return TestLibraryBuilder::Assemble(p);
         },
         {"Source compressed stream has invalid content.", 256}},
        {"definition expanding beyond 64 MiB",
         [&] {
             // 65 MiB of zeros compress to far less than 2 MiB, so the stored size passes and only
             // the limit on the expanded size can stop it.
             TestLibraryBuilder big(2 | 32);
             auto p = big.PartsFor(std::string(size_t(65) << 20, '\0'));
             return TestLibraryBuilder::Assemble(p);
         },
         Corrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YResourceLibrary library;
        const std::string path = WriteFile(c.bytes());
        // The library is new for each row, and the checks after this line look at what the failed
        // open left in it.
        EXPECT_EQ(Failure([&] { library.OpenFile(FromLatin1(path)); }), c.expected);
        // A failed open leaves nothing behind to read entries from.
        EXPECT_EQ(library.GetDataStream(), nullptr);
        EXPECT_FALSE(library.HasChildren());
        EXPECT_EQ(library.GetMapping().GetView(), nullptr);
    }
}

TEST_F(ResourceLibraryTest, EntriesOutsideTheEntryDataAreRefused)
{
    // For the compressed rows only the start and negative sizes are refused: their size is the
    // plain one and says nothing about how far the stored bytes reach.
    struct Case {
        uint32_t flags;
        int64_t start;
        int64_t size;
        bool refused;
    };
    // The entry data is 50 bytes: the definition starts at 50.
    const Case cases[] = {
        {0, -1, 1, true},
        {0, 0, -1, true},
        {0, 51, 0, true},
        {0, 50, 0, false},  // empty, at the definition's start
        {0, 40, 10, false},
        {0, 40, 11, true},  // runs into the definition
        {0, 0, INT64_MAX, true},
        {0, 49, INT64_MAX, true},  // would overflow
        {0, INT64_MAX, INT64_MAX, true},
        {33, 51, 1, true},
        {33, -5, 1, true},
        {33, 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.start << " " << c.size);
        TestLibraryBuilder builder(c.flags);
        builder.entries = std::string(50, 'e');
        YElement* element = builder.AddElement(c.start, c.size);
        YResourceLibrary library;
        // The file opens for every row, because ranges are checked only when an entry is asked
        // for.
        library.OpenFile(FromLatin1(WriteFile(builder.Build())));
        EXPECT_EQ(library.GetDefinitionStart(), 50);
        auto failure = Failure([&] { library.OpenFileEntry(*element); });
        if (c.refused)
            EXPECT_EQ(failure, Corrupt);
        else
            EXPECT_EQ(failure.second, -1) << failure.first;
    }
}

TEST_F(ResourceLibraryTest, DamagedCompressedEntriesFailWithTheirMessages)
{
    // Compressed entries may run to the end of the file: bad data fails as data, never reads
    // past the view.
    for (uint32_t flags : {1u, 5u, 33u, 49u}) {
        SCOPED_TRACE(flags);
        TestLibraryBuilder builder(flags);
        const std::string plain = testsupport::PatternBytes(200000, 5);
        YElement* whole = builder.AddEntry(plain);
        // One changed byte in the middle leaves the start of the unit readable, so the error can
        // come after some data has already been expanded.
        builder.entries[builder.entries.size() / 2] ^= 0x55;
        YElement* inside = builder.AddElement(3, 100000);  // starts inside the unit
        // A start equal to the definition's start passes the range check, so the decompressor is
        // fed the definition's bytes as its input.
        YElement* tail = builder.AddElement(static_cast<int64_t>(builder.entries.size()), 1000);  // at the definition
        YResourceLibrary library;
        library.OpenFile(FromLatin1(WriteFile(builder.Build())));
        for (YElement* e : {whole, inside, tail}) {
            // Opening and reading are both inside the call, since either may throw.
            auto failure = Failure([&] { ReadWhole(library, *e); });
            if (failure.second == -1)
                continue;  // a damaged unit may still expand to something: only no crash counts
            EXPECT_TRUE(failure.second == 0 || failure.second == 256) << failure.first;
        }
    }
}

TEST_F(ResourceLibraryTest, EntryWithoutItsAttributes)
{
    TestLibraryBuilder builder(0);
    builder.AddEntry("x");
    YElement* noStart = builder.root.AddChild(YString("file"));
    noStart->SetAttribute("filesize", YVariant(1));
    YElement* noSize = builder.root.AddChild(YString("file"));
    noSize->SetAttribute("filestart", YVariant(0));
    YResourceLibrary library;
    library.OpenFile(FromLatin1(WriteFile(builder.Build())));
    // Each element lacks just one of the two attributes, so the message has to name the right one.
    EXPECT_EQ(Failure([&] { library.OpenFileEntry(*noStart); }),
              std::make_pair(std::string("Could not find required attribute (filestart)."), 0));
    EXPECT_EQ(Failure([&] { library.OpenFileEntry(*noSize); }),
              std::make_pair(std::string("Could not find required attribute (filesize)."), 0));
}

TEST_F(ResourceLibraryTest, MissingFileAndClosedLibrary)
{
    YResourceLibrary library;
    // The same object opens a good file below, so a failed open must leave the library usable.
    auto failure = Failure([&] { library.OpenFile(FromLatin1(folder / "missing.pkgm")); });
    EXPECT_EQ(failure.first.rfind("Could not open file ", 0), 0u) << failure.first;

    TestLibraryBuilder builder(0);
    YElement* element = builder.AddEntry("x");
    library.OpenFile(FromLatin1(WriteFile(builder.Build())));
    library.Close();
    // The element is the builder's and is still valid after Close. Both of its attributes are
    // found, so the missing data stream is what gets reported.
    EXPECT_EQ(Failure([&] { library.OpenFileEntry(*element); }),
              std::make_pair(std::string("File stream is not initialized."), 258));
}

// --- destruction ------------------------------------------------------------------------------

TEST_F(ResourceLibraryTest, DestructionReleasesOnlyWhatWasTaken)
{
    {
        // Never opened: nothing to close.
        YResourceLibrary library;
        // -1 and null are the values that stand for a mapping without a file.
        EXPECT_EQ(library.GetMapping().GetFileHandle(), -1);
        EXPECT_EQ(library.GetMapping().GetView(), nullptr);
    }

    TestLibraryBuilder stored(0);
    YElement* plain = stored.AddEntry("stored bytes");
    YResourceLibrary library;
    library.OpenFile(FromLatin1(WriteFile(stored.Build(), "stored.pkgm")));
    {
        // A stored entry borrows the view; its destruction frees nothing of it.
        std::unique_ptr<LayeredMemoryStream> entry = library.OpenFileEntry(*plain);
        EXPECT_TRUE(entry->GetViewStream().IsBorrowed());
        // The entry starts at offset 0, so its first byte is the first byte of the mapping; equal
        // pointers show that nothing was copied.
        EXPECT_EQ(entry->GetViewStream().GetData(), library.GetMapping().GetView());
        for (int32_t method : {1, 2, 3})
            EXPECT_FALSE(entry->IsStageActive(method));
    }
    // Reads through the same view again, which would fail if the destroyed entry had released it.
    EXPECT_EQ(ReadWhole(library, *plain), "stored bytes");

    TestLibraryBuilder zstd(33);
    YElement* packed = zstd.AddEntry("zstd bytes");
    YResourceLibrary zstdLibrary;
    zstdLibrary.OpenFile(FromLatin1(WriteFile(zstd.Build(), "zstd.pkgm")));
    std::unique_ptr<LayeredMemoryStream> entry = zstdLibrary.OpenFileEntry(*packed);
    EXPECT_TRUE(entry->IsStageActive(ResourceMethodZstd));
    EXPECT_FALSE(entry->IsStageActive(ResourceMethodDeflate));
    EXPECT_FALSE(entry->IsStageActive(ResourceMethodBzip2));
    EXPECT_EQ(ReadEntry(*entry, 4), "zstd bytes");
    // Called on an entry that has been read to its end; the stage, the window and the view must
    // all be let go.
    entry->Reset();
    EXPECT_FALSE(entry->IsStageActive(ResourceMethodZstd));
    EXPECT_FALSE(entry->IsOpen());
    EXPECT_EQ(entry->GetViewStream().GetLength(), 0);
    // Attach again after a reset: the record is reusable.
    entry->Attach(zstdLibrary.GetMapping().GetView(), &zstdLibrary.GetMapping(), 0, 10,
                  zstdLibrary.GetMapping().GetViewSize(), ResourceMethodZstd, false);
    // The bytes come back from the start: after Reset and Attach nothing of the earlier reading
    // position remains.
    EXPECT_EQ(ReadEntry(*entry, 100), "zstd bytes");
    // Ends the entry while its library still holds the mapping that the stages read from.
    entry.reset();
}

}  // namespace

namespace {

// A definition that no element format reads, even under a matching digest, refuses the library
// (the element reader's failure) and leaves nothing behind to read entries from.
TEST_F(ResourceLibraryTest, UnreadableDefinitionRefusesTheLibrary)
{
    // Three ways to reach the element reader: a plain definition, the same with compressed
    // entries, and one that has to be expanded with Zstandard first.
    for (uint32_t flags : {0u, 1u, 2u | 32u}) {
        SCOPED_TRACE(flags);
        TestLibraryBuilder builder(flags);
        builder.AddEntry("entry data");
        YResourceLibrary library;
        const std::string bytes =
            TestLibraryBuilder::Assemble(builder.PartsFor("\x01\x02 this is not an element tree \xff\xfe"));
        // The message is the reader's own and not the corrupt one, which shows that the digest had
        // already matched.
        EXPECT_EQ(Failure([&] { library.OpenFile(FromLatin1(WriteFile(bytes))); }),
                  std::make_pair(std::string("Invalid file contents. The data is neither YBX nor XML."), 256));
        EXPECT_FALSE(library.HasChildren());
        EXPECT_EQ(library.GetDataStream(), nullptr);
        EXPECT_EQ(library.GetMapping().GetView(), nullptr);
    }
}

}  // namespace
