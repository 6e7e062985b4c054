/*
 * Sets up the copy buffer, whose reserved capacity becomes the block size when package entries are
 * copied, and routes waits through the bound clock.
 */
#include "app/engine/FileOperationContext.h"

#include "app/catalog/QuarriosCatalog.h"

FileOperationContext::FileOperationContext()
{
    CopyBuffer.Reserve(1048576);
}

void FileOperationContext::Wait(int64_t milliseconds) const
{
    if (Clock != nullptr) {
        Clock->SleepMilliseconds(milliseconds);
        return;
    }
    static const ManagerClock systemClock;
    systemClock.SleepMilliseconds(milliseconds);
}
