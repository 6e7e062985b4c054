/*
 * Implements a string that keeps its text as a pointer to static 8-bit characters, as 16-bit units
 * inside the object, or in a reference-counted block of 16-bit units, together with the keys and
 * byte buffers that go with it. Copies share literals and long blocks; a writer first calls
 * MakeUnique, which moves the text into storage nobody else sees. A key stores a hash beside its
 * name, so both are set together. Byte buffers either own their block or borrow one, and their
 * objects can be drawn from a locked pool of fixed-size records.
 */
#include "core/YShortString.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/CharFold.h"
#include "core/YException.h"
#include "core/YFormatter.h"

namespace {

// The cast through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9 where
// char is signed.
void CopyWidened(char16_t* target, const char* source, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        target[i] = static_cast<char16_t>(static_cast<unsigned char>(source[i]));
}

// Same name as the widening overload, so generic lambdas such as the one in AppendRaw compile for
// both character widths. The ranges must not overlap.
void CopyWidened(char16_t* target, const char16_t* source, int32_t count) noexcept
{
    std::memcpy(target, source, sizeof(char16_t) * static_cast<size_t>(count));
}

}  // namespace

// --- YShortString --------------------------------------------------------------------------------

YShortString YShortString::FromLiteral(const char* staticText, int32_t length) noexcept
{
    YShortString s;
    s.AssignLiteral(staticText, length);
    return s;
}

// Keeps the pointer, not the characters, so the text must outlive this string and every copy made
// from it. A negative length means "measure up to the zero". With an explicit length, the
// character at that index must be a readable zero, because MakeUnique copies length + 1
// characters.
void YShortString::AssignLiteral(const char* staticText, int32_t literalLength) noexcept
{
    ReleaseStorage();
    if (staticText == nullptr) {
        SetEmptyLiteral();
        return;
    }
    length = literalLength < 0 ? static_cast<int32_t>(std::strlen(staticText)) : literalLength;
    mode = YString::Literal;
    storage.literal = staticText;
}

// Overwrites the storage without releasing it, so callers release the old text first. The data
// pointer is read as 8-bit characters for a literal and as 16-bit units otherwise.
void YShortString::CopyFrom(Mode sourceMode, int32_t sourceLength, const void* data)
{
    length = sourceLength;
    if (sourceMode == YString::Literal) {
        mode = YString::Literal;
        storage.literal = static_cast<const char*>(data);
        return;
    }
    const auto* chars = static_cast<const char16_t*>(data);
    // A text that fits is copied inline even when the source has it in a heap block, so no
    // reference is taken. The + 1 carries the terminating zero along.
    if (sourceLength <= MaxInlineLength) {
        mode = YString::Inline;
        CopyWidened(storage.inl, chars, sourceLength + 1);
        return;
    }
    if (sourceMode == YString::Heap) {
        mode = YString::Heap;
        storage.heap = const_cast<char16_t*>(chars);
        // This string's own share of the block; without it, the first holder to release would free
        // units the other still reads.
        YStringBlock::AddRef(chars);
        return;
    }
    // A longer text held inline by a wider holder: copied into a new block of its own.
    char16_t* block = YStringBlock::Allocate(sourceLength);
    CopyWidened(block, chars, sourceLength + 1);
    mode = YString::Heap;
    storage.heap = block;
}

void YShortString::CopyConstruct(const YString& source)
{
    const Mode sourceMode = source.GetMode();
    const void* data = sourceMode == YString::Literal ? static_cast<const void*>(source.LiteralChars())
                                                      : static_cast<const void*>(source.WideChars());
    CopyFrom(sourceMode, source.Length(), data);
}

void YShortString::CopyConstruct(const YShortString& source)
{
    CopyFrom(source.GetMode(), source.length, source.RawData());
}

