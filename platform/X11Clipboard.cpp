/*
 * Serves text to other X clients as owner of the CLIPBOARD selection and fetches text from
 * whichever client owns it. Setting stores both encodings and takes the selection; requests then
 * arrive through HandleEvent, which answers from the stored text and moves an INCR transfer on by
 * one chunk per deletion. Getting is synchronous: it sends a request and waits on the connection,
 * removing only matching events from the queue. Both directions share one unmapped window, whose
 * property receives the answers.
 */
#include "platform/X11Clipboard.h"

#include "platform/Clock.h"
#include "platform/ClipboardBlocks.h"
#include "platform/SelectionReply.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <vector>

namespace platform {

namespace {

// The bytes of one INCR step; data larger than one request's room goes by INCR.
constexpr size_t IncrChunkBytes = 64 * 1024;

struct Atoms {
    Atom clipboard, targets, utf8String, incr, property, manager, saveTargets;
};

// One INCR transfer to another client: the rest of the data goes out one chunk per deletion of
// the requestor's property, then an empty chunk ends it.
struct Transfer {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    // A copy of its own, so that new clipboard text or the loss of the selection does not change a
    // transfer under way.
    std::string data;
    size_t offset = 0;
};

}  // namespace

struct X11Clipboard::State {
    Display* display = nullptr;
    Window window = 0;
    Atoms atoms{};
    bool owner = false;
    bool held = false;  // we hold data (the selection may have been taken since)
    std::string utf8, latin1;
    std::vector<Transfer> transfers;
    int answerTimeout = 2000;
    // Data up to this size is written in one property. The constructor raises it to the request
    // limit: 65535 units of four bytes give 262140 - 1024 = 261116 bytes.
    size_t incrThreshold = IncrChunkBytes;

    void Serve(const XSelectionRequestEvent& request);
    bool Answer(const XSelectionRequestEvent& request, Atom property);
    void ContinueTransfer(const XPropertyEvent& event);
    void Disown();
    bool IsOwnEvent(const XEvent& event) const;

    bool WaitFor(XEvent& event, int64_t deadline, Bool (*match)(Display*, XEvent*, XPointer), void* argument);
    SelectionType TypeOf(Atom type) const;
    bool ReadPiece(SelectionReply& reply, bool first);
    ClipboardStatus Receive(SelectionReply& reply, int64_t deadline);
};

namespace {

// Xlib calls such predicates while it searches the queue, so they must not call Xlib themselves.
// The argument is the address of a Window, not the window id.
Bool IsSelectionNotify(Display*, XEvent* event, XPointer window)
{
    return event->type == SelectionNotify && event->xselection.requestor == *reinterpret_cast<Window*>(window);
}

struct PropertyWait {
    Window window;
    Atom property;
};

// Only a newly written value counts: our own reading deletes the property, and that arrives as a
// PropertyNotify too, with state PropertyDelete.
Bool IsNewProperty(Display*, XEvent* event, XPointer argument)
{
    const auto* wait = reinterpret_cast<PropertyWait*>(argument);
    return event->type == PropertyNotify && event->xproperty.window == wait->window &&
           event->xproperty.atom == wait->property && event->xproperty.state == PropertyNewValue;
}

}  // namespace

X11Clipboard::X11Clipboard(XDisplay* display) : state(std::make_unique<State>())
{
    // A requestor's window can be gone before we write to it, and Xlib's default handler ends the
    // process on the resulting BadWindow error.
    InstallXErrorHandlers();
    State& s = *state;
    s.display = display;
    XSetWindowAttributes attributes{};
    // Without this mask no PropertyNotify would arrive for our window, and Receive could not see
    // the chunks of an INCR answer.
    attributes.event_mask = PropertyChangeMask;
    s.window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                             CWEventMask, &attributes);
    s.atoms.clipboard = XInternAtom(display, "CLIPBOARD", False);
    s.atoms.targets = XInternAtom(display, "TARGETS", False);
    s.atoms.utf8String = XInternAtom(display, "UTF8_STRING", False);
    s.atoms.incr = XInternAtom(display, "INCR", False);
    s.atoms.property = XInternAtom(display, "QUARRIO_SELECTION", False);
    s.atoms.manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    s.atoms.saveTargets = XInternAtom(display, "SAVE_TARGETS", False);
    // Data that fits one request (less room for its header) goes at once.
    s.incrThreshold = std::max<size_t>(IncrChunkBytes, static_cast<size_t>(XMaxRequestSize(display)) * 4 - 1024);
}

