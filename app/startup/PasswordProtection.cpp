#include "app/startup/PasswordProtection.h"

#include <cerrno>
#include <mutex>
#include <string>

#include "app/catalog/QuarriosCatalog.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YStream.h"
#include "app/startup/PasswordProtectionTestHooks.h"
#include "platform/FileSystem.h"
#include "platform/Keyring.h"
#include "platform/SecretBox.h"
#include "text/NumberText.h"

const YString ProtectedPasswordMarker("DPAPI:");
const YString DataProtectionKeyName("DataProtection.key");

void AccountState::SetCredentials(const YString& newEmail, const YString& newPassword)
{
    email = newEmail;
    password = newPassword;
    signedIn = true;
}

void AccountState::SignOut(bool forgetEmail)
{
    password.Clear();
    signedIn = false;
    if (forgetEmail)
        email.Clear();
}

namespace {

// Clears a string's bytes before it goes (the plain password must not linger on the heap).
struct WipedBytes {
    std::string bytes;
    ~WipedBytes()
    {
        volatile char* p = bytes.data();
        for (size_t i = 0; i < bytes.size(); ++i)
            p[i] = 0;
    }
};

// The key file's system path; false when there is no data folder or the path cannot be encoded.
bool GetKeyPath(std::string& path)
{
    if (UserDataFolder.IsEmpty())
        return false;
    return PathToSystem(JoinPath(UserDataFolder, DataProtectionKeyName), path);
}

void LogProtectionFailure(const YString& reason)
{
    WriteToLog(YString("The password could not be protected and is not remembered: ") + reason);
}

// A run with a window may ask the user to unlock the keyring; a silent run must never wait.
platform::KeyringPrompt AllowedPrompt()
{
    return SilentRun ? platform::KeyringPrompt::Refused : platform::KeyringPrompt::Allowed;
}

KeyringKeyStore keyringStore = nullptr;

int StoreInKeyring(const std::string& key)
{
    return keyringStore != nullptr ? keyringStore(key) : platform::StoreKeyringKey(key, AllowedPrompt());
}

// Where the key lives, chosen once per process at the first read or write of a password.
enum class KeyHome { KeyFile, Keyring };

struct KeyHomeChoice {
    std::mutex lock;
    bool made = false;
    KeyHome home = KeyHome::KeyFile;
};

KeyHomeChoice& Choice()
{
    static KeyHomeChoice choice;
    return choice;
}

// The keyring holds no key item, or one whose secret is no key (it opens nothing, so a key put
// in its place loses nothing).
bool IsNoKeyringKey(int readResult)
{
    return readResult == ENOENT || readResult == EINVAL;
}

void LogKeyLeftInFile(const YString& reason)
{
    WriteToLog(YString("The password key stays in the key file: ") + reason);
}

// Moves the key file's key into the keyring. The file goes only once the keyring gives the same
// key back; until then it stays, and the texts sealed with it still open.
void MoveKeyFileIntoKeyring()
{
    std::string keyPath;
    WipedBytes fileKey;
    // A missing file has nothing to move; one that is not this user's private key file is
    // never used, so it is not moved either.
    if (!GetKeyPath(keyPath) || platform::ReadSecretKey(keyPath, fileKey.bytes) != 0)
        return;
    WipedBytes held;
    int result = platform::ReadKeyringKey(held.bytes, AllowedPrompt());
    if (IsNoKeyringKey(result)) {
        result = StoreInKeyring(fileKey.bytes);
        if (result == 0)
            result = platform::ReadKeyringKey(held.bytes, AllowedPrompt());
    }
    if (result != 0) {
        LogKeyLeftInFile(YString("the desktop keyring did not take it (") + GetErrnoText(result) + YString(")."));
        return;
    }
    if (held.bytes != fileKey.bytes) {
        LogKeyLeftInFile(YString("the desktop keyring holds another key."));
        return;
    }
    if (const int removed = platform::DeleteFile(keyPath))
        LogKeyLeftInFile(YString("the file cannot be removed (") + GetErrnoText(removed) + YString(")."));
}

KeyHome ChooseKeyHome()
{
    KeyHomeChoice& choice = Choice();
    std::lock_guard<std::mutex> hold(choice.lock);
    if (choice.made)
        return choice.home;
    choice.made = true;
    if (platform::OpenKeyring(AllowedPrompt()) != 0) {
        choice.home = KeyHome::KeyFile;
        WriteToLog(YString("Password key: key file, no keyring available"));
        return choice.home;
    }
    choice.home = KeyHome::Keyring;
    WriteToLog(YString("Password key: desktop keyring"));
    MoveKeyFileIntoKeyring();
    return choice.home;
}

// The key for sealing with the keyring chosen: the keyring's; else a key file that the
// keyring did not take; else a new key, which the keyring must take first.
int GetKeyringSealingKey(std::string& key, YString& reason)
{
    int result = platform::ReadKeyringKey(key, AllowedPrompt());
    if (IsNoKeyringKey(result)) {
        std::string keyPath;
        if (GetKeyPath(keyPath) && platform::ReadSecretKey(keyPath, key) == 0)
            return 0;
        WipedBytes fresh;
        result = platform::MakeSecretKey(fresh.bytes);
        if (result == 0)
            result = StoreInKeyring(fresh.bytes);
        // Another process may have stored its own key meanwhile: the keyring's is the one to use.
        if (result == 0)
            result = platform::ReadKeyringKey(key, AllowedPrompt());
    }
    if (result != 0)
        reason = YString("the desktop keyring did not give the key (") + GetErrnoText(result) + YString(").");
    return result;
}

int GetFileSealingKey(std::string& key, YString& reason)
{
    std::string keyPath;
    if (!GetKeyPath(keyPath)) {
        reason = YString("there is no usable data folder for the key.");
        return ENOENT;
    }
    const int result = platform::ReadOrCreateSecretKey(keyPath, key);
    if (result != 0)
        reason = YString("the key file \"") + PathFromSystem(keyPath) + YString("\" cannot be used (") +
                 GetErrnoText(result) + YString(").");
    return result;
}

// Opens the sealed text with the keys there are: the keyring's when it is chosen, and a
// usable key file's (a key the keyring did not take, or the one key without a keyring).
bool OpenWithAvailableKeys(const std::string& sealed, std::string& plain)
{
    if (ChooseKeyHome() == KeyHome::Keyring) {
        WipedBytes key;
        if (platform::ReadKeyringKey(key.bytes, AllowedPrompt()) == 0 &&
            platform::OpenSecret(key.bytes, sealed, plain) == 0)
            return true;
    }
    std::string keyPath;
    WipedBytes key;
    if (!GetKeyPath(keyPath) || platform::ReadSecretKey(keyPath, key.bytes) != 0)
        return false;
    return platform::OpenSecret(key.bytes, sealed, plain) == 0;
}

}  // namespace

