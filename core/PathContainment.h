#pragma once
// Whether a path stays inside a folder once symbolic links are followed: the guard for paths
// built from outside data (package folders, MD5 lists, downloaded files).

#include "core/YString.h"

// True when path, with its existing part resolved through symbolic links (a missing rest taken
// as written, "." and ".." applied), lies strictly below folder resolved the same way. The
// folder itself is not inside. False when either cannot be resolved (empty, not encodable,
// unreadable component, a loop of links).
bool IsInsideFolder(const YString& folder, const YString& path);
