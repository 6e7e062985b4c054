#pragma once
// The time editor: what the time kinds add to the window in which a new time in milliseconds is
// typed. A "Sync" selector of note lengths writes the length of the chosen note at the global
// tempo into the window's text, and a "Tap" button writes the mean interval of the user's taps.
// The editor only ever writes the window's text; the value itself changes when the user accepts
// the window.
//
//     void YTimeMsValue::AddEditorControls(ValueEntryWindow& window)
//     {
//         CreateTimeEditor(*this, window);
//     }
//
// Rules:
// - A note's length is 240000 / (tempo × c) ms, c the number of such notes in a whole note
//   (× 1.5 for a triplet, × 2/3 for a dotted note), written with 4 decimals and no unit. A
//   tempo that is not a positive finite number writes nothing.
// - Taps read the window system's millisecond clock, with 32-bit wrap-around differences. The
//   first tap, and a tap more than 2000 ms after the previous one, begin a new series and write
//   nothing; a tap within 10 ms of the previous one is a bounce: it is not counted, writes
//   nothing and only moves the time of the previous tap. Every other tap writes the mean
//   interval of its series in whole milliseconds followed by " ms".
// - Opening the editor writes nothing; the selector starts at "1/4".
//
// The panel is one of the window's controls and goes with it. GUI thread only.

#include <cstdint>

#include "controls/standard/YPanel.h"
#include "controls/values/ValueEntryWindow.h"
#include "controls/values/YStringListValue.h"

class YButton;
class YSelector;

// The note lengths, value = position: for each length 1/128, 1/64 ... 1, 2 ... 32 the triplet
// ("1/4 T"), the plain note ("1/4") and the dotted note ("1/4 D").
constexpr int32_t NoteLengthCount = 39;
extern const char* const NoteLengthNames[NoteLengthCount];
// The position of "1/4".
constexpr int32_t QuarterNote = 16;

// The tempo in beats per minute that note lengths are measured at: 120. Nothing in the program
// changes it; tests do.
extern double GlobalTempo;

// The length in milliseconds of the note at the tempo; not a number for a tempo that is not a
// positive finite number or a note outside the list.
double NoteLengthMilliseconds(int32_t note, double tempo);

class YTimeEditorPanel : public YPanel {
public:
    // Taps further apart begin a new series; closer ones are bounces.
    static constexpr uint32_t SeriesPause = 2000;
    static constexpr uint32_t BounceTime = 10;

    // The panel ("NoteToFrequency", frameless) with the "Sync" row and the "Tap" button, in the
    // window's extension panel; the window is repainted.
    explicit YTimeEditorPanel(ValueEntryWindow& window);
    ~YTimeEditorPanel() override;

    // The on-change event of the "Sync" selector: the chosen note's length at the global tempo.
    void OnSyncChanged(ControlEventArgs& args);
    // The click event of the "Tap" button: one tap now.
    void OnTap(ControlEventArgs& args);
    // One tap at the time (milliseconds of the window system's clock).
    void Tap(uint32_t now);

    YStringListValue& GetNoteLength() { return noteLength; }
    YSelector* GetSelector() const { return selector; }
    YButton* GetTapButton() const { return tapButton; }

private:
    ValueEntryWindow& window;
    YStringListValue noteLength;
    YSelector* selector = nullptr;
    YButton* tapButton = nullptr;
    uint32_t lastTapTime = 0;
    uint32_t firstTapTime = 0;
    int32_t tapCount = 0;
    bool tapping = false;  // a series has begun
};

// The editor of a time value in the window.
YTimeEditorPanel* CreateTimeEditor(const YValueDescriptor& value, ValueEntryWindow& window);
