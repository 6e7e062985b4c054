// Presenting a back buffer on X: the display's software present of a whole window against one
// memcpy of the frame into an MIT-SHM image, XShmPutImage and XSync (the same copy and request).
// Runs on a display (scripts run it under xvfb-run with a 1920 x 1080 screen); timed by the wall
// clock, since the X server's share of the work runs in its own process.

#include "bench/BenchSkip.h"
#include "platform/X11Display.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

namespace {

std::vector<uint32_t> Frame(int width, int height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = 0xFF000000u | ((x & 255u) << 16) | ((y & 255u) << 8) | 0x40;
    }
    return pixels;
}

void BM_PresentBackBuffer(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    auto display = platform::X11Display::Open("");
    if (display == nullptr || !display->RegisterWindowClass("YWindowBench", false)) {
        benchbits::SkipRun(state, "no X display");
        return;
    }
    platform::NativeWindowParams params;
    params.className = "YWindowBench";
    params.rect = {0, 0, width, height};
    const platform::NativeWindow window = display->CreateWindow(params);
    display->ShowWindow(window, platform::NativeShow::Normal);
    const std::vector<uint32_t> pixels = Frame(width, height);
    for (auto _ : state)
        display->Present(window, pixels.data(), width, width, height, {0, 0, width, height});
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_PresentBackBuffer)->Args({1920, 1080})->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ShmPutReference(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr || !XShmQueryExtension(x)) {
        if (x != nullptr)
            XCloseDisplay(x);
        benchbits::SkipRun(state, "no X display with MIT-SHM");
        return;
    }
    const int screen = DefaultScreen(x);
    const Window window = XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, width, height, 0, 0, 0);
    XMapWindow(x, window);
    XShmSegmentInfo shm{};
    XImage* image =
        XShmCreateImage(x, DefaultVisual(x, screen), DefaultDepth(x, screen), ZPixmap, nullptr, &shm, width, height);
    shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shmctl(shm.shmid, IPC_RMID, nullptr);
    XShmAttach(x, &shm);
    XSync(x, False);
    const std::vector<uint32_t> pixels = Frame(width, height);
    for (auto _ : state) {
        std::memcpy(image->data, pixels.data(), pixels.size() * 4);
        XShmPutImage(x, window, DefaultGC(x, screen), image, 0, 0, 0, 0, width, height, False);
        XSync(x, False);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
    XShmDetach(x, &shm);
    shmdt(shm.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    XCloseDisplay(x);
}
BENCHMARK(BM_ShmPutReference)->Args({1920, 1080})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
