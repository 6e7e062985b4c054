/*
 * Stands in for GL by filling a GlApi table with functions that append to a call list and answer
 * from public fields. A test binds `api`, sets the script fields, runs the drawer, and then reads
 * `calls` directly or through Of, Count and Names. The table entries are plain function pointers
 * without captures, so each one that needs the recorder finds it through Current(). Array pointers
 * are remembered when set and read only when DrawArrays comes, which is why vertex data must still
 * be alive at the draw.
 */
#pragma once
// RecordingGl: the recording binding of GlApi, a test double. Every call is recorded with its
// arguments in order; queries are answered from a script the test fills: the glGetError queue
// (GL_NO_ERROR once empty), the integers of glGetIntegerv (GL_MAX_TEXTURE_SIZE 4096 unless
// set), the frame-buffer status, the GLEW result and extension flag, and the names that
// glGenTextures and glGenFramebuffers hand out (counting up from 1). DrawArrays copies the
// vertices and colours the arrays point to at that moment, as GL would read them; TexImage2D
// copies the pixels it is given (RGBA, BGRA or RGB bytes, or single bytes for GL_ALPHA). The
// tessellator entries record their calls and run GLU's tessellator, which needs no context.
// Header only: the tests of graphics/opengl and of the window system use it.
//
//     RecordingGl gl;
//     gl.errors.push_back (GL_INVALID_ENUM);
//     drawer.SetApi (gl.api);
//     ...
//     EXPECT_EQ (gl.Count ("TexImage2D"), 1);
//
// One recorder is active at a time (the newest); the table's entries reach it through a
// process-wide pointer, so two recorders must not live at once. GUI thread only.

#include <GL/glew.h>

#include <cassert>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "graphics/opengl/GlApi.h"

class RecordingGl {
public:
    struct Call {
        // The GL or GLU name without its prefix. Tests and Primitives match this text, so a
        // changed spelling makes their searches come up empty instead of failing to compile.
        std::string name;
        // A double holds every 32-bit integer, enum and float exactly, so one type serves all
        // arguments and equality checks on them are sound.
        std::vector<double> args;    // the numeric arguments in order
        std::vector<float> floats;   // DrawArrays: the vertices (pairs) the vertex array held
        std::vector<uint8_t> bytes;  // DrawArrays: the colours (RGBA); TexImage2D: the pixels
    };

    // Whoever binds this table keeps its address, so the recorder must stay in place for as long
    // as the table is bound.
    GlApi api{};
    std::vector<Call> calls;
    std::deque<GLenum> errors;
    // A name missing from this map is answered with 0, so a test must add any other limit the code
    // under test depends on.
    std::map<GLenum, GLint> integers{{GL_MAX_TEXTURE_SIZE, 4096}};
    GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    // 0 is GLEW_OK; any other value plays a failed extension set-up.
    GLenum glewResult = 0;
    bool framebufferObject = true;
    // Textures and framebuffers draw from this one counter: two textures and then a framebuffer
    // get 1, 2 and 3. Deleted names are not handed out again, so a name identifies one object for
    // the whole recording.
    GLuint nextName = 1;
    std::string renderer = "recording";

    RecordingGl()
    {
        // A second recorder would take over the entries of the first, mixing both recordings, so
        // the earlier one must be gone by now.
        assert(Current() == nullptr);
        Current() = this;
        Bind();
    }
    // From here on the table entries have no recorder to reach. Rebind the real tables before this
    // runs, as OpenGLDrawerTest::TearDown does after releasing the drawer's objects.
    ~RecordingGl() { Current() = nullptr; }
    // A copy would not be the recorder that Current() names, yet its destructor would clear that
    // pointer and cut off the original.
    RecordingGl(const RecordingGl&) = delete;
    RecordingGl& operator=(const RecordingGl&) = delete;

