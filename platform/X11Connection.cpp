/*
 * Keeps one process-wide record of X protocol errors, a count and the last text behind errorLock,
 * and opens, queries and closes connections. Errors reach RecordXError only while Xlib reads from
 * the server, so a caller takes GetXErrorCount, sends its requests and then asks RaisedXError,
 * whose XSync brings in the late ones. A lost connection goes through LostConnection to the sink,
 * standard error and the exit.
 */
#include "platform/X11Connection.h"

#include "platform/ErrorText.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::mutex errorLock;
std::string lastErrorText;
uint64_t errorCount = 0;
std::atomic<XConnectionLostSink> lostSink{nullptr};

int RecordXError(Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text - 1);
    std::lock_guard<std::mutex> guard(errorLock);
    lastErrorText = text;
    ++errorCount;
    return 0;
}

[[noreturn]] void ExitOnLostConnection()
{
    const std::string text = "Lost the connection to the X display.";
    if (XConnectionLostSink sink = lostSink.load())
        sink(text);
    WriteStandardErrorLine(text);
    // No destructors: they would talk to the dead connection again.
    std::_Exit(1);
}

int LostConnection(Display*)
{
    // Xlib ends the process itself once an I/O error handler returns, so the text must be out
    // before then.
    ExitOnLostConnection();
}

}  // namespace

void InstallXErrorHandlers()
{
    // The static's initialiser runs once even with several threads calling, so later calls do not
    // set the handlers again.
    static const bool installed = [] {
        XSetErrorHandler(RecordXError);
        XSetIOErrorHandler(LostConnection);
        return true;
    }();
    (void)installed;
}

XDisplay* OpenXDisplay(const std::string& name)
{
    InstallXErrorHandlers();
    return XOpenDisplay(name.empty() ? nullptr : name.c_str());
}

void CloseXDisplay(XDisplay* display)
{
    if (display != nullptr)
        XCloseDisplay(display);
}

uint64_t GetXErrorCount()
{
    std::lock_guard<std::mutex> guard(errorLock);
    return errorCount;
}

bool RaisedXError(XDisplay* display, uint64_t countBefore)
{
    XSync(display, False);
    return GetXErrorCount() != countBefore;
}

std::string TakeXErrorText(XDisplay* display)
{
    InstallXErrorHandlers();
    if (display != nullptr)
        XSync(display, False);
    // Locked only after XSync: RecordXError can run inside it on this same thread and takes the
    // same non-recursive mutex, which would deadlock.
    std::lock_guard<std::mutex> guard(errorLock);
    std::string text;
    text.swap(lastErrorText);
    return text;
}

void SetXConnectionLostSink(XConnectionLostSink sink)
{
    lostSink.store(sink);
}

std::string ReadResourceManager(XDisplay* display)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // 16 MiB of text at most (the length is in 32-bit units).
    if (XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, 4 * 1024 * 1024, False,
                           XA_STRING, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_STRING && format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return text;
}

}  // namespace platform
