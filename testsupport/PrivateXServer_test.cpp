#include "testsupport/PrivateXServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <X11/Xlib.h>

namespace {

std::filesystem::path Socket(const std::string& displayName)
{
    return std::filesystem::path("/tmp/.X11-unix") / ("X" + displayName.substr(1));
}

}  // namespace

TEST(PrivateXServerTest, TwoServersGetTheirOwnDisplaysAndGoWhenStopped)
{
    testsupport::PrivateXServer first;
    testsupport::PrivateXServer second({.width = 640, .height = 480, .glx = false});
    ASSERT_TRUE(first.IsRunning()) << first.GetError();
    ASSERT_TRUE(second.IsRunning()) << second.GetError();
    EXPECT_EQ(first.GetDisplayName().rfind(':', 0), 0u);
    EXPECT_NE(first.GetDisplayName(), second.GetDisplayName());
    // Clients connect through the socket, which exists once the number is written.
    const std::filesystem::path socket = Socket(first.GetDisplayName());
    struct stat before {};
    ASSERT_EQ(stat(socket.c_str(), &before), 0);
    first.Stop();
    EXPECT_FALSE(first.IsRunning());
    EXPECT_EQ(first.GetDisplayName(), "");
    // A server that ended cleans up after itself. Servers of other tests start beside this one,
    // so the freed number may already hold a new server's socket: that is another file.
    struct stat after {};
    if (stat(socket.c_str(), &after) == 0) {
        const bool same = after.st_ino == before.st_ino && after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
                          after.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
        EXPECT_FALSE(same) << "the stopped server's socket is still there";
    }
    first.Stop();  // stopping twice does nothing
}

TEST(PrivateXServerTest, WithoutTheServerProgramNothingStartsAndTheErrorSaysWhy)
{
    const std::string path = std::getenv("PATH");
    setenv("PATH", "/nonexistent", 1);
    testsupport::PrivateXServer server;
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(server.IsRunning());
    EXPECT_EQ(server.GetDisplayName(), "");
    EXPECT_EQ(server.GetError(), "Xvfb is not on PATH");
}

// With a window manager the server is managed once it runs: a window mapped on it goes into the
// manager's frame, as on a desktop.
TEST(PrivateXServerTest, WithAWindowManagerAMappedWindowIsFramed)
{
    testsupport::PrivateXServer server({.windowManager = true});
    ASSERT_TRUE(server.IsRunning()) << server.GetError();
    Display* x = XOpenDisplay(server.GetDisplayName().c_str());
    ASSERT_NE(x, nullptr);
    const Window root = DefaultRootWindow(x);
    const Window window = XCreateSimpleWindow(x, root, 100, 100, 200, 150, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);
    Window parent = root;
    for (int32_t tries = 0; tries < 500 && parent == root; ++tries) {
        Window found = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x, window, &found, &parent, &children, &count) && children != nullptr)
            XFree(children);
        if (parent == root)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(parent, root);
    XCloseDisplay(x);
    server.Stop();
    EXPECT_FALSE(server.IsRunning());
}
