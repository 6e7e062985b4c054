/*
 * Plays the GLX layer for drawer tests: a GlxApi table whose entries log each operation, consult
 * the script fields and keep a small model of what exists. Creation calls hand out fresh handles
 * and raise the live counts, and destruction calls lower them, so a test can check that everything
 * was given back. MakeCurrent maintains the pair that GetCurrent returns, which lets restoring a
 * previous context be checked. As with RecordingGl, the capture-free entries reach the recorder
 * through Current(), so it must outlive the binding.
 */
#pragma once
// RecordingGlx: the recording binding of GlxApi, a test double beside RecordingGl. It keeps a
// current pair as GLX would, hands out window and context handles counting up, records every
// call by name with its handles, and fails the calls the test asks to fail. Header only.
//
//     RecordingGlx glx;
//     glx.failMakeCurrentOn = drawer.deviceContext;   // that drawable cannot be made current
//
// One recorder at a time (the newest), reached through a process-wide pointer. GUI thread only.

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/opengl/GlxApi.h"

class RecordingGlx {
public:
    struct Call {
        std::string name;
        uintptr_t a = 0;  // the drawable or window
        uintptr_t b = 0;  // the context
    };

    GlxApi api{};
    std::vector<Call> calls;
    // The script.
    bool glx13 = true;
    bool hasConfig = true;
    bool windowHasVisual = true;
    bool failHiddenWindow = false;
    bool failGlxWindow = false;
    int failContextCreation = 0;      // the n-th context creation fails (1 = the first); 0: none
    uintptr_t failMakeCurrentOn = 0;  // a drawable that cannot be made current; 0: none
    uint32_t extensionsResult = 0;
    bool softwareRenderer = false;  // what IsSoftwareRenderer answers
    std::string errorText;
    bool copySubBuffer = false;  // the display offers GLX_MESA_copy_sub_buffer
    // The state.
    platform::GlxCurrent current;
    // Starts above 0 because 0 means no window and a null context means failure. Windows,
    // colormaps and contexts share the counter, so no two handles are equal.
    uintptr_t nextHandle = 0x100;
    int contextsCreated = 0;
    int contextsLive = 0;
    // Hidden windows and GLX windows are counted together.
    int windowsLive = 0;
    // Every CopySubBuffer's rectangle (GL's: x and y of the lower left corner), in call order.
    struct Copied {
        int32_t x = 0, y = 0, width = 0, height = 0;
        // Lets a test compare `copied` with a list of expected rectangles in one step.
        bool operator==(const Copied&) const = default;
    };
    std::vector<Copied> copied;

    // An address to pass around and compare, with no display behind it; it must not be
    // dereferenced.
    static platform::XDisplay* Display() { return reinterpret_cast<platform::XDisplay*>(uintptr_t(0xD15)); }

    RecordingGlx()
    {
        assert(Current() == nullptr);
        Current() = this;
        Bind();
    }
    ~RecordingGlx() { Current() = nullptr; }
    // A copy's destructor would clear Current() while the original is still bound.
    RecordingGlx(const RecordingGlx&) = delete;
    RecordingGlx& operator=(const RecordingGlx&) = delete;

    // The script back to its defaults (nothing fails).
    void ResetScript()
    {
        // Only the script is reset: the recorded calls, the current pair, the live counts and
        // `copied` stay, because the objects made so far still exist.
        glx13 = hasConfig = windowHasVisual = true;
        failHiddenWindow = failGlxWindow = false;
        failContextCreation = 0;
        // Restarted along with the script, so that failContextCreation counts from the reset and
        // not from the recorder's start.
        contextsCreated = 0;
        failMakeCurrentOn = 0;
        extensionsResult = 0;
        softwareRenderer = false;
        errorText.clear();
        copySubBuffer = false;
    }

    int Count(const std::string& name) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.name == name ? 1 : 0;
        return n;
    }
    std::vector<Call> Of(const std::string& name) const
    {
        std::vector<Call> found;
        for (const Call& c : calls)
            if (c.name == name)
                found.push_back(c);
        return found;
    }

