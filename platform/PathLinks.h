#pragma once
// Finding symbolic links on the way below a folder, for content that must stay inside the
// folder it is extracted into, and the effective-user test that selects machine-wide folders.
// Every call returns 0 or an errno value; nothing throws.

#include <cstddef>
#include <string>

namespace platform {

// Walks the components of the relative path ('/' separates; empty and "." components are
// skipped) below the folder. The folder itself is opened following links; each component is
// looked at without following one, and entered from its parent's descriptor. Returns ELOOP with
// linkComponents = the number of components up to and including the first that is a symbolic
// link; 0 when none is (the walk ends at the first component that does not exist or is not a
// folder, since nothing below it exists yet); otherwise the errno of a failed open or status.
int FindLinkBelow(const std::string& folder, const std::string& relative, size_t& linkComponents);

// True when the process runs with the effective user id 0.
bool IsEffectiveRoot();

}  // namespace platform
