#include "controls/values/TimeEditor.h"

#include <cmath>

#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YSelector.h"
#include "gui/WindowSystem.h"

const char* const NoteLengthNames[NoteLengthCount] = {
    "1/128 T", "1/128",  "1/128 D", "1/64 T", "1/64",  "1/64 D", "1/32 T", "1/32",  "1/32 D", "1/16 T",
    "1/16",    "1/16 D", "1/8 T",   "1/8",    "1/8 D", "1/4 T",  "1/4",    "1/4 D", "1/2 T",  "1/2",
    "1/2 D",   "1 T",    "1",       "1 D",    "2 T",   "2",      "2 D",    "4 T",   "4",      "4 D",
    "8 T",     "8",      "8 D",     "16 T",   "16",    "16 D",   "32 T",   "32",    "32 D",
};

double GlobalTempo = 120.0;

namespace {

// The number of notes of each length in a whole note, one per three names.
constexpr double NoteLengthFactors[NoteLengthCount / 3] = {128, 64,  32,   16,    8,      4,      2,
                                                           1,   0.5, 0.25, 0.125, 0.0625, 0.03125};

constexpr int32_t WrittenDecimals = 4;
constexpr int32_t SyncColumns = 3;
constexpr int32_t TapMinimalWidth = 150;

uint32_t Now()
{
    YWindows* windows = GetGuiObject();
    return windows != nullptr ? windows->GetMillisecondClock() : 0;
}

}  // namespace

double NoteLengthMilliseconds(int32_t note, double tempo)
{
    if (!(tempo > 0.0) || !std::isfinite(tempo) || note < 0 || note >= NoteLengthCount)
        return std::nan("");
    double c = NoteLengthFactors[note / 3];
    if (note % 3 == 0)
        c *= 1.5;  // three triplets take the time of two plain notes
    else if (note % 3 == 2)
        c *= 2.0 / 3.0;  // a dotted note lasts one and a half
    // A whole note lasts four beats.
    return 240000.0 / (tempo * c);
}

YTimeEditorPanel::YTimeEditorPanel(ValueEntryWindow& entry)
    : YPanel(&entry.GetExtensionPanel(), YString("NoteToFrequency"), PanelFrame::None), window(entry),
      noteLength(NoteLengthNames, NoteLengthCount, QuarterNote)
{
    new YSideLayout(this, SideTop);
    selector =
        new YSelector(this, YString("Sync"), &noteLength, DescriptorOwnership::Borrowed, SelectorFill::FromDescriptor);
    selector->Columns = SyncColumns;
    selector->GridMode = true;
    AddLabeledControl(*this, YString("Sync"), *selector);
    selector->OnChangeEvent.Connect(this, &YTimeEditorPanel::OnSyncChanged);

    tapButton = new YButton(this, YString("Tap"), MakeTextPainter(YString("Tap"), TextLayout::SingleLineCentered));
    tapButton->SetLayoutRatio(LayoutAxis::X, 0);
    tapButton->SetMinClientSize(LayoutAxis::X, TapMinimalWidth);
    tapButton->SetFont(StyleFont::Large1);
    GetLayouts()[GetLayouts().GetCount() - 1]->AddControl(tapButton);
    tapButton->ClickEvent.Connect(this, &YTimeEditorPanel::OnTap);

    (new YSideLayout(&entry.GetExtensionPanel(), SideTop))->AddControl(this);
    window.RepaintWindow();
}

YTimeEditorPanel::~YTimeEditorPanel()
{
    // The selector borrows the note length, which goes with this object: the children go first.
    RemoveChildren(0);
}

void YTimeEditorPanel::OnSyncChanged(ControlEventArgs&)
{
    const double ms = NoteLengthMilliseconds(noteLength.GetValue(), GlobalTempo);
    if (std::isnan(ms))
        return;
    window.SetText(YString::FromDouble(ms, WrittenDecimals));
}

void YTimeEditorPanel::OnTap(ControlEventArgs&)
{
    Tap(Now());
}

void YTimeEditorPanel::Tap(uint32_t now)
{
    // The clock wraps at 32 bits and never runs back, so the unsigned difference is the time
    // since the previous tap.
    const uint32_t sincePrevious = now - lastTapTime;
    if (!tapping || sincePrevious > SeriesPause) {
        tapping = true;
        firstTapTime = now;
        lastTapTime = now;
        tapCount = 0;
        return;
    }
    lastTapTime = now;
    if (sincePrevious < BounceTime)
        return;
    ++tapCount;
    const uint32_t mean = (now - firstTapTime) / uint32_t(tapCount);
    window.SetText(YString::FromInteger(int64_t(mean)) + YString(" ms"));
}

YTimeEditorPanel* CreateTimeEditor(const YValueDescriptor&, ValueEntryWindow& window)
{
    return new YTimeEditorPanel(window);
}
