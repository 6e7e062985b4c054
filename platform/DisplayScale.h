#pragma once
// The display's dots per inch and the scale factors made from them. The DPI is the "Xft.dpi"
// resource of the root window's RESOURCE_MANAGER text (the resource database that the desktop
// publishes); 96 DPI is scale 1. Nothing here fails.

#include <string_view>

namespace platform {

constexpr double DefaultDpi = 96.0;

// The value of the last "Xft.dpi" line of a resource text ("Xft.dpi:\t144"). DefaultDpi when
// there is none or its value is not a finite number above 0.
double ReadXftDpi(std::string_view resources);

// The system's scale: DPI / 96, never below 1.
double SystemScaleForDpi(double dpi);
// A window's scale: DPI / 96, without a lower bound.
double WindowScaleForDpi(double dpi);

}  // namespace platform
