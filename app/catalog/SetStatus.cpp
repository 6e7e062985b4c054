// The status line of the manager: logged, and handed to the window through the progress record.

#include "app/catalog/QuarriosCatalog.h"
#include "core/Upward.h"
#include "core/YEvent.h"
#include "core/YLock.h"
#include "io/ProgressState.h"

void QuarriosCatalog::SetStatus(const YString& text, bool setProgress, double value)
{
    WriteToLog(YString("  info : ") + text);
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.StatusText = text;
        if (setProgress) {
            // The bar shows 0 to 1; anything else (NaN included) is brought into that range.
            if (!(value > 0))
                value = 0;
            else if (value > 1)
                value = 1;
            progress.ProgressValue = value;
        }
    }
    // The window's tick, which may idle, shows the text at once.
    NotifyEventWorkWaiting();
}
