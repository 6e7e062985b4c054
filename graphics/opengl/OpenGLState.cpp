#include "graphics/opengl/OpenGLState.h"

#include "core/Upward.h"

#include <cassert>

namespace {

// The library stop frees the registry's memory; the objects themselves are gone by then.
void FreeTextureLists()
{
    OpenGLState& s = GetOpenGLState();
    std::lock_guard<std::recursive_mutex> guard(s.registryLock);
    std::vector<YOpenGLTexture*>().swap(s.liveTextures);
    std::vector<uint32_t>().swap(s.deletionQueue);
}

void Forget(OpenGLState& s)
{
    s.checkedDisplay = nullptr;
    s.config = nullptr;
    s.maxTextureSize = INT32_MAX;
    s.nonPowerOfTwo = true;
}

}  // namespace

OpenGLState& GetOpenGLState()
{
    // Never destroyed: the library's stop, which runs the texture-list hook, may come after the
    // static objects made later than the library state are gone.
    static OpenGLState& state = *new OpenGLState();
    static const bool hookBound = [] {
        state.gl = &RealGlApi();
        state.glx = &RealGlxApi();
        BindLibraryHook(LibraryHook::OpenGLTextureLists, FreeTextureLists);
        return true;
    }();
    (void)hookBound;
    return state;
}

void SetOpenGLApi(GlApi& gl, GlxApi& glx)
{
    OpenGLState& s = GetOpenGLState();
    assert(s.sharedContext == nullptr);
    s.gl = &gl;
    s.glx = &glx;
    Forget(s);
}

void SetRealOpenGLApi()
{
    SetOpenGLApi(RealGlApi(), RealGlxApi());
}

void DrainGlErrors()
{
    GlApi& gl = *GetOpenGLState().gl;
    for (int i = 0; i < 64 && gl.GetError() != 0; ++i) {
    }
}

void FlushDeletedTextures()
{
    OpenGLState& s = GetOpenGLState();
    std::lock_guard<std::recursive_mutex> guard(s.registryLock);
    if (s.deletionQueue.empty())
        return;
    s.gl->DeleteTextures(GlApi::Sizei(s.deletionQueue.size()), s.deletionQueue.data());
    s.deletionQueue.clear();
}