X11Clipboard::~X11Clipboard()
{
    // The connection belongs to the caller and must still be open here. Unfinished transfers are
    // dropped, and the event masks set on their requestors are taken back.
    State& s = *state;
    for (const Transfer& t : s.transfers)
        XSelectInput(s.display, t.requestor, NoEventMask);
    if (s.owner)
        XSetSelectionOwner(s.display, s.atoms.clipboard, None, CurrentTime);
    XDestroyWindow(s.display, s.window);
    XFlush(s.display);
}

void X11Clipboard::SetAnswerTimeout(int milliseconds)
{
    state->answerTimeout = milliseconds;
}

bool X11Clipboard::OwnsSelection() const
{
    return state->owner;
}

// Drops the stored text and gives up the selection if we own it. The owner test keeps this from
// clearing another client's selection; SetText relies on that when its claim fails. Running
// transfers go on with their own copies.
void X11Clipboard::State::Disown()
{
    held = false;
    utf8.clear();
    latin1.clear();
    if (owner)
        XSetSelectionOwner(display, atoms.clipboard, None, CurrentTime);
    owner = false;
}

ClipboardStatus X11Clipboard::SetData(uint32_t format, std::string block)
{
    // The order of the tests matters: an empty block is Ok whatever its format and changes
    // nothing, a wrong format gives up our data, and a block that is too large leaves the earlier
    // content in place.
    if (block.empty())
        return ClipboardStatus::Ok;
    if (!IsClipboardTextFormat(format)) {
        state->Disown();
        return ClipboardStatus::BadFormat;
    }
    if (block.size() > MaxClipboardBlockBytes)
        return ClipboardStatus::TooLarge;
    return SetText(SelectionUtf8FromBlock(format, block), SelectionLatin1FromBlock(format, block));
}

ClipboardStatus X11Clipboard::SetText(std::string utf8, std::string latin1)
{
    State& s = *state;
    s.held = true;
    s.utf8 = std::move(utf8);
    s.latin1 = std::move(latin1);
    // The claim has no reply of its own, so the server is asked for the owner afterwards to learn
    // whether it succeeded.
    XSetSelectionOwner(s.display, s.atoms.clipboard, s.window, CurrentTime);
    s.owner = XGetSelectionOwner(s.display, s.atoms.clipboard) == s.window;
    if (!s.owner) {
        s.Disown();
        return ClipboardStatus::NotOwner;
    }
    return ClipboardStatus::Ok;
}

// Writes the requested data, or for large data the INCR announcement, into the requestor's
// property. False means a target we do not offer; telling the requestor is left to Serve.
bool X11Clipboard::State::Answer(const XSelectionRequestEvent& request, Atom property)
{
    if (request.target == atoms.targets) {
        const Atom targets[] = {atoms.targets, atoms.utf8String, XA_STRING};
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 3);
        return true;
    }
    std::string data;
    if (request.target == atoms.utf8String)
        data = utf8;
    else if (request.target == XA_STRING)
        data = latin1;
    else
        return false;
    if (data.size() <= incrThreshold) {
        XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        return true;
    }
    // A new transfer into the same property replaces a stale one.
    transfers.erase(
        std::remove_if(transfers.begin(), transfers.end(),
                       [&](const Transfer& t) { return t.requestor == request.requestor && t.property == property; }),
        transfers.end());
    // Selected before the INCR property is written: the requestor may delete it at once, and that
    // deletion is what asks for the first chunk.
    XSelectInput(display, request.requestor, PropertyChangeMask);
    const long size = static_cast<long>(data.size());
    XChangeProperty(display, request.requestor, property, atoms.incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers.push_back({request.requestor, property, request.target, std::move(data), 0});
    return true;
}

// Each request gets a SelectionNotify, because the requestor waits for one; property None in it
// means refusal. The data must be in place before the event goes out, so Answer runs first.
void X11Clipboard::State::Serve(const XSelectionRequestEvent& request)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Obsolete clients name no property: the target is the property then.
    const Atom property = request.property != None ? request.property : request.target;
    const bool served = owner && held && request.selection == atoms.clipboard && Answer(request, property);
    reply.property = served ? property : None;
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

