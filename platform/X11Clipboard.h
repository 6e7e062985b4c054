#pragma once
// The clipboard on X: the CLIPBOARD selection, with the blocks of ClipboardBlocks.h.
//
// Setting data keeps the block and takes the selection; while owner, the clipboard serves
// TARGETS, UTF8_STRING and STRING to other clients (large data by INCR) from the events that
// the caller's loop hands to HandleEvent. Getting data reads our own block directly; otherwise
// it asks the owner and waits at most two seconds per step for the answer, taking only the
// answer's events from the queue (every other event stays queued for the caller's loop, and
// nothing is dispatched meanwhile). Nothing throws: failures are statuses, whose message texts
// ClipboardFailureText gives.
//
// Only the GUI thread uses a clipboard, on the connection it was made with.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ClipboardBlocks.h"
#include "platform/NativeDisplay.h"
#include "platform/X11Connection.h"

union _XEvent;

namespace platform {

class X11Clipboard {
public:
    // Makes the clipboard's own unmapped window on the display.
    explicit X11Clipboard(XDisplay* display);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // Replaces the clipboard's content by the block. An empty block changes nothing. A format
    // other than the two text formats gives BadFormat and leaves the clipboard emptied of our
    // data, as does a selection that we do not own afterwards (NotOwner).
    ClipboardStatus SetData(uint32_t format, std::string block);
    // The clipboard's block of a text format.
    ClipboardStatus GetData(uint32_t format, std::string& block);

    // The same in the selection's own terms: the data of both targets (the caller converts),
    // and the data of one target, converted when the owner answered with the other text type.
    ClipboardStatus SetText(std::string utf8, std::string latin1);
    ClipboardStatus GetTarget(ClipboardTarget target, std::string& bytes);

    // Serves a selection request, a selection loss or the next step of an INCR transfer; false
    // when the event is none of the clipboard's.
    bool HandleEvent(_XEvent& event);

    // True while we own the selection.
    bool OwnsSelection() const;

    // When we own the selection and a clipboard manager runs, asks it to take our data over and
    // serves its requests until it answers, at most timeoutMilliseconds.
    void HandOverToManager(int timeoutMilliseconds = 1000);

    // The wait for another client's answer (tests shorten it).
    void SetAnswerTimeout(int milliseconds);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace platform
