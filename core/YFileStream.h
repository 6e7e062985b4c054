#pragma once
// The file stream, the console stream and the memory stream.

#include <cstdint>

#include "core/YShortString.h"
#include "core/YStream.h"

// A stream over one file descriptor. Reads and writes go straight to the file at the stream's
// own position (no user-space buffer), so nothing written is lost in a buffer at the close.
class YFileStream : public YNamedStream {
public:
    // Opening flags. 1: an existing file, read only. 2: an existing file, read and write.
    // 6 (2 and 4): the entry at the path is removed first (a link included,
    // never followed) and a new regular file is made.
    enum : int32_t { OpenRead = 1, OpenReadWrite = 2, OpenCreateFlag = 4, OpenCreate = 6 };

    YFileStream();
    // Opens at once; a failure leaves the constructor with the exception.
    YFileStream(const YString& path, int32_t flags);
    ~YFileStream() override;

    // Closes, then opens the path (an empty path reopens the stream's name). Returns the size.
    // "File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\"." (257),
    // with OpenCreateFlag "File \"{0}\" could not be created. Make sure there is no
    // write-protected file already existing.\nError: \"{1}\"." (257); no name at all:
    // "Empty filename cannot be created. This is an internal error." (0).
    int64_t Open(const YString& path, int32_t flags);
    // Open (path, OpenReadWrite) and seek to the end; when that fails, Open (path, OpenCreate).
    void OpenForAppend(const YString& path);
    // Closes the file; the name stays. Nothing for a closed stream; a failed close is ignored
    // (use CloseChecked where it matters).
    void Close();
    // Closes and throws "Error writing to file \"{0}\", error \"{1}\"." (256) when the system
    // reports a failure (delayed write errors surface here). Nothing for a closed stream.
    void CloseChecked();
    // Makes the written data durable (fsync); failure: "Error writing to file ..." (256).
    void Sync();
    // Sets aside room on the disk for the next bytes from the position, the size unchanged, so
    // that writing them cannot fail for want of space. False where the file system cannot or the
    // room is already gone; nothing is thrown.
    bool ReserveSpace(int64_t bytes);
    // Throws "File stream is not initialized." (258) without a file.
    void CheckOpen() const;

    void Write(const void* bytes, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    // The interface's line read, reading ahead in small pieces instead of byte by byte; the
    // position ends just after what the line consumed.
    int32_t ReadLine8(char* buffer, int64_t size) override;
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    // Position at or beyond the file's current size.
    bool IsEnd() override;
    // Cuts the file at the position; failure: "Error writing to file ..." (256).
    void Truncate() override;
    int64_t GetSize() override;
    bool IsOpen() override;

    int64_t GetSizeAtOpen() const { return sizeAtOpen; }

protected:
    // [[noreturn]] helpers building the messages with the name and the error text.
    [[noreturn]] void ThrowWriteError(int error) const;
    [[noreturn]] void ThrowReadError(int error) const;
    [[noreturn]] void ThrowSeekError(int error) const;

    int64_t sizeAtOpen = 0;
    int readFile = -1;
    int writeFile = -1;
    int64_t position = 0;
    // False for the console: the process's standard files are never closed by a stream.
    bool ownsFiles = true;
};

// The process console: standard input and standard output, inherited from the parent. Text
// goes out as UTF-8. The stream never closes the process's standard files.
class YConsoleStream : public YFileStream {
public:
    YConsoleStream();
    ~YConsoleStream() override;

    // Bytes to standard output / from standard input (until count or the end of the input).
    void Write(const void* bytes, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    // One input line of at most size - 1 bytes, cut at its first 13 and at its first 10; a
    // longer line comes back in pieces, each with LineRead; LineEndOfStream at the end.
    int32_t ReadLine8(char* buffer, int64_t size) override;
    // WriteText is the stream default (through Write above).
    // The text and "\n", whatever lineFeedOnly says.
    void WriteTextLine(const YString& text, bool lineFeedOnly) override;
    // Pushes out what the console has buffered.
    void Flush() override;

    // The text as UTF-8 and "\n"; the text alone.
    void WriteLine(const YString& text);
};

// The framework's own console stream (a second one besides the module's).
YConsoleStream& GetStdConsoleStream();

// A stream over a growable memory block that it owns, or over an outside block that it only
// borrows (Attach). Invariant: 0 <= position <= length <= capacity (block.size).
class YMemoryStream : public YStream {
public:
    YMemoryStream() = default;
    // Over an outside block (borrowed).
    YMemoryStream(void* data, int64_t size);
    ~YMemoryStream() override;

    // Frees an owned block (unless keepCapacity), then borrows the given one.
    void Attach(void* data, int64_t size);
    // Forgets a borrowed block, frees an owned one unless keepCapacity; length and position 0.
    void FreeBuffer();
    // Sets the length (new bytes are not cleared); the position is lowered to it when beyond.
    void SetSize(int64_t size);
    // Makes room for at least size bytes without changing the length.
    void Reserve(int64_t size);
    void SetKeepCapacity(bool keep) { block.keepCapacity = keep ? 1 : 0; }

    const uint8_t* GetData() const { return static_cast<const uint8_t*>(block.data); }
    uint8_t* GetData() { return static_cast<uint8_t*>(block.data); }
    int64_t GetLength() const { return length; }
    int64_t GetCapacity() const { return block.size; }
    bool IsBorrowed() const { return block.borrowed != 0; }

    void Write(const void* bytes, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    int32_t ReadLine8(char* buffer, int64_t size) override;
    // Clamped to 0..length; returns the new position.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    void Flush() override {}
    bool IsEnd() override { return position >= length; }
    int64_t GetSize() override { return length; }
    bool IsOpen() override { return true; }

private:
    void Grow(int64_t needed);

    YBuffer block;
    int64_t length = 0;
    int64_t position = 0;
};
