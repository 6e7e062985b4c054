#pragma once
// The fixture of the OpenGL drawer's unit tests: a recording GL and GLX bound as the drawers'
// tables, a fake window, and a drawer that CreateContext and SelectOpenGLContext set up.

#include "graphics/opengl/OpenGLState.h"
#include "graphics/opengl/OpenGLTestHelpers.h"
#include "graphics/opengl/RecordingGl.h"
#include "graphics/opengl/RecordingGlx.h"
#include "graphics/opengl/YDrawerOpenGL.h"

#include <gtest/gtest.h>

class OpenGLDrawerTest : public ::testing::Test {
protected:
    static constexpr platform::XId WindowId = 0x42;
    RecordingGl gl;
    RecordingGlx glx;
    FakeDrawerWindow window;
    YDrawerOpenGL drawer;

    void SetUp() override { SetOpenGLApi(gl.api, glx.api); }
    void TearDown() override
    {
        drawer.ReleaseContext();
        YDrawerOpenGL::ReleaseOpenGL();
        SetRealOpenGLApi();
    }
    // Context made and selected: the limit and extensions are those scripted in gl.
    void Select()
    {
        ASSERT_TRUE(drawer.CreateContext(RecordingGlx::Display(), WindowId)) << drawer.lastError.ToUTF8StdString();
        drawer.SelectOpenGLContext(window);
    }
    // A frame begun; the calls recorded so far are dropped.
    void Frame(int32_t w = 200, int32_t h = 100)
    {
        ASSERT_TRUE(drawer.BeginPaint(w, h, 1.0, 1.0));
        gl.calls.clear();
    }
};
