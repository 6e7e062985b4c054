// GLEW's GLX entry points, apart from the GLX layer: glxew.h replaces libGL's GLX functions by
// GLEW's pointers, which the layer must not use before this call.

#include "platform/GlxPlatform.h"

#include <GL/glxew.h>

namespace platform {

uint32_t InitGlxExtensions()
{
    return glxewInit();
}

}  // namespace platform
