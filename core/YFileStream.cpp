/*
 * Reads and writes bytes through descriptors, through the C library's standard streams or in a
 * memory block. The file stream keeps its own position and hands it to each platform read and
 * write, and it turns error numbers into YException. The console stream uses the same descriptor
 * fields to count as open, but moves its data through stdin and stdout. The memory stream keeps
 * its position between 0 and its length, and its length within the block, which Grow enlarges. A
 * file stream must be opened before it is used, while the other two are ready once constructed.
 */
#include "core/YFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/Paths.h"
#include "platform/FileSystem.h"

namespace {

// {0} becomes the file name and {1} the text for the error number that the caller passes in.
const char kWriteError[] = "Error writing to file \"{0}\", error \"{1}\".";
const char kReadError[] = "Error reading from file \"{0}\", error \"{1}\".";
const char kSeekError[] = "Error performing seek \"{0}\", error \"{1}\".";

}  // namespace

// ----- YFileStream ---------------------------------------------------------------------------

YFileStream::YFileStream() = default;

YFileStream::YFileStream(const YString& path, int32_t flags)
{
    Open(path, flags);
}

// An error while closing is lost here. A caller that has to know calls CloseChecked first, after
// which there is nothing left to close.
YFileStream::~YFileStream()
{
    Close();
}

void YFileStream::ThrowWriteError(int error) const
{
    ThrowFormatted(ErrorCodeStreamRead, YString(kWriteError), name, GetErrnoText(error));
}

void YFileStream::ThrowReadError(int error) const
{
    ThrowFormatted(ErrorCodeStreamRead, YString(kReadError), name, GetErrnoText(error));
}

void YFileStream::ThrowSeekError(int error) const
{
    ThrowFormatted(ErrorCodeStreamRead, YString(kSeekError), name, GetErrnoText(error));
}

// Opens the file, sets the position to 0 and returns the size. An empty path means the name used
// last, which Close keeps, so a stream can be reopened with it.
int64_t YFileStream::Open(const YString& path, int32_t flags)
{
    // The old file is closed before the new name is even looked at, so after a failed Open the
    // earlier file is no longer open.
    Close();
    if (!path.IsEmpty())
        name = path;
    if (name.IsEmpty())
        throw YException(YString("Empty filename cannot be created. This is an internal error."), ErrorCodeGeneral);
    // The create flag counts only together with the write flag. On its own it leads to a plain
    // open for reading.
    const bool create = (flags & OpenReadWrite) != 0 && (flags & OpenCreateFlag) != 0;
    int systemFlags = platform::OpenRead;
    if (flags & OpenReadWrite)
        systemFlags = create ? (platform::OpenWrite | platform::OpenCreate) : platform::OpenWrite;
    std::string bytes;
    int error = 0;
    int fd = -1;
    if (!PathToSystemBytes(name, bytes, error))
        fd = -1;
    else
        error = platform::OpenFile(bytes, systemFlags, fd);
    // A failure that came without an error number is reported as EINVAL, so the message does not
    // end in the text for "no error".
    if (error != 0 || fd < 0) {
        if (error == 0)
            error = EINVAL;
        if (create)
            ThrowFormatted(ErrorCodeStreamInit,
                           YString("File \"{0}\" could not be created. Make sure there is no "
                                   "write-protected file already existing.\nError: \"{1}\"."),
                           name, GetErrnoText(error));
        ThrowFormatted(ErrorCodeStreamInit,
                       YString("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\"."), name,
                       GetErrnoText(error));
    }
    // Both fields get the same descriptor, for reading only as well. It is then the system that
    // refuses a write, and closing has to compare the two fields.
    readFile = fd;
    writeFile = fd;
    position = 0;
    // GetSize needs the descriptors, so this comes after they are stored.
    sizeAtOpen = GetSize();
    return sizeAtOpen;
}

// Tries the file as it is and moves to its end. If either step throws, for whatever reason, the
// file is opened with OpenCreate instead, and an exception from that second attempt reaches the
// caller.
void YFileStream::OpenForAppend(const YString& path)
{
    try {
        Open(path, OpenReadWrite);
        Seek(0, FromEnd);
    } catch (const YException&) {
        Open(path, OpenCreate);
    }
}

// Can be called repeatedly, since the fields are -1 afterwards. Descriptors that the stream does
// not own are only forgotten.
void YFileStream::Close()
{
    if (ownsFiles) {
        if (readFile >= 0)
            platform::CloseFile(readFile);
        // Closing the same number twice could hit another file that has been given that number in
        // the meantime.
        if (writeFile >= 0 && writeFile != readFile)
            platform::CloseFile(writeFile);
    }
    readFile = -1;
    writeFile = -1;
    position = 0;
}

