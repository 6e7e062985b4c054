#pragma once
// The binary value form and the staging writer it goes through.
//
// A value is a one-byte type code and little-endian data:
//
//   '1' Int8 (1 byte)   '2' Int16 (2)   '4' Int32 (4)   '8' Int64 (8)   'f' Float (4)   'd' Double (8)
//   's' text, one byte per character and a zero byte      'u' int32 n, n bytes of UTF-8
//   'b' / 'z' / 'x' buffer stored plain / deflated / as a Zstandard frame, int32 n, n bytes
//   'B' / 'Z' / 'X' the same with an int64 n (sizes above 2,147,483,647)
//
// Integers are written with the smallest code that holds the number (an Int64 holding 5 reads
// back as an Int8 holding 5). YVariant::WriteBinary and YVariant::ReadBinary (text/YVariant.h)
// write and read it (the YBX reader reads into its new attribute nodes through
// BinaryValueAccess::ReadIntoNew); YBX files (the element-file writer) use the same writer for
// their commands.

#include <cstdint>

#include "core/YShortString.h"

class YStream;

// Type codes of the binary value form.
enum : uint8_t {
    BinaryCodeInt8 = '1',
    BinaryCodeInt16 = '2',
    BinaryCodeInt32 = '4',
    BinaryCodeInt64 = '8',
    BinaryCodeFloat = 'f',
    BinaryCodeDouble = 'd',
    BinaryCodeText8 = 's',
    BinaryCodeTextUTF8 = 'u',
    BinaryCodeBuffer = 'b',
    BinaryCodeDeflateBuffer = 'z',
    BinaryCodeZstdBuffer = 'x',
    BinaryCodeBuffer64 = 'B',
    BinaryCodeDeflateBuffer64 = 'Z',
    BinaryCodeZstdBuffer64 = 'X',
};

class YVariant;

// The reading of the binary form for the element-file reader.
class BinaryValueAccess {
public:
    // As YVariant::ReadBinary, into a value known to be new (default-constructed, never changed):
    // nothing of it is checked or released first.
    static int64_t ReadIntoNew(YVariant& value, const YBuffer& bytes, int64_t offset);

private:
    friend class YVariant;
    static int64_t Read(YVariant& value, const YBuffer& bytes, int64_t offset, bool fresh);
};

// Collects small items in a staging buffer and passes them to the stream when the next item would
// not fit; a text or byte block that does not fit goes to the stream directly. The bytes reach the
// stream exactly in the order written.
//
//     BinaryWriter writer(stream, 1024);
//     writer.WriteByte('X');
//     value.WriteBinary(writer);
//     writer.Flush();            // or let the destructor do it (its failure is then ignored)
class BinaryWriter {
public:
    static constexpr int32_t MinimumCapacity = 16;  // a type code and 8 bytes of data always fit

    // An owned staging buffer of capacity bytes (at least MinimumCapacity).
    explicit BinaryWriter(YStream& stream, int32_t capacity = 65536);
    // A borrowed staging buffer (never freed here); capacity at least MinimumCapacity.
    BinaryWriter(YStream& stream, void* block, int32_t capacity);
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;
    // Passes the staged bytes to the stream, ignoring a failure of that write, and frees an owned
    // buffer.
    ~BinaryWriter();

    // One byte (the staged bytes go out first when position >= capacity - 1).
    void WriteByte(uint8_t value);
    // A type code and the fixed data that follows it (size at most 8).
    void WriteCoded(uint8_t code, const void* data, int32_t size);
    // Fixed data (size at most MinimumCapacity): the staged bytes go out first when it does not fit.
    void WriteFixed(const void* data, int32_t size);
    void WriteInt32(int32_t value) { WriteFixed(&value, sizeof value); }
    void WriteInt64(int64_t value) { WriteFixed(&value, sizeof value); }
    // A text or byte block: staged when it fits, else the staged bytes go out and the block is
    // written to the stream directly.
    void WriteBlock(const void* data, int64_t size);
    // Passes the staged bytes to the stream.
    void Flush();

    YStream& GetStream() const noexcept { return *stream; }
    int32_t GetPosition() const noexcept { return position; }
    int32_t GetCapacity() const noexcept { return static_cast<int32_t>(buffer.size); }
    // The staging buffer (the element-file writer puts its magic into the first bytes).
    uint8_t* GetStagingData() noexcept { return buffer.GetData(); }
    // Marks count bytes of the staging buffer as staged (0 <= count <= capacity).
    void SetPosition(int32_t count) noexcept { position = count; }

private:
    YStream* stream;
    YBuffer buffer;
    int32_t position = 0;
};
