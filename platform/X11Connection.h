#pragma once
// The connection to the X display and what happens to its errors.
//
// Protocol errors (a request naming a window that is gone, a refused grab...) are recorded,
// never fatal: the process's one error handler counts them and keeps the last one's text, and a
// caller that must know whether its requests failed compares the count around them
// (RaisedXError). A lost connection is fatal: it is logged through the bound sink and on
// standard error as "Lost the connection to the X display." and the process exits with code 1.
//
// Only the GUI thread uses a connection (no XInitThreads); the error record itself is guarded.

#include <cstdint>
#include <string>

struct _XDisplay;

namespace platform {

using XDisplay = ::_XDisplay;

// Connects to the named display ("" = the DISPLAY variable) with both handlers installed.
// Null when the display cannot be opened.
XDisplay* OpenXDisplay(const std::string& name);
void CloseXDisplay(XDisplay* display);

// Installs the error and connection-loss handlers once for the process (OpenXDisplay does;
// code that is handed a connection opened elsewhere calls it first).
void InstallXErrorHandlers();

// The number of protocol errors recorded so far in the process.
uint64_t GetXErrorCount();
// True when a protocol error arrived since the count was taken (after a round trip that lets
// the pending ones arrive).
bool RaisedXError(XDisplay* display, uint64_t countBefore);
// The text of the last protocol error since the last call (after a round trip), "" when none.
std::string TakeXErrorText(XDisplay* display);

// Where the connection-loss text goes besides standard error (the application log); none by
// default. The sink runs on the GUI thread just before the process exits.
using XConnectionLostSink = void (*)(const std::string& text);
void SetXConnectionLostSink(XConnectionLostSink sink);

// The root window's RESOURCE_MANAGER text as it is now ("" when it has none).
std::string ReadResourceManager(XDisplay* display);

}  // namespace platform
