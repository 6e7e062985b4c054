#pragma once
// Helpers for tests that meet a real desktop keyring: the private one that scripts/with-keyring.sh
// starts (scripts/test.sh runs the test suites named "Keyring..." beside it). Every helper speaks
// to the keyring through libsecret's own command-line tool, so the tests do not check our code
// with itself. Header only: it needs the test program's QUARRIO_SOURCE_DIR.
//
//     if (testsupport::PrivateKeyringState().empty())
//         GTEST_SKIP() << testsupport::NoPrivateKeyringText;
//     EXPECT_EQ(testsupport::FindKeyItems().labels.size(), 1u);

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/TestProcess.h"

namespace testsupport {

inline const char* const NoPrivateKeyringText =
    "needs the private keyring: bash scripts/with-keyring.sh <test program>";

// "unlocked", "locked" or "none" (a bus without a keyring) beside the private session; empty
// when not run through the script.
inline std::string PrivateKeyringState()
{
    const char* state = std::getenv("QUARRIO_TEST_KEYRING");
    return state != nullptr ? state : "";
}

// The items that carry purpose=remembered-password, as the keyring's own tool lists them.
struct KeyItems {
    bool listed = false;  // the tool ran and answered
    std::vector<std::string> labels;
};

inline KeyItems FindKeyItems()
{
    KeyItems items;
    std::string out;
    items.listed = RunProgram({"secret-tool", "search", "--all", "purpose", "remembered-password"}, {}, &out) == 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("label = ", 0) == 0)
            items.labels.push_back(line.substr(8));
    return items;
}

// Removes every item that carries purpose=remembered-password; false when the tool failed (it
// exits with 1 when there was nothing to remove).
inline bool ClearKeyItems()
{
    const int code = RunProgram({"secret-tool", "clear", "purpose", "remembered-password"}, {});
    return code == 0 || code == 1;
}

// Runs a shell command line beside the keyring (for secret-tool reading a secret on its input).
inline int RunShell(const std::string& commandLine)
{
    return RunProgram({"bash", "-c", commandLine}, {});
}

// Whether anything asked the private keyring for an unlock prompt since the script started (its
// stand-in prompter leaves a file in the temporary home and fails).
inline bool PromptWasAsked()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && std::filesystem::exists(std::string(home) + "/keyring-prompt-asked");
}

// Sets DBUS_SESSION_BUS_ADDRESS (removes it, for null) while it lives.
class ScopedBusAddress {
public:
    explicit ScopedBusAddress(const char* address)
    {
        if (const char* own = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            had_ = true;
            saved_ = own;
        }
        Set(address);
    }
    ~ScopedBusAddress() { Set(had_ ? saved_.c_str() : nullptr); }
    ScopedBusAddress(const ScopedBusAddress&) = delete;
    ScopedBusAddress& operator=(const ScopedBusAddress&) = delete;

private:
    static void Set(const char* address)
    {
        if (address != nullptr)
            setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    bool had_ = false;
    std::string saved_;
};

// "Suite.Name" of the running test.
inline std::string CurrentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// Runs the running test again in a new process of this program, with the extra environment
// entries; returns its exit code (0: its test passed). RunCurrentTestAgain shares this keyring;
// RunCurrentTestBeside gives the process a private session bus of its own.
inline int RunCurrentTestAgain(const std::vector<std::string>& environment)
{
    return RunProgram({ThisProgramPath(), "--gtest_filter=" + CurrentTestName()}, environment);
}

enum class PrivateSession {
    LockedKeyring,  // the login keyring locked (QUARRIO_TEST_KEYRING=locked)
    NoKeyring,      // a bus without any Secret Service (QUARRIO_TEST_KEYRING=none)
};

inline int RunCurrentTestBeside(PrivateSession session)
{
    return RunProgram({"bash", std::string(QUARRIO_SOURCE_DIR) + "/scripts/with-keyring.sh",
                       session == PrivateSession::LockedKeyring ? "--locked" : "--no-keyring", ThisProgramPath(),
                       "--gtest_filter=" + CurrentTestName()},
                      {});
}

}  // namespace testsupport
