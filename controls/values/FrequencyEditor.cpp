/*
 * Builds a piano, a tuning button and two octave buttons around the text of a value entry window
 * and converts between frequencies and piano keys. The window's text is the only place the
 * frequency is kept: handlers read it when they need it and write a new text back. Opening the
 * panel or loading its state sets the piano from the text, while pressing a key sets the text from
 * the piano.
 */
#include "controls/values/FrequencyEditor.h"

#include <algorithm>
#include <cmath>

#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPiano.h"
#include "controls/standard/YValueButton.h"
#include "core/FloatConversion.h"
#include "text/NumberText.h"

namespace {

constexpr int32_t A4Key = 69;
constexpr int32_t HighestKey = 127;
constexpr int32_t WrittenDecimals = 4;
// The band in which a frequency editor is useful.
constexpr double AudibleLow = 20.0;
constexpr double AudibleHigh = 20000.0;

// The octave buttons keep their direction (-1 down, 1 up) in value cell 0.
YButton* AddOctaveButton(YControl& extension, YLayout& row, const char* face, intptr_t direction)
{
    auto* button =
        new YButton(&extension, YString(), MakeTextPainter(YString::FromLatin1(face), TextLayout::SingleLineCentered));
    // The direction travels in the pointer field as a plain integer and is never dereferenced;
    // OnOctaveButton looks only at its sign.
    button->GetTaggedData().Insert(0, HashSetValue{1, reinterpret_cast<void*>(direction), 0});
    row.AddControl(button);
    return button;
}

YLayout& LastLayout(YControl& control)
{
    // Needs at least one layout, and gives the intended row only directly after the call that
    // added it.
    return *control.GetLayouts()[control.GetLayouts().GetCount() - 1];
}

bool OverlapsAudibleBand(double low, double high)
{
    // Both comparisons are strict, so a range that ends exactly at 20 or starts exactly at 20000
    // does not count.
    return high > AudibleLow && low < AudibleHigh;
}

}  // namespace

YFrequencyEditorPanel::YFrequencyEditorPanel(ValueEntryWindow& entry)
    : YPanel(&entry.GetExtensionPanel(), YString("NoteToFrequency"), PanelFrame::None), window(entry),
      tuning(YValueBinding<double>(StandardTuning), LowestTuning, HighestTuning)
{
    piano = new YPiano(this, YString("Piano"), PianoKind::Zoomer);
    SetClientControl(piano);
    piano->OnChangeEvent.Connect(this, &YFrequencyEditorPanel::OnPianoKey);
    // The key is derived from the typed text, so it is kept out of the saved state.
    piano->SetFlag(ControlFlag::enablesavestate, false);
    ChooseKeyFromText();

    YControl& extension = entry.GetExtensionPanel();
    (new YSideLayout(&extension, SideTop))->AddControl(this);
    new YSideLayout(&extension, SideTop);
    // Borrowed because the tuning is a member of this panel and the button must not delete it.
    tuningButton = new YValueButton(&extension, YString("Tuning"), &tuning, DescriptorOwnership::Borrowed);
    tuningButton->DestroyedEvent.Connect(this, &YFrequencyEditorPanel::OnTuningButtonDestroyed);
    AddLabeledControl(extension, YString("Tuning"), *tuningButton);
    // Taken right after the labelled control is added, so that the octave buttons join the tuning
    // button's row.
    YLayout& row = LastLayout(extension);
    AddOctaveButton(extension, row, "Octave down", -1)
        ->ClickEvent.Connect(this, &YFrequencyEditorPanel::OnOctaveButton);
    AddOctaveButton(extension, row, "Octave up", 1)->ClickEvent.Connect(this, &YFrequencyEditorPanel::OnOctaveButton);
    window.RepaintWindow();
}

YFrequencyEditorPanel::~YFrequencyEditorPanel()
{
    // Either side may go first. If the button did, its destroyed event has already cleared the
    // pointer; if not, it must let go of the tuning before that member dies.
    if (tuningButton != nullptr)
        tuningButton->SetValueDescriptor(nullptr, DescriptorOwnership::Borrowed);
}

void YFrequencyEditorPanel::OnTuningButtonDestroyed(ControlEventArgs&)
{
    tuningButton = nullptr;
}

void YFrequencyEditorPanel::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    ChooseKeyFromText();
}

double YFrequencyEditorPanel::ReadFrequency()
{
    const double hertz = ParseFrequency(window.GetText());
    // std::clamp would hand a NaN back unchanged, so it is caught first.
    if (std::isnan(hertz))
        return LowestFrequency;
    return std::clamp(hertz, LowestFrequency, HighestFrequency);
}

double YFrequencyEditorPanel::GetTuningFrequency() const
{
    const double a4 = tuning.GetValue();
    return std::isfinite(a4) && a4 > 0.0 ? a4 : StandardTuning;
}

int32_t YFrequencyEditorPanel::KeyOfFrequency(double hertz, double a4)
{
    // The negated test also catches a NaN, and it keeps zero and negative values away from the
    // logarithm.
    if (!(hertz >= 1.0))
        return 0;
    // Twelve keys make an octave: at a tuning of 440, 880 Hz gives 12 * 1 + 69 = 81. Rounding
    // comes before the limit to 0..127.
    const double note = 12.0 * std::log2(hertz / a4) + double(A4Key);
    return std::clamp(TruncateToInt32(std::round(note)), 0, HighestKey);
}

void YFrequencyEditorPanel::ChooseKeyFromText()
{
    // This must not raise the selection event: OnPianoKey would replace a typed 450 with 440.0000,
    // the frequency of its nearest key.
    piano->SetCurrentKey(Int32Request::Value(KeyOfFrequency(ReadFrequency(), GetTuningFrequency())),
                         EnsureVisible::Yes);
}

void YFrequencyEditorPanel::WriteFrequency(double hertz)
{
    window.SetText(YString::FromDouble(hertz, WrittenDecimals));
}

void YFrequencyEditorPanel::OnPianoKey(ControlEventArgs&)
{
    const int32_t key = piano->GetCurrentKey();
    // The inverse of KeyOfFrequency: key 60 is nine keys below A4, so 440 * 2^(-9/12) gives
    // 261.6256.
    WriteFrequency(GetTuningFrequency() * std::exp2(double(key - A4Key) / 12.0));
}

void YFrequencyEditorPanel::OnOctaveButton(ControlEventArgs& args)
{
    auto* button = static_cast<YButton*>(args.sender);
    // A missing sender or cell counts as down, so the frequency is halved.
    const HashSetSlot* cell = button != nullptr ? button->GetTaggedData().Find(0) : nullptr;
    const bool up = cell != nullptr && reinterpret_cast<intptr_t>(cell->pointer) > 0;
    // The limit applies only when the text is read, so a doubled 15000 writes 30000.
    WriteFrequency(ReadFrequency() * (up ? 2.0 : 0.5));
}

YFrequencyEditorPanel* CreateFrequencyEditor(const YDoubleValue& value, ValueEntryWindow& window)
{
    if (!OverlapsAudibleBand(value.Min, value.Max))
        return nullptr;
    return new YFrequencyEditorPanel(window);
}

YFrequencyEditorPanel* CreateLogFrequencyEditor(const YDoubleValue& value, ValueEntryWindow& window)
{
    // The ends hold exponents, so 1 to 4 means 10 to 10000 Hz and gets an editor, while 0 to 1
    // stops at 10 Hz and does not.
    if (!OverlapsAudibleBand(std::pow(10.0, value.Min), std::pow(10.0, value.Max)))
        return nullptr;
    return new YFrequencyEditorPanel(window);
}
