#pragma once
// System error texts and reserved address space.
//
// Error texts: the C library's description of an errno value as raw bytes (UTF-8 in every
// locale the program runs in; the program never switches away from the "C" locale for numbers).
// Address space: a range reserved once with no access, of which a leading part is made
// readable and writable on demand; pages given back lose their contents.

#include <cstdint>
#include <string>

namespace platform {

// The calling thread's errno value, read without changing it.
int GetLastErrorCode();
// Sets the calling thread's errno (tests use it to plant an error before a text is asked for).
void SetLastErrorCode(int errorCode);

// strerror_r of the code with leading and trailing blanks and control characters removed.
// Returns false (and leaves text empty) for a code the C library has no description for.
bool GetErrorDescription(int errorCode, std::string& text);

// Writes one line (text and a line feed) to standard error in a single write call, so that
// lines of different threads do not interleave. Errors are ignored: there is nowhere to report
// them.
void WriteStandardErrorLine(const std::string& text);

// The size of a memory page, read once and cached for the process.
int64_t GetPageSize();

// Reserves size bytes of address space (raised to whole pages) without access. Returns null
// when size is 0 or less or when the range cannot be reserved.
void* ReserveAddressSpace(int64_t size);
// Makes [base + offset, base + offset + size) readable and writable. The offsets must be page
// multiples inside a reserved range. Returns 0 or the errno value of the failed call.
int CommitAddressRange(void* base, int64_t offset, int64_t size);
// Gives the pages of [base + offset, base + offset + size) back to the system and removes all
// access to them; their contents are lost. Returns 0 or errno.
int DecommitAddressRange(void* base, int64_t offset, int64_t size);
// Releases a whole range returned by ReserveAddressSpace; nothing for null or for a pointer
// that is not the base of a reserved range.
void ReleaseAddressSpace(void* base);

}  // namespace platform
