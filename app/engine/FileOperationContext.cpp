#include "app/engine/FileOperationContext.h"

FileOperationContext::FileOperationContext() {
    CopyBuffer.Reserve(1048576);
}