// Sends the next chunk once the requestor has deleted the last one. For 300000 bytes the deletions
// bring four chunks of 65536, one of 37856 and an empty one. Our own writes come back as
// PropertyNewValue and are passed over.
void X11Clipboard::State::ContinueTransfer(const XPropertyEvent& event)
{
    const auto found = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
        return t.requestor == event.window && t.property == event.atom;
    });
    if (found == transfers.end() || event.state != PropertyDelete)
        return;
    Transfer& t = *found;
    const size_t size = std::min(IncrChunkBytes, t.data.size() - t.offset);
    XChangeProperty(display, t.requestor, t.property, t.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(t.data.data() + t.offset), static_cast<int>(size));
    t.offset += size;
    if (size == 0) {
        // The erase ends the life of t, so the window is copied first. The event mask belongs to
        // the whole window and stays while another transfer goes there.
        const Window requestor = t.requestor;
        transfers.erase(found);
        const bool more = std::any_of(transfers.begin(), transfers.end(),
                                      [&](const Transfer& other) { return other.requestor == requestor; });
        if (!more)
            XSelectInput(display, requestor, NoEventMask);
    }
    XFlush(display);
}

bool X11Clipboard::HandleEvent(_XEvent& event)
{
    State& s = *state;
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner != s.window)
            return false;
        s.Serve(event.xselectionrequest);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != s.window)
            return false;
        if (event.xselectionclear.selection == s.atoms.clipboard) {
            s.owner = false;
            s.held = false;
            s.utf8.clear();
            s.latin1.clear();
        }
        return true;
    case PropertyNotify:
        if (event.xproperty.window == s.window)
            return true;  // our own reads; GetData takes the ones it waits for
        for (const Transfer& t : s.transfers) {
            if (t.requestor == event.xproperty.window) {
                // ContinueTransfer may erase from the vector, so the loop must not go on after it.
                s.ContinueTransfer(event.xproperty);
                return true;
            }
        }
        return false;
    case SelectionNotify: return event.xselection.requestor == s.window;  // a late answer
    default: return false;
    }
}

// The events that the clipboard itself handles.
bool X11Clipboard::State::IsOwnEvent(const XEvent& event) const
{
    // Has to agree with HandleEvent: HandOverToManager takes the events accepted here off the
    // queue, and one that HandleEvent then turned down would be lost.
    switch (event.type) {
    case SelectionRequest: return event.xselectionrequest.owner == window;
    case SelectionClear: return event.xselectionclear.window == window;
    case SelectionNotify: return event.xselection.requestor == window;
    case PropertyNotify:
        return event.xproperty.window == window ||
               std::any_of(transfers.begin(), transfers.end(),
                           [&](const Transfer& t) { return t.requestor == event.xproperty.window; });
    default: return false;
    }
}

bool X11Clipboard::State::WaitFor(XEvent& event, int64_t deadline, Bool (*match)(Display*, XEvent*, XPointer),
                                  void* argument)
{
    // The queue is searched before the time is checked, so an event already there is found even
    // after the deadline. One poll lasts at most 1000 ms, and then the remaining time is worked
    // out again.
    for (;;) {
        if (XCheckIfEvent(display, &event, match, static_cast<XPointer>(argument)))
            return true;
        const int64_t remaining = deadline - GetMonotonicMilliseconds();
        if (remaining <= 0)
            return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(std::min<int64_t>(remaining, 1000))) > 0)
            XEventsQueued(display, QueuedAfterReading);
    }
}

SelectionType X11Clipboard::State::TypeOf(Atom type) const
{
    if (type == None)
        return SelectionType::Absent;
    if (type == atoms.utf8String)
        return SelectionType::Utf8String;
    if (type == XA_STRING)
        return SelectionType::String;
    if (type == atoms.incr)
        return SelectionType::Incr;
    return SelectionType::Other;
}

// Reads and deletes our property, handing it to the reply; true when the reply is complete.
bool X11Clipboard::State::ReadPiece(SelectionReply& reply, bool first)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* bytes = nullptr;
    // The whole property at once (the length counts 32-bit units), deleted after reading.
    if (XGetWindowProperty(display, window, atoms.property, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format,
                           &count, &after, &bytes) != Success)
        return first ? reply.Begin({}) : reply.Add({SelectionType::Other, 0, false, {}});
    SelectionPiece piece;
    piece.type = TypeOf(type);
    piece.format = format;
    piece.whole = after == 0;
    // Xlib hands 32-bit items as longs: only 8-bit data is taken, so only its size matters.
    if (bytes != nullptr && format == 8)
        piece.bytes = std::string_view(reinterpret_cast<const char*>(bytes), count);
    // The piece's bytes are a view into Xlib's buffer, so the reply has to process them before
    // XFree.
    const bool complete = first ? reply.Begin(piece) : reply.Add(piece);
    if (bytes != nullptr)
        XFree(bytes);
    return complete;
}

