// The X connection on a real display (suite names end in "Display": run under Xvfb).

#include "platform/X11Connection.h"

// GoogleTest before Xlib, whose macros (None, Success, ...) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <sys/socket.h>

namespace {

std::string lostText;

void RecordLost(const std::string& text)
{
    lostText = text;
}

}  // namespace

TEST(X11ConnectionDisplay, ProtocolErrorsAreRecordedNotFatal)
{
    Display* display = platform::OpenXDisplay("");
    ASSERT_NE(display, nullptr);
    platform::TakeXErrorText(display);
    const uint64_t before = platform::GetXErrorCount();
    EXPECT_FALSE(platform::RaisedXError(display, before));
    XMapWindow(display, 0x7FFFFF01);  // no such window
    EXPECT_TRUE(platform::RaisedXError(display, before));
    EXPECT_NE(platform::TakeXErrorText(display), "");
    EXPECT_EQ(platform::TakeXErrorText(display), "");
    // The connection still works.
    EXPECT_NE(XInternAtom(display, "QUARRIO_TEST", False), static_cast<Atom>(0));
    platform::CloseXDisplay(display);
}

TEST(X11ConnectionDisplay, ALostConnectionIsLoggedAndExitsWithOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto loseConnection = [] {
        Display* display = platform::OpenXDisplay("");
        if (display == nullptr)
            std::_Exit(3);
        platform::SetXConnectionLostSink(RecordLost);
        shutdown(ConnectionNumber(display), SHUT_RDWR);
        XSync(display, False);
        std::_Exit(2);
    };
    EXPECT_EXIT(loseConnection(), ::testing::ExitedWithCode(1), "^Lost the connection to the X display.\n$");
}

TEST(X11ConnectionDisplay, ResourceManagerTextIsTheRootProperty)
{
    // Read only: the root's resources are shared with every other test on the display.
    Display* display = platform::OpenXDisplay("");
    ASSERT_NE(display, nullptr);
    const char* atConnection = XResourceManagerString(display);
    EXPECT_EQ(platform::ReadResourceManager(display), atConnection != nullptr ? atConnection : "");
    platform::CloseXDisplay(display);
}

TEST(X11ConnectionTest, ANamedDisplayThatIsNotThereGivesNull)
{
    EXPECT_EQ(platform::OpenXDisplay(":977"), nullptr);
}
