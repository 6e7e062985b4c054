#pragma once
// The frequency editor: what the hertz kinds add to the window in which a new frequency is
// typed. A piano keyboard writes the frequency of the key pressed into the window's text, a
// "Tuning" value button sets the frequency of A4 (key 69) that the keys use, and "Octave down"
// and "Octave up" halve or double the typed frequency. The editor only ever writes the window's
// text; the value itself changes when the user accepts the window.
//
//     void YFrequencyValue::AddEditorControls(ValueEntryWindow& window)
//     {
//         CreateFrequencyEditor(*this, window);   // null when the range is not audible
//     }
//
// Rules:
// - The editor is made only for a range that overlaps the audible band 20..20000 Hz (max above
//   20 and min below 20000; a logarithmic kind's ends are taken as 10^min and 10^max).
// - A typed text is read as its leading number (',' as the decimal point), times 1000 with
//   "kHz" in any case, limited to 0.00001..20000 Hz; a text with no number, or not a number,
//   reads as the lower limit. The texts written have 4 decimals and no unit (hertz).
// - The piano opens on the key nearest the typed frequency (halves away from zero) within
//   0..127, on key 0 below 1 Hz, without raising its selection event.
// - A tuning that is not a positive number (a damaged state) counts as 440 Hz.
//
// The panel is one of the window's controls and goes with it. GUI thread only.

#include <cstdint>

#include "controls/standard/YPanel.h"
#include "controls/values/UnitValues.h"
#include "controls/values/ValueEntryWindow.h"

class YPiano;
class YValueButton;

class YFrequencyEditorPanel : public YPanel {
public:
    // The tuning's range and default.
    static constexpr double LowestTuning = 400.0;
    static constexpr double HighestTuning = 480.0;
    static constexpr double StandardTuning = 440.0;
    // The limits of a typed frequency as the editor reads it.
    static constexpr double LowestFrequency = 0.00001;
    static constexpr double HighestFrequency = 20000.0;

    // The panel ("NoteToFrequency", frameless) with its piano in the window's extension panel,
    // the "Tuning" row and the octave buttons below it; the window is repainted.
    explicit YFrequencyEditorPanel(ValueEntryWindow& window);
    ~YFrequencyEditorPanel() override;

    // The control's state, then the piano's key chosen again from the typed frequency.
    void LoadWindowState(YElement& node) override;

    // The frequency typed in the window, read and limited as the rules say.
    double ReadFrequency();
    // The selection event of the piano: the frequency of its current key at the tuning.
    void OnPianoKey(ControlEventArgs& args);
    // The click event of either octave button: the typed frequency doubled when the button's
    // value cell 0 holds a number above 0, else halved.
    void OnOctaveButton(ControlEventArgs& args);

    // The tuning in use: the tuning value when it is a positive number, else 440 Hz.
    double GetTuningFrequency() const;
    // The piano key of a frequency at a tuning, as the rules say.
    static int32_t KeyOfFrequency(double hertz, double tuning);

    YPiano* GetPiano() const { return piano; }
    YFrequencyValue& GetTuning() { return tuning; }

private:
    void ChooseKeyFromText();
    void WriteFrequency(double hertz);
    void OnTuningButtonDestroyed(ControlEventArgs& args);

    ValueEntryWindow& window;
    YPiano* piano = nullptr;
    YFrequencyValue tuning;
    // The "Tuning" button borrows the tuning value; it stands beside the panel, so the panel
    // takes the value back from it when the panel goes first.
    YValueButton* tuningButton = nullptr;
};

// The editor of a hertz value (YFrequencyValue, YFrequencyLinearValue) in the window, or null
// when its range is not audible.
YFrequencyEditorPanel* CreateFrequencyEditor(const YDoubleValue& value, ValueEntryWindow& window);
// The same for a value holding the decimal logarithm of a frequency (YFrequencyLogValue).
YFrequencyEditorPanel* CreateLogFrequencyEditor(const YDoubleValue& value, ValueEntryWindow& window);
