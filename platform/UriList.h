#pragma once
// The files of a drop: the "text/uri-list" data that a drag source hands over, turned into the
// raw byte paths of local files (the caller decodes them with the path codec).
//
// Rules: lines end with CR LF (a bare LF is taken too); empty lines and lines starting with '#'
// are skipped. A "file:" URI (scheme in any case) whose host is empty or "localhost" gives its
// percent-decoded path; other URIs, and file URIs of other hosts, relative paths or paths that
// decode to a zero byte, are left out. A malformed escape ('%' not followed by two hexadecimal
// digits) ends the list there: the paths before it are kept. Nothing here throws.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Drop data above this size is refused whole.
constexpr size_t MaxUriListBytes = 1024 * 1024;

// The paths of the list in its order. False (paths empty) when the data is larger than
// MaxUriListBytes.
bool ParseUriList(std::string_view data, std::vector<std::string>& paths);

}  // namespace platform