private:
    static RecordingGlx*& Current()
    {
        static RecordingGlx* current = nullptr;
        return current;
    }
    static RecordingGlx& R()
    {
        assert(Current() != nullptr);
        return *Current();
    }
    // Handles that do not apply to a call are left at 0.
    static void Add(const char* name, uintptr_t a = 0, uintptr_t b = 0) { R().calls.push_back(Call{name, a, b}); }
    static uintptr_t NewHandle() { return R().nextHandle++; }

    void Bind()
    {
        api.HasGlx13 = [](platform::XDisplay*) {
            Add("HasGlx13");
            return R().glx13;
        };
        api.ChooseConfig = [](platform::XDisplay*) -> platform::GlxConfig {
            Add("ChooseConfig");
            return R().hasConfig ? reinterpret_cast<platform::GlxConfig>(uintptr_t(0xC0F)) : nullptr;
        };
        api.WindowHasConfigVisual = [](platform::XDisplay*, platform::GlxConfig, platform::XId window) {
            Add("WindowHasConfigVisual", window);
            return R().windowHasVisual;
        };
        api.CreateHiddenWindow = [](platform::XDisplay*, platform::GlxConfig,
                                    platform::XId& colormap) -> platform::XId {
            Add("CreateHiddenWindow");
            // Cleared before the failure check, so a failed creation leaves no stale colormap with
            // the caller.
            colormap = 0;
            if (R().failHiddenWindow)
                return 0;
            // The colormap takes its handle first: on a fresh recorder it gets 0x100 and the
            // window 0x101.
            colormap = NewHandle();
            ++R().windowsLive;
            return NewHandle();
        };
        api.DestroyHiddenWindow = [](platform::XDisplay*, platform::XId window, platform::XId) {
            Add("DestroyHiddenWindow", window);
            // Destroying 0 is recorded but not counted, matching a failed creation, which returns
            // 0 without raising the count.
            if (window != 0)
                --R().windowsLive;
        };
        api.CreateGlxWindow = [](platform::XDisplay*, platform::GlxConfig, platform::XId window) -> platform::XId {
            // Records the window passed in, not the GLX window returned.
            Add("CreateGlxWindow", window);
            if (R().failGlxWindow)
                return 0;
            ++R().windowsLive;
            return NewHandle();
        };
        api.DestroyGlxWindow = [](platform::XDisplay*, platform::XId drawable) {
            Add("DestroyGlxWindow", drawable);
            if (drawable != 0)
                --R().windowsLive;
        };
        api.CreateContext = [](platform::XDisplay*, platform::GlxConfig,
                               platform::GlxContext share) -> platform::GlxContext {
            // `b` is the context to share with, 0 for none; the new context's handle is not
            // recorded.
            Add("CreateContext", 0, reinterpret_cast<uintptr_t>(share));
            // The increment comes first and counts failed attempts too. With failContextCreation
            // 2, the first call succeeds, the second returns null and the third succeeds; with 0
            // nothing matches, since the count is at least 1.
            if (++R().contextsCreated == R().failContextCreation)
                return nullptr;
            ++R().contextsLive;
            return reinterpret_cast<platform::GlxContext>(NewHandle());
        };
        api.DestroyContext = [](platform::XDisplay*, platform::GlxContext context) {
            Add("DestroyContext", 0, reinterpret_cast<uintptr_t>(context));
            if (context != nullptr)
                --R().contextsLive;
        };
        api.MakeCurrent = [](platform::XDisplay* display, platform::XId drawable, platform::GlxContext context) {
            Add("MakeCurrent", drawable, reinterpret_cast<uintptr_t>(context));
            // The test for 0 keeps a release, which passes no drawable, from matching the unset
            // script value. A failure returns before `current` is touched, so the previous pair
            // stays current.
            if (drawable != 0 && drawable == R().failMakeCurrentOn)
                return false;
            // A null context means release: the pair becomes empty whatever drawable was passed.
            R().current =
                context == nullptr ? platform::GlxCurrent{} : platform::GlxCurrent{display, drawable, context};
            return true;
        };
        // Not recorded, so reading the current pair does not disturb call counts.
        api.GetCurrent = [] { return R().current; };
        api.SwapBuffers = [](platform::XDisplay*, platform::XId drawable) { Add("SwapBuffers", drawable); };
        api.InitExtensions = [] {
            // Logged under a name other than the table member's; search for "InitGlxExtensions",
            // which also keeps it apart from RecordingGl's "InitExtensions".
            Add("InitGlxExtensions");
            return R().extensionsResult;
        };
        api.IsSoftwareRenderer = [](platform::XDisplay*, platform::XId drawable, platform::GlxContext context) {
            Add("IsSoftwareRenderer", drawable, reinterpret_cast<uintptr_t>(context));
            return R().softwareRenderer;
        };
        api.TakeXErrorText = [](platform::XDisplay*) {
            std::string text;
            // Taking the text empties it, so a second call returns an empty string until the test
            // sets a new one.
            text.swap(R().errorText);
            return text;
        };
        api.HasCopySubBuffer = [](platform::XDisplay*) { return R().copySubBuffer; };
        api.CopySubBuffer = [](platform::XDisplay*, platform::XId drawable, int32_t x, int32_t y, int32_t width,
                               int32_t height) {
            Add("CopySubBuffer", drawable);
            // The rectangle goes to `copied` because Call has room for handles only. Both lists
            // grow together, so the n-th entry here belongs to the n-th CopySubBuffer call unless
            // the test clears one of them.
            R().copied.push_back(Copied{x, y, width, height});
        };
    }
};
