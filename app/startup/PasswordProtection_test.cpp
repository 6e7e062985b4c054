#include "app/startup/PasswordProtection.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/startup/PasswordProtectionTestHooks.h"
#include "app/startup/SettingsFiles.h"
#include "core/YDateTime.h"
#include "platform/Keyring.h"
#include "platform/SecretBox.h"
#include "testsupport/KeyringTestSupport.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

using testsupport::ReadFileBytes;
using testsupport::TempFolder;

namespace {

// UserDataFolder in a fresh temporary folder while the test runs.
class PasswordProtectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = UserDataFolder;
        UserDataFolder = Y(folder.Path());
    }
    void TearDown() override { UserDataFolder = saved; }

    std::string KeyPath() const { return folder / "DataProtection.key"; }
    mode_t KeyMode() const
    {
        struct stat status {};
        return lstat(KeyPath().c_str(), &status) == 0 ? status.st_mode : 0;
    }

    TempFolder folder;
    YString saved;
};

std::string HexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

}  // namespace

TEST_F(PasswordProtectionTest, RoundTripWithAPrivateKeyFile)
{
    const std::string password = "p\xC3\xA4sswort \xF0\x9F\x98\x80";
    const YString stored = ProtectPassword(Y(password));
    const std::string text = U(stored);
    ASSERT_TRUE(IsProtectedPassword(stored)) << text;
    // Nonce, box of the UTF-8 bytes and its tag, all as upper-case hexadecimal.
    EXPECT_EQ(text.size(), 6 + 2 * (24 + password.size() + 16));
    EXPECT_EQ(text.find(password), std::string::npos);
    EXPECT_EQ(text.find(HexOf(password)), std::string::npos);
    EXPECT_EQ(U(UnprotectPassword(stored)), password);

    std::string lower = text;
    for (size_t i = 6; i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    EXPECT_EQ(U(UnprotectPassword(Y(lower))), password);

    // A fresh nonce each time, one key for all.
    EXPECT_NE(U(ProtectPassword(Y(password))), text);
    EXPECT_TRUE(S_ISREG(KeyMode()));
    EXPECT_EQ(KeyMode() & 07777, 0600u);
    EXPECT_EQ(ReadFileBytes(KeyPath()).size(), 32u);
    EXPECT_EQ(U(UnprotectPassword(stored)), password);
}

TEST_F(PasswordProtectionTest, AnythingButAValidProtectedTextGivesTheEmptyText)
{
    const std::string text = U(ProtectPassword(YString("secret")));
    ASSERT_FALSE(text.empty());
    std::string flipped = text;
    flipped[40] = flipped[40] == '0' ? '1' : '0';
    const std::string cases[] = {
        flipped,
        text.substr(6),                   // marker missing
        "dpapi:" + text.substr(6),        // marker in another case
        text.substr(0, text.size() - 2),  // cut short
        text.substr(0, text.size() - 1),  // odd digit count
        text.substr(0, 20) + "ZZ" + text.substr(22),
        "DPAPI:",
        "DPAPI:00",
        "secret",  // a password stored in the clear
        "",
    };
    for (const std::string& stored : cases)
        EXPECT_EQ(U(UnprotectPassword(Y(stored))), "") << stored;
}

TEST_F(PasswordProtectionTest, MarkerTest)
{
    EXPECT_FALSE(IsProtectedPassword(YString("DPAPI:")));
    EXPECT_TRUE(IsProtectedPassword(YString("DPAPI:x")));
    EXPECT_FALSE(IsProtectedPassword(YString("xDPAPI:00")));
    EXPECT_FALSE(IsProtectedPassword(YString()));
}

TEST_F(PasswordProtectionTest, EmptyPasswordIsStoredEmptyWithoutAKey)
{
    EXPECT_EQ(U(ProtectPassword(YString())), "");
    EXPECT_EQ(KeyMode(), 0u);
}

TEST_F(PasswordProtectionTest, KeyFileThatIsNotThisUsersPrivateFileIsNotUsed)
{
    const std::string validKey(32, 'k');
    struct Case {
        const char* name;
        void (*prepare)(const std::string& keyPath, const std::string& otherPath);
    } cases[] = {
        {"readable by others", [](const std::string& keyPath, const std::string&) { chmod(keyPath.c_str(), 0644); }},
        {"a link",
         [](const std::string& keyPath, const std::string& otherPath) {
             unlink(keyPath.c_str());
             ASSERT_EQ(symlink(otherPath.c_str(), keyPath.c_str()), 0);
         }},
        {"wrong size",
         [](const std::string& keyPath, const std::string&) { ASSERT_EQ(truncate(keyPath.c_str(), 16), 0); }},
        // Only root can give a file away; other users skip this case below.
        {"another user's",
         [](const std::string& keyPath, const std::string&) { ASSERT_EQ(chown(keyPath.c_str(), 65534, 65534), 0); }},
    };
    for (const Case& c : cases) {
        if (std::string(c.name) == "another user's" && geteuid() != 0)
            continue;
        unlink(KeyPath().c_str());
        const YString stored = ProtectPassword(YString("secret"));
        ASSERT_FALSE(stored.IsEmpty());
        const std::string other = folder.Write(std::string("other-") + c.name, validKey);
        chmod(other.c_str(), 0600);
        c.prepare(KeyPath(), other);
        const std::string before = ReadFileBytes(KeyPath());

        LogCapture log;
        EXPECT_EQ(U(ProtectPassword(YString("secret"))), "") << c.name;
        EXPECT_TRUE(log.Contains("The password could not be protected and is not remembered")) << c.name;
        EXPECT_EQ(U(UnprotectPassword(stored)), "") << c.name;
        EXPECT_EQ(ReadFileBytes(KeyPath()), before) << c.name;
    }
}

TEST_F(PasswordProtectionTest, NoDataFolderRemembersNothing)
{
    for (const YString& dataFolder : {YString(), Y(folder / "missing")}) {
        UserDataFolder = dataFolder;
        LogCapture log;
        EXPECT_EQ(U(ProtectPassword(YString("secret"))), "");
        EXPECT_TRUE(log.Contains("The password could not be protected and is not remembered"));
    }
}

// Without a session bus the key file is chosen, at the first read or write of a password and
// not before, and the choice is logged once.
TEST_F(PasswordProtectionTest, WithoutAKeyringTheKeyFileIsChosenOnceAtTheFirstUse)
{
    testsupport::ScopedBusAddress noBus(nullptr);
    ForgetPasswordKeyChoice();
    LogCapture log;
    EXPECT_EQ(U(UnprotectPassword(YString("secret"))), "");
    EXPECT_EQ(U(ProtectPassword(YString())), "");
    EXPECT_FALSE(log.Contains("Password key:"));

    const YString stored = ProtectPassword(YString("secret"));
    EXPECT_EQ(U(UnprotectPassword(stored)), "secret");
    EXPECT_EQ(U(UnprotectPassword(ProtectPassword(YString("secret")))), "secret");
    std::vector<std::string> choices;
    for (const std::string& line : log.Get())
        if (line.find("Password key:") != std::string::npos)
            choices.push_back(line);
    EXPECT_EQ(choices, std::vector<std::string>{"Password key: key file, no keyring available"});
    EXPECT_EQ(KeyMode() & 07777, 0600u);
    ForgetPasswordKeyChoice();
}

namespace {

const std::string RememberedPassword = "Gl\xC3\xBC"
                                       "ckskind 7 \xE2\x82\xAC";
const char* const KeyItemLabel = "Corvanta plug-in manager: key of the remembered password";
const char* const SecondProcessVariable = "QUARRIO_TEST_SETTINGS";

// Beside the private keyring of scripts/with-keyring.sh, in a silent run, with the key's home
// chosen afresh as in a new process; an unlocked keyring starts with no key item (except in the
// second process of a test, which must find what the first left).
class KeyringPasswordProtectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testsupport::PrivateKeyringState().empty())
            GTEST_SKIP() << testsupport::NoPrivateKeyringText;
        if (testsupport::PrivateKeyringState() == "unlocked" && std::getenv(SecondProcessVariable) == nullptr) {
            ASSERT_TRUE(testsupport::ClearKeyItems());
        }
        savedSilent = SilentRun.load();
        SilentRun = true;
        ForgetPasswordKeyChoice();
    }
    void TearDown() override
    {
        SetKeyringKeyStore(nullptr);
        ForgetPasswordKeyChoice();
        SilentRun = savedSilent;
    }

    std::string KeyPath() const { return env.userData + "/DataProtection.key"; }
    bool KeyFileExists() const
    {
        struct stat status {};
        return lstat(KeyPath().c_str(), &status) == 0;
    }
    static std::string KeyringKey()
    {
        std::string key;
        EXPECT_EQ(platform::ReadKeyringKey(key, platform::KeyringPrompt::Refused), 0);
        return key;
    }
    static size_t KeyItemCount()
    {
        const testsupport::KeyItems items = testsupport::FindKeyItems();
        EXPECT_TRUE(items.listed);
        for (const std::string& label : items.labels)
            EXPECT_EQ(label, KeyItemLabel);
        return items.labels.size();
    }
    // What an earlier run that found no keyring stored: a text sealed with the key file's key.
    YString ProtectWithoutKeyring(const YString& password)
    {
        testsupport::ScopedBusAddress noBus(nullptr);
        ForgetPasswordKeyChoice();
        const YString stored = ProtectPassword(password);
        ForgetPasswordKeyChoice();
        return stored;
    }
    // The package settings file of a run that remembered the account, as the sign-in stores it.
    std::string SaveAccount(const YString& stored) const
    {
        QuarriosCatalog catalog;
        catalog.packageSettingsPath = Y(env.userData + "/SettingsPackage.xml");
        catalog.packageSettings.SetAttribute(YKey("Email"), YVariant(YString("ann@example.com")));
        catalog.packageSettings.SetAttribute(YKey("Pwd"), YVariant(stored));
        catalog.packageSettings.SetAttribute(YKey("SignedIn"), YVariant(static_cast<int32_t>(1)));
        catalog.SaveStateFiles(1);
        return U(catalog.packageSettingsPath);
    }
    static YString LoadStoredPassword(const std::string& settingsPath)
    {
        YElement tree;
        EXPECT_EQ(
            LoadSettingsFile(Y(settingsPath), tree, YString("QuarrioPackagesSettings"), YDateTime(2024, 1, 2, 3, 4, 5)),
            SettingsFileState::Loaded);
        return tree.GetAttributeText(YKey("Pwd"));
    }

    CatalogTestEnvironment env;
    bool savedSilent = false;
};