    // The calls of one function, in order.
    std::vector<Call> Of(const std::string& name) const
    {
        // The result holds copies, so it stays valid after the test clears `calls` or records
        // more.
        std::vector<Call> found;
        for (const Call& c : calls)
            if (c.name == name)
                found.push_back(c);
        return found;
    }
    int Count(const std::string& name) const { return int(Of(name).size()); }
    // The names of the calls in order, for sequence checks.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& c : calls)
            names.push_back(c.name);
        return names;
    }

private:
    // What the last VertexPointer or ColorPointer call passed. The memory is borrowed from the
    // caller and not copied until DrawArrays.
    struct ArrayPointer {
        GLint size = 0;
        GLenum type = 0;
        GLsizei stride = 0;
        const void* pointer = nullptr;
    };
    ArrayPointer vertexArray, colorArray;

    // A static local of an inline member function is one object across all translation units, so
    // this header needs no source file to define the pointer. It is returned by reference so that
    // the constructor and destructor can assign it.
    static RecordingGl*& Current()
    {
        static RecordingGl* current = nullptr;
        return current;
    }
    static RecordingGl& R()
    {
        assert(Current() != nullptr);
        return *Current();
    }
    // Appends a call and returns it so that the entry can add array contents or generated names.
    // The reference points into `calls` and may dangle after the next Add, so finish with it
    // before recording anything else.
    template <class... Args>
    static Call& Add(const char* name, Args... args)
    {
        R().calls.push_back(Call{name, {double(args)...}, {}, {}});
        return R().calls.back();
    }
    static GLuint NewName() { return R().nextName++; }

    // Assumes one byte per channel; the pixel type is not consulted. Formats not listed, GL_ALPHA
    // among them, count as a single byte.
    static size_t BytesPerPixel(GLenum format)
    {
        switch (format) {
        case GL_RGBA:
        case GL_BGRA: return 4;
        case GL_RGB:
        case GL_BGR: return 3;
        default: return 1;
        }
    }

    // Each entry records first and then answers. The lambdas must stay free of captures, since
    // only such lambdas convert to the table's function pointers.
    void Bind()
    {
        api.Begin = [](GLenum mode) { Add("Begin", mode); };
        api.End = [] { Add("End"); };
        api.BindTexture = [](GLenum target, GLuint texture) { Add("BindTexture", target, texture); };
        api.BlendFunc = [](GLenum s, GLenum d) { Add("BlendFunc", s, d); };
        api.Clear = [](GLbitfield mask) { Add("Clear", mask); };
        api.ClearColor = [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Add("ClearColor", r, g, b, a); };
        api.Color4ub = [](GLubyte r, GLubyte g, GLubyte b, GLubyte a) { Add("Color4ub", r, g, b, a); };
        api.ColorPointer = [](GLint size, GLenum type, GLsizei stride, const void* pointer) {
            Add("ColorPointer", size, type, stride);
            R().colorArray = ArrayPointer{size, type, stride, pointer};
        };
        api.DeleteTextures = [](GLsizei count, const GLuint* names) {
            // The count comes first in `args` and the names follow: deleting textures 3 and 7
            // records {2, 3, 7}. The other calls that take a list of names or buffers use the same
            // layout.
            Call& c = Add("DeleteTextures", count);
            for (GLsizei i = 0; i < count; ++i)
                c.args.push_back(names[i]);
        };
        api.Disable = [](GLenum cap) { Add("Disable", cap); };
        api.DisableClientState = [](GLenum array) { Add("DisableClientState", array); };
        api.DrawArrays = [](GLenum mode, GLint first, GLsizei count) {
            Call& c = Add("DrawArrays", mode, first, count);
            const ArrayPointer& v = R().vertexArray;
            // Only tightly packed float pairs are understood: stride 0, or the equivalent 8 bytes.
            // With any other layout `floats` stays empty, though the call itself is recorded.
            if (v.pointer != nullptr && v.type == GL_FLOAT && v.size == 2 && (v.stride == 0 || v.stride == 8)) {
                const float* p = static_cast<const float*>(v.pointer);
                // Two floats per vertex: first 4 and count 3 copy floats 8 to 13. The array must
                // really hold first + count vertices.
                c.floats.assign(p + 2 * first, p + 2 * (first + count));
            }
            const ArrayPointer& k = R().colorArray;
            if (k.pointer != nullptr && k.type == GL_UNSIGNED_BYTE && k.size == 4 && (k.stride == 0 || k.stride == 4)) {
                const uint8_t* p = static_cast<const uint8_t*>(k.pointer);
                // Four bytes per vertex: first 4 and count 3 copy bytes 16 to 27.
                c.bytes.assign(p + 4 * first, p + 4 * (first + count));
            }
        };
        api.Enable = [](GLenum cap) { Add("Enable", cap); };
        api.EnableClientState = [](GLenum array) { Add("EnableClientState", array); };
        api.Flush = [] { Add("Flush"); };
        api.GenTextures = [](GLsizei count, GLuint* names) {
            Call& c = Add("GenTextures", count);
            for (GLsizei i = 0; i < count; ++i)
                c.args.push_back(names[i] = NewName());
        };
        api.GetError = []() -> GLenum {
            // Recorded even when the queue is empty, so draining two queued errors with
            // DrainGlErrors leaves three GetError calls: one for each error and one that finds
            // none.
            Add("GetError");
            auto& queue = R().errors;
            if (queue.empty())
                return GL_NO_ERROR;
            const GLenum e = queue.front();
            queue.pop_front();
            return e;
        };
        api.GetIntegerv = [](GLenum name, GLint* values) {
            Add("GetIntegerv", name);
            auto it = R().integers.find(name);
            // Only the first element is written, whatever the name.
            values[0] = it == R().integers.end() ? 0 : it->second;
        };
        api.GetString = [](GLenum name) -> const GLubyte* {
            Add("GetString", name);
            // The same text answers every name asked for. The pointer is into `renderer`, so it is
            // valid only until that string changes.
            return reinterpret_cast<const GLubyte*>(R().renderer.c_str());
        };
        api.Hint = [](GLenum target, GLenum mode) { Add("Hint", target, mode); };
        api.LineWidth = [](GLfloat width) { Add("LineWidth", width); };
        api.LoadIdentity = [] { Add("LoadIdentity"); };
        api.MatrixMode = [](GLenum mode) { Add("MatrixMode", mode); };
        api.Ortho = [](GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
            Add("Ortho", l, r, b, t, n, f);
        };
        api.PixelStorei = [](GLenum name, GLint value) { Add("PixelStorei", name, value); };
        api.ReadPixels = [](GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void*) {
            Add("ReadPixels", x, y, w, h, format, type);
        };
        api.Scissor = [](GLint x, GLint y, GLsizei w, GLsizei h) { Add("Scissor", x, y, w, h); };
        api.TexCoord2f = [](GLfloat s, GLfloat t) { Add("TexCoord2f", s, t); };
        api.TexEnvf = [](GLenum target, GLenum name, GLfloat value) { Add("TexEnvf", target, name, value); };
        api.TexImage2D = [](GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,
                            GLenum format, GLenum type, const void* pixels) {
            Call& c = Add("TexImage2D", target, level, internalFormat, w, h, border, format, type);
            if (pixels != nullptr && w > 0 && h > 0) {
                const uint8_t* p = static_cast<const uint8_t*>(pixels);
                // Rows are taken as tightly packed: a 3 by 2 GL_RGB image copies 18 bytes.
                // PixelStorei settings are recorded but not applied here.
                c.bytes.assign(p, p + size_t(w) * size_t(h) * BytesPerPixel(format));
            }
        };
        api.TexParameteri = [](GLenum target, GLenum name, GLint value) { Add("TexParameteri", target, name, value); };
        api.Translatef = [](GLfloat x, GLfloat y, GLfloat z) { Add("Translatef", x, y, z); };
        api.Vertex2f = [](GLfloat x, GLfloat y) { Add("Vertex2f", x, y); };
        api.Vertex2i = [](GLint x, GLint y) { Add("Vertex2i", x, y); };
        api.VertexPointer = [](GLint size, GLenum type, GLsizei stride, const void* pointer) {
            Add("VertexPointer", size, type, stride);
            R().vertexArray = ArrayPointer{size, type, stride, pointer};
        };
        api.Viewport = [](GLint x, GLint y, GLsizei w, GLsizei h) { Add("Viewport", x, y, w, h); };

        api.GenFramebuffers = [](GLsizei count, GLuint* names) {
            Call& c = Add("GenFramebuffers", count);
            // The generated names are both returned to the caller and appended after the count, so
            // a test can tie later binds and deletions to this call.
            for (GLsizei i = 0; i < count; ++i)
                c.args.push_back(names[i] = NewName());
        };
        api.DeleteFramebuffers = [](GLsizei count, const GLuint* names) {
            Call& c = Add("DeleteFramebuffers", count);
            for (GLsizei i = 0; i < count; ++i)
                c.args.push_back(names[i]);
        };
        api.BindFramebuffer = [](GLenum target, GLuint name) { Add("BindFramebuffer", target, name); };
        api.FramebufferTexture2D = [](GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                      GLint level) {
            Add("FramebufferTexture2D", target, attachment, textureTarget, texture, level);
        };
        api.CheckFramebufferStatus = [](GLenum target) -> GLenum {
            Add("CheckFramebufferStatus", target);
            // The scripted status is returned whatever was attached, so a test can play an
            // incomplete framebuffer without building one.
            return R().framebufferStatus;
        };
        api.DrawBuffers = [](GLsizei count, const GLenum* buffers) {
            Call& c = Add("DrawBuffers", count);
            for (GLsizei i = 0; i < count; ++i)
                c.args.push_back(buffers[i]);
        };

        api.ErrorString = [](GLenum error) -> const GLubyte* {
            Add("ErrorString", error);
            return reinterpret_cast<const GLubyte*>("recorded GL error");
        };
        // The tessellator is GLU's own (it needs no context), recorded on the way.
        api.NewTess = []() -> GLUtesselator* {
            Add("NewTess");
            return gluNewTess();
        };
        api.DeleteTess = [](GLUtesselator* t) {
            Add("DeleteTess");
            gluDeleteTess(t);
        };
        api.TessCallback = [](GLUtesselator* t, GLenum which, GlApi::TessCallbackFunction callback) {
            // GLU gets the caller's own callback, so its output reaches the code under test just
            // as with the real table.
            Add("TessCallback", which);
            gluTessCallback(t, which, callback);
        };
        api.TessProperty = [](GLUtesselator* t, GLenum which, GLdouble value) {
            Add("TessProperty", which, value);
            gluTessProperty(t, which, value);
        };
        api.TessBeginPolygon = [](GLUtesselator* t, void* data) {
            Add("TessBeginPolygon");
            gluTessBeginPolygon(t, data);
        };
        api.TessBeginContour = [](GLUtesselator* t) {
            Add("TessBeginContour");
            gluTessBeginContour(t);
        };
        api.TessVertex = [](GLUtesselator* t, GLdouble* location, void* data) {
            // Only x and y are recorded; GLU gets the full location, whose z it also reads, so the
            // array needs three elements.
            Add("TessVertex", location[0], location[1]);
            gluTessVertex(t, location, data);
        };
        api.TessEndContour = [](GLUtesselator* t) {
            Add("TessEndContour");
            gluTessEndContour(t);
        };
        api.TessEndPolygon = [](GLUtesselator* t) {
            // Recorded before GLU runs, so any GL calls the tessellator's callbacks make through
            // this table appear after this entry.
            Add("TessEndPolygon");
            gluTessEndPolygon(t);
        };

        api.InitExtensions = []() -> GLenum {
            Add("InitExtensions");
            return R().glewResult;
        };
        // Answers from the script without recording, so asking leaves no trace in sequence checks.
        api.HasFramebufferObject = [] { return R().framebufferObject; };
    }
};
