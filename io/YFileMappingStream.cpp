/*
 * Reads a file through a read-only mapping and hands out bytes by copying them from the view. Open
 * and OpenDescriptor differ only in how they get the descriptor; MapOpenFile then measures and
 * maps it. YMappedViewStream reads a borrowed span of such a view and never unmaps anything, so
 * the mapping has to outlive it. Both streams keep their position within their bounds through
 * ClampedSeekTarget and copy through CopyFromMappedView.
 */
#include "io/YFileMappingStream.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/StreamArithmetic.h"
#include "platform/MemoryMap.h"

namespace {

// Large copies are split so that no single guarded copy spans an unbounded range.
constexpr int64_t GuardedCopyBlock = int64_t(1) << 20;

}  // namespace

// When a later block fails, the earlier ones are already in the target: of 2.5 MiB, copied as 1, 1
// and 0.5 MiB, up to 2 MiB may have arrived before the exception.
void CopyFromMappedView(void* target, const uint8_t* source, int64_t count, const YString& name)
{
    uint8_t* out = static_cast<uint8_t*>(target);
    while (count > 0) {
        const int64_t n = count < GuardedCopyBlock ? count : GuardedCopyBlock;
        if (!platform::CopyFromMapping(out, source, static_cast<size_t>(n)))
            ThrowFormatted(ErrorCodeStreamRead, "The file {0} changed while it was being read.", name);
        out += n;
        source += n;
        count -= n;
    }
}

YFileMappingStream::~YFileMappingStream()
{
    Close();
}

void YFileMappingStream::Open(const YString& path)
{
    // Comes before the name is set, because Close clears the name.
    Close();
    name = path;
    std::string systemPath;
    // A path that cannot be encoded for the system takes the same error route as a failed open,
    // with EILSEQ as its reason.
    int error = PathToSystem(path, systemPath) ? platform::OpenFileForMapping(systemPath, file) : EILSEQ;
    if (error != 0)
        ThrowFormatted(0, "Could not open file {0} for mapping. Error: {1}", name, GetSystemErrorText(error));
    MapOpenFile();
}

void YFileMappingStream::OpenDescriptor(int descriptor, const YString& fileName)
{
    Close();
    name = fileName;
    int error = platform::DuplicateFileForMapping(descriptor, file);
    if (error != 0)
        ThrowFormatted(0, "Could not open file {0} for mapping. Error: {1}", name, GetSystemErrorText(error));
    MapOpenFile();
}

void YFileMappingStream::MapOpenFile()
{
    int64_t fileSize = 0;
    int error = platform::GetOpenFileSize(file, fileSize);
    if (error != 0)
        ThrowFormatted(0, "Could not retrieve size of file {0} for mapping. Error: {1}", name,
                       GetSystemErrorText(error));
    const void* mapped = nullptr;
    error = platform::MapFileReadOnly(file, fileSize, mapped);
    if (error != 0)
        ThrowFormatted(0, "Could not create file mapping for {0}. Error: {1}", name, GetSystemErrorText(error));
    // The members change only after every step has succeeded, so a failure leaves view null and
    // size 0.
    view = static_cast<const uint8_t*>(mapped);
    size = fileSize;
    position = 0;
}

void YFileMappingStream::Close()
{
    // Unmapping needs the size, so it runs before size is reset.
    if (view != nullptr)
        platform::UnmapFile(view, size);
    view = nullptr;
    if (file >= 0)
        platform::CloseMappedFile(file);
    file = -1;
    name.Clear();
    size = 0;
    position = 0;
}

int64_t YFileMappingStream::Read(void* buffer, int64_t count)
{
    if (count < 0)
        ThrowException("Trying to read a block of negative size.", ErrorCodeGeneral);
    // Never negative, since position stays within 0 and size.
    int64_t available = size - position;
    int64_t n = count < available ? count : available;
    if (n < 1 || view == nullptr)
        return 0;
    CopyFromMappedView(buffer, view + position, n, name);
    // Moves only after a complete copy; a read that throws leaves the position where it was.
    position += n;
    return n;
}

int64_t YFileMappingStream::Seek(int64_t offset, int32_t origin)
{
    position = ClampedSeekTarget(offset, origin, position, size);
    return position;
}

// --- YMappedViewStream --------------------------------------------------------------------------

void YMappedViewStream::Attach(const uint8_t* bytes, int64_t size, const YString& fileName)
{
    data = bytes;
    // A null pointer or a negative size becomes an empty span, so Read returns before it touches
    // data.
    length = bytes != nullptr && size > 0 ? size : 0;
    position = 0;
    name = fileName;
}

void YMappedViewStream::FreeBuffer() noexcept
{
    data = nullptr;
    length = 0;
    position = 0;
    name.Clear();
}

int64_t YMappedViewStream::Read(void* buffer, int64_t count)
{
    if (count < 0)
        ThrowException("Trying to read a block of negative size.", ErrorCodeGeneral);
    const int64_t available = length - position;
    const int64_t n = count < available ? count : available;
    if (n < 1)
        return 0;
    CopyFromMappedView(buffer, data + position, n, name);
    position += n;
    return n;
}

int64_t YMappedViewStream::Seek(int64_t offset, int32_t origin)
{
    position = ClampedSeekTarget(offset, origin, position, length);
    return position;
}