std::string NewKey()
{
    std::string key;
    EXPECT_EQ(platform::MakeSecretKey(key), 0);
    return key;
}

}  // namespace

// Keys are compared with EXPECT_TRUE, never EXPECT_EQ: a failure must not print a key.
TEST_F(KeyringPasswordProtectionTest, RememberingKeepsTheKeyInOneKeyringItemForEveryProcess)
{
    if (const char* settings = std::getenv(SecondProcessVariable)) {
        // The second process: a data folder of its own, without a key file.
        EXPECT_EQ(U(UnprotectPassword(LoadStoredPassword(settings))), RememberedPassword);
        EXPECT_FALSE(KeyFileExists());
        return;
    }
    LogCapture log;
    const YString stored = ProtectPassword(Y(RememberedPassword));
    ASSERT_TRUE(IsProtectedPassword(stored));
    EXPECT_FALSE(KeyFileExists());
    EXPECT_EQ(KeyItemCount(), 1u);

    const std::string settings = SaveAccount(stored);
    const std::string text = ReadFileBytes(settings);
    EXPECT_NE(text.find("\"" + U(stored) + "\""), std::string::npos) << text;
    EXPECT_EQ(text.find(RememberedPassword), std::string::npos);
    EXPECT_EQ(U(UnprotectPassword(LoadStoredPassword(settings))), RememberedPassword);

    // Later texts are sealed with the same key.
    EXPECT_EQ(U(UnprotectPassword(ProtectPassword(YString("other")))), "other");
    EXPECT_EQ(KeyItemCount(), 1u);
    EXPECT_TRUE(log.Contains("Password key: desktop keyring"));
    EXPECT_FALSE(log.Contains("Password key: key file"));
    EXPECT_FALSE(testsupport::PromptWasAsked());

    EXPECT_EQ(testsupport::RunCurrentTestAgain({std::string(SecondProcessVariable) + "=" + settings}), 0);
}

