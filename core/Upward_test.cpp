/*
 * Checks the bindings of core/Upward.h through recording handlers and captured standard error.
 * Bindings are process-wide and outlive a test, so the box handler and log sink are set back to
 * null, and the defaults test needs the other interfaces to be still unbound when it runs.
 */
#include "core/Upward.h"

#include <gtest/gtest.h>

#include "core/YException.h"
#include "core/YString.h"

namespace {

// Handlers are plain function pointers, so the lambdas can capture nothing and report through
// these globals.
bool g_flagDuringBox = false;
YString g_shown;
YString g_logged;

}  // namespace

TEST(UpwardTest, FatalBoxFlagIsSetWhileTheBoxShows)
{
    BindFatalMessageBox([](const YString& text) {
        // The flag has to be sampled inside the handler, since it is already cleared when
        // FatalErrorJump returns.
        g_flagDuringBox = IsFatalBoxShown();
        g_shown = text;
    });
    EXPECT_FALSE(IsFatalBoxShown());
    FatalErrorJump(YString("Out of disk space."));
    EXPECT_TRUE(g_flagDuringBox);
    EXPECT_EQ(g_shown, YString("Out of disk space."));
    EXPECT_FALSE(IsFatalBoxShown());

    // A box that throws still clears the flag.
    BindFatalMessageBox([](const YString&) { throw YException(YString("box failed")); });
    EXPECT_THROW(FatalMessageBox(YString("x")), YException);
    EXPECT_FALSE(IsFatalBoxShown());

    // Unbound: the text goes to standard error.
    BindFatalMessageBox(nullptr);
    testing::internal::CaptureStderr();
    FatalMessageBox(YString(u"Fehler \u00e4"));
    // The single unit U+00E4 comes out as the two UTF-8 bytes C3 A4, followed by the line end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fehler \xc3\xa4\n");
}

TEST(UpwardTest, LogSinkAndDiagnosticHook)
{
    testing::internal::CaptureStderr();
    WriteToLog(YString("plain line"));
    ReportSystemException(YString("YModule::Initialize"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "plain line\nSYSTEM EXCEPTION! YModule::Initialize\n");

    BindLogSink([](const YString& text) { g_logged = text; });
    testing::internal::CaptureStderr();
    ReportSystemException(YString("WinMain"));
    // The empty capture shows that a bound sink replaces standard error rather than adding to it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_logged, YString("SYSTEM EXCEPTION! WinMain"));
    BindLogSink(nullptr);
}

TEST(UpwardTest, UnboundInterfacesKeepTheirDefaults)
{
    EXPECT_NO_THROW(StartFontLibrary());
    EXPECT_NO_THROW(StopFontLibrary());
    EXPECT_EQ(GetApplicationResourceLibrary(), nullptr);
    // Starts at a value other than 0, so the check below proves that the call wrote it.
    int32_t size = 99;
    EXPECT_EQ(GetEmbeddedResourceLibrary(size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(GetEmbeddedTextTable(), nullptr);
    EXPECT_THROW(CreateApplicationModule(YString()), YException);
    for (int32_t i = 0; i < int32_t(LibraryHook::Count); ++i)
        EXPECT_NO_THROW(RunLibraryHook(LibraryHook(i)));
    // Out-of-range hooks are ignored.
    BindLibraryHook(LibraryHook(99), [] { FAIL(); });
    RunLibraryHook(LibraryHook(99));
}
