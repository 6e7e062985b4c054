/*
 * Implements the temporary folder, payload, time zone and digest helpers. The folder and the time
 * zone are scope objects that undo in the destructor what the constructor did, and the digests
 * share one routine that turns OpenSSL's bytes into hexadecimal text. Failure to make a folder,
 * write a file or compute a digest throws, while an unreadable file reads as empty.
 */
#include "testsupport/TestData.h"

#include "testsupport/PatternGenerator.h"

#include <openssl/evp.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace {

std::string DigestHex(const EVP_MD* md, std::string_view data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr) != 1) {
        throw std::runtime_error("EVP_Digest failed");
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte comes first: 0x3f gives '3' and then 'f'.
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

}  // namespace

TempFolder::TempFolder(std::string_view prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / std::string(prefix)).string();
    pattern += "XXXXXX";
    // mkdtemp replaces the six X characters in place, so the same string is first the template and
    // then the folder's name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    path_ = pattern;
    ownerPid_ = static_cast<int>(getpid());
}

TempFolder::~TempFolder()
{
    if (static_cast<int>(getpid()) != ownerPid_) {
        return;
    }
    std::error_code ignored;
    // The error_code overload reports failure without throwing, so a file that cannot be removed
    // does not turn into an exception from the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::operator/(std::string_view relative) const
{
    return path_ + "/" + std::string(relative);
}

std::string TempFolder::Write(std::string_view relative, std::string_view bytes) const
{
    std::filesystem::path full = std::filesystem::path(path_) / std::string(relative);
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so it has to come before the check: a full disk may show up only
    // here.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + full.string());
    }
    return full.string();
}

std::string PatternBytes(size_t n, uint32_t seed)
{
    std::string bytes(n, '\0');
    PatternGenerator generator(seed);
    generator.Fill(bytes.data(), n);
    return bytes;
}

ScopedTimeZone::ScopedTimeZone(const char* zone)
{
    // The old value is copied because setenv may invalidate the pointer from getenv. The flag
    // keeps an unset TZ apart from one set to empty text.
    if (const char* before = std::getenv("TZ")) {
        hadZone_ = true;
        savedZone_ = before;
    }
    setenv("TZ", zone, 1);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (hadZone_)
        setenv("TZ", savedZone_.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

bool ChangesAfterAQueryGetTheirOwnStamp(const std::string& folder)
{
    const std::string path = folder + "/stamp-probe";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Stays false when a write or a query fails, so a folder that cannot be probed counts as one
    // without distinct stamps.
    bool distinct = false;
    struct stat first, second;
    // Two changes with a query between them, far quicker than a clock tick.
    if (::write(fd, "a", 1) == 1 && ::fstat(fd, &first) == 0 && ::pwrite(fd, "b", 1, 0) == 1 &&
        ::fstat(fd, &second) == 0)
        distinct = first.st_ctim.tv_sec != second.st_ctim.tv_sec || first.st_ctim.tv_nsec != second.st_ctim.tv_nsec;
    ::close(fd);
    ::unlink(path.c_str());
    return distinct;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    std::string bytes;
    char buffer[65536];
    // The last, short read fails but still delivers bytes, hence the gcount test. A file of 70000
    // bytes comes as 65536, then 4464, then nothing.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
    }
    return bytes;
}

std::string Md5Hex(std::string_view data)
{
    return DigestHex(EVP_md5(), data);
}

std::string Sha256Hex(std::string_view data)
{
    return DigestHex(EVP_sha256(), data);
}

std::vector<std::string> BlockMd5Hex(std::string_view data, size_t blockSize)
{
    std::vector<std::string> digests;
    // A step of zero would never advance the loop below.
    if (blockSize == 0) {
        return digests;
    }
    for (size_t start = 0; start < data.size(); start += blockSize) {
        digests.push_back(Md5Hex(data.substr(start, blockSize)));
    }
    return digests;
}

std::string ToUpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

}  // namespace testsupport