bool IsProtectedPassword(const YString& stored)
{
    return stored.Length() > ProtectedPasswordMarker.Length() && stored.StartsWith(ProtectedPasswordMarker);
}

YString ProtectPassword(const YString& password)
{
    if (password.IsEmpty())
        return YString();
    WipedBytes key;
    YString reason;
    const int keyResult = ChooseKeyHome() == KeyHome::Keyring ? GetKeyringSealingKey(key.bytes, reason)
                                                              : GetFileSealingKey(key.bytes, reason);
    if (keyResult != 0) {
        LogProtectionFailure(reason);
        return YString();
    }
    WipedBytes plain{EncodeUTF8ToStdString(password)};
    std::string sealed;
    if (const int error = platform::SealSecret(key.bytes, plain.bytes, sealed)) {
        LogProtectionFailure(GetErrnoText(error));
        return YString();
    }
    static const char digits[] = "0123456789ABCDEF";
    YString text = ProtectedPasswordMarker;
    for (const char c : sealed) {
        const auto byte = static_cast<unsigned char>(c);
        text.AppendChar(static_cast<char16_t>(digits[byte >> 4]));
        text.AppendChar(static_cast<char16_t>(digits[byte & 15]));
    }
    return text;
}

YString UnprotectPassword(const YString& stored)
{
    if (!IsProtectedPassword(stored))
        return YString();
    const int32_t start = ProtectedPasswordMarker.Length();
    const int32_t digitCount = stored.Length() - start;
    if (digitCount % 2 != 0)
        return YString();
    std::string sealed;
    sealed.reserve(static_cast<size_t>(digitCount / 2));
    for (int32_t i = start; i < stored.Length(); i += 2) {
        const int high = HexDigitValueOrMinusOne(stored.CharAt(i));
        const int low = HexDigitValueOrMinusOne(stored.CharAt(i + 1));
        if (high < 0 || low < 0)
            return YString();
        sealed.push_back(static_cast<char>(high * 16 + low));
    }
    WipedBytes plain;
    if (!OpenWithAvailableKeys(sealed, plain.bytes))
        return YString();
    return DecodeUTF8(plain.bytes);
}

void ForgetPasswordKeyChoice()
{
    KeyHomeChoice& choice = Choice();
    std::lock_guard<std::mutex> hold(choice.lock);
    choice.made = false;
}

void SetKeyringKeyStore(KeyringKeyStore store)
{
    keyringStore = store;
}
