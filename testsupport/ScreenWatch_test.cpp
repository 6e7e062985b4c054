#include "testsupport/ScreenWatch.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/PrivateXServer.h"
#include "testsupport/XErrorTrap.h"

namespace {

using Clock = testsupport::ScreenWatch::Clock;

// Another client's top-level window without a background (as the program's), titled, mapped.
struct Client {
    explicit Client(const std::string& displayName, int left = 100) : x(XOpenDisplay(displayName.c_str()))
    {
        XSetWindowAttributes attributes{};
        attributes.background_pixmap = None;
        window = XCreateWindow(x, DefaultRootWindow(x), left, 100, 200, 150, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixmap, &attributes);
        XStoreName(x, window, "Watched window");
        deleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(x, window, &deleteWindow, 1);
        XMapWindow(x, window);
        gc = XCreateGC(x, window, 0, nullptr);
        XSync(x, False);
    }
    ~Client()
    {
        XFreeGC(x, gc);
        XCloseDisplay(x);
    }
    void Draw(unsigned long pixel)
    {
        XSetForeground(x, gc, pixel);
        XFillRectangle(x, window, gc, 10, 10, 50, 40);
        XSync(x, False);
    }

    Display* x;
    Window window = 0;
    Atom deleteWindow = 0;
    GC gc = nullptr;
};

}  // namespace

