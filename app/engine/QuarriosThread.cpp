#include "app/engine/Quarrios.h"

int32_t DownloadThread::Run() {
    return 0;
}
