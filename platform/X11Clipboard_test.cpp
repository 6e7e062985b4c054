// The clipboard against another X client (xclip) on a real display (suite names end in
// "Display": run under Xvfb). While we own the selection, the test serves its requests from the
// events of our connection until xclip has ended.

#include "platform/X11Clipboard.h"

#include "platform/ClipboardBlocks.h"

// GoogleTest before Xlib, whose macros (None, Success, ...) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using platform::ClipboardStatus;
using platform::X11Clipboard;

namespace {

// Builds the block that SetData takes for format 13: each UTF-16 unit low byte first, then two
// zero bytes, so the euro sign alone gives AC 20 00 00. Splitting the units by hand gives the same
// result on any host byte order.
std::string Block(std::u16string_view units)
{
    std::string out;
    for (char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out + std::string(2, '\0');
}

// Starts xclip on the clipboard selection with standard input and error on /dev/null and
// standard output into `output` when given (else /dev/null too: an xclip that keeps the
// selection in the background must not hold the test's own output open). The process id, or 0.
pid_t StartXclip(std::vector<std::string> arguments, int output = -1)
{
    // The insertion comes before any pointer is taken, because argv points into these strings and
    // growing the vector would move them.
    arguments.insert(arguments.begin(), {"xclip", "-selection", "clipboard"});
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "xclip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

// Gives each test a connection, a clipboard on it and a folder of its own. The test plays the
// application's event loop: our selection is served only while events are passed to HandleEvent.
class X11ClipboardDisplay : public ::testing::Test {
protected:
    Display* display = nullptr;
    std::unique_ptr<X11Clipboard> clipboard;
    std::filesystem::path folder;

    void SetUp() override
    {
        display = platform::OpenXDisplay("");
        ASSERT_NE(display, nullptr);
        clipboard = std::make_unique<X11Clipboard>(display);
        folder =
            std::filesystem::temp_directory_path() / ("x11clipboard-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // Taking the selection and giving it up ends an xclip that still serves it.
        clipboard->SetData(13, Block(u"end"));
        // The clipboard still sends requests while it is destroyed, so it goes before its
        // connection.
        clipboard.reset();
        if (display != nullptr)
            platform::CloseXDisplay(display);
        std::filesystem::remove_all(folder);
    }

    // Runs xclip with the arguments and returns its standard output, serving our selection
    // meanwhile. Fails the test when it does not end within 10 s.
    std::string ServeWhileReading(std::vector<std::string> arguments)
    {
        int out[2];
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        const pid_t pid = StartXclip(std::move(arguments), out[1]);
        const bool spawned = pid != 0;
        // Our copy of the write end must go, or read would never report the end of the output when
        // xclip exits.
        close(out[1]);
        EXPECT_TRUE(spawned);
        std::string text;
        bool open = spawned;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (open && std::chrono::steady_clock::now() < deadline) {
            // Events that Xlib has already read no longer make the socket readable, so poll is
            // skipped when some are queued; the zeroed revents then skip the read as well. The
            // flush sends out what xclip may be waiting for.
            pollfd fds[2] = {{out[0], POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
            XFlush(display);
            if (XPending(display) == 0)
                poll(fds, 2, 1000);
            // A pipe whose writer has closed may report POLLHUP alone, so any event leads to a
            // read, and its 0 ends the loop.
            if (fds[0].revents != 0) {
                char buffer[65536];
                const ssize_t n = read(out[0], buffer, sizeof buffer);
                if (n > 0)
                    text.append(buffer, static_cast<size_t>(n));
                else if (n == 0 || errno != EINTR)
                    open = false;
            }
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                clipboard->HandleEvent(event);
            }
        }
        close(out[0]);
        EXPECT_FALSE(open) << "xclip did not end";
        if (spawned) {
            // Still open means that the time ran out; without the kill, waitpid could block for as
            // long as xclip runs.
            if (open)
                kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        return text;
    }

    // Hands the bytes to xclip, which keeps the selection in the background.
    void GiveToXclip(const std::string& bytes, const std::string& target = "")
    {
        const std::string file = (folder / "in").string();
        // The stream is a temporary, so the file is written and closed at the end of this line,
        // before xclip reads it.
        std::ofstream(file, std::ios::binary) << bytes;
        std::vector<std::string> arguments = {"-i"};
        if (!target.empty())
            arguments.insert(arguments.end(), {"-t", target});
        arguments.push_back(file);
        // xclip leaves a process behind that takes the selection and serves it; we own it
        // first, so that its taking-over reaches us as an event.
        ASSERT_EQ(clipboard->SetData(13, Block(u"before")), ClipboardStatus::Ok);
        const pid_t pid = StartXclip(arguments);
        ASSERT_NE(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // OwnsSelection changes only when HandleEvent sees the SelectionClear, so events have to
        // be passed on here. Afterwards xclip is the owner that GetData will ask.
        while (clipboard->OwnsSelection() && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            if (XPending(display) == 0)
                poll(&fd, 1, 1000);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                clipboard->HandleEvent(event);
            }
        }
        ASSERT_FALSE(clipboard->OwnsSelection()) << "xclip did not take the selection";
    }
};

}  // namespace

TEST_F(X11ClipboardDisplay, OurTextIsReadByOtherClientsInEachTarget)
{
    ASSERT_EQ(clipboard->SetData(13, Block(u"Gr\u00FC\u00DFe \u20AC")), ClipboardStatus::Ok);
    EXPECT_TRUE(clipboard->OwnsSelection());
    // The literals are split before the e because a hexadecimal escape takes every hex digit that
    // follows: \x9Fe would be one escape.
    EXPECT_EQ(ServeWhileReading({"-o"}), "Gr\xC3\xBC\xC3\x9F"
                                         "e \xE2\x82\xAC");
    // Latin-1 has no euro sign, so it arrives as a question mark.
    EXPECT_EQ(ServeWhileReading({"-o", "-t", "STRING"}), "Gr\xFC\xDF"
                                                         "e ?");
    EXPECT_EQ(ServeWhileReading({"-o", "-t", "TARGETS"}), "TARGETS\nUTF8_STRING\nSTRING\n");
    EXPECT_EQ(ServeWhileReading({"-o", "-t", "text/html"}), "");
    // Our own data is read directly.
    std::string block;
    ASSERT_EQ(clipboard->GetData(1, block), ClipboardStatus::Ok);
    // Seven one-byte characters and one zero byte. The length is given because a string made from
    // the bare literal would stop at the zero.
    EXPECT_EQ(block, std::string("Gr\xFC\xDF"
                                 "e ?\0",
                                 8));
}

TEST_F(X11ClipboardDisplay, OtherClientsTextIsDecodedByItsType)
{
    std::string block;
    GiveToXclip("x\r\ny\rz");
    ASSERT_EQ(clipboard->GetData(13, block), ClipboardStatus::Ok);
    EXPECT_EQ(block, Block(u"x\r\ny\rz"));
    // Sequences of two, three and four bytes decode to an accented letter, the euro sign and an
    // emoji, which takes a surrogate pair; the lone FF, which UTF-8 does not allow, becomes
    // U+FFFD.
    GiveToXclip("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF");
    ASSERT_EQ(clipboard->GetData(13, block), ClipboardStatus::Ok);
    EXPECT_EQ(block, Block(u"a\u00E9\u20AC\U0001F600\uFFFD"));
    GiveToXclip("\xE9", "STRING");
    ASSERT_EQ(clipboard->GetData(13, block), ClipboardStatus::Ok);
    // The lone byte E9 is malformed as UTF-8, so getting U+00E9 shows that the answer was decoded
    // as Latin-1 by its type.
    EXPECT_EQ(block, Block(u"\u00E9"));
    ASSERT_EQ(clipboard->GetData(1, block), ClipboardStatus::Ok);
    EXPECT_EQ(block, std::string("\xE9\0", 2));
    GiveToXclip("<b/>", "text/html");
    EXPECT_EQ(clipboard->GetData(13, block), ClipboardStatus::NoData);
}

TEST_F(X11ClipboardDisplay, AMebibyteGoesBothWaysByIncr)
{
    std::string text(1024 * 1024, 'a');
    // The pattern shifts by one more letter every 4096 bytes. Bytes 65536 apart differ by 24
    // letters modulo 26, so two neighbouring chunks that changed places would show.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    std::u16string units(text.begin(), text.end());
    // XMaxRequestSize is at most 65535 units, so a mebibyte is above the threshold on any server:
    // it goes out as 16 full chunks and an empty one.
    ASSERT_EQ(clipboard->SetData(13, Block(units)), ClipboardStatus::Ok);
    const std::string read = ServeWhileReading({"-o"});
    EXPECT_EQ(read.size(), text.size());
    EXPECT_TRUE(read == text);
    // Reversed, so that our own earlier text cannot pass for what xclip sent.
    std::reverse(text.begin(), text.end());
    GiveToXclip(text);
    std::string block;
    ASSERT_EQ(clipboard->GetData(13, block), ClipboardStatus::Ok);
    units.assign(text.begin(), text.end());
    EXPECT_EQ(block.size(), Block(units).size());
    EXPECT_TRUE(block == Block(units));
}

TEST_F(X11ClipboardDisplay, FailuresGiveTheirStatusAndText)
{
    std::string block = "stale";
    // Sent on the clipboard's own connection, so the server handles it before GetData's question
    // about the owner.
    XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), None, CurrentTime);
    EXPECT_EQ(clipboard->GetData(13, block), ClipboardStatus::NoData);
    EXPECT_EQ(block, "");
    EXPECT_EQ(platform::ClipboardFailureText(ClipboardStatus::NoData).rfind("No data present in clipboard. ", 0), 0u);
    // An empty block changes nothing; another format empties our clipboard.
    ASSERT_EQ(clipboard->SetData(13, Block(u"kept")), ClipboardStatus::Ok);
    EXPECT_EQ(clipboard->SetData(13, ""), ClipboardStatus::Ok);
    ASSERT_EQ(clipboard->GetData(13, block), ClipboardStatus::Ok);
    EXPECT_EQ(block, Block(u"kept"));
    EXPECT_EQ(clipboard->SetData(2, "xx"), ClipboardStatus::BadFormat);
    EXPECT_FALSE(clipboard->OwnsSelection());
    EXPECT_EQ(clipboard->GetData(13, block), ClipboardStatus::NoData);
    EXPECT_EQ(clipboard->GetData(2, block), ClipboardStatus::NoData);

    // An owner that never answers.
    Display* silent = platform::OpenXDisplay("");
    ASSERT_NE(silent, nullptr);
    // A window of a second connection counts as another client, and nothing reads that
    // connection's events, so a request for its selection stays unanswered.
    const Window window = XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(silent, XInternAtom(silent, "CLIPBOARD", False), window, CurrentTime);
    // Requests of two connections have no fixed order between them; XSync waits until the server
    // has handled these before the clipboard asks.
    XSync(silent, False);
    clipboard->SetAnswerTimeout(200);
    EXPECT_EQ(clipboard->GetData(13, block), ClipboardStatus::NoAnswer);
    EXPECT_EQ(platform::ClipboardFailureText(ClipboardStatus::NoAnswer).rfind("Error accessing system clipboard. ", 0),
              0u);
    EXPECT_EQ(platform::ClipboardFailureText(ClipboardStatus::TooLarge).rfind("System memory error occurred. ", 0), 0u);

    // Another client taking the selection ends our ownership.
    ASSERT_EQ(clipboard->SetData(13, Block(u"mine")), ClipboardStatus::Ok);
    XSetSelectionOwner(silent, XInternAtom(silent, "CLIPBOARD", False), window, CurrentTime);
    XSync(silent, False);
    XEvent event;
    // XIfEvent blocks until a SelectionClear is there and leaves other events queued. The
    // ownership flag falls only when HandleEvent gets the event.
    XIfEvent(
        display, &event, [](Display*, XEvent* e, XPointer) -> Bool { return e->type == SelectionClear; }, nullptr);
    EXPECT_TRUE(clipboard->HandleEvent(event));
    EXPECT_FALSE(clipboard->OwnsSelection());
    platform::CloseXDisplay(silent);
}

namespace {

// A clipboard manager in a child process: it owns CLIPBOARD_MANAGER, and when asked to save
// targets it reads the clipboard's UTF8_STRING from the owner, writes it to `out` and answers.
[[noreturn]] void RunManager(int ready, int out)
{
    alarm(10);  // never outlives a failed test
    // The child opens its own connection, because sharing the parent's socket would mix the two
    // request streams.
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr)
        _exit(3);
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    const Atom manager = XInternAtom(x, "CLIPBOARD_MANAGER", False);
    XSetSelectionOwner(x, manager, window, CurrentTime);
    // The ready byte may go out only after the server has recorded the ownership, since
    // HandOverToManager returns at once when CLIPBOARD_MANAGER has no owner.
    XSync(x, False);
    (void)!write(ready, "r", 1);
    for (;;) {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type != SelectionRequest || event.xselectionrequest.selection != manager)
            continue;
        // A copy, because event is reused for the wait below and the reply needs the request's
        // fields.
        const XSelectionRequestEvent request = event.xselectionrequest;
        const Atom property = XInternAtom(x, "MANAGER_DATA", False);
        // The clipboard's owner is the parent, which serves this from inside HandOverToManager
        // while its own request to the manager is still open.
        XConvertSelection(x, XInternAtom(x, "CLIPBOARD", False), XInternAtom(x, "UTF8_STRING", False), property, window,
                          CurrentTime);
        do {
            XNextEvent(x, &event);
        } while (event.type != SelectionNotify);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(x, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                           &data);
        if (data != nullptr) {
            (void)!write(out, data, count);
            XFree(data);
        }
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = request.property;
        XSendEvent(x, request.requestor, False, NoEventMask, &reply);
        // _exit does not flush Xlib's buffer, so the answer has to reach the server first. It also
        // skips the exit handlers that the child copied from the test process.
        XSync(x, False);
        _exit(0);
    }
}

}  // namespace

TEST_F(X11ClipboardDisplay, OwnedDataIsHandedToAClipboardManager)
{
    int ready[2], out[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        RunManager(ready[1], out[1]);
    // With the parent's write ends closed, a read returns 0 once the child has ended, so a child
    // that fails before its ready byte does not leave the test waiting.
    close(ready[1]);
    close(out[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(clipboard->SetData(13, Block(u"saved \u20AC")), ClipboardStatus::Ok);
    clipboard->HandOverToManager(5000);
    std::string saved;
    char buffer[256];
    pollfd fd{out[0], POLLIN, 0};
    while (poll(&fd, 1, 5000) > 0) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        saved.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(ready[0]);
    close(out[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(saved, "saved \xE2\x82\xAC");
}
