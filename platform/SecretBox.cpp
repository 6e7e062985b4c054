/*
 * Encrypts short strings with libsodium's secretbox and reads, creates or generates the key for
 * it. ReadOrCreateSecretKey or MakeSecretKey yields the key string that SealSecret and OpenSecret
 * take; these four start libsodium themselves, so callers need no set-up call. Reading a key,
 * sealing and opening build their result in a local string and swap it in at the end, so a failed
 * call leaves the caller's string unchanged.
 */
#include "platform/SecretBox.h"

#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

static_assert(SecretKeyBytes == crypto_secretbox_KEYBYTES);
static_assert(SecretNonceBytes == crypto_secretbox_NONCEBYTES);
static_assert(SecretMacBytes == crypto_secretbox_MACBYTES);

int StartSodium()
{
    // sodium_init is safe to call from several threads and more than once.
    return sodium_init() < 0 ? ENOSYS : 0;
}

int ReadKeyFrom(int fd, std::string& key)
{
    struct stat status {};
    // Checking the open descriptor rather than the path ties the checks to the very file that is
    // read below, even if the name is replaced meanwhile.
    if (fstat(fd, &status) != 0)
        return errno;
    // The mask 07777 takes in the set-id and sticky bits, so 04600 is refused just as 0644 or 0400
    // is.
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid() || (status.st_mode & 07777) != 0600)
        return EPERM;
    if (status.st_size != static_cast<off_t>(SecretKeyBytes))
        return EINVAL;
    std::string bytes(SecretKeyBytes, '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // The file has shrunk since fstat, so it no longer holds a whole key.
        if (n == 0)
            return EINVAL;
        done += static_cast<size_t>(n);
    }
    key.swap(bytes);
    // After the swap, bytes holds what key held before, so this wipes the old value and not the
    // key just read.
    sodium_memzero(bytes.data(), bytes.size());
    return 0;
}

int WriteAll(int fd, const unsigned char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

int CreateKeyFile(const std::string& keyPath)
{
    // With O_EXCL a name that exists, even as a dangling link, fails with EEXIST, which
    // ReadOrCreateSecretKey relies on.
    const int fd = open(keyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    unsigned char bytes[SecretKeyBytes];
    randombytes_buf(bytes, sizeof bytes);
    // The umask may have taken bits away; the file must be exactly 0600 to be used later.
    int result = fchmod(fd, 0600) != 0 ? errno : 0;
    if (result == 0)
        result = WriteAll(fd, bytes, sizeof bytes);
    if (result == 0 && fsync(fd) != 0)
        result = errno;
    sodium_memzero(bytes, sizeof bytes);
    if (close(fd) != 0 && result == 0)
        result = errno;
    // O_EXCL means this call made the file, so no one else's key is removed. A partial file left
    // behind would fail each later read with EINVAL.
    if (result != 0)
        unlink(keyPath.c_str());
    return result;
}

}  // namespace

int ReadSecretKey(const std::string& keyPath, std::string& key)
{
    const int fd = open(keyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? EPERM : errno;
    const int result = ReadKeyFrom(fd, key);
    close(fd);
    return result;
}

int ReadOrCreateSecretKey(const std::string& keyPath, std::string& key)
{
    if (const int started = StartSodium())
        return started;
    int result = ReadSecretKey(keyPath, key);
    // Only a missing file leads to a new key. One that is refused stays, since replacing it would
    // make everything sealed with it unreadable.
    if (result != ENOENT)
        return result;
    result = CreateKeyFile(keyPath);
    if (result != 0 && result != EEXIST)
        return result;
    // Reading back puts a key made here or by another process through the same checks.
    return ReadSecretKey(keyPath, key);
}

int MakeSecretKey(std::string& key)
{
    if (const int started = StartSodium())
        return started;
    key.assign(SecretKeyBytes, '\0');
    randombytes_buf(key.data(), key.size());
    return 0;
}

int SealSecret(const std::string& key, const std::string& plain, std::string& sealed)
{
    if (const int started = StartSodium())
        return started;
    if (key.size() != SecretKeyBytes)
        return EINVAL;
    // A plain text of 10 bytes gives 24 + 16 + 10 = 50 bytes: nonce, authenticator, encrypted
    // text.
    std::string out(SecretNonceBytes + SecretMacBytes + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A nonce must not repeat under one key, so each call draws a new one; equal texts therefore
    // seal differently.
    randombytes_buf(nonce, SecretNonceBytes);
    if (crypto_secretbox_easy(nonce + SecretNonceBytes, reinterpret_cast<const unsigned char*>(plain.data()),
                              plain.size(), nonce, reinterpret_cast<const unsigned char*>(key.data())) != 0)
        return EINVAL;
    sealed.swap(out);
    return 0;
}

int OpenSecret(const std::string& key, const std::string& sealed, std::string& plain)
{
    if (const int started = StartSodium())
        return started;
    if (key.size() != SecretKeyBytes)
        return EINVAL;
    // This also keeps the subtraction below from wrapping around. Exactly 40 bytes is valid and
    // opens to an empty text.
    if (sealed.size() < SecretNonceBytes + SecretMacBytes)
        return EBADMSG;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string out(sealed.size() - SecretNonceBytes - SecretMacBytes, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()), nonce + SecretNonceBytes,
                                   sealed.size() - SecretNonceBytes, nonce,
                                   reinterpret_cast<const unsigned char*>(key.data())) != 0)
        return EBADMSG;
    plain.swap(out);
    return 0;
}

}  // namespace platform
