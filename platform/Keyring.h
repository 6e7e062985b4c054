#pragma once
// The remembered password's key in the desktop's Secret Service: one item of the default
// collection (the login keyring) under a schema of our own, reached over the session bus.
// Every call is synchronous, returns 0 or an errno value, never throws, and never logs or
// prints the key.
//
// Errors common to all calls:
//   ENOTCONN  no Secret Service answers: the process has no session bus address
//             (DBUS_SESSION_BUS_ADDRESS; the bus is never started on demand), nobody answers
//             on it, or there is no default collection
//   EACCES    the default collection is locked and no prompt is allowed, or the user
//             declined the prompt
//   EIO       any other failure that the Secret Service reports
//
// Usage:
//
//     if (platform::OpenKeyring(platform::KeyringPrompt::Refused) == 0)
//         platform::ReadKeyringKey(key, platform::KeyringPrompt::Refused);

#include <string>

namespace platform {

// Whether a locked keyring may ask the user to unlock it (a prompt waits for the user; only a
// run with a window allows it).
enum class KeyringPrompt { Refused, Allowed };

// 0 when the default collection can be used now: it is unlocked, or the prompt unlocked it.
int OpenKeyring(KeyringPrompt prompt);
// Reads the key item. ENOENT when there is none; EINVAL when its secret is not a key of
// SecretKeyBytes bytes (it is left as it is).
int ReadKeyringKey(std::string& key, KeyringPrompt prompt);
// Stores the key as the key item, replacing the one there. 0 only once the Secret Service has
// confirmed the item. EINVAL for a key of the wrong size.
int StoreKeyringKey(const std::string& key, KeyringPrompt prompt);

}  // namespace platform