// Some file systems report a failed write only on close, so this variant passes the error on. Both
// descriptors are closed in any case, and the first error wins.
void YFileStream::CloseChecked()
{
    int error = 0;
    if (ownsFiles) {
        if (readFile >= 0)
            error = platform::CloseFile(readFile);
        if (writeFile >= 0 && writeFile != readFile) {
            const int second = platform::CloseFile(writeFile);
            if (error == 0)
                error = second;
        }
    }
    // The fields are reset before the exception, so that the destructor does not close the
    // descriptors again.
    readFile = -1;
    writeFile = -1;
    position = 0;
    if (error != 0)
        ThrowWriteError(error);
}

void YFileStream::Sync()
{
    CheckOpen();
    const int error = platform::SyncFile(writeFile >= 0 ? writeFile : readFile);
    if (error != 0)
        ThrowWriteError(error);
}

// Asks for room from the current position on. Failure is no error for the stream: no open file, a
// count below 1 or a refusal by the platform just gives false.
bool YFileStream::ReserveSpace(int64_t bytes)
{
    return writeFile >= 0 && bytes > 0 && platform::ReserveFileSpace(writeFile, position, bytes) == 0;
}

// One descriptor is enough to count as open. Read and Write therefore test their own descriptor as
// well.
void YFileStream::CheckOpen() const
{
    if (readFile < 0 && writeFile < 0)
        throw YException(YString("File stream is not initialized."), ErrorCodeStreamNotOpen);
}

void YFileStream::Write(const void* bytes, int64_t count)
{
    CheckOpen();
    if (count < 1)
        return;
    if (writeFile < 0)
        ThrowWriteError(EBADF);
    const int error = platform::WriteAt(writeFile, bytes, count, position);
    if (error != 0)
        ThrowWriteError(error);
    // Reached only after success, so a failed write leaves the position where it was.
    position += count;
}

// Returns the number of bytes read, which can be less than count, and 0 at the end of the file.
// Only a real error throws.
int64_t YFileStream::Read(void* buffer, int64_t count)
{
    CheckOpen();
    if (count < 1)
        return 0;
    if (readFile < 0)
        ThrowReadError(EBADF);
    int64_t got = 0;
    const int error = platform::ReadAt(readFile, buffer, count, position, got);
    if (error != 0)
        ThrowReadError(error);
    position += got;
    return got;
}

// Reads up to 512 bytes at a time but moves the position only past the bytes used. If the line
// ends with the 20th byte, the position has moved by 20 and the rest of the chunk is read again by
// the next call.
int32_t YFileStream::ReadLine8(char* buffer, int64_t size)
{
    CheckOpen();
    int32_t result = LineRead;
    if (IsLineBufferTooSmall(buffer, size, result))
        return result;
    if (readFile < 0)
        ThrowReadError(EBADF);
    char chunk[512];
    int64_t stored = 0;
    for (;;) {
        int64_t got = 0;
        const int error = platform::ReadAt(readFile, chunk, sizeof chunk, position, got);
        if (error != 0)
            ThrowReadError(error);
        if (got == 0)
            return EndLineAtStreamEnd(buffer, stored);
        for (int64_t i = 0; i < got; ++i) {
            // Counted before the byte is examined, so the byte that ends the line is consumed too
            // and the next call starts behind it.
            ++position;
            if (TakeLineByte(chunk[i], buffer, size, stored, result))
                return result;
        }
    }
}

// Returns 0 on success and not the new position, unlike the memory stream. A position beyond the
// end is accepted, one before the start throws.
int64_t YFileStream::Seek(int64_t offset, int32_t origin)
{
    CheckOpen();
    int64_t base = 0;
    switch (origin) {
    case FromStart: base = 0; break;
    case FromCurrent: base = position; break;
    case FromEnd: {
        const int error = platform::GetDescriptorSize(readFile >= 0 ? readFile : writeFile, base);
        if (error != 0)
            ThrowSeekError(error);
        break;
    }
    default: ThrowSeekError(EINVAL);
    }
    // The first test runs before the addition, so the sum cannot overflow. A negative offset needs
    // no such test because base is not negative: position 10 and offset -11 give -1, which is
    // refused.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        ThrowSeekError(EINVAL);
    position = base + offset;
    return 0;
}

int64_t YFileStream::GetPosition()
{
    CheckOpen();
    return position;
}

void YFileStream::Flush()
{
    // Writes reach the file at once; there is no buffer to push out. Durability is Sync's job.
    CheckOpen();
}

// Asks for the size on each call, so it notices when the file has grown. It throws if the stream
// is not open.
bool YFileStream::IsEnd()
{
    return position >= GetSize();
}

