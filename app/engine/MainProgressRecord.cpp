/*
 * Makes caption logging follow the silent-run flag, read at each call.
 */
#include "app/engine/MainProgressRecord.h"

#include "app/catalog/QuarriosCatalog.h"

MainProgressRecord::~MainProgressRecord() = default;

bool MainProgressRecord::LogsCaptions()
{
    return SilentRun;
}
