#pragma once
// Helpers shared by the core tests: checks of the messages that YException carries, and a
// fixture that works in a fresh temporary folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YString.h"
#include "testsupport/TestData.h"

namespace coretest {

// The message of the YException the action throws, or "(nothing thrown)".
inline std::string ThrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const YException& e) {
        return e.message.ToUTF8StdString();
    }
    return "(nothing thrown)";
}

// The YException the action throws; a test failure, and code -1, when it throws none.
inline YException Thrown(const std::function<void()>& action)
{
    try {
        action();
    } catch (const YException& e) {
        return e;
    }
    ADD_FAILURE() << "no exception";
    return YException(YString("(nothing thrown)"), -1);
}

inline bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The action throws exactly this message with this code and no title.
inline void ExpectThrows(const std::function<void()>& action, const std::string& message, int32_t code)
{
    try {
        action();
        ADD_FAILURE() << "no exception, expected " << message;
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), message);
        EXPECT_EQ(e.code, code) << message;
        EXPECT_TRUE(e.title.IsEmpty());
    }
}

// Only the fixed part of a message: what comes before the system's error text, which must
// follow it.
inline void ExpectThrowsStartingWith(const std::function<void()>& action, const std::string& prefix, int32_t code)
{
    try {
        action();
        ADD_FAILURE() << "no exception, expected " << prefix;
    } catch (const YException& e) {
        const std::string m = e.message.ToUTF8StdString();
        EXPECT_EQ(m.substr(0, prefix.size()), prefix) << m;
        EXPECT_GT(m.size(), prefix.size()) << "the error text is missing: " << m;
        EXPECT_EQ(e.code, code) << m;
    }
}

// A test inside a fresh temporary folder, removed with its contents after the test.
class TempFolderTest : public ::testing::Test {
protected:
    // The system bytes of a name inside the folder, and the same path as text.
    std::string Sys(const std::string& name) const { return folder / name; }
    YString P(const std::string& name) const { return PathFromSystem(Sys(name)); }
    // Writes a file (its parent folders are created).
    void Put(const std::string& name, const std::string& content) const { folder.Write(name, content); }
    // The whole file; empty when it cannot be read.
    std::string Get(const std::string& name) const { return testsupport::ReadFileBytes(Sys(name)); }

    testsupport::TempFolder folder{"quarrio-core-"};
    const std::string& dir = folder.Path();
};

}  // namespace coretest
