#include "app/startup/PasswordProtection.h"

#include <string>

#include "app/catalog/QuarriosCatalog.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YStream.h"
#include "platform/SecretBox.h"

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

int HexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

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

}  // namespace

bool IsProtectedPassword(const YString& stored)
{
    return stored.Length() > ProtectedPasswordMarker.Length() && stored.StartsWith(ProtectedPasswordMarker);
}

YString ProtectPassword(const YString& password)
{
    if (password.IsEmpty())
        return YString();
    std::string keyPath;
    if (!GetKeyPath(keyPath)) {
        LogProtectionFailure(YString("there is no usable data folder for the key."));
        return YString();
    }
    WipedBytes key;
    if (const int error = platform::ReadOrCreateSecretKey(keyPath, key.bytes)) {
        LogProtectionFailure(YString("the key file \"") + PathFromSystem(keyPath) + YString("\" cannot be used (") +
                             GetErrnoText(error) + YString(")."));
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
        const int high = HexValue(stored.CharAt(i));
        const int low = HexValue(stored.CharAt(i + 1));
        if (high < 0 || low < 0)
            return YString();
        sealed.push_back(static_cast<char>(high * 16 + low));
    }
    std::string keyPath;
    WipedBytes key;
    if (!GetKeyPath(keyPath) || platform::ReadSecretKey(keyPath, key.bytes) != 0)
        return YString();
    WipedBytes plain;
    if (platform::OpenSecret(key.bytes, sealed, plain.bytes) != 0)
        return YString();
    return DecodeUTF8(plain.bytes);
}
