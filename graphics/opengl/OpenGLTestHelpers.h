/*
 * Gives drawer tests a window and a style whose answers are plain values, and turns a recorded GL
 * call list back into the primitives it drew. Primitives replays the calls in order, tracking
 * whether a glBegin is open and whether the colour array is on, and CountPrimitives filters that
 * result by mode. The recorder is only read, so the same calls can be examined repeatedly.
 */
#pragma once
// Test helpers of the OpenGL drawer: a window and a style to hand it, and the primitives a
// recording GL saw (immediate-mode runs and array draws alike). Tests only.

#include "graphics/drawing/DrawerStyle.h"
#include "graphics/drawing/DrawerWindow.h"
#include "graphics/opengl/RecordingGl.h"

#include <utility>
#include <vector>

// Lookups answer null or 0, except the inactive overlay colour, which is whatever the test put in
// `cover`.
class FakeCoverStyle : public DrawerStyle {
public:
    YColor cover = 0;
    YAlphaMask* GetStdIcon(StdIcon, YControl*, uint8_t) override { return nullptr; }
    YBitmap* GetStdBitmap(int32_t, YControl*, uint8_t) override { return nullptr; }
    YFont* GetFont(StyleFont, YControl*, uint8_t) override { return nullptr; }
    YColor GetColor(StyleColor, YControl*, uint8_t) override { return 0; }
    YColor GetInactiveOverlayColor(YControl*) override { return cover; }
    int32_t GetMetric(StyleMetric) override { return 0; }
};

class FakeDrawerWindow : public DrawerWindow {
public:
    bool active = true;
    bool noActivate = false;
    bool painted = false;
    bool dialog = false;
    bool pluginKeyboard = false;
    int32_t gpuMode = 1;
    // Not owned: a style set here must outlive its use through GetWindowStyle.
    DrawerStyle* style = nullptr;

    YControl* GetWindowControl() override { return nullptr; }
    bool IsActive() override { return active; }
    bool IsNoActivate() override { return noActivate; }
    bool IsPainted() override { return painted; }
    void SetPainted(bool p) override { painted = p; }
    bool HasOpenDialog() override { return dialog; }
    DrawerStyle* GetWindowStyle() override { return style; }
    bool IsPluginKeyboardInputEnabled() override { return pluginKeyboard; }
    int32_t GetGpuMode() override { return gpuMode; }
};

// One primitive: its GL mode and its vertices (x, y pairs), from glBegin .. glEnd or one
// glDrawArrays.
struct GlPrimitive {
    GLenum mode = 0;
    std::vector<std::pair<float, float>> vertices;
    std::vector<std::pair<float, float>> texCoords;
    std::vector<uint8_t> colors;  // array draws with the colour array: R, G, B, A per vertex
};

inline std::vector<GlPrimitive> Primitives(const RecordingGl& gl)
{
    std::vector<GlPrimitive> out;
    bool open = false;
    // Starts off, so an EnableClientState that was dropped when a test cleared `calls` is not
    // seen, and later draws get no colours.
    bool colorArray = false;
    for (const RecordingGl::Call& c : gl.calls) {
        if (c.name == "Begin") {
            out.push_back(GlPrimitive{GLenum(c.args[0]), {}, {}, {}});
            open = true;
        } else if (c.name == "End") {
            open = false;
        } else if (open && (c.name == "Vertex2f" || c.name == "Vertex2i")) {
            out.back().vertices.emplace_back(float(c.args[0]), float(c.args[1]));
        } else if (open && c.name == "TexCoord2f") {
            // One entry per TexCoord2f call, so indices match `vertices` only where each vertex
            // was given its own coordinate.
            out.back().texCoords.emplace_back(float(c.args[0]), float(c.args[1]));
        } else if (c.name == "EnableClientState" && c.args[0] == GL_COLOR_ARRAY) {
            colorArray = true;
        } else if (c.name == "DisableClientState" && c.args[0] == GL_COLOR_ARRAY) {
            colorArray = false;
        } else if (c.name == "DrawArrays") {
            GlPrimitive p{GLenum(c.args[0]), {}, {}, {}};
            // Floats {0, 0, 10, 5} give the vertices (0, 0) and (10, 5). When the recorder could
            // not read the vertex array the list is empty, and the primitive is still added
            // without vertices.
            for (size_t i = 0; i + 1 < c.floats.size(); i += 2)
                p.vertices.emplace_back(c.floats[i], c.floats[i + 1]);
            // The recorder copies colours whenever a usable colour pointer is set, even with the
            // array disabled; GL would ignore them then, so they are left out here.
            if (colorArray)
                p.colors = c.bytes;
            out.push_back(p);
        }
    }
    return out;
}

// Counts runs and array draws, not shapes: one GL_TRIANGLES run of six vertices counts as 1.
inline int CountPrimitives(const RecordingGl& gl, GLenum mode)
{
    int n = 0;
    for (const GlPrimitive& p : Primitives(gl))
        n += p.mode == mode ? 1 : 0;
    return n;
}
