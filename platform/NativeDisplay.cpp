/*
 * Defines the interface's destructor out of line, giving its vtable one home.
 */
#include "platform/NativeDisplay.h"

namespace platform {

NativeDisplay::~NativeDisplay() = default;

}  // namespace platform