// Cuts the file at the current position, not at a size passed in.
void YFileStream::Truncate()
{
    CheckOpen();
    Flush();
    const int error = writeFile < 0 ? EBADF : platform::Truncate(writeFile, position);
    if (error != 0)
        ThrowWriteError(error);
}

int64_t YFileStream::GetSize()
{
    CheckOpen();
    int64_t size = 0;
    const int error = platform::GetDescriptorSize(readFile >= 0 ? readFile : writeFile, size);
    if (error != 0)
        ThrowSeekError(error);
    return size;
}

bool YFileStream::IsOpen()
{
    return readFile >= 0 || writeFile >= 0;
}

// ----- YConsoleStream ------------------------------------------------------------------------

YConsoleStream::YConsoleStream()
{
    // Standard input and output as the parent handed them over; never closed by us.
    ownsFiles = false;
    // These numbers make CheckOpen and IsOpen succeed.
    readFile = 0;
    writeFile = 1;
}

YConsoleStream::~YConsoleStream()
{
    readFile = -1;
    writeFile = -1;
}

// The bytes go into the buffer of stdout and may stay there until Flush or WriteLine.
void YConsoleStream::Write(const void* bytes, int64_t count)
{
    if (count < 1)
        return;
    std::fwrite(bytes, 1, static_cast<size_t>(count), stdout);
}

// fread waits until count bytes have arrived or the input ends, so on a terminal this can block
// after the first line.
int64_t YConsoleStream::Read(void* buffer, int64_t count)
{
    if (count < 1)
        return 0;
    return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), stdin));
}

int32_t YConsoleStream::ReadLine8(char* buffer, int64_t size)
{
    CheckOpen();
    if (size < 1)
        return LineRead;
    buffer[0] = 0;
    // fgets takes an int, so larger sizes are cut to 2^30.
    const int capacity = static_cast<int>(std::min<int64_t>(size, 1 << 30));
    // With room for the terminator alone nothing is read and an empty line is returned. The end of
    // the stream is reported only when fgets yields nothing.
    if (capacity < 2 || std::fgets(buffer, capacity, stdin) == nullptr) {
        buffer[0] = 0;
        return capacity < 2 ? LineRead : LineEndOfStream;
    }
    // Cuts at the first carriage return and then at a line feed, so "ab\r\n" becomes "ab". A line
    // longer than the buffer arrives in pieces, each with LineRead: size 4 and "abcdef\n" give
    // "abc", "def" and an empty string.
    if (char* cr = std::strchr(buffer, 13))
        *cr = 0;
    if (char* lf = std::strchr(buffer, 10))
        *lf = 0;
    return LineRead;
}

// The second argument has no effect here: the line is always flushed.
void YConsoleStream::WriteTextLine(const YString& text, bool)
{
    WriteLine(text);
}

void YConsoleStream::Flush()
{
    std::fflush(stdout);
}

void YConsoleStream::WriteLine(const YString& text)
{
    WriteText(text);
    Write("\n", 1);
    // A line is the unit that a reader of the console waits for.
    std::fflush(stdout);
}

// Built on the first call and then shared by all callers.
YConsoleStream& GetStdConsoleStream()
{
    static YConsoleStream console;
    return console;
}

// ----- YMemoryStream -------------------------------------------------------------------------

YMemoryStream::YMemoryStream(void* data, int64_t size)
{
    // The length starts at the full block size, so the bytes handed in can be read at once. A
    // negative size counts as 0.
    block.Attach(data, size < 0 ? 0 : size);
    length = block.size;
}

YMemoryStream::~YMemoryStream()
{
    FreeBuffer();
}

void YMemoryStream::Attach(void* data, int64_t size)
{
    // An owned block is freed even when it is marked to be kept: the stream could never reach
    // it again.
    block.Free(true);
    block.Attach(data, size < 0 ? 0 : size);
    length = block.size;
    position = 0;
}

void YMemoryStream::FreeBuffer()
{
    block.Free(false);
    length = 0;
    position = 0;
}