YShortString& YShortString::operator=(const YShortString& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

YShortString& YShortString::operator=(const YString& other)
{
    Copy(other);
    return *this;
}

void YShortString::Copy(const YString& source)
{
    // The source is another object, holding its own reference: releasing first is safe.
    ReleaseStorage();
    SetEmptyLiteral();
    CopyConstruct(source);
}

void YShortString::Copy(const YShortString& source)
{
    // Releasing first could free the very block that is about to be copied.
    if (this == &source)
        return;
    ReleaseStorage();
    SetEmptyLiteral();
    CopyConstruct(source);
}

// Afterwards the text lies in 16-bit storage that this string alone uses, and its units may be
// written. A shared block whose text fits inline is left for the inline area instead of being
// duplicated on the heap.
void YShortString::MakeUnique()
{
    if (mode == YString::Inline)
        return;
    if (mode == YString::Heap) {
        if (YStringBlock::GetRefCount(storage.heap) < 2)
            return;
        // Read out before anything is written: the inline units occupy the same bytes as this
        // pointer.
        char16_t* old = storage.heap;
        if (length <= MaxInlineLength) {
            CopyWidened(storage.inl, old, length + 1);
            mode = YString::Inline;
        } else {
            char16_t* block = YStringBlock::Allocate(length);
            CopyWidened(block, old, length + 1);
            storage.heap = block;
        }
        // Released last, since another holder may have let go meanwhile and this could be the
        // final reference to the units just copied.
        YStringBlock::Release(old);
        return;
    }
    // Literal: widened into private storage; the literal itself is never written.
    const char* source = storage.literal;
    if (length <= MaxInlineLength) {
        CopyWidened(storage.inl, source, length + 1);
        mode = YString::Inline;
    } else {
        char16_t* block = YStringBlock::Allocate(length);
        CopyWidened(block, source, length + 1);
        storage.heap = block;
        mode = YString::Heap;
    }
}

// Prepares unshared storage for n characters plus the zero. For a literal or a shared block, an n
// below the length cuts the text: the literal "hello" with n = 3 becomes "hel" with length 3. Text
// already inline is left whole.
void YShortString::ReserveStorage(int32_t n)
{
    if (n < 0)
        n = 0;
    if (mode == YString::Inline) {
        if (n <= MaxInlineLength)
            return;
        char16_t* block = YStringBlock::Allocate(n);
        CopyWidened(block, storage.inl, length + 1);
        storage.heap = block;
        mode = YString::Heap;
        return;
    }
    if (mode == YString::Heap && YStringBlock::GetRefCount(storage.heap) < 2) {
        storage.heap = YStringBlock::Grow(storage.heap, n);
        return;
    }
    const int32_t keep = n < length ? n : length;
    if (mode == YString::Literal) {
        // The common start of a string being filled: widened straight into the new storage (the
        // literal pointer shares the first bytes of the inline area, so it is read out first).
        const char* source = storage.literal;
        if (n <= MaxInlineLength) {
            CopyWidened(storage.inl, source, keep);
            mode = YString::Inline;
        } else {
            char16_t* block = YStringBlock::Allocate(n);
            CopyWidened(block, source, keep);
            storage.heap = block;
            mode = YString::Heap;
        }
        length = keep;
        UnitsMutable()[keep] = 0;
        return;
    }
    // A shared block: new private storage with the first min(n, length) characters.
    char16_t* target = nullptr;
    if (n > MaxInlineLength)
        target = YStringBlock::Allocate(n);
    // The shared text cannot be copied straight into the inline area, because that would overwrite
    // the block pointer ReleaseStorage still needs; it waits here meanwhile.
    char16_t local[InlineUnits];
    char16_t* write = target != nullptr ? target : local;
    CopyWidened(write, storage.heap, keep);
    write[keep] = 0;
    // Any new block was allocated before this point, so an allocation that throws leaves the
    // string holding its old text.
    ReleaseStorage();
    if (target != nullptr) {
        storage.heap = target;
        mode = YString::Heap;
    } else {
        CopyWidened(storage.inl, local, keep + 1);
        mode = YString::Inline;
    }
    length = keep;
}

void YShortString::AppendRaw(const YString& text)
{
    const int32_t added = text.Length();
    if (added == 0)
        return;
    const int32_t old = length;
    Reserve(old + added);
    MakeUnique();
    // Fetched after Reserve and MakeUnique, as either may move the text to other storage.
    char16_t* target = UnitsMutable() + old;
    text.Visit([target](auto* p, int32_t n) { CopyWidened(target, p, n); });
    SetLength(old + added);
}

void YShortString::Append(const YString& text)
{
    AppendRaw(text);
}

void YShortString::Append(const YShortString& text)
{
    // Through a YString view of the text (a copy when it is this string itself).
    YString other = text.ToString();
    AppendRaw(other);
}

// Returns how many characters changed. A non-empty literal or shared text is made private before
// the search, so that happens even when nothing matches and the result is 0.
int32_t YShortString::ReplaceChar(char16_t from, char16_t to)
{
    if (length == 0)
        return 0;
    MakeUnique();
    char16_t* p = UnitsMutable();
    int32_t replaced = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (p[i] == from) {
            p[i] = to;
            ++replaced;
        }
    }
    return replaced;
}

