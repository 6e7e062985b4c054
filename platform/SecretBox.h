#pragma once
// Authenticated secret-key encryption of small secrets (a remembered password) with a random key
// kept in a file of its own or elsewhere (platform/Keyring.h). Every call returns 0 or an errno value; nothing throws.

#include <cstddef>
#include <string>

namespace platform {

constexpr size_t SecretKeyBytes = 32;
constexpr size_t SecretNonceBytes = 24;
constexpr size_t SecretMacBytes = 16;

// Reads the key from the file at keyPath. The file must be a regular file (a link is not
// followed) that belongs to this process's user, has exactly the permission bits 0600 and holds
// exactly SecretKeyBytes bytes; anything else is refused with EPERM (owner, mode, kind) or
// EINVAL (size) and left as it is. A missing file gives ENOENT.
int ReadSecretKey(const std::string& keyPath, std::string& key);
// ReadSecretKey; when the file is missing, first creates it with SecretKeyBytes random bytes
// (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600 whatever the umask says). When another party creates it
// meanwhile, that file is read instead. A partly written new file is removed again.
int ReadOrCreateSecretKey(const std::string& keyPath, std::string& key);
// SecretKeyBytes fresh random bytes, for a key kept elsewhere than in a key file.
int MakeSecretKey(std::string& key);

// sealed = a random nonce (SecretNonceBytes) followed by the encrypted, authenticated plain
// text (SecretMacBytes longer than it). EINVAL for a key of the wrong size.
int SealSecret(const std::string& key, const std::string& plain, std::string& sealed);
// The reverse of SealSecret; EBADMSG when the text is too short, was changed or was sealed
// with another key.
int OpenSecret(const std::string& key, const std::string& sealed, std::string& plain);

}  // namespace platform
