// A resource library file from arbitrary bytes: written to a file, opened through its mapping,
// and every element with "filestart" read (at most 1 MiB each). The same bytes are also read as
// a library whose data stream is not mapped. Failures must be YExceptions, never a crash or a
// read outside the file.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "io/YResourceLibrary.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

constexpr int64_t MaximumEntryBytes = 1 << 20;
constexpr int64_t Piece = 65536;

void ReadEntries(YResourceLibrary& library)
{
    static uint8_t buffer[Piece];
    auto read = [&](YElement& element) {
        if (element.FindAttribute("filestart") == nullptr)
            return;
        try {
            std::unique_ptr<LayeredMemoryStream> entry = library.OpenFileEntry(element);
            for (int64_t total = 0; total < MaximumEntryBytes;) {
                const int64_t got = entry->Read(buffer, Piece);
                total += got;
                if (got < Piece)
                    break;
            }
        } catch (const YException&) {
        }
    };
    read(library);
    VisitDescendants(library, [&](const YElement& element) { read(const_cast<YElement&>(element)); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool bound = (BindCompressionStreams(), true);
    (void)bound;
    static testsupport::TempFolder folder("fuzz-resource-library-");
    static const std::string path = folder / "input.pkgm";

    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        YResourceLibrary library;
        try {
            library.OpenFile(YString::FromLatin1(path.c_str()));
            ReadEntries(library);
        } catch (const YException&) {
        }
    }
    {
        YMemoryStream memory(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
        YResourceLibrary library;
        try {
            library.ReadDefinition(memory);
            ReadEntries(library);
        } catch (const YException&) {
        }
    }
    return 0;
}