// A reply that the first read does not complete goes on in chunks. Reading deletes the property,
// which asks the owner for the next chunk. Each new value restarts the timeout, so the whole
// transfer may last longer than answerTimeout.
ClipboardStatus X11Clipboard::State::Receive(SelectionReply& reply, int64_t deadline)
{
    if (ReadPiece(reply, true))
        return reply.GetStatus();
    PropertyWait wait{window, atoms.property};
    for (;;) {
        XEvent event;
        if (!WaitFor(event, deadline, IsNewProperty, &wait))
            return ClipboardStatus::NoAnswer;
        deadline = GetMonotonicMilliseconds() + answerTimeout;
        if (ReadPiece(reply, false))
            return reply.GetStatus();
    }
}

ClipboardStatus X11Clipboard::GetData(uint32_t format, std::string& block)
{
    block.clear();
    if (!IsClipboardTextFormat(format))
        return ClipboardStatus::NoData;
    const bool unicode = format == ClipboardFormatUnicodeText;
    std::string data;
    const ClipboardStatus status =
        GetTarget(unicode ? ClipboardTarget::Utf8String : ClipboardTarget::Latin1String, data);
    if (status != ClipboardStatus::Ok)
        return status;
    return BlockFromTarget(format, data, block);
}

ClipboardStatus X11Clipboard::GetTarget(ClipboardTarget target, std::string& bytes)
{
    State& s = *state;
    bytes.clear();
    const bool wantUtf8 = target == ClipboardTarget::Utf8String;
    const Window owner = XGetSelectionOwner(s.display, s.atoms.clipboard);
    if (owner == None)
        return ClipboardStatus::NoData;
    // Our own request could not be answered here: that would need HandleEvent, and nothing is
    // dispatched during the wait, so it would end in NoAnswer.
    if (owner == s.window) {
        if (!s.held)
            return ClipboardStatus::NoData;
        bytes = wantUtf8 ? s.utf8 : s.latin1;
        return ClipboardStatus::Ok;
    }
    // Answers of earlier requests that came too late must not be taken for this one's.
    XEvent stale;
    while (XCheckIfEvent(s.display, &stale, IsSelectionNotify, reinterpret_cast<XPointer>(&s.window))) {
    }
    // A value left by an answer that came too late would otherwise be read as part of this one.
    XDeleteProperty(s.display, s.window, s.atoms.property);
    XConvertSelection(s.display, s.atoms.clipboard, wantUtf8 ? s.atoms.utf8String : XA_STRING, s.atoms.property,
                      s.window, CurrentTime);
    XFlush(s.display);
    const int64_t deadline = GetMonotonicMilliseconds() + s.answerTimeout;
    XEvent event;
    if (!s.WaitFor(event, deadline, IsSelectionNotify, &s.window))
        return ClipboardStatus::NoAnswer;
    if (event.xselection.property == None)
        return ClipboardStatus::NoData;
    SelectionReply reply;
    const ClipboardStatus status = s.Receive(reply, deadline);
    if (status == ClipboardStatus::Ok)
        bytes = reply.TakeTarget(target);
    return status;
}

// The manager fetches our data by ordinary requests to our window before it answers, so the loop
// has to serve them or both sides would wait. One deadline covers the whole exchange, and a
// refusal ends it like a success.
void X11Clipboard::HandOverToManager(int timeoutMilliseconds)
{
    State& s = *state;
    if (!s.owner || !s.held || XGetSelectionOwner(s.display, s.atoms.manager) == None)
        return;
    XConvertSelection(s.display, s.atoms.manager, s.atoms.saveTargets, s.atoms.property, s.window, CurrentTime);
    XFlush(s.display);
    const int64_t deadline = GetMonotonicMilliseconds() + timeoutMilliseconds;
    XEvent event;
    const auto isOwn = [](Display*, XEvent* e, XPointer state) -> Bool {
        return reinterpret_cast<const State*>(state)->IsOwnEvent(*e) ? True : False;
    };
    while (s.WaitFor(event, deadline, isOwn, &s)) {
        if (event.type == SelectionNotify && event.xselection.selection == s.atoms.manager)
            return;
        HandleEvent(event);
    }
}

}  // namespace platform
