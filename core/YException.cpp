/*
 * Implements the framework's exception type, texts for system error codes, the reporting of
 * foreign exceptions and the resizing of reserved memory. System calls go through the platform
 * layer, which hands back error codes; Resize turns a failing one into a YException whose message
 * ends with the system's text. Reports from catch-all handlers go through DoNothing to the log.
 */
#include "core/YException.h"

#include <cerrno>

#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YFormatter.h"
#include "platform/ErrorText.h"

// --- YException -----------------------------------------------------------------------------------

YException::YException(const YString& titleText, const YString& messageText, int32_t errorCode)
    : title(titleText), message(messageText), code(errorCode)
{
}

YException::YException(const YString& titleText, const YFormatter& formatter, int32_t errorCode)
    : title(titleText), message(formatter.Result()), code(errorCode)
{
}

YException::YException(const YString& messageText, int32_t errorCode) : message(messageText), code(errorCode) {}

YException::YException(const YFormatter& formatter, int32_t errorCode) : message(formatter.Result()), code(errorCode) {}

YException::YException(const YException& other) = default;
YException& YException::operator=(const YException& other) = default;
YException::~YException() = default;

void ThrowException(const YString& message, int32_t code)
{
    throw YException(message, code);
}

// --- system error texts ---------------------------------------------------------------------------

YString GetSystemErrorText()
{
    return GetSystemErrorText(platform::GetLastErrorCode());
}

YString GetSystemErrorText(int errorCode)
{
    // Asking for the text must not disturb the error a caller may still want to read.
    const int saved = platform::GetLastErrorCode();
    std::string description;
    const bool known = platform::GetErrorDescription(errorCode, description);
    platform::SetLastErrorCode(saved);
    if (!known)
        return YString("No error description available.");
    YString text = DecodeUTF8(description);
    text.TrimLeft();
    text.TrimRight();
    // A description made up only of blanks is empty after trimming and gets the same text as an
    // unknown code.
    if (text.IsEmpty())
        return YString("No error description available.");
    return text;
}

// --- diagnostic hook ------------------------------------------------------------------------------

void DoNothing(const YString& text)
{
    WriteToLog(text);
}

void ReportSystemException(const YString& label)
{
    // The report itself must not throw out of a catch-all handler.
    try {
        // Formatting and logging both happen inside the try block, so a failure in either ends
        // here and the report is dropped.
        DoNothing(YFormatter("SYSTEM EXCEPTION! {0}").Substitute(label).Result());
    } catch (...) {
    }
}

// --- YVirtualMemory -------------------------------------------------------------------------------

int64_t YVirtualMemory::GetPageSize()
{
    return platform::GetPageSize();
}

void* YVirtualMemory::Reserve(int64_t maximumSize)
{
    return platform::ReserveAddressSpace(maximumSize);
}

void YVirtualMemory::Resize(void* base, int64_t committedSize, int64_t newSize)
{
    const int64_t page = GetPageSize();
    // Rounds up to whole pages. With 4096-byte pages, 1 gives 4096, 4096 stays and 5000 gives
    // 8192; zero or a negative size gives 0.
    auto toPages = [page](int64_t size) { return size <= 0 ? int64_t{0} : (size + page - 1) / page * page; };
    const int64_t o = toPages(committedSize);
    const int64_t n = toPages(newSize);
    // Sizes covering the same pages need no system call: 5000 and 4097 both round to 8192. This
    // also lets a null base pass when nothing would change.
    if (o == n)
        return;
    int error = 0;
    if (base == nullptr) {
        error = EINVAL;  // there is no reserved range to commit in
    } else if (o > n) {
        // Only the tail goes: shrinking from 8192 to 4096 gives back the 4096 bytes starting at
        // offset 4096, and the pages before it keep their contents.
        error = platform::DecommitAddressRange(base, n, o - n);
    } else {
        error = platform::CommitAddressRange(base, o, n - o);
    }
    if (error != 0) {
        YString message("Error reallocating virtual memory: ");
        message.Append(GetSystemErrorText(error));
        throw YException(message, 0);
    }
}

void YVirtualMemory::Free(void* base)
{
    platform::ReleaseAddressSpace(base);
}
