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

namespace {

using Clock = testsupport::ScreenWatch::Clock;

// Another client's top-level window without a background (as the program's), titled, mapped.
struct Client {
    explicit Client(const std::string& displayName) : x(XOpenDisplay(displayName.c_str()))
    {
        XSetWindowAttributes attributes{};
        attributes.background_pixmap = None;
        window = XCreateWindow(x, DefaultRootWindow(x), 100, 100, 200, 150, 0, CopyFromParent, InputOutput,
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
