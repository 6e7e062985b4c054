#include "app/startup/PasswordProtection.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/QuarriosCatalog.h"
#include "testsupport/TestData.h"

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
