/*
 * Builds the program's table of GL, GLU and GLEW entry points. RealGlApi makes it on first use,
 * with do-nothing forms in the frame-buffer entries. InitExtensions, reached through the table
 * itself, runs GLEW and then replaces those entries in the same table, so holders of the reference
 * see the change but a copy taken earlier does not.
 */
#include "graphics/opengl/GlApi.h"

#include <GL/glew.h>
// glew.h brings <GL/glu.h> with it.

namespace {

// The frame-buffer entries before GLEW has loaded them: nothing is made, nothing is bound.
void NoGenFramebuffers(GLsizei count, GLuint* names)
{
    // Zeroed so that the caller does not go on with uninitialised names; GL never generates 0 as
    // an object name.
    for (GLsizei i = 0; i < count; ++i)
        names[i] = 0;
}
void NoDeleteFramebuffers(GLsizei, const GLuint*) {}
void NoBindFramebuffer(GLenum, GLuint) {}
void NoFramebufferTexture2D(GLenum, GLenum, GLenum, GLuint, GLint) {}
GLenum NoCheckFramebufferStatus(GLenum)
{
    // Differs from GL_FRAMEBUFFER_COMPLETE, so a caller's completeness test fails.
    return 0;
}
void NoDrawBuffers(GLsizei, const GLenum*) {}

bool framebufferObject = false;

// Declared ahead because MakeTable stores its address, while its body needs RealGlApi.
GLenum InitExtensions();

bool HasFramebufferObject()
{
    return framebufferObject;
}

GlApi MakeTable()
{
    // Value-initialised: an entry added to GlApi but not assigned below stays null, and calling it
    // would crash.
    GlApi t{};
    t.Begin = glBegin;
    t.End = glEnd;
    t.BindTexture = glBindTexture;
    t.BlendFunc = glBlendFunc;
    t.Clear = glClear;
    t.ClearColor = glClearColor;
    t.Color4ub = glColor4ub;
    t.ColorPointer = glColorPointer;
    t.DeleteTextures = glDeleteTextures;
    t.Disable = glDisable;
    t.DisableClientState = glDisableClientState;
    t.DrawArrays = glDrawArrays;
    t.Enable = glEnable;
    t.EnableClientState = glEnableClientState;
    t.Flush = glFlush;
    t.GenTextures = glGenTextures;
    t.GetError = glGetError;
    t.GetIntegerv = glGetIntegerv;
    t.GetString = glGetString;
    t.Hint = glHint;
    t.LineWidth = glLineWidth;
    t.LoadIdentity = glLoadIdentity;
    t.MatrixMode = glMatrixMode;
    t.Ortho = glOrtho;
    t.PixelStorei = glPixelStorei;
    t.ReadPixels = glReadPixels;
    t.Scissor = glScissor;
    t.TexCoord2f = glTexCoord2f;
    t.TexEnvf = glTexEnvf;
    t.TexImage2D = glTexImage2D;
    t.TexParameteri = glTexParameteri;
    t.Translatef = glTranslatef;
    t.Vertex2f = glVertex2f;
    t.Vertex2i = glVertex2i;
    t.VertexPointer = glVertexPointer;
    t.Viewport = glViewport;
    // GLEW's frame-buffer names are pointer variables that are null until glewInit has run, so
    // copying them here would store nulls.
    t.GenFramebuffers = NoGenFramebuffers;
    t.DeleteFramebuffers = NoDeleteFramebuffers;
    t.BindFramebuffer = NoBindFramebuffer;
    t.FramebufferTexture2D = NoFramebufferTexture2D;
    t.CheckFramebufferStatus = NoCheckFramebufferStatus;
    t.DrawBuffers = NoDrawBuffers;
    t.ErrorString = gluErrorString;
    t.NewTess = gluNewTess;
    t.DeleteTess = gluDeleteTess;
    t.TessCallback = gluTessCallback;
    t.TessProperty = gluTessProperty;
    t.TessBeginPolygon = gluTessBeginPolygon;
    t.TessBeginContour = gluTessBeginContour;
    t.TessVertex = gluTessVertex;
    t.TessEndContour = gluTessEndContour;
    t.TessEndPolygon = gluTessEndPolygon;
    t.InitExtensions = InitExtensions;
    t.HasFramebufferObject = HasFramebufferObject;
    return t;
}

GLenum InitExtensions()
{
    // Must be set before glewInit, which reads it while loading.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    // On failure the table and the flag stay as they were.
    if (result != GLEW_OK)
        return result;
    GlApi& t = RealGlApi();
    // GLEW's flag only says that the entry points loaded (glewExperimental loads them whatever
    // the driver advertises); the extension itself must be in the driver's list.
    framebufferObject = GLEW_ARB_framebuffer_object && glewGetExtension("GL_ARB_framebuffer_object") &&
                        glGenFramebuffers != nullptr && glDeleteFramebuffers != nullptr &&
                        glBindFramebuffer != nullptr && glFramebufferTexture2D != nullptr &&
                        glCheckFramebufferStatus != nullptr && glDrawBuffers != nullptr;
    // All six entries are replaced together or not at all, so real and do-nothing forms do not
    // mix.
    if (framebufferObject) {
        t.GenFramebuffers = glGenFramebuffers;
        t.DeleteFramebuffers = glDeleteFramebuffers;
        t.BindFramebuffer = glBindFramebuffer;
        t.FramebufferTexture2D = glFramebufferTexture2D;
        t.CheckFramebufferStatus = glCheckFramebufferStatus;
        t.DrawBuffers = glDrawBuffers;
    }
    return result;
}

}  // namespace

GlApi& RealGlApi()
{
    // Built once, on the first call, and returned as non-const because InitExtensions writes to
    // it.
    static GlApi table = MakeTable();
    return table;
}
