#pragma once
// A private X server (Xvfb) for one test: tests that change what every client of a server shares
// (the root window's properties, such as the DPI in RESOURCE_MANAGER or _NET_WORKAREA) or that
// need a server of a given kind (without GLX, another screen size) run on their own server, so
// the tests running at the same time on the shared display never see them.
//
//     testsupport::PrivateXServer server({.width = 1920, .height = 1080});
//     ASSERT_TRUE(server.IsRunning()) << server.GetError();
//     Display* x = XOpenDisplay(server.GetDisplayName().c_str());
//
// The server is `Xvfb -displayfd <fd> -screen 0 <width>x<height>x24 -nolisten tcp -noreset`
// (plus `-extension GLX` without GLX): it picks a free display number itself and writes it to
// the pipe once clients can connect. The object stops the server when it goes (SIGTERM, then
// SIGKILL after 5 s), also when the test fails; a test program that dies takes its server with it
// (the server gets SIGKILL when the thread that started it ends).
//
// With windowManager, openbox manages the server (`openbox --sm-disable` in a home of its own,
// as scripts/with-openbox.sh runs it on the shared display): the server counts as running once
// openbox has announced itself (_NET_SUPPORTING_WM_CHECK on the root naming a window that names
// itself), and openbox goes before the server. Tests with and without one cover both kinds of
// desktop on servers of their own.

#include <string>
#include <sys/types.h>

namespace testsupport {

struct PrivateXServerOptions {
    int width = 1280;
    int height = 800;
    bool glx = true;
    bool windowManager = false;
};

class PrivateXServer {
public:
    explicit PrivateXServer(const PrivateXServerOptions& options = {});
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool IsRunning() const { return pid > 0; }
    // ":N" while running, else "".
    const std::string& GetDisplayName() const { return displayName; }
    // Why the server did not start (with the end of its output), else "".
    const std::string& GetError() const { return error; }

    // Stops the server and waits for its end (what the destructor does).
    void Stop();

private:
    void StartWindowManager();

    pid_t pid = -1;
    pid_t managerPid = -1;
    std::string managerHome;
    std::string displayName;
    std::string error;
};

}  // namespace testsupport
