#pragma once
// The signed-in account and the remembered password at rest.
//
// A remembered password is stored as "DPAPI:" followed by upper-case hexadecimal of a random
// 24-byte nonce and the secret box (encrypted and authenticated) of the password's UTF-8 bytes.
// The key is 32 random bytes, made on first use, kept in the desktop keyring where one answers,
// else in UserDataFolder/DataProtection.key; a key file that is not this user's regular 0600
// file is never used. Where the key lives is chosen once per process, at the first read or
// write of a password (never earlier), and logged; a silent run never waits for the keyring to
// be unlocked and takes the key file instead. With the keyring chosen, a key file's key moves
// into it (the file goes once the keyring holds that key). A text that no available key opens
// counts as a forgotten password. There is no weaker form: when the password cannot be
// protected, nothing is remembered; neither the password nor the key is ever logged.

#include "core/YString.h"

// The signed-in account of the manager (owned by the main window).
class AccountState {
public:
    // Stores both and marks the account signed in.
    void SetCredentials(const YString& newEmail, const YString& newPassword);
    // Forgets the password and the signed-in flag, and the e-mail too when asked.
    void SignOut(bool forgetEmail);

    YString email;
    YString password;
    bool signedIn = false;
};

// The marker that begins every protected password.
extern const YString ProtectedPasswordMarker;  // "DPAPI:"
// The key file's name in UserDataFolder.
extern const YString DataProtectionKeyName;  // "DataProtection.key"

// True when the stored text is longer than the marker and begins with it.
bool IsProtectedPassword(const YString& stored);
// The text to store for the password: the protected form; the empty text for an empty password
// and when the protection fails (the reason is logged).
YString ProtectPassword(const YString& password);
// The password of a stored text; the empty text for anything but a valid protected text made
// with this user's key.
YString UnprotectPassword(const YString& stored);
