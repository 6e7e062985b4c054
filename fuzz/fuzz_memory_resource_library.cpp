// The in-memory resource library's stream form from arbitrary bytes, through the copying and
// the borrowing load: every entry is read (at most 1 MiB each), plain entries also through
// their memory stream, lookups by id agree with the entry list, and a loaded library saves.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "io/YMemoryResourceLibrary.h"

namespace {

constexpr int64_t MaximumEntryBytes = 1 << 20;
constexpr int64_t Piece = 4096;

void Exercise(YMemoryResourceLibrary& library)
{
    static uint8_t buffer[Piece];
    for (int32_t i = 0; i < library.GetEntryCount(); ++i) {
        ResourceEntry& entry = library.GetEntry(i);
        const int32_t found = library.IndexOf(entry.GetId());
        if (found < 0 || found > i)
            std::abort();  // the entry's own id must find it or an earlier one
        try {
            YStream& stream = entry.GetStream();
            for (int64_t total = 0; total < MaximumEntryBytes;) {
                const int64_t got = stream.Read(buffer, Piece);
                total += got;
                if (got < Piece)
                    break;
            }
            if (!entry.IsCompressed() && entry.GetMemoryStream().GetLength() != entry.GetStoredSize())
                std::abort();
        } catch (const YException&) {
        }
    }
    YMemoryStream saved;
    library.SaveToStream(saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool bound = (BindCompressionStreams(), true);
    (void)bound;
    {
        YMemoryStream input(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
        YMemoryResourceLibrary library;
        try {
            library.LoadFromStream(input);
            Exercise(library);
        } catch (const YException&) {
            if (library.GetEntryCount() != 0 || library.HasChildren())
                std::abort();  // a failed load leaves the library empty
        }
    }
    {
        YMemoryStream input(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
        YMemoryResourceLibrary library;
        try {
            library.LoadFromMemory(input);
            Exercise(library);
        } catch (const YException&) {
            if (library.GetEntryCount() != 0 || library.HasChildren())
                std::abort();
        }
    }
    return 0;
}
