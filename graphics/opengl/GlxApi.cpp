/*
 * Fills one process-wide table with the platform layer's GLX functions; GetOpenGLState installs it
 * on first use and SetRealOpenGLApi puts it back after a test table.
 */
#include "graphics/opengl/GlxApi.h"

GlxApi& RealGlxApi()
{
    // The initialisers are positional and must follow the field order of GlxApi. Swapping two
    // entries of the same signature, such as HasGlx13 and HasGlxCopySubBuffer, would still compile
    // and bind the wrong calls.
    static GlxApi table{platform::HasGlx13,
                        platform::ChooseGlxConfig,
                        platform::WindowHasConfigVisual,
                        platform::CreateHiddenGlxWindow,
                        platform::DestroyHiddenGlxWindow,
                        platform::CreateGlxWindow,
                        platform::DestroyGlxWindow,
                        platform::CreateGlxContext,
                        platform::DestroyGlxContext,
                        platform::MakeGlxCurrent,
                        platform::GetGlxCurrent,
                        platform::SwapGlxBuffers,
                        platform::InitGlxExtensions,
                        platform::IsSoftwareRenderer,
                        platform::TakeXErrorText,
                        platform::HasGlxCopySubBuffer,
                        platform::CopyGlxSubBuffer};
    return table;
}