YShortString YShortString::FromInteger(int64_t value, int32_t base, int32_t width, char16_t fill)
{
    return YShortString(YString::FromInteger(value, base, width, fill));
}

YShortString YShortString::FromDouble(double value, int32_t decimals)
{
    return YShortString(YString::FromDouble(value, decimals));
}

// Compares character by character through CharAt, so a literal and a 16-bit text with the same
// characters are equal whatever their storage.
bool YShortString::Equals(const YShortString& other) const noexcept
{
    if (length != other.length)
        return false;
    for (int32_t i = 0; i < length; ++i) {
        if (CharAt(i) != other.CharAt(i))
            return false;
    }
    return true;
}

bool YShortString::Equals(const YString& other) const noexcept
{
    if (length != other.Length())
        return false;
    for (int32_t i = 0; i < length; ++i) {
        if (CharAt(i) != other.CharAt(i))
            return false;
    }
    return true;
}

int32_t YShortString::CompareNoCase(const YShortString& other) const noexcept
{
    const int32_t common = length < other.length ? length : other.length;
    // The nested visits cover each pairing of 8-bit and 16-bit text without converting either
    // side.
    const int32_t r = Visit([&other, common](auto* a, int32_t) {
        return other.Visit([a, common](auto* b, int32_t) { return ::CompareNoCase(a, b, common); });
    });
    if (r != 0)
        return r;
    // With an equal common part the shorter text comes first: "ab" against "abc" gives 2 - 3 = -1.
    return length - other.length;
}

// --- key hash and YKey ----------------------------------------------------------------------------

uint32_t HashKeyName(const char16_t* name, int32_t length) noexcept
{
    uint32_t h = 0;
    for (int32_t i = 0; i < length; ++i)
        h = HashKeyStep(h, name[i]);
    return HashKeyFinish(h, length == 0);
}

uint32_t HashKeyName(const YString& name) noexcept
{
    // Hashes the characters where they lie. Equal names must hash alike in every storage mode,
    // because YKey::Compare looks at the hash first.
    return name.Visit([](auto* p, int32_t n) { return HashKeyName(p, n); });
}

uint32_t HashKeyName(const YShortString& name) noexcept
{
    return name.Visit([](auto* p, int32_t n) { return HashKeyName(p, n); });
}

void YKey::SetName(const YString& text)
{
    name.Copy(text);
    hash = HashKeyName(name);
}

void YKey::SetName(const YShortString& text)
{
    // Passing the key's own name skips the copy and just recomputes the hash.
    if (&text != &name)
        name.Copy(text);
    hash = HashKeyName(name);
}

void YKey::SetNameFormatted(const YFormatter& formatter)
{
    SetName(formatter.Result());
}

// Orders by hash first, so sorted keys are not alphabetical: hashes 5 and 9 give -1 whatever the
// names are. The text decides only between equal hashes, hence names differing just in case need
// equal hashes to compare as 0.
int32_t YKey::Compare(const YKey& other) const noexcept
{
    if (hash != other.hash)
        return hash < other.hash ? -1 : 1;
    return name.CompareNoCase(other.name);
}

// --- YBuffer --------------------------------------------------------------------------------------

