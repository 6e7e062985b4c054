// A mapped file that another process shrinks while it is read: the pages past the new end are
// gone, and every read that reaches them must fail with an exception instead of killing the
// process; bytes that are still there stay readable.

#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/YException.h"
#include "core/testsupport/TextConversions.h"
#include "io/BindCompressionStreams.h"
#include "io/ResourceLibraryTestBuilder.h"
#include "io/YFileMappingStream.h"
#include "io/YResourceLibrary.h"
#include "testsupport/TestData.h"

using testsupport::FromLatin1;

namespace {

constexpr int64_t Page = 4096;

std::string ChangedMessage(const std::string& path)
{
    return "The file " + path + " changed while it was being read.";
}

// The message and code of what the call throws.
std::pair<std::string, int32_t> Failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const YException& e) {
        return {e.message.ToUTF8StdString(), e.code};
    }
    return {"no exception", -1};
}

void Shrink(const std::string& path, int64_t size)
{
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

class ShrunkMappedFileTest : public ::testing::Test {
protected:
    void SetUp() override { BindCompressionStreams(); }
    testsupport::TempFolder folder;
};

// The stream itself: reads within what is left still work, a read that reaches a lost page
// throws without moving (also on another thread, and again on the next try), and a seek is
// not a read.
TEST_F(ShrunkMappedFileTest, StreamReadsFailOnlyWhereThePagesAreGone)
{
    const std::string bytes = testsupport::PatternBytes(8 * Page, 3);
    const std::string path = folder.Write("mapped.bin", bytes);
    YFileMappingStream stream;
    stream.Open(FromLatin1(path));
    Shrink(path, 2 * Page);

    std::string buffer(static_cast<size_t>(3 * Page), '\0');
    EXPECT_EQ(stream.Read(buffer.data(), 2 * Page), 2 * Page);
    EXPECT_EQ(buffer.substr(0, 2 * Page), bytes.substr(0, 2 * Page));

    const auto changed = std::make_pair(ChangedMessage(path), 256);
    stream.Seek(Page, YStream::FromStart);
    EXPECT_EQ(Failure([&] { stream.Read(buffer.data(), 3 * Page); }), changed);
    EXPECT_EQ(stream.GetPosition(), Page) << "a failed read does not move";
    EXPECT_EQ(stream.Read(buffer.data(), 1), 1);
    EXPECT_EQ(buffer[0], bytes[Page]);
    stream.Seek(2 * Page, YStream::FromStart);
    EXPECT_EQ(Failure([&] { stream.Read(buffer.data(), 1); }), changed) << "the next read fails the same way";
    std::pair<std::string, int32_t> onThread;
    std::thread reader([&] { onThread = Failure([&] { stream.Read(buffer.data(), 3 * Page); }); });
    reader.join();
    EXPECT_EQ(onThread, changed);

    EXPECT_EQ(stream.Seek(7 * Page, YStream::FromStart), 7 * Page);
    stream.Seek(0, YStream::FromStart);
    EXPECT_EQ(stream.Read(buffer.data(), 10), 10);
    EXPECT_EQ(buffer.substr(0, 10), bytes.substr(0, 10));
}

// Entries of every method, read from a library whose file was emptied after it was opened:
// each read throws, and the library gives the same answer for the next entry it opens.
TEST_F(ShrunkMappedFileTest, EntriesOfEveryMethodFailOnAShrunkLibrary)
{
    for (uint32_t flags : {0u, 1u, 5u, 33u, 1u | 16u}) {
        SCOPED_TRACE(flags);
        TestLibraryBuilder builder(flags);
        // Bytes that do not compress, so that every method's input spans many pages.
        YElement* element = builder.AddEntry(testsupport::PatternBytes(16 * Page, flags));
        const std::string path = folder.Write("library" + std::to_string(flags) + ".pkgm", builder.Build());
        YResourceLibrary library;
        library.OpenFile(FromLatin1(path));
        std::unique_ptr<LayeredMemoryStream> entry = library.OpenFileEntry(*element);
        Shrink(path, 0);

        std::string buffer(static_cast<size_t>(Page), '\0');
        const auto failure = Failure([&] {
            while (entry->Read(buffer.data(), Page) == Page) {
            }
        });
        EXPECT_EQ(failure, std::make_pair(ChangedMessage(path), 256));
        entry.reset();
        EXPECT_EQ(Failure([&] { library.OpenFileEntry(*element)->Read(buffer.data(), Page); }).second, 256);
    }
}

// A library shrunk between the mapping and the reading of its definition is refused.
TEST_F(ShrunkMappedFileTest, DefinitionOfAShrunkFileIsNotRead)
{
    TestLibraryBuilder builder(1);
    builder.AddEntry(testsupport::PatternBytes(4 * Page, 5));
    const std::string path = folder.Write("library.pkgm", builder.Build());
    YFileMappingStream stream;
    stream.Open(FromLatin1(path));
    Shrink(path, Page);
    YResourceLibrary library;
    EXPECT_EQ(Failure([&] { library.ReadDefinition(stream); }), std::make_pair(ChangedMessage(path), 256));
    EXPECT_FALSE(library.HasChildren());
}

}  // namespace
