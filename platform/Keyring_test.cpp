#include "platform/Keyring.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/SecretBox.h"
#include "testsupport/KeyringTestSupport.h"
#include "testsupport/TestData.h"

using platform::KeyringPrompt;

namespace {

const char* const KeyItemLabel = "Corvanta plug-in manager: key of the remembered password";

// Beside the private keyring of scripts/with-keyring.sh; an unlocked one starts with no key item.
class KeyringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testsupport::PrivateKeyringState().empty())
            GTEST_SKIP() << testsupport::NoPrivateKeyringText;
        if (testsupport::PrivateKeyringState() == "unlocked") {
            ASSERT_TRUE(testsupport::ClearKeyItems());
        }
    }
};

std::string NewKey()
{
    std::string key;
    EXPECT_EQ(platform::MakeSecretKey(key), 0);
    return key;
}

}  // namespace

// Keys are compared with EXPECT_TRUE, never EXPECT_EQ: a failure must not print a key.
TEST_F(KeyringTest, StoresOneItemAndReadsItBack)
{
    ASSERT_EQ(platform::OpenKeyring(KeyringPrompt::Refused), 0);
    std::string key;
    EXPECT_EQ(platform::ReadKeyringKey(key, KeyringPrompt::Refused), ENOENT);

    const std::string first = NewKey();
    const std::string second = NewKey();
    ASSERT_EQ(platform::StoreKeyringKey(first, KeyringPrompt::Refused), 0);
    ASSERT_EQ(platform::ReadKeyringKey(key, KeyringPrompt::Refused), 0);
    EXPECT_TRUE(key == first);
    // A second store replaces the item instead of adding one.
    ASSERT_EQ(platform::StoreKeyringKey(second, KeyringPrompt::Allowed), 0);
    ASSERT_EQ(platform::ReadKeyringKey(key, KeyringPrompt::Allowed), 0);
    EXPECT_TRUE(key == second);

    const testsupport::KeyItems items = testsupport::FindKeyItems();
    ASSERT_TRUE(items.listed);
    EXPECT_EQ(items.labels, std::vector<std::string>{KeyItemLabel});
    EXPECT_FALSE(testsupport::PromptWasAsked());
}

TEST_F(KeyringTest, AnItemThatHoldsNoKeyIsRefusedAndLeftAlone)
{
    std::string key;
    EXPECT_EQ(platform::StoreKeyringKey(std::string(16, 'k'), KeyringPrompt::Refused), EINVAL);
    EXPECT_EQ(platform::ReadKeyringKey(key, KeyringPrompt::Refused), ENOENT);

    // An item of our schema whose secret is five bytes long, as another program might leave it.
    ASSERT_EQ(testsupport::RunShell("printf short | secret-tool store --label=other "
                                    "xdg:schema com.corvanta.Quarrio.PasswordKey purpose remembered-password"),
              0);
    EXPECT_EQ(platform::ReadKeyringKey(key, KeyringPrompt::Refused), EINVAL);
    EXPECT_TRUE(key.empty());
    EXPECT_EQ(testsupport::FindKeyItems().labels, std::vector<std::string>{"other"});

    // An item of another schema is not ours, whatever its attributes.
    ASSERT_TRUE(testsupport::ClearKeyItems());
    ASSERT_EQ(testsupport::RunShell("head -c 32 /dev/urandom | secret-tool store --label=foreign "
                                    "purpose remembered-password"),
              0);
    EXPECT_EQ(platform::ReadKeyringKey(key, KeyringPrompt::Refused), ENOENT);
}

// Runs again beside a locked keyring of its own: without a prompt every call is refused and no
// prompt is asked for; with one allowed, the prompt is asked for (the stand-in declines it).
TEST_F(KeyringTest, ALockedKeyringOpensOnlyThroughAPrompt)
{
    if (testsupport::PrivateKeyringState() == "unlocked") {
        EXPECT_EQ(testsupport::RunCurrentTestBeside(testsupport::PrivateSession::LockedKeyring), 0);
        return;
    }
    std::string key;
    EXPECT_EQ(platform::OpenKeyring(KeyringPrompt::Refused), EACCES);
    EXPECT_EQ(platform::ReadKeyringKey(key, KeyringPrompt::Refused), EACCES);
    EXPECT_EQ(platform::StoreKeyringKey(NewKey(), KeyringPrompt::Refused), EACCES);
    EXPECT_FALSE(testsupport::PromptWasAsked());

    EXPECT_EQ(platform::OpenKeyring(KeyringPrompt::Allowed), EACCES);
    EXPECT_TRUE(testsupport::PromptWasAsked());
    EXPECT_TRUE(testsupport::FindKeyItems().labels.empty());
}

// Runs again beside a session bus on which no Secret Service answers (nor can be started).
TEST_F(KeyringTest, ABusWithoutASecretServiceIsNoKeyring)
{
    if (testsupport::PrivateKeyringState() == "unlocked") {
        EXPECT_EQ(testsupport::RunCurrentTestBeside(testsupport::PrivateSession::NoKeyring), 0);
        return;
    }
    std::string key;
    EXPECT_EQ(platform::OpenKeyring(KeyringPrompt::Allowed), ENOTCONN);
    EXPECT_EQ(platform::ReadKeyringKey(key, KeyringPrompt::Allowed), ENOTCONN);
    EXPECT_EQ(platform::StoreKeyringKey(NewKey(), KeyringPrompt::Allowed), ENOTCONN);
}

// Runs without a session bus (no "Keyring" in the suite's name). A missing address is never
// made up (no bus is started on demand); an address where nobody answers is no keyring either.
TEST(NoKeyringTest, WithoutASessionBusEveryCallSaysSo)
{
    testsupport::TempFolder folder;
    const std::string nowhere = "unix:path=" + (folder / "no-bus");
    for (const char* address : {static_cast<const char*>(nullptr), "", nowhere.c_str()}) {
        testsupport::ScopedBusAddress bus(address);
        const char* shown = address != nullptr ? address : "(none)";
        std::string key;
        EXPECT_EQ(platform::OpenKeyring(KeyringPrompt::Allowed), ENOTCONN) << shown;
        EXPECT_EQ(platform::ReadKeyringKey(key, KeyringPrompt::Allowed), ENOTCONN) << shown;
        EXPECT_EQ(platform::StoreKeyringKey(NewKey(), KeyringPrompt::Allowed), ENOTCONN) << shown;
    }
}
