// The real binding without a context, and the recording binding's script and captures.

#include "graphics/opengl/RecordingGl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

TEST(RealGlApi, EveryEntryIsBoundAndFrameBuffersWaitForGlew)
{
    GlApi& gl = RealGlApi();
    // The table holds nothing but function pointers, so it can be copied out as an array of words;
    // a null word is an entry that MakeTable did not assign.
    static_assert(sizeof(GlApi) % sizeof(void (*)()) == 0);
    std::vector<uintptr_t> entries(sizeof(GlApi) / sizeof(uintptr_t));
    std::memcpy(entries.data(), &gl, sizeof(GlApi));
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_NE(entries[i], 0u) << "entry " << i;
    // No context is current: GLEW cannot load anything, and the frame-buffer entries stay
    // the harmless forms.
    EXPECT_NE(gl.InitExtensions(), 0u);
    EXPECT_FALSE(gl.HasFramebufferObject());
    // Starts at 99 so that the 0 expected below proves the call wrote to it.
    GLuint name = 99;
    gl.GenFramebuffers(1, &name);
    EXPECT_EQ(name, 0u);
    EXPECT_NE(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // GLU looks up error texts without needing a context.
    ASSERT_NE(gl.ErrorString(GL_INVALID_ENUM), nullptr);
    EXPECT_FALSE(std::string(reinterpret_cast<const char*>(gl.ErrorString(GL_INVALID_ENUM))).empty());
}

TEST(RecordingGl, AnswersFromItsScript)
{
    RecordingGl gl;
    // Errors are handed out in this order, one a call; once they are used up the answer is
    // GL_NO_ERROR.
    gl.errors = {GL_INVALID_ENUM, GL_OUT_OF_MEMORY};
    gl.integers[GL_MAX_TEXTURE_SIZE] = 2048;
    gl.framebufferStatus = GL_FRAMEBUFFER_UNSUPPORTED;
    EXPECT_EQ(gl.api.GetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(gl.api.GetError(), GLenum(GL_OUT_OF_MEMORY));
    EXPECT_EQ(gl.api.GetError(), GLenum(GL_NO_ERROR));
    GLint size = 0;
    gl.api.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    EXPECT_EQ(size, 2048);
    EXPECT_EQ(gl.api.CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_UNSUPPORTED));
    GLuint names[2] = {};
    gl.api.GenTextures(2, names);
    GLuint framebuffer = 0;
    gl.api.GenFramebuffers(1, &framebuffer);
    // Textures and frame buffers share one counter, so the frame buffer gets 3 after textures 1
    // and 2.
    EXPECT_EQ(names[0], 1u);
    EXPECT_EQ(names[1], 2u);
    EXPECT_EQ(framebuffer, 3u);
    gl.api.DeleteTextures(2, names);
    const auto deletes = gl.Of("DeleteTextures");
    ASSERT_EQ(deletes.size(), 1u);
    // The arguments are flattened: the count 2, then the names 1 and 2.
    EXPECT_EQ(deletes[0].args, (std::vector<double>{2, 1, 2}));
}

TEST(RecordingGl, DrawArraysCopiesTheArraysAtTheCall)
{
    RecordingGl gl;
    std::vector<float> vertices = {0, 0, 10, 0, 10, 5};
    // Three vertices of four colour bytes each.
    std::vector<uint8_t> colors(12, 7);
    gl.api.VertexPointer(2, GL_FLOAT, 0, vertices.data());
    gl.api.ColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
    gl.api.DrawArrays(GL_TRIANGLES, 0, 3);
    vertices.assign(6, -1.0f);  // a scratch array reused after the call
    gl.api.DrawArrays(GL_LINES, 1, 2);
    const auto draws = gl.Of("DrawArrays");
    ASSERT_EQ(draws.size(), 2u);
    // The old coordinates must survive the overwriting above, which shows that the arrays were
    // copied and not just their address.
    EXPECT_EQ(draws[0].floats, (std::vector<float>{0, 0, 10, 0, 10, 5}));
    EXPECT_EQ(draws[0].bytes.size(), 12u);
    EXPECT_EQ(draws[1].args, (std::vector<double>{GL_LINES, 1, 2}));
    // Two vertices of two floats are captured, with the values the array holds at this second
    // call.
    EXPECT_EQ(draws[1].floats, (std::vector<float>{-1, -1, -1, -1}));
}

TEST(RecordingGl, TexImageKeepsThePixelBytes)
{
    RecordingGl gl;
    const uint8_t rgba[2 * 1 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t alpha[3] = {9, 10, 11};
    gl.api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, rgba);
    gl.api.TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 3, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha);
    gl.api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    const auto uploads = gl.Of("TexImage2D");
    ASSERT_EQ(uploads.size(), 3u);
    // The captured length follows the format: 2 x 1 pixels of four bytes make 8, and the 3 alpha
    // pixels below make 3, without row padding.
    EXPECT_EQ(uploads[0].bytes, std::vector<uint8_t>(rgba, rgba + 8));
    EXPECT_EQ(uploads[1].bytes, std::vector<uint8_t>(alpha, alpha + 3));
    // A null pointer only reserves storage in GL, so there are no bytes to keep, but the arguments
    // are still recorded; index 3 is the width.
    EXPECT_TRUE(uploads[2].bytes.empty());
    EXPECT_EQ(uploads[2].args[3], 64);
}

