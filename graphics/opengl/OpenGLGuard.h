#pragma once
// The exception guard of every OpenGL drawing operation: a YException is dropped, any other
// exception is reported with the operation's label ("SYSTEM EXCEPTION! {0}"); either way the
// operation ends at once. Private to graphics/opengl.

#include "core/YException.h"
#include "core/YString.h"

template <class Body>
inline void OpenGLGuard(const YString& label, Body&& body) noexcept
{
    try {
        body();
    } catch (const YException&) {
        // dropped: a drawing operation fails silently
    } catch (...) {
        ReportSystemException(label);
    }
}
