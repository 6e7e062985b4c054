#pragma once
// Small helpers for tests of transfers and signatures: a temporary folder, reproducible payload
// bytes, and digests computed with OpenSSL (the independent reference for our own MD5).
//
// Usage:
//
//     testsupport::TempFolder dir;                       // removed with everything inside
//     std::string path = dir.Write("a/b.bin", bytes);     // creates a/, returns the full path
//     std::string payload = testsupport::PatternBytes(2621440, 7);  // 2.5 MiB, seed 7
//     std::vector<std::string> digests = testsupport::BlockMd5Hex(payload);  // per 1 MiB block

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A fresh folder under the system temporary folder (mkdtemp, mode 0700), removed with its
// contents on destruction, by the process that made it only (a forked child leaving through
// exit() does not remove its parent's folder). Safe for tests running in parallel.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "quarrio-test-");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Path() + "/" + relative.
    std::string operator/(std::string_view relative) const;
    // Writes bytes to the relative path (parent folders created) and returns the full path.
    std::string Write(std::string_view relative, std::string_view bytes) const;

private:
    std::string path_;
    int ownerPid_ = 0;
};

// Sets the process's time zone (TZ, then tzset) for its lifetime and restores the one before.
// The zone that file-time tests use: 3 h 30 min east of UTC with daylight saving, which begins
// on the last Sunday of March at 02:00 (the hour to 03:00 does not exist locally) and ends on
// the last Sunday of October at 03:00.
inline constexpr const char* kOffUtcZone = "XST-3:30XDT,M3.5.0,M10.5.0/3";
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone = kOffUtcZone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool hadZone_ = false;
    std::string savedZone_;
};

// Whether the file system of the folder gives a change made right after a query of a file's
// times a stamp of its own (the kernel's fine-grained change stamps). Without them a change in
// the same clock tick as the previous one keeps the file's times, so a test of a same-size
// rewrite seen by its times alone cannot pass there.
bool ChangesAfterAQueryGetTheirOwnStamp(const std::string& folder);

// n bytes from a fixed pseudo-random generator: the same seed gives the same bytes.
std::string PatternBytes(size_t n, uint32_t seed = 1);

// Whole file contents; empty when the file cannot be read.
std::string ReadFileBytes(const std::string& path);

// Digests as lower-case hexadecimal text.
std::string Md5Hex(std::string_view data);
std::string Sha256Hex(std::string_view data);
// The MD5 of each block of blockSize bytes (the last one may be shorter; none for no data).
std::vector<std::string> BlockMd5Hex(std::string_view data, size_t blockSize = 1048576);

// Upper-case copy of an ASCII text (for digests written in upper case).
std::string ToUpperAscii(std::string_view text);

}  // namespace testsupport