namespace {

// Receives the vertices as a flat run of x, y pairs, six numbers a triangle.
struct Triangles {
    std::vector<double> xy;
};

// GLU passes back two pointers: the vertex data given to TessVertex, here the corner's
// coordinates, and the polygon data given to TessBeginPolygon, here the Triangles.
void TessVertex(void* vertex, void* polygon)
{
    const double* p = static_cast<const double*>(vertex);
    static_cast<Triangles*>(polygon)->xy.insert(static_cast<Triangles*>(polygon)->xy.end(), {p[0], p[1]});
}

}  // namespace

TEST(RecordingGl, TessellatesThroughGluWithoutAContext)
{
    // A concave L: its area, 3 of a 2 by 2 square, comes back as triangles.
    RecordingGl gl;
    // GLU takes three coordinates a vertex, so z is given as 0.
    double corners[6][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    Triangles out;
    GLUtesselator* tess = gl.api.NewTess();
    ASSERT_NE(tess, nullptr);
    gl.api.TessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // Edge flags force plain triangles (no fans or strips).
    gl.api.TessCallback(tess, GLU_TESS_EDGE_FLAG_DATA,
                        reinterpret_cast<GlApi::TessCallbackFunction>(+[](GLboolean, void*) {}));
    // The _DATA callbacks carry the polygon pointer as an extra argument; the function behind the
    // cast must have that signature, since the cast hides a mismatch from the compiler.
    gl.api.TessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<GlApi::TessCallbackFunction>(TessVertex));
    gl.api.TessBeginPolygon(tess, &out);
    gl.api.TessBeginContour(tess);
    // Taken by reference: GLU keeps the pointer until the polygon ends, and a loop copy would be
    // gone by then. The outline does not cross itself, so no combine callback is needed.
    for (auto& c : corners)
        gl.api.TessVertex(tess, c, c);
    gl.api.TessEndContour(tess);
    gl.api.TessEndPolygon(tess);
    gl.api.DeleteTess(tess);
    ASSERT_EQ(out.xy.size() % 6, 0u);
    double area = 0;
    for (size_t i = 0; i + 5 < out.xy.size(); i += 6) {
        const double* t = &out.xy[i];
        // Half the cross product of two edges: (0,0), (2,0), (2,1) gives |2 * 1 - 2 * 0| / 2 = 1.
        // The absolute value makes the winding irrelevant.
        area += std::abs((t[2] - t[0]) * (t[5] - t[1]) - (t[4] - t[0]) * (t[3] - t[1])) / 2;
    }
    EXPECT_DOUBLE_EQ(area, 3.0);
    // Counts the six corners sent through the table; the vertex callbacks go straight from GLU to
    // the test's function.
    EXPECT_EQ(gl.Count("TessVertex"), 6);
}
