#include "platform/ClipboardBlocks.h"
#include "platform/X11DisplayState.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

namespace platform {

using namespace x11;

namespace {

// The native warning box: the text in lines, one "OK" button, in the server's "fixed" font (every
// X server has it; it shows Latin-1, other characters become '?').
class MessageBox {
public:
    MessageBox(Display* display, int screen, const Atoms& atoms, const std::string& text, const std::string& title)
        : display(display)
    {
        font = XLoadQueryFont(display, "fixed");
        size_t start = 0;
        for (;;) {
            const size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            lines.push_back(SelectionLatin1FromBlock(ClipboardFormatUnicodeText, UnicodeBlockFromUtf8(line)));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        lineHeight = font != nullptr ? font->ascent + font->descent + 2 : 16;
        int textWidth = 0;
        for (const std::string& line : lines)
            textWidth = std::max(textWidth, Width(line));
        width = std::clamp(textWidth + 2 * Margin, 200, std::max(200, DisplayWidth(display, screen) - 40));
        height = Margin + static_cast<int>(lines.size()) * lineHeight + Margin + ButtonHeight + Margin;
        const int x = (DisplayWidth(display, screen) - width) / 2, y = (DisplayHeight(display, screen) - height) / 3;
        XSetWindowAttributes attributes{};
        attributes.background_pixel = WhitePixel(display, screen);
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask;
        window = XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWEventMask, &attributes);
        XStoreName(display, window, title.c_str());
        XChangeProperty(display, window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        Atom deleteWindow = atoms.wmDeleteWindow;
        XSetWMProtocols(display, window, &deleteWindow, 1);
        wmProtocols = atoms.wmProtocols;
        wmDeleteWindow = atoms.wmDeleteWindow;
        gc = XCreateGC(display, window, 0, nullptr);
        XSetForeground(display, gc, BlackPixel(display, screen));
        if (font != nullptr)
            XSetFont(display, gc, font->fid);
        XMapRaised(display, window);
        XFlush(display);
    }
    ~MessageBox()
    {
        XFreeGC(display, gc);
        if (font != nullptr)
            XFreeFont(display, font);
        XDestroyWindow(display, window);
        XFlush(display);
    }
    MessageBox(const MessageBox&) = delete;
    MessageBox& operator=(const MessageBox&) = delete;

    Window GetWindow() const { return window; }

    // Handles one of the box's events; true when it ends the box.
    bool Handle(XEvent& event)
    {
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                Paint();
            return false;
        case ButtonRelease: {
            const int bx = (width - ButtonWidth) / 2, by = height - Margin - ButtonHeight;
            return event.xbutton.button == Button1 && event.xbutton.x >= bx && event.xbutton.x < bx + ButtonWidth &&
                   event.xbutton.y >= by && event.xbutton.y < by + ButtonHeight;
        }
        case KeyPress: {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            return key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
        }
        case ClientMessage:
            return event.xclient.message_type == wmProtocols &&
                   static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow;
        default: return false;
        }
    }

private:
    static constexpr int Margin = 16, ButtonWidth = 80, ButtonHeight = 26;

    int Width(const std::string& line) const
    {
        if (font == nullptr)
            return static_cast<int>(line.size()) * 6;
        return XTextWidth(font, line.data(), static_cast<int>(line.size()));
    }

    void Paint()
    {
        XClearWindow(display, window);
        const int ascent = font != nullptr ? font->ascent : 12, descent = font != nullptr ? font->descent : 2;
        int y = Margin + ascent;
        for (const std::string& line : lines) {
            XDrawString(display, window, gc, Margin, y, line.data(), static_cast<int>(line.size()));
            y += lineHeight;
        }
        const int bx = (width - ButtonWidth) / 2, by = height - Margin - ButtonHeight;
        XDrawRectangle(display, window, gc, bx, by, ButtonWidth - 1, ButtonHeight - 1);
        XDrawString(display, window, gc, bx + (ButtonWidth - Width("OK")) / 2,
                    by + (ButtonHeight + ascent - descent) / 2, "OK", 2);
        XFlush(display);
    }

    Display* display;
    Window window = 0;
    XFontStruct* font = nullptr;
    GC gc = nullptr;
    Atom wmProtocols = 0, wmDeleteWindow = 0;
    std::vector<std::string> lines;
    int lineHeight = 16, width = 200, height = 100;
};

}  // namespace

bool X11Display::ShowMessageBox(const std::string& text, const std::string& title, const std::function<void()>& pump)
{
    State& s = *state;
    MessageBox box(s.display, s.screen, s.atoms, text, title);
    // A box shown from the pump of another one takes over until it is answered.
    const Window outerWindow = s.boxWindow;
    std::function<bool(XEvent&)> outerHandler = std::move(s.boxHandler);
    const bool outerAnswered = s.boxAnswered;
    s.boxWindow = box.GetWindow();
    s.boxHandler = [&box](XEvent& event) { return box.Handle(event); };
    s.boxAnswered = false;
    while (!s.boxAnswered) {
        while (!s.boxAnswered && XPending(s.display) > 0) {
            XEvent event;
            XNextEvent(s.display, &event);
            s.Translate(event);
        }
        if (s.boxAnswered)
            break;
        // The other windows' messages (and posted ones, which wake the wait) go on meanwhile.
        if (!s.input.empty() || s.wake.Clear()) {
            if (pump)
                pump();
            continue;
        }
        // Flushing can read events into Xlib's queue, where a wait on the socket would not see
        // them: an answer read that way would leave the box waiting for ever.
        XFlush(s.display);
        if (XPending(s.display) > 0)
            continue;
        s.wake.Wait(-1, ConnectionNumber(s.display));
    }
    s.boxWindow = outerWindow;
    s.boxHandler = std::move(outerHandler);
    s.boxAnswered = outerAnswered;
    return true;
}

}  // namespace platform
