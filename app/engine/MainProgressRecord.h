#pragma once
// The main window's progress record: it stands for the window's status label and progress bar
// (it has no progress window). The installers report to it from the download thread, which must
// never touch a control, so the record only stores what it is told; the window's timer takes
// the changes (TakeChanges) and shows them on the GUI thread. In a silent run, where no timer
// runs, each new caption is written to the application log instead.
//
//     record.SetTimedCaption(YString(u"Installing A..."), false);   // any thread
//     MainProgressRecord::Changes changes = record.TakeChanges();    // the tick
//     if (changes.captionChanged) view.SetStatusLabel(changes.caption);

#include "io/ProgressControls.h"

class MainProgressRecord : public SilentProgressControls {
public:
    MainProgressRecord() : SilentProgressControls(Controls::BarAndLabel) {}
    ~MainProgressRecord() override;

protected:
    bool LogsCaptions() override;
};