// Makes the block at least as large as needed and keeps its content. Here block.size is the
// capacity, while length is the part in use and stays unchanged.
void YMemoryStream::Grow(int64_t needed)
{
    if (needed <= block.size)
        return;
    int64_t capacity = needed;
    // A first block gets exactly the size asked for. Later ones go up to a power of two, so that
    // many small writes cause few reallocations: from 100 bytes, a need of 101 gives 128. The
    // limit of 2^62 stops the shift before it overflows, and beyond it needed itself is the
    // largest value.
    if (block.size != 0 && needed >= 3) {
        int64_t power = 1;
        while (power < needed && power < (int64_t(1) << 62))
            power <<= 1;
        capacity = std::max({block.size, power, needed});
    } else if (block.size != 0) {
        capacity = std::max(block.size, needed);
    }
    if (block.borrowed) {
        // An outside block is never reallocated: the content moves into a block of our own.
        void* fresh = std::malloc(static_cast<size_t>(capacity));
        if (fresh == nullptr)
            throw std::bad_alloc();
        if (length > 0)
            std::memcpy(fresh, block.data, static_cast<size_t>(length));
        block.data = fresh;
        block.size = capacity;
        block.borrowed = 0;
        return;
    }
    // The result goes into its own variable because the old block stays valid when realloc fails.
    // The stream then still holds it with its content.
    void* grown = std::realloc(block.data, static_cast<size_t>(capacity));
    if (grown == nullptr)
        throw std::bad_alloc();
    block.data = grown;
    block.size = capacity;
}

void YMemoryStream::Reserve(int64_t size)
{
    if (size > block.size)
        Grow(size);
}

// Changes the length without filling the bytes gained, which is left to the caller. Shrinking
// keeps the block and pulls the position back: length 10, position 8 and a new size of 5 give
// position 5.
void YMemoryStream::SetSize(int64_t size)
{
    if (size < 0)
        throw YException(YString("Trying to write a block of negative size."), ErrorCodeGeneral);
    if (size > block.size)
        Grow(size);
    length = size;
    if (position > length)
        position = length;
}

void YMemoryStream::Write(const void* bytes, int64_t count)
{
    if (count < 0)
        throw YException(YString("Trying to write a block of negative size."), ErrorCodeGeneral);
    if (count == 0)
        return;
    // Tested by subtraction, since position + count could itself overflow.
    if (count > INT64_MAX - position)
        throw std::bad_alloc();
    // Overwriting in the middle does not shorten the content. With length 10 and position 4,
    // writing 3 bytes needs 10, and writing 8 needs 12.
    const int64_t needed = std::max(position + count, length);
    if (needed > block.size)
        Grow(needed);
    // The source must not lie in the stream's own block, because Grow may just have moved it.
    std::memcpy(static_cast<uint8_t*>(block.data) + position, bytes, static_cast<size_t>(count));
    position += count;
    length = std::max(length, position);
}

int64_t YMemoryStream::Read(void* buffer, int64_t count)
{
    if (count < 0)
        throw YException(YString("Trying to read a block of negative size."), ErrorCodeGeneral);
    const int64_t n = std::min(count, length - position);
    if (n < 1)
        return 0;
    std::memcpy(buffer, static_cast<const uint8_t*>(block.data) + position, static_cast<size_t>(n));
    position += n;
    return n;
}

// Drops carriage returns wherever they stand and stops at a line feed or a full buffer. Size 4 and
// "abcdef\n" give "abc" and "def" with LineBufferFull, then an empty line with LineRead.
int32_t YMemoryStream::ReadLine8(char* buffer, int64_t size)
{
    if (size < 0)
        throw YException(YString("Trying to read a string of negative size."), ErrorCodeGeneral);
    if (size == 0)
        return LineRead;
    // There is room for the terminator only, so nothing is consumed. This is tested before the end
    // of the stream and thus hides it.
    if (size == 1) {
        buffer[0] = 0;
        return LineBufferFull;
    }
    if (position >= length) {
        buffer[0] = 0;
        return LineEndOfStream;
    }
    const char* data = static_cast<const char*>(block.data);
    int64_t stored = 0;
    while (position < length) {
        const char c = data[position++];
        if (c == 13)
            continue;
        if (c == 10) {
            buffer[stored] = 0;
            return LineRead;
        }
        buffer[stored++] = c;
        if (stored == size - 1) {
            buffer[stored] = 0;
            return LineBufferFull;
        }
    }
    // A last line without a line feed is still a normal line. The end is reported by the next
    // call.
    buffer[stored] = 0;
    return LineRead;
}

// Returns the new position and pulls targets outside the content back to its edge: with length 10,
// -15 from the end gives 0 and 50 from the start gives 10.
int64_t YMemoryStream::Seek(int64_t offset, int32_t origin)
{
    int64_t base = 0;
    switch (origin) {
    case FromStart: base = 0; break;
    case FromCurrent: base = position; break;
    case FromEnd: base = length; break;
    default: throw YException(YString("Invalid seek origin."), ErrorCodeSeekOrigin);
    }
    int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target))
        target = offset < 0 ? 0 : length;
    // Read and Write rely on this range when they add the position to the block's address.
    position = std::clamp<int64_t>(target, 0, length);
    return position;
}
