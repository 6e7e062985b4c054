#pragma once
// GlApi: the one table through which the OpenGL drawer makes every GL, GLU and GLEW call. The
// real binding (RealGlApi) calls libGL, libGLU and GLEW; the recording binding (RecordingGl.h)
// records the calls and answers queries from a script, so the drawer is tested without a
// display. The context operations (make current, swap) are the platform's, not this table's.
//
// Rules:
// - The entries use the GL types' own underlying types (GLenum = uint32_t, GLint = int32_t,
//   ...), so the real binding stores libGL's functions unconverted. Callers take the GL
//   constants from <GL/glew.h>.
// - The frame-buffer entries exist only after InitExtensions succeeded with a context current;
//   until then they are harmless forms that do nothing, generate no names and report an
//   incomplete frame buffer, and HasFramebufferObject answers false.
// - GUI thread only, with the drawer's context current, as every GL call.

#include <cstdint>

struct GLUtesselator;

struct GlApi {
    using Enum = uint32_t;
    using Int = int32_t;
    using Sizei = int32_t;
    using Uint = uint32_t;
    using Float = float;
    using Double = double;
    using Ubyte = uint8_t;
    using Bitfield = uint32_t;
    using TessCallbackFunction = void (*)();

    // OpenGL 1.1
    void (*Begin)(Enum mode);
    void (*End)();
    void (*BindTexture)(Enum target, Uint texture);
    void (*BlendFunc)(Enum source, Enum destination);
    void (*Clear)(Bitfield mask);
    void (*ClearColor)(Float red, Float green, Float blue, Float alpha);
    void (*Color4ub)(Ubyte red, Ubyte green, Ubyte blue, Ubyte alpha);
    void (*ColorPointer)(Int size, Enum type, Sizei stride, const void* pointer);
    void (*DeleteTextures)(Sizei count, const Uint* textures);
    void (*Disable)(Enum capability);
    void (*DisableClientState)(Enum array);
    void (*DrawArrays)(Enum mode, Int first, Sizei count);
    void (*Enable)(Enum capability);
    void (*EnableClientState)(Enum array);
    void (*Flush)();
    void (*GenTextures)(Sizei count, Uint* textures);
    Enum (*GetError)();
    void (*GetIntegerv)(Enum name, Int* values);
    const Ubyte* (*GetString)(Enum name);
    void (*Hint)(Enum target, Enum mode);
    void (*LineWidth)(Float width);
    void (*LoadIdentity)();
    void (*MatrixMode)(Enum mode);
    void (*Ortho)(Double left, Double right, Double bottom, Double top, Double zNear, Double zFar);
    void (*PixelStorei)(Enum name, Int value);
    void (*ReadPixels)(Int x, Int y, Sizei width, Sizei height, Enum format, Enum type, void* pixels);
    void (*Scissor)(Int x, Int y, Sizei width, Sizei height);
    void (*TexCoord2f)(Float s, Float t);
    void (*TexEnvf)(Enum target, Enum name, Float value);
    void (*TexImage2D)(Enum target, Int level, Int internalFormat, Sizei width, Sizei height, Int border, Enum format,
                       Enum type, const void* pixels);
    void (*TexParameteri)(Enum target, Enum name, Int value);
    void (*Translatef)(Float x, Float y, Float z);
    void (*Vertex2f)(Float x, Float y);
    void (*Vertex2i)(Int x, Int y);
    void (*VertexPointer)(Int size, Enum type, Sizei stride, const void* pointer);
    void (*Viewport)(Int x, Int y, Sizei width, Sizei height);

    // Frame-buffer objects (GL_ARB_framebuffer_object, through GLEW)
    void (*GenFramebuffers)(Sizei count, Uint* framebuffers);
    void (*DeleteFramebuffers)(Sizei count, const Uint* framebuffers);
    void (*BindFramebuffer)(Enum target, Uint framebuffer);
    void (*FramebufferTexture2D)(Enum target, Enum attachment, Enum textureTarget, Uint texture, Int level);
    Enum (*CheckFramebufferStatus)(Enum target);
    void (*DrawBuffers)(Sizei count, const Enum* buffers);

    // GLU: error texts and the polygon tessellator
    const Ubyte* (*ErrorString)(Enum error);
    GLUtesselator* (*NewTess)();
    void (*DeleteTess)(GLUtesselator* tess);
    void (*TessCallback)(GLUtesselator* tess, Enum which, TessCallbackFunction callback);
    void (*TessProperty)(GLUtesselator* tess, Enum which, Double value);
    void (*TessBeginPolygon)(GLUtesselator* tess, void* data);
    void (*TessBeginContour)(GLUtesselator* tess);
    void (*TessVertex)(GLUtesselator* tess, Double* location, void* data);
    void (*TessEndContour)(GLUtesselator* tess);
    void (*TessEndPolygon)(GLUtesselator* tess);

    // GLEW: loads the entry points of the current context (with experimental entry points on);
    // 0 on success, else GLEW's error code. Fills the frame-buffer entries on success.
    Enum (*InitExtensions)();
    bool (*HasFramebufferObject)();
};

// The binding to libGL, libGLU and GLEW. The same table for the whole program; InitExtensions
// changes its frame-buffer entries.
GlApi& RealGlApi();
