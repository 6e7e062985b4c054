#pragma once
// The one exception type of the framework, the system error texts that file and resource
// messages end with, the diagnostic hook for foreign exceptions, and reserved address space.

#include <cstdint>

#include "core/YString.h"

class YFormatter;

// Classes of failure carried in YException::code.
enum : int32_t {
    ErrorCodeGeneral = 0,          // everything not listed below
    ErrorCodeNotImplemented = 1,   // 'Service "..." is not implemented.'
    ErrorCodeSeekOrigin = 2,       // "Invalid seek origin."
    ErrorCodeCancelled = 3,        // the user cancelled: a progress window's Cancel, a question's Cancel
    ErrorCodeStreamRead = 256,     // bad or truncated stream contents; read/write/seek/flush
    ErrorCodeStreamInit = 257,     // a file that cannot be opened, a compressor that cannot start
    ErrorCodeStreamNotOpen = 258,  // a stream used before it was set up
    ErrorCodeSocketStartup = 512,  // the socket library cannot start
    ErrorCodeTransfer = 513,       // download and transfer failures
    ErrorCodeGdi = 768,            // a failed drawing-system call
};

class YException {
public:
    YException(const YString& title, const YString& message, int32_t code);
    // The message is a copy of the formatter's result text.
    YException(const YString& title, const YFormatter& formatter, int32_t code);
    // Shorthands with an empty title, the form of almost every throw.
    explicit YException(const YString& message, int32_t code = 0);
    explicit YException(const YFormatter& formatter, int32_t code = 0);
    YException(const YException& other);
    YException& operator=(const YException& other);
    virtual ~YException();

    YString title;
    YString message;
    int32_t code = 0;
};

// Throws YException with an empty title. Formatted messages: ThrowFormatted in YFormatter.h.
[[noreturn]] void ThrowException(const YString& message, int32_t code = 0);

// The system's text for the calling thread's last error (errno, read first: call it right after
// the failed call), with leading and trailing blanks and control characters removed; "No error
// description available." when the system has none.
YString GetSystemErrorText();
// The same for a saved error code (an errno value).
YString GetSystemErrorText(int errorCode);

// The diagnostic hook: receives the "SYSTEM EXCEPTION! {0}" texts of the catch-all handlers
// and hands them to the log sink. Callers go on as if the operation had ended.
void DoNothing(const YString& text);
// The catch-all convention in one call: formats "SYSTEM EXCEPTION! {0}" with the label that
// names the place and hands it to DoNothing. Use inside `catch (...)`.
void ReportSystemException(const YString& label);

// A block of address space reserved once for a maximum size, of which only a leading part is
// committed (readable and writable). The owner keeps the base and the committed size.
class YVirtualMemory {
public:
    // The page size, read once and cached for the process.
    static int64_t GetPageSize();
    // Reserves maximumSize bytes raised to whole pages; nothing is committed. Null when the size
    // is 0 or less or when the range cannot be reserved.
    static void* Reserve(int64_t maximumSize);
    // Commits or decommits whole pages so that exactly the pages covering newSize are committed.
    // Throws "Error reallocating virtual memory: " with the system error text (code 0); the
    // committed range is then as before the call.
    static void Resize(void* base, int64_t committedSize, int64_t newSize);
    // Releases the whole range; nothing for a null base.
    static void Free(void* base);
};
