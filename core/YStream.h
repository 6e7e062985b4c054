#pragma once
// The byte-stream interface of the framework.
//
// Every stream kind implements the 15 virtual operations below, in this order; each has a
// default, so a kind overrides only what it supports. The defaults either do the work through
// other operations (zeros, line read, text, forward seek) or throw 'Service "..." is not
// implemented.' (code 1). Files, the console and memory blocks: core/YFileStream.h.

#include <cstdint>

#include "core/YString.h"

class YStream {
public:
    // Seek origins.
    enum : int32_t { FromStart = 0, FromCurrent = 1, FromEnd = 2 };
    // Results of ReadLine8.
    enum : int32_t { LineRead = 0, LineBufferFull = 1, LineEndOfStream = 2 };

    YStream() = default;
    YStream(const YStream&) = delete;
    YStream& operator=(const YStream&) = delete;

    virtual ~YStream();
    // The stream this one works on.
    virtual YStream* GetSubstream();
    virtual void Write(const void* bytes, int64_t count);
    // Writes count zero bytes through Write, in pieces of at most 1024; nothing for count <= 0.
    virtual void WriteZeros(int64_t count);
    // Returns the bytes read; 0 at the end.
    virtual int64_t Read(void* buffer, int64_t count);
    // Reads one 8-bit line into buffer (always zero-terminated). Returns LineRead (a line, possibly
    // empty), LineBufferFull (size - 1 bytes stored before the line ended) or LineEndOfStream.
    // The default reads single bytes: 13 is skipped, 0 and 10 end the line.
    virtual int32_t ReadLine8(char* buffer, int64_t size);
    // Writes a literal text byte for byte, any other text as UTF-8, in one Write.
    virtual void WriteText(const YString& text);
    // WriteText, then 10 (lineFeedOnly) or 13, 10.
    virtual void WriteTextLine(const YString& text, bool lineFeedOnly);
    // Origin is FromStart, FromCurrent or FromEnd. The default skips forward by reading and
    // throws for a backward distance. Returns the new position where the kind knows it, else 0.
    virtual int64_t Seek(int64_t offset, int32_t origin);
    virtual int64_t GetPosition();
    virtual void Flush();
    virtual bool IsEnd();
    // Cuts the stream at the current position.
    virtual void Truncate();
    virtual int64_t GetSize();
    virtual bool IsOpen();

    // --- operations on any stream -------------------------------------------------------------
    // Writes the text as UTF-8 (a literal byte for byte), then "\r\n", or "\n" when lineFeedOnly.
    // Always through Write, whatever the kind does with WriteTextLine.
    void WriteTextUTF8(const YString& text, bool lineFeedOnly = false);

    // One line through ReadLine8 in pieces of 256 bytes: bytes as Latin-1, or decoded as UTF-8.
    // False only at the end of the stream with nothing read (an empty line gives true).
    static bool ReadLine(YStream& stream, YString& text, bool utf8);
    // ReadLine; at the end of the stream throws "Could not load a line from stream." (code 256).
    static YString ReadLineOrThrow(YStream& stream, bool utf8);
    // The rest of the stream (from its start when asked) as Latin-1 text; zero bytes become line
    // feeds, then every character below 32 except tab and line feed is removed.
    static void ReadAllText(YStream& stream, YString& text, bool fromStart);
    static YString ReadAllText(YStream& stream, bool fromStart);
    // The rest of the stream as upper-case hexadecimal, two digits a byte.
    static void ReadAllHex(YStream& stream, YString& text, bool fromStart);
    static YString ReadAllHex(YStream& stream, bool fromStart);

protected:
    // The line rules of ReadLine8 for kinds that read it byte by byte. A size below 2 leaves
    // no room for a byte: LineBufferFull (an empty text when size is 1); true then.
    static bool IsLineBufferTooSmall(char* buffer, int64_t size, int32_t& result);
    // One byte (size >= 2): 0 and 10 end the line, 13 is skipped, any other byte is stored.
    // True when the line is finished (zero-terminated), with LineRead or LineBufferFull.
    static bool TakeLineByte(char c, char* buffer, int64_t size, int64_t& stored, int32_t& result);
    // The end of the stream after `stored` bytes of a line: terminates it and gives LineRead,
    // or LineEndOfStream when nothing was stored.
    static int32_t EndLineAtStreamEnd(char* buffer, int64_t stored);
};

// Copies up to count bytes in blocks of at most 65536; stops after the first block that is
// shorter. Returns the number of bytes read (and written).
int64_t CopyStream(YStream& source, YStream& destination, int64_t count);

// The C library's message for the calling thread's current error number (or a saved one).
YString GetErrnoText();
YString GetErrnoText(int errorNumber);

// Throws "Could not read the required data from stream." (code 256).
[[noreturn]] void ThrowStreamReadError();

// Base of the kinds that work on a named object (file, console, mapped file): the name that
// their messages quote.
class YNamedStream : public YStream {
public:
    const YString& GetName() const { return name; }

protected:
    YString name;
};
