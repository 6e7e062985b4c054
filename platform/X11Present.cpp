#include "platform/X11Connection.h"
#include "platform/X11DisplayState.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform {

using namespace x11;

namespace {

// Up to this many bytes of pixels a present copies into its request rather than share.
constexpr size_t CopiedPresentBytes = 64 * 1024;

}  // namespace

// ----- presenting ----------------------------------------------------------------------------

void X11Display::State::ReleasePresentImage(PresentImage& image)
{
    if (image.image == nullptr)
        return;
    if (image.shared) {
        XShmDetach(display, &image.shm);
        XSync(display, False);
        shmdt(image.shm.shmaddr);
        image.image->data = nullptr;
    }
    XDestroyImage(image.image);
    image = PresentImage{};
}

bool X11Display::State::MakePresentImage(PresentImage& image, Visual* visual, int depth, int32_t width, int32_t height)
{
    ReleasePresentImage(image);
    if (hasShm) {
        XImage* shared = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &image.shm,
                                         static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (shared != nullptr) {
            image.shm.shmid =
                shmget(IPC_PRIVATE, static_cast<size_t>(shared->bytes_per_line) * height, IPC_CREAT | 0600);
            if (image.shm.shmid >= 0) {
                image.shm.shmaddr = static_cast<char*>(shmat(image.shm.shmid, nullptr, 0));
                // Removed now: the segment lives until both sides have detached.
                shmctl(image.shm.shmid, IPC_RMID, nullptr);
                if (image.shm.shmaddr != reinterpret_cast<char*>(-1)) {
                    shared->data = image.shm.shmaddr;
                    image.shm.readOnly = False;
                    const uint64_t errors = GetXErrorCount();
                    XShmAttach(display, &image.shm);
                    if (!RaisedXError(display, errors)) {
                        image.image = shared;
                        image.shared = true;
                        image.width = width;
                        image.height = height;
                        return true;
                    }
                    shmdt(image.shm.shmaddr);
                }
            }
            shared->data = nullptr;
            XDestroyImage(shared);
        }
        hasShm = false;  // a remote display: put images from now on
    }
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    char* data = static_cast<char*>(std::malloc(bytes));
    if (data == nullptr)
        return false;
    image.image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image.image == nullptr) {
        std::free(data);
        return false;
    }
    image.width = width;
    image.height = height;
    return true;
}

void X11Display::Present(NativeWindow window, const uint32_t* pixels, int32_t stride, int32_t width, int32_t height,
                         const NativeRect& rect)
{
    State& s = *state;
    WindowRecord* record = s.Find(window);
    if (record == nullptr || record->temporary || pixels == nullptr)
        return;
    // The size known from creation and the last ConfigureNotify: no round trip per present (the
    // server clips what lies beyond a window that has just shrunk).
    const int32_t windowWidth = record->rect.Width(), windowHeight = record->rect.Height();
    const NativeRect clip{std::max(rect.left, 0), std::max(rect.top, 0), std::min({rect.right, width, windowWidth}),
                          std::min({rect.bottom, height, windowHeight})};
    if (clip.IsEmpty())
        return;
    PresentImage& image = record->present;
    if (image.image == nullptr || image.width != windowWidth || image.height != windowHeight) {
        if (!s.MakePresentImage(image, record->visual, record->depth, windowWidth, windowHeight))
            return;
    }
    XImage* x = image.image;
    // The common visual takes the rows as they are; others go pixel by pixel through its masks.
    const bool direct = x->bits_per_pixel == 32 && x->red_mask == 0xFF0000 && x->green_mask == 0xFF00 &&
                        x->blue_mask == 0xFF && x->byte_order == LSBFirst;
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        const uint32_t* from = pixels + static_cast<size_t>(y) * stride + clip.left;
        if (direct) {
            std::memcpy(x->data + static_cast<size_t>(y) * x->bytes_per_line + static_cast<size_t>(clip.left) * 4, from,
                        static_cast<size_t>(clip.Width()) * 4);
            continue;
        }
        for (int32_t i = 0; i < clip.Width(); ++i) {
            const uint32_t p = from[i];
            const auto channel = [](uint32_t value, unsigned long mask) -> unsigned long {
                if (mask == 0)
                    return 0;
                int shift = 0;
                while (((mask >> shift) & 1) == 0)
                    ++shift;
                int bits = 0;
                while (((mask >> (shift + bits)) & 1) != 0)
                    ++bits;
                return ((static_cast<unsigned long>(value) >> (8 - std::min(bits, 8))) << shift) & mask;
            };
            XPutPixel(x, clip.left + i, y,
                      channel((p >> 16) & 0xFF, x->red_mask) | channel((p >> 8) & 0xFF, x->green_mask) |
                          channel(p & 0xFF, x->blue_mask));
        }
    }
    if (record->gc == nullptr)
        record->gc = XCreateGC(s.display, window, 0, nullptr);
    GC gc = record->gc;
    const unsigned putWidth = static_cast<unsigned>(clip.Width()), putHeight = static_cast<unsigned>(clip.Height());
    // A small rectangle (a caret's blink, a hover) goes in the request itself: its pixels are
    // copied out at once, so the next paint may write into the image without waiting for the
    // server. A large one goes through the shared segment, which the server reads later.
    if (!image.shared || static_cast<size_t>(putWidth) * putHeight * 4 <= CopiedPresentBytes) {
        XPutImage(s.display, window, gc, x, clip.left, clip.top, clip.left, clip.top, putWidth, putHeight);
        XFlush(s.display);
        return;
    }
    XShmPutImage(s.display, window, gc, x, clip.left, clip.top, clip.left, clip.top, putWidth, putHeight, False);
    // The server has read the shared image once the round trip is back: the next paint may
    // write into it.
    XSync(s.display, False);
}

}  // namespace platform
