#pragma once
// The process-wide state of the OpenGL drawers: the bindings in use, what was learned of the
// display (GLX checked, the chosen config), the hidden window with the shared context whose
// objects every window context shares, the texture limits, and the texture registry (the live
// texture objects and the names waiting for deletion).
//
// Rules:
// - GUI thread only, except the registry: texture objects are made and destroyed on any thread
//   under `registryLock`, which is re-entrant (the shutdown destroys textures while holding it).
// - Texture names are deleted in GL only by FlushDeletedTextures, with a context current.
// - The state lives for the whole program; YDrawerOpenGL::ReleaseOpenGL gives its GL objects
//   and window up, and the library stop (LibraryHook::OpenGLTextureLists) frees the registry's
//   memory.

#include "graphics/opengl/GlApi.h"
#include "graphics/opengl/GlxApi.h"

#include <cstdint>
#include <mutex>
#include <vector>

class YOpenGLTexture;

struct OpenGLState {
    GlApi* gl = nullptr;
    GlxApi* glx = nullptr;

    platform::XDisplay* checkedDisplay = nullptr;  // the display on which GLX 1.3 was found
    platform::GlxConfig config = nullptr;          // the config of every GL window and context
    platform::XDisplay* display = nullptr;         // the display of the hidden window
    platform::XId hiddenWindow = 0;
    platform::XId hiddenColormap = 0;
    platform::XId hiddenDrawable = 0;
    platform::GlxContext sharedContext = nullptr;

    int32_t maxTextureSize = INT32_MAX;
    bool nonPowerOfTwo = true;  // textures may have any size; off for good after a failed upload

    std::recursive_mutex registryLock;
    std::vector<YOpenGLTexture*> liveTextures;
    std::vector<uint32_t> deletionQueue;
};

// The one state; binds the real GL and GLX tables on first use.
OpenGLState& GetOpenGLState();

// Binds other tables (the recording ones in tests). Only while no shared context exists; what
// was learned through the old tables (the GLX check, the config, the texture limits) is
// forgotten.
void SetOpenGLApi(GlApi& gl, GlxApi& glx);
// The real tables again, likewise.
void SetRealOpenGLApi();

// Takes the GL errors left pending by earlier calls, before a call whose own error is read (an
// earlier drawing call's error would be taken for it). Bounded, for a binding that never runs dry.
void DrainGlErrors();

// Deletes the queued texture names in the current context: one glDeleteTextures per flush.
void FlushDeletedTextures();