TEST(ScreenWatchTest, SeesAnotherClientsDrawingIntoItsWindowAndWhenThePictureSettles)
{
    testsupport::PrivateXServer server;
    ASSERT_TRUE(server.IsRunning()) << server.GetError();
    testsupport::ScreenWatch watch(server.GetDisplayName());
    ASSERT_TRUE(watch.IsOpen()) << watch.GetError();
    Client client(server.GetDisplayName());
    watch.Reset();

    // Mapping a window without a background draws nothing; the client's fill does.
    Clock::time_point when;
    EXPECT_FALSE(watch.WaitForDrawing(200, &when));
    const Clock::time_point before = Clock::now();
    client.Draw(0xFF0000);
    ASSERT_TRUE(watch.WaitForDrawing(5000, &when));
    EXPECT_GE(when, before);
    // What was reported is forgotten by Reset.
    client.Draw(0x00FF00);
    watch.Reset();
    EXPECT_FALSE(watch.WaitForDrawing(200, &when));

    // The same pixels drawn again and again (reported drawing) do not change the picture: the
    // still stretch is not broken by the drawing that goes on inside it.
    client.Draw(0x0000FF);
    std::atomic<bool> stop{false};
    std::vector<Clock::time_point> redrawn;
    std::thread redraw([&] {
        while (!stop.load()) {
            client.Draw(0x0000FF);
            redrawn.push_back(Clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    Clock::time_point since;
    const bool still = watch.WaitUntilStill(200, 20, 5000, &since);
    stop = true;
    redraw.join();
    ASSERT_TRUE(still);
    int32_t inside = 0;
    for (const Clock::time_point at : redrawn)
        inside += at > since ? 1 : 0;
    EXPECT_GT(inside, 0);
}

TEST(ScreenWatchTest, AsksTheWindowsOfTheTitleToClose)
{
    testsupport::PrivateXServer server;
    ASSERT_TRUE(server.IsRunning()) << server.GetError();
    testsupport::ScreenWatch watch(server.GetDisplayName());
    ASSERT_TRUE(watch.IsOpen()) << watch.GetError();
    Client client(server.GetDisplayName());
    EXPECT_EQ(watch.CloseWindowsTitled("Another title"), 0);
    EXPECT_EQ(watch.CloseWindowsTitled("Watched window"), 1);

    XEvent event{};
    bool asked = false;
    for (int i = 0; i < 100 && !asked; ++i) {
        while (XPending(client.x) > 0) {
            XNextEvent(client.x, &event);
            asked = asked ||
                    (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == client.deleteWindow);
        }
        if (!asked) {
            XSync(client.x, False);
        }
    }
    EXPECT_TRUE(asked);
}

TEST(ScreenWatchTest, AWatchedWindowReportsOnlyItsOwnDrawing)
{
    testsupport::PrivateXServer server;
    ASSERT_TRUE(server.IsRunning()) << server.GetError();
    Client watchedClient(server.GetDisplayName());
    Client other(server.GetDisplayName(), 400);  // beside it
    testsupport::ScreenWatch watch(server.GetDisplayName(), watchedClient.window);
    ASSERT_TRUE(watch.IsOpen()) << watch.GetError();
    watch.Reset();

    other.Draw(0xFF0000);
    testsupport::ScreenWatch::Drawing drawing = watch.WatchDrawing(200);
    EXPECT_EQ(drawing.reports, 0);
    EXPECT_GE(drawing.longestQuietMs, 190);
    watchedClient.Draw(0x00FF00);
    drawing = watch.WatchDrawing(500);
    EXPECT_GE(drawing.reports, 1);
    // The client's fill, in the window's pixels.
    EXPECT_EQ(drawing.left, 10);
    EXPECT_EQ(drawing.top, 10);
    EXPECT_EQ(drawing.right, 60);
    EXPECT_EQ(drawing.bottom, 50);
    // Each drawing after a report is reported anew; none, none.
    watchedClient.Draw(0x0000FF);
    EXPECT_GE(watch.WatchDrawing(500).reports, 1);
    EXPECT_EQ(watch.WatchDrawing(200).reports, 0);

    // Drawing that leaves the picture as it is counts while the picture stays still.
    std::atomic<bool> stop{false};
    std::thread redraw([&] {
        while (!stop.load()) {
            watchedClient.Draw(0x0000FF);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    Clock::time_point since;
    int32_t drawnWhileStill = 0;
    const bool still = watch.WaitUntilStill(200, 20, 5000, &since, &drawnWhileStill);
    stop = true;
    redraw.join();
    ASSERT_TRUE(still);
    EXPECT_GT(drawnWhileStill, 0);

    // A window that does not exist cannot be watched, and says so.
    testsupport::ScreenWatch gone(server.GetDisplayName(), 0x7FFFFF);
    EXPECT_FALSE(gone.IsOpen());
    EXPECT_FALSE(gone.GetError().empty());
}

// Windows of the title come and go while the watch walks the screen's windows: a window that
// vanishes between two requests is skipped, and the walk (and the process) goes on.
TEST(ScreenWatchTest, ClosingWindowsOfATitleSurvivesWindowsThatVanishMeanwhile)
{
    testsupport::PrivateXServer server;
    ASSERT_TRUE(server.IsRunning()) << server.GetError();
    testsupport::ScreenWatch watch(server.GetDisplayName());
    ASSERT_TRUE(watch.IsOpen()) << watch.GetError();
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        Display* x = XOpenDisplay(server.GetDisplayName().c_str());
        while (!stop.load()) {
            const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
            XStoreName(x, window, "Watched window");
            XSync(x, False);
            XDestroyWindow(x, window);
            XSync(x, False);
        }
        XCloseDisplay(x);
    });
    const auto until = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < until)
        watch.CloseWindowsTitled("Watched window");
    stop = true;
    churn.join();
    Client client(server.GetDisplayName());
    EXPECT_EQ(watch.CloseWindowsTitled("Watched window"), 1);
}

// A request on a window that is gone fails inside a trap, which tells; the handler that was
// there before the outermost trap comes back.
TEST(XErrorTrapTest, ARequestOnAWindowThatIsGoneFailsAndIsCaughtByTheInnermostTrap)
{
    testsupport::PrivateXServer server;
    ASSERT_TRUE(server.IsRunning()) << server.GetError();
    Display* x = XOpenDisplay(server.GetDisplayName().c_str());
    ASSERT_NE(x, nullptr);
    const Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x, gone);
    XSync(x, False);
    const auto readName = [&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(x, gone, XA_WM_NAME, 0, 64, False, AnyPropertyType, &type, &format,
                                              &count, &after, &data);
        if (data != nullptr)
            XFree(data);
        return status;
    };
    static int foreignErrors = 0;
    const auto foreign = [](Display*, XErrorEvent*) {
        ++foreignErrors;
        return 0;
    };
    XSetErrorHandler(foreign);
    {
        testsupport::XErrorTrap outer(x);
        {
            testsupport::XErrorTrap inner(x);
            EXPECT_FALSE(inner.Caught());
            EXPECT_NE(readName(), Success);
            EXPECT_TRUE(inner.Caught());
        }
        EXPECT_FALSE(outer.Caught());
        XMapWindow(x, gone);
        EXPECT_TRUE(outer.Caught());
    }
    EXPECT_EQ(foreignErrors, 0);
    readName();
    XSync(x, False);
    EXPECT_EQ(foreignErrors, 1);
    XSetErrorHandler(nullptr);
    XCloseDisplay(x);
}
