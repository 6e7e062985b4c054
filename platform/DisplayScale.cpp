#include "platform/DisplayScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform {

namespace {

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

double ReadXftDpi(std::string_view resources)
{
    constexpr std::string_view name = "Xft.dpi";
    double dpi = DefaultDpi;
    while (!resources.empty()) {
        const size_t end = resources.find('\n');
        const std::string_view line = TrimBlanks(resources.substr(0, end));
        resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || TrimBlanks(line.substr(0, colon)) != name)
            continue;
        const std::string_view value = TrimBlanks(line.substr(colon + 1));
        double parsed = 0;
        const auto [next, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
        const bool whole = error == std::errc() && next == value.data() + value.size();
        dpi = whole && std::isfinite(parsed) && parsed > 0 ? parsed : DefaultDpi;
    }
    return dpi;
}

double SystemScaleForDpi(double dpi)
{
    return std::max(dpi / DefaultDpi, 1.0);
}

double WindowScaleForDpi(double dpi)
{
    return dpi / DefaultDpi;
}

}  // namespace platform
