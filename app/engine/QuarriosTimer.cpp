// The window's 100 ms tick: everything the download thread wants shown reaches the window here,
// on the GUI thread, through the flags and guarded fields it writes.

#include "app/catalog/QuarriosView.h"
#include "app/engine/EngineHooks.h"
#include "app/engine/MainProgressRecord.h"
#include "app/engine/Quarrios.h"
#include "core/YFormatter.h"
#include "io/ProgressState.h"

void Quarrios::OnTimer()
{
    // One box at a time: while one is open (a question of the user's, such as whether to close),
    // the worker's questions and the reports wait for its answer.
    if (!GetView().IsBoxOpen())
        ServeQuestionsAndReports();

    // The one-shot requests.
    QuarriosView& view = GetView();
    if (actionControlsPending.exchange(0))
        EnableActionControls(ActionControls::Enabled, offlineDataMode.load() != 0);
    const int32_t barRequest = progressBarEnableRequest.exchange(-1);
    if (barRequest >= 0)
        view.EnableProgressBar(barRequest == 1);
    if (repaintPending.exchange(0))
        view.Refresh();
    if (SelectTabRequest.exchange(0))
        view.SelectTab(1);
    if (offlineDataFinishedPending.exchange(0)) {
        view.SetOfflineButtonCaption(offlineButtonCaption);
        EnableActionControls(ActionControls::Enabled, true);
    }

    // What the installers reported to the window's progress record since the last tick.
    if (auto* record = dynamic_cast<MainProgressRecord*>(progressDisplay.get())) {
        const MainProgressRecord::Changes changes = record->TakeChanges();
        if (changes.captionChanged)
            view.SetStatusLabel(changes.caption);
        if (changes.barChanged) {
            view.SetProgressBarRange(changes.minimum, changes.maximum);
            view.SetProgressBarValue(changes.value);
        }
    }

    // The status row.
    UpdateProgressDisplay();
}

void Quarrios::ServeQuestionsAndReports()
{
    // A question of the worker: copied under the lock, shown without it, answered under it.
    if (questionRequest.exchange(0)) {
        std::array<YString, 5> texts;
        std::array<uint8_t, 2> flags{};
        uint32_t serial = 0;
        int32_t defaultAnswer = 1;
        {
            ScopedLock hold(dialogLock);
            texts = questionTexts;
            flags = questionFlags;
            serial = questionSerial;
            defaultAnswer = questionDefault;
        }
        auto answerWith = [&](int32_t answer) {
            {
                ScopedLock hold(dialogLock);
                questionAnswer = answer;
                answeredSerial = serial;
            }
            questionReady.exchange(1);
        };
        try {
            answerWith(ShowDialog(texts[0], flags[0] != 0, texts[1], texts[2], texts[3], flags[1] != 0, texts[4],
                                  defaultAnswer));
        } catch (...) {
            // A box that could not be shown must not leave the worker waiting: it takes its default.
            answerWith(defaultAnswer);
            throw;
        }
    }

    // A folder the worker needs the user to choose (the sample root).
    ServeSampleRootRequest();

    // The reports; each clears its own flag.
    if (finishReportPending.load())
        FinishPackageRun();
    if (offlineDataReportPending.load())
        ReportOfflineDataCreated(*this);
    if (failureReportPending.load())
        ShowInstallationFailed();
}

bool Quarrios::TickMayIdle() const
{
    return packageWorkBusy.load() == 0 && addonWorkBusy.load() == 0 && pluginJobMode.load() == 0 &&
           offlineDataMode.load() == 0 && !Installing.load() && TransferRunning.load() == 0 &&
           questionRequest.load() == 0 && sampleRootRequest.load() == 0;
}

void Quarrios::UpdateProgressDisplay()
{
    QuarriosView& view = GetView();
    // No repaint of the whole window: what the worker changed reaches the window through the
    // setters below, which repaint only a control whose value changed (a window at rest paints
    // nothing), and through the refresh requests of the tiles and the one-shot flags.
    // During an installation the installers' own texts (the progress record) stay on show.
    if (Installing.load())
        return;

    YString text;
    double value = 0;
    PackageItem* item = nullptr;
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        text = progress.StatusText;
        value = progress.ProgressValue;
        item = CurrentItem;
        const int64_t now = clock.NowMilliseconds();
        if (TransferRunning.load() && progress.TransferredBytes == StallBytes) {
            const int64_t quietFor = now - StallTime;
            if (quietFor >= 3000) {
                const YString stalled(u"Downloading {0}: no data received for {1} s, waiting for the connection...");
                text = YFormatter(stalled).Arg(progress.ItemName).Arg(quietFor / 1000).Result();
            }
        } else {
            StallBytes = progress.TransferredBytes;
            StallTime = now;
        }
    }
    // The view and the item's state are dealt with outside the progress lock, so that the tick
    // never holds it while taking another lock.
    view.SetStatusLabel(text);
    view.SetProgressBarRange(0, 1);
    view.SetProgressBarValue(value);
    if (item)
        item->StoreState();
}