namespace {

void* AllocateBytes(int64_t size)
{
    if (size < 0)
        ThrowException("Invalid buffer size.");
    // Handled apart because malloc(0) may return null, which the check below would report as lack
    // of memory.
    if (size == 0)
        return nullptr;
    void* block = std::malloc(static_cast<size_t>(size));
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

}  // namespace

YBuffer::YBuffer(int64_t bytes) : data(AllocateBytes(bytes)), size(bytes) {}

// The copy owns its block even when the source merely borrows one, and it does not take over
// keepCapacity.
YBuffer::YBuffer(const YBuffer& other)
{
    if (other.data != nullptr && other.size > 0) {
        data = AllocateBytes(other.size);
        std::memcpy(data, other.data, static_cast<size_t>(other.size));
        size = other.size;
    }
}

YBuffer::YBuffer(YBuffer&& other) noexcept
    : data(other.data), size(other.size), borrowed(other.borrowed), keepCapacity(other.keepCapacity)
{
    // The source must forget the block, or its destructor would free it a second time.
    other.data = nullptr;
    other.size = 0;
    other.borrowed = 0;
    other.keepCapacity = 0;
}

YBuffer::~YBuffer()
{
    if (!borrowed && data != nullptr)
        std::free(data);
}

YBuffer& YBuffer::operator=(const YBuffer& other)
{
    if (this != &other) {
        // The copy is complete before this buffer changes, so a failed allocation leaves the old
        // contents in place.
        YBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

YBuffer& YBuffer::operator=(YBuffer&& other) noexcept
{
    if (this == &other)
        return *this;
    if (!borrowed && data != nullptr)
        std::free(data);
    data = other.data;
    size = other.size;
    borrowed = other.borrowed;
    keepCapacity = other.keepCapacity;
    other.data = nullptr;
    other.size = 0;
    other.borrowed = 0;
    other.keepCapacity = 0;
    return *this;
}

// Borrows the block without copying; it must outlive this use and is not freed here. Attaching the
// buffer's own block keeps it allocated but passes the duty to free it to the caller.
void YBuffer::Attach(void* block, int64_t blockSize)
{
    if (!borrowed && data != nullptr && data != block)
        std::free(data);
    data = block;
    size = blockSize;
    borrowed = 1;
}

// Keeps the first min(old, new) bytes; added bytes are uninitialised. A borrowed block is replaced
// by an owned one even when the size stays the same.
void YBuffer::Resize(int64_t newSize)
{
    if (newSize < 0)
        ThrowException("Invalid buffer size.");
    if (borrowed) {
        // Someone else's block is never reallocated: the buffer takes an owned copy instead.
        void* block = AllocateBytes(newSize);
        const int64_t keep = newSize < size ? newSize : size;
        if (keep > 0)
            std::memcpy(block, data, static_cast<size_t>(keep));
        data = block;
        size = newSize;
        borrowed = 0;
        return;
    }
    // The size is not lowered either: with keepCapacity, a buffer of 100 bytes resized to 40 still
    // reports 100.
    if (keepCapacity && size >= newSize)
        return;
    if (newSize == size)
        return;
    // realloc with size 0 behaves differently between C libraries, so the block is freed
    // explicitly.
    if (newSize == 0) {
        std::free(data);
        data = nullptr;
        size = 0;
        return;
    }
    // On failure realloc leaves the old block valid, and data still points to it when the
    // exception leaves.
    void* block = std::realloc(data, static_cast<size_t>(newSize));
    if (block == nullptr)
        throw std::bad_alloc();
    data = block;
    size = newSize;
}

// A borrowed block is simply forgotten, whatever force says. An owned block survives when
// keepCapacity is set, unless force is true.
void YBuffer::Free(bool force)
{
    if (borrowed) {
        data = nullptr;
        size = 0;
        borrowed = 0;
        return;
    }
    if (data != nullptr && (force || !keepCapacity)) {
        std::free(data);
        data = nullptr;
        size = 0;
    }
}

// Counts the bytes from offset up to the next zero, looking no further than the buffer's end: for
// the bytes 'a', 'b', 0 and offset 1 the result is 1.
int64_t YBuffer::GetStringLength(int64_t offset) const
{
    if (offset < 0 || offset >= size || data == nullptr)
        ThrowException("Invalid buffer GetStringLength call.");
    const auto* start = static_cast<const uint8_t*>(data) + offset;
    const void* zero = std::memchr(start, 0, static_cast<size_t>(size - offset));
    if (zero == nullptr)
        ThrowException("Not a terminated string for GetStringLength.");
    return static_cast<const uint8_t*>(zero) - start;
}

// The string's characters as 16-bit units in the buffer: a 16-bit text lends its own characters
// (the buffer borrows them and is valid only while the string lives unchanged); a literal is
// widened into a block of the buffer's own.
void YString::ToBuffer(YBuffer& buffer, bool withZero) const
{
    // Three characters with the zero make 8 bytes. In the borrowing branch no zero is written; the
    // size merely takes in the one already behind the text. Those units may be shared with other
    // strings, so the buffer should be read, not written.
    const int64_t bytes = 2 * static_cast<int64_t>(Length()) + (withZero ? 2 : 0);
    if (!IsLiteral()) {
        buffer.Attach(const_cast<char16_t*>(WideChars()), bytes);
        return;
    }
    YBuffer own(bytes);
    auto* units = reinterpret_cast<char16_t*>(own.GetData());
    CopyWidened(units, LiteralChars(), Length());
    if (withZero)
        units[Length()] = 0;
    buffer = std::move(own);
}

// --- BufferRecordPool -----------------------------------------------------------------------------

BufferRecordPool::~BufferRecordPool()
{
    // Each chunk begins with a pointer to the chunk made before it, which must be read before the
    // chunk is freed.
    void* chunk = chunks;
    while (chunk != nullptr) {
        void* next = *static_cast<void**>(chunk);
        std::free(chunk);
        chunk = next;
    }
}

// Hands out raw memory: the most recently returned record first, then the next unused one of the
// current chunk, then a new chunk.
void* BufferRecordPool::Allocate()
{
    std::lock_guard<std::mutex> guard(lock);
    if (returned != nullptr) {
        void* record = returned;
        returned = *static_cast<void**>(record);
        return record;
    }
    if (nextRecord == nullptr || nextRecord + RecordBytes > chunkEnd) {
        auto* chunk = static_cast<char*>(std::malloc(ChunkBytes));
        if (chunk == nullptr)
            throw std::bad_alloc();
        *reinterpret_cast<void**>(chunk) = chunks;
        chunks = chunk;
        // Records start behind the head, which holds the chunk link. ChunkBytes must therefore
        // cover HeadBytes plus RecordsPerChunk times RecordBytes.
        nextRecord = chunk + HeadBytes;
        chunkEnd = nextRecord + RecordsPerChunk * RecordBytes;
        ++chunkCount;
    }
    void* record = nextRecord;
    nextRecord += RecordBytes;
    return record;
}

// Writes the list link into the record's first bytes, so any object there must already be
// destroyed. If A and then B are returned, the next Allocate gives B, the one after it A.
void BufferRecordPool::Free(void* record) noexcept
{
    if (record == nullptr)
        return;
    std::lock_guard<std::mutex> guard(lock);
    *static_cast<void**>(record) = returned;
    returned = record;
}

int32_t BufferRecordPool::GetChunkCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return chunkCount;
}

BufferRecordPool& BufferRecordPool::Global()
{
    // Never destroyed: records may still be handed back by static objects during exit, and the
    // chunks are never returned to the heap anyway.
    static BufferRecordPool* pool = new BufferRecordPool();
    return *pool;
}

// The buffer lies inside a chunk, so it must go back through DeleteBuffer; a plain delete would
// hand the heap an address it never gave out.
YBuffer* BufferRecordPool::NewBuffer()
{
    void* record = Global().Allocate();
    return new (record) YBuffer();
}

void BufferRecordPool::DeleteBuffer(YBuffer* buffer) noexcept
{
    if (buffer == nullptr)
        return;
    // Destroyed before the record is returned, since Free overwrites its first bytes and another
    // thread may receive it at once.
    buffer->~YBuffer();
    Global().Free(buffer);
}