TEST_F(KeyringPasswordProtectionTest, TheKeyFileMovesIntoTheKeyring)
{
    const YString stored = ProtectWithoutKeyring(Y(RememberedPassword));
    const std::string fileKey = ReadFileBytes(KeyPath());
    ASSERT_EQ(fileKey.size(), 32u);
    EXPECT_EQ(KeyItemCount(), 0u);

    LogCapture log;
    EXPECT_EQ(U(UnprotectPassword(stored)), RememberedPassword);
    EXPECT_FALSE(KeyFileExists());
    EXPECT_EQ(KeyItemCount(), 1u);
    EXPECT_TRUE(KeyringKey() == fileKey);
    EXPECT_EQ(U(UnprotectPassword(ProtectPassword(Y(RememberedPassword)))), RememberedPassword);
    EXPECT_FALSE(KeyFileExists());
    EXPECT_FALSE(log.Contains("The password key stays in the key file"));
}

// A move that fails midway leaves the key file, and every text still opens; the next process
// finishes the move.
TEST_F(KeyringPasswordProtectionTest, AFailedMoveLeavesTheKeyFileAndThePasswordOpens)
{
    const struct Case {
        const char* name;
        KeyringKeyStore store;
        size_t itemsAfterTheFailure;
    } cases[] = {
        {"the keyring refuses the item", [](const std::string&) { return EIO; }, 0},
        {"the keyring stores the item, its answer is lost",
         [](const std::string& key) {
             platform::StoreKeyringKey(key, platform::KeyringPrompt::Refused);
             return EIO;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::ClearKeyItems());
        unlink(KeyPath().c_str());
        const YString stored = ProtectWithoutKeyring(Y(RememberedPassword));
        const std::string fileKey = ReadFileBytes(KeyPath());
        ASSERT_EQ(fileKey.size(), 32u);

        SetKeyringKeyStore(c.store);
        LogCapture log;
        EXPECT_EQ(U(UnprotectPassword(stored)), RememberedPassword);
        EXPECT_TRUE(ReadFileBytes(KeyPath()) == fileKey);
        EXPECT_TRUE(log.Contains("The password key stays in the key file: the desktop keyring did not take it"));
        EXPECT_EQ(KeyItemCount(), c.itemsAfterTheFailure);
        const YString sealedMeanwhile = ProtectPassword(Y(RememberedPassword));
        EXPECT_EQ(U(UnprotectPassword(sealedMeanwhile)), RememberedPassword);

        SetKeyringKeyStore(nullptr);
        ForgetPasswordKeyChoice();
        EXPECT_EQ(U(UnprotectPassword(stored)), RememberedPassword);
        EXPECT_EQ(U(UnprotectPassword(sealedMeanwhile)), RememberedPassword);
        EXPECT_FALSE(KeyFileExists());
        EXPECT_EQ(KeyItemCount(), 1u);
        EXPECT_TRUE(KeyringKey() == fileKey);
        ForgetPasswordKeyChoice();
    }
}

// A key file beside a keyring that already holds another key stays: texts sealed with either
// key open, and new texts are sealed with the keyring's.
TEST_F(KeyringPasswordProtectionTest, AKeyFileBesideAnotherKeyringKeyStays)
{
    const YString sealedWithTheFile = ProtectWithoutKeyring(Y(RememberedPassword));
    const std::string fileKey = ReadFileBytes(KeyPath());
    const std::string keyringKey = NewKey();
    ASSERT_EQ(platform::StoreKeyringKey(keyringKey, platform::KeyringPrompt::Refused), 0);

    LogCapture log;
    EXPECT_EQ(U(UnprotectPassword(sealedWithTheFile)), RememberedPassword);
    EXPECT_TRUE(log.Contains("The password key stays in the key file: the desktop keyring holds another key."));
    EXPECT_TRUE(ReadFileBytes(KeyPath()) == fileKey);
    const YString sealedNow = ProtectPassword(Y(RememberedPassword));
    const std::string hex = U(sealedNow).substr(6);
    std::string sealed;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        sealed.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    std::string plain;
    EXPECT_EQ(platform::OpenSecret(keyringKey, sealed, plain), 0);
    EXPECT_EQ(plain, RememberedPassword);
    EXPECT_TRUE(KeyringKey() == keyringKey);
}

// A stored text whose key is gone counts as a forgotten password: reading it gives nothing,
// makes no key and changes nothing; the next sign-in is remembered again.
TEST_F(KeyringPasswordProtectionTest, AStoredPasswordWhoseKeyIsGoneCountsAsForgotten)
{
    const struct Case {
        const char* name;
        void (*loseTheKey)();
        size_t itemsAfter;
    } cases[] = {
        {"the key item was removed", [] { ASSERT_TRUE(testsupport::ClearKeyItems()); }, 0},
        {"the key item holds another key",
         [] { ASSERT_EQ(platform::StoreKeyringKey(NewKey(), platform::KeyringPrompt::Refused), 0); }, 1},
        // Replaced with a secret that is no key at all; the next sign-in puts a key in its place.
        {"the key item holds no key",
         [] {
             ASSERT_EQ(
                 testsupport::RunShell("printf short | secret-tool store --label='" + std::string(KeyItemLabel) +
                                       "' xdg:schema com.corvanta.Quarrio.PasswordKey purpose remembered-password"),
                 0);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::ClearKeyItems());
        ForgetPasswordKeyChoice();
        const std::string settings = SaveAccount(ProtectPassword(Y(RememberedPassword)));
        const std::string before = ReadFileBytes(settings);
        c.loseTheKey();

        ForgetPasswordKeyChoice();
        EXPECT_EQ(U(UnprotectPassword(LoadStoredPassword(settings))), "");
        EXPECT_EQ(ReadFileBytes(settings), before);
        EXPECT_FALSE(KeyFileExists());
        EXPECT_EQ(KeyItemCount(), c.itemsAfter);
        EXPECT_EQ(U(UnprotectPassword(ProtectPassword(YString("again")))), "again");
    }
}

// Runs again beside a locked keyring of its own: the silent run asks for no prompt and takes the
// key file; a run with a window asks for the prompt (the stand-in declines it) before it does.
TEST_F(KeyringPasswordProtectionTest, ASilentRunBesideALockedKeyringTakesTheKeyFile)
{
    if (testsupport::PrivateKeyringState() == "unlocked") {
        EXPECT_EQ(testsupport::RunCurrentTestBeside(testsupport::PrivateSession::LockedKeyring), 0);
        return;
    }
    LogCapture log;
    const YString stored = ProtectPassword(Y(RememberedPassword));
    ASSERT_TRUE(IsProtectedPassword(stored));
    EXPECT_EQ(U(UnprotectPassword(stored)), RememberedPassword);
    EXPECT_TRUE(log.Contains("Password key: key file, no keyring available"));
    EXPECT_EQ(ReadFileBytes(KeyPath()).size(), 32u);
    EXPECT_FALSE(testsupport::PromptWasAsked());
    EXPECT_EQ(KeyItemCount(), 0u);

    SilentRun = false;
    ForgetPasswordKeyChoice();
    EXPECT_EQ(U(UnprotectPassword(stored)), RememberedPassword);
    EXPECT_TRUE(testsupport::PromptWasAsked());
}

// The log of a run that moves a key file, stores, reads and forgets a password holds neither
// the password nor either key, in any form the code handles them in.
TEST_F(KeyringPasswordProtectionTest, NoPasswordOrKeyInTheLog)
{
    const YString sealedWithTheFile = ProtectWithoutKeyring(Y(RememberedPassword));
    const std::string fileKey = ReadFileBytes(KeyPath());
    LogCapture log;
    SetKeyringKeyStore([](const std::string&) { return EIO; });
    EXPECT_EQ(U(UnprotectPassword(sealedWithTheFile)), RememberedPassword);
    SetKeyringKeyStore(nullptr);
    ForgetPasswordKeyChoice();
    EXPECT_EQ(U(UnprotectPassword(sealedWithTheFile)), RememberedPassword);
    const std::string settings = SaveAccount(ProtectPassword(Y(RememberedPassword)));
    EXPECT_EQ(U(UnprotectPassword(LoadStoredPassword(settings))), RememberedPassword);
    ASSERT_TRUE(testsupport::ClearKeyItems());
    ForgetPasswordKeyChoice();
    EXPECT_EQ(U(UnprotectPassword(LoadStoredPassword(settings))), "");
    const std::string keyringKey = NewKey();
    ASSERT_EQ(platform::StoreKeyringKey(keyringKey, platform::KeyringPrompt::Refused), 0);
    ForgetPasswordKeyChoice();
    EXPECT_EQ(U(UnprotectPassword(ProtectPassword(Y(RememberedPassword)))), RememberedPassword);

    const std::vector<std::string> lines = log.Get();
    ASSERT_GE(lines.size(), 4u);  // the choices and the failed move were logged
    std::vector<std::string> secrets = {RememberedPassword, HexOf(RememberedPassword)};
    for (const std::string& key : {fileKey, keyringKey}) {
        secrets.push_back(key);
        secrets.push_back(HexOf(key));
        std::string lower = HexOf(key);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        secrets.push_back(lower);
    }
    const std::string settingsText = ReadFileBytes(settings);
    for (size_t i = 0; i < secrets.size(); ++i) {
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(secrets[i]), std::string::npos) << "secret " << i << " in a log line";
        EXPECT_EQ(settingsText.find(secrets[i]), std::string::npos) << "secret " << i << " in the settings";
    }
}
