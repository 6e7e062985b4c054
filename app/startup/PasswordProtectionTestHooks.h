#pragma once
// Test hooks of the password protection (PasswordProtection.h); the program never calls them.

#include <string>

// Makes the next read or write of a password choose again where the key lives, as a new
// process would.
void ForgetPasswordKeyChoice();

// Stores a key in the desktop keyring in place of platform::StoreKeyringKey (0 or an errno
// value), so that a test can make the keyring fail; null puts the real one back.
using KeyringKeyStore = int (*)(const std::string& key);
void SetKeyringKeyStore(KeyringKeyStore store);
