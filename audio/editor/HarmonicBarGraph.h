#pragma once
// HarmonicBarGraph: the graph source that shows one value per harmonic as a bar and lets the
// user draw the values with the mouse; the signal generator editor shows the levels and the
// phases of its harmonics with two of them (HarmonicGraphSet).
//
//     graph.values = generator.EditedHarmonics.Magnitudes;   // not owned
//     graph.count = &generator.Count;                        // not owned
//     graph.changed.Connect(owner, &Owner::OnBarChanged);    // after every change, bar index in pointIndex
//     editor->AddGraph(&graph, GraphRange::Take);
//
// Drawing: bar k fills its share of the horizontal zoom window, from `reference` to its value.
// The octave bars (harmonics 1, 2, 4, 8 ...: k < 2 or k + 1 a power of two) get a highlighted
// column and a label turned by 90 degrees ("Fundamental", "+1 oct", "+2 oct" ...), kept in a
// cache per bar and rendered again only when the text changes. With less than one pixel per bar
// nothing is drawn.
//
// Editing: a left drag sets every bar it crosses to the value under the pointer; with Ctrl held
// it moves the bar where it started by 0.001 of the range per pixel upwards, the pointer held in
// place (not for touch or in tablet mode). A right click resets the bar to `reference` or opens
// the menu of "Default value" and "Help"; Ctrl alone and the "RightClickDefault" setting swap
// the two, and with the reset in effect a right drag resets every bar it crosses.
//
// Pointers: the message's pointer number picks the state, 0 or less being the mouse; numbers of
// 16 and above are not handled. GUI thread only; the values are written without a lock, the
// owner's change handler applies them.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/YEvent.h"
#include "core/YString.h"
#include "dsp/envelope/YEnvelope.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphs/editor/GraphGrid.h"
#include "graphs/editor/MappedGraphSource.h"

struct PopupChoiceArgs;

// A label of a bar: the mask and the text it shows.
class BarLabelMask : public YAlphaMask {
public:
    YString text;
};

class HarmonicBarGraph : public MappedGraphSource {
public:
    static constexpr int32_t PointerCount = 16;
    // The entries of the bar menu.
    static constexpr int64_t DefaultValueCommand = 1;
    static constexpr int64_t HelpCommand = 2;

    ~HarmonicBarGraph() override;

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    int32_t OnMessage(YGraphEditor& editor, ControlMessage& message) override;
    // "arrow" while no button of the mouse is down, else "pen", or "hollow" with Ctrl held.
    StdCursor GetCursorAt(YGraphEditor& editor, const YPoint& point, StyleCursor*& cursor) override;

    void ShowMenu(YGraphEditor& editor, int32_t bar);
    void OnMenuCommand(PopupChoiceArgs& args);

    // The arrays hold the generator's 256 harmonics at most.
    static constexpr int32_t MaxBars = 256;

    // The bound bar count (at most MaxBars), or 0 when none is bound.
    int32_t BarCount() const { return count != nullptr && values != nullptr ? std::min(*count, MaxBars) : 0; }
    // The bar under a point in editor coordinates, or -1.
    int32_t BarAt(const YPoint& local) const;
    // The label of bar k: "Fundamental", "+1 oct" ... for the octave bars, empty for the others.
    static YString LabelOf(int32_t k);
    static bool IsOctaveBar(int32_t k) { return k < 2 || ((k + 1) & k) == 0; }

    struct PointerState {
        bool leftPressed = false;
        bool rightPressed = false;
        int32_t fineDragBar = -1;
    };

    float* values = nullptr;   // not owned
    int32_t* count = nullptr;  // not owned
    double minimum = 0;
    double maximum = 1;
    double reference = 0;
    StyleColor barColourIndex = StyleColor::Shape;
    StyleColor highlightColourIndex = StyleColor::Blue;
    uint8_t barAlpha = 220;
    std::unordered_map<int32_t, std::unique_ptr<BarLabelMask>> labelCache;
    PointerState pointerState[PointerCount];
    YPoint lastDragPoint;
    YEvent<EnvelopeChangeArgs> changed;  // envelope: this graph; pointIndex: the bar
    YGraphEditor* menuEditor = nullptr;
    int32_t menuBar = -1;

private:
    void SetBar(YGraphEditor& editor, int32_t bar, double value);
    int32_t OnLeftMove(YGraphEditor& editor, ControlMessage& message, PointerState& p, const YPoint& local,
                       int32_t pointer);
    int32_t OnRightButton(YGraphEditor& editor, ControlMessage& message, PointerState& p, const YPoint& local);
    void PaintLabel(YDrawer& drawer, int32_t k, const YRect& rect, YColor barColour);
};

// The editor's two bar graphs, the graph editors that show them (set by the Harmonics page) and
// the grid of harmonic numbers both share. Destroyed grid first, then the phases, then the
// levels.
struct HarmonicGraphSet {
    HarmonicBarGraph levelBars;
    HarmonicBarGraph phaseBars;
    YGraphEditor* magnitudesEditor = nullptr;  // not owned
    YGraphEditor* phasesEditor = nullptr;      // not owned
    GraphGrid harmonicsGrid;
};
