#pragma once
// GraphSource: the base of everything a graph editor (YGraphEditor) shows: an envelope, a layer of
// a shape or sample view, a marker, a play position. The editor owns the axes, the grid, the
// zoomers and the plot rectangle; a source paints itself into the plot, answers the mouse messages
// and cursor queries inside it, adds help text and documentation, keeps its own view state and
// lays itself out whenever the plot rectangle or the zoom window changes.
//
//     MySource source;                       // usable before it is added
//     editor->AddGraph(&source, GraphRange::Take);       // the editor takes its default range
//     ...                                    // deleting the source takes it out of the editor
//
// Ownership: the editor never owns a source. Whoever creates one deletes it; the destructor takes
// the source out of its editor (its overlay control goes with it, and so does everything the
// source lent the editor: its grids and paint lock). An editor destroyed first leaves its sources
// unattached (editor and overlay null).
//
// Layers: a source with OwnLayer added while the GUI draws in software gets a GraphSourceOverlay,
// a child control of the editor that paints only that source, so the source repaints without the
// axes and the grid.
//
// The virtual operations keep one order: the five of YPresetable after the destructor, then the
// graph interface. Threads: GUI thread only.

#include <cstdint>

#include "controls/YControl.h"
#include "controls/YPresetable.h"
#include "core/YArray.h"
#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/StyleVocabulary.h"

class GraphSource;
class YDrawer;
class YElement;
class YGraphEditor;
struct ControlMessage;
struct DocumentationContext;
struct StyleCursor;

// The bits of GraphSource::flags.
enum GraphSourceFlag : uint8_t {
    GraphEditable = 0x01,     // takes part in mouse handling and cursor queries (with Visible)
    GraphVisible = 0x02,      // painted, hit-tested and listed in the editor's help
    GraphOwnLayer = 0x04,     // asks for an overlay when added while the GUI draws in software
    GraphTopLayer = 0x08,     // painted in the editor's second pass
    GraphShowName = 0x10,     // the source paints its name as a label
    GraphFollowViewX = 0x20,  // the horizontal mapping follows the editor's horizontal zoom window
    GraphFollowViewY = 0x40,  // the vertical mapping follows the editor's vertical zoom window
    GraphDefaultFlags = 0x73,
};

// The child control of an editor that paints one source in its own layer: the drawer it is given
// is offset so that the source paints in editor coordinates, and reports the editor's size.
class GraphSourceOverlay : public YControl {
public:
    GraphSourceOverlay(YGraphEditor& editor, GraphSource& source);
    void Paint(YDrawer& drawer) override;

    GraphSource* source;
    YGraphEditor* editor;
};

class GraphSource : public YPresetable {
public:
    GraphSource() = default;
    GraphSource(const GraphSource&) = delete;
    GraphSource& operator=(const GraphSource&) = delete;

    // ===== the virtual operations, in their fixed order ===================================
    // Leaves the editor (see the header comment), then deletes an owned attachment.
    ~GraphSource() override;
    // NeedsUnpackedCaption, GetPresetCaption and SavePreset are YPresetable's; a plain source
    // loads nothing.
    bool LoadPreset(YElement& preset, YControl* window) override;
    // The colour the source paints in: the explicit colour (alpha times opacity, times the style
    // alpha) when its alpha is not 0, else the style colour colorIndex with its alpha times
    // opacity; never fully transparent (alpha at least 1).
    virtual void GetColor(YColor& out, YGraphEditor& editor, YDrawer& drawer);
    // The value ranges the editor takes when the source is added first with take-range: 0..1.
    virtual void GetDefaultRange(double& minX, double& maxX, double& minY, double& maxY);
    // Paints in editor coordinates; the editor calls it for Visible sources without an overlay.
    virtual void Paint(YGraphEditor& editor, YDrawer& drawer);
    // The pixels the source needs inside the plot.
    virtual void GetMinimalSize(int32_t& width, int32_t& height, YGraphEditor& editor);
    // A message as the editor received it (positions in the editor's window); non-zero: handled.
    virtual int32_t OnMessage(YGraphEditor& editor, ControlMessage& message);
    // The cursor for a point in editor coordinates, or StdCursor::Unset.
    virtual StdCursor GetCursorAt(YGraphEditor& editor, const YPoint& point, StyleCursor*& cursor);
    // Fills a help element as a control does ("controlname", "control", "controlitem" children).
    virtual void BuildHelpText(YElement& help, int32_t index);
    virtual void Reactivate(YGraphEditor& editor);
    // Adds the source's own windows to the generated documentation.
    virtual void Document(YGraphEditor& editor, DocumentationContext& context);
    // Recomputes what the source derives from the plot rectangle and the zoom window.
    virtual void UpdateLayout(YGraphEditor& editor);
    // The source's view state in its child of the editor's window state; true when written.
    virtual bool SaveState(YElement& state);
    virtual void LoadState(YElement& state);
    // ===== end of the fixed table ==========================================================

    bool Test(GraphSourceFlag flag) const { return (flags & flag) != 0; }
    void Set(GraphSourceFlag flag, bool on) { flags = on ? uint8_t(flags | flag) : uint8_t(flags & ~flag); }
    // Editable and Visible: the editor offers it messages and cursor queries.
    bool IsInteractive() const { return Test(GraphEditable) && Test(GraphVisible); }
    // Takes the object (owned: deleted with the source).
    void SetAttachment(YOwnedObject* object, bool owned);

    GraphSourceOverlay* overlay = nullptr;  // owned through the editor's children
    YGraphEditor* editor = nullptr;
    StyleColor colorIndex = StyleColor::Shape;
    YColor color = 0xFFFFFF;  // alpha 0: the style colour colorIndex
    float opacity = 1.0f;
    YString name;
    YOwnedObject* attachment = nullptr;
    bool ownsAttachment = false;
    uint8_t flags = GraphDefaultFlags;
};
