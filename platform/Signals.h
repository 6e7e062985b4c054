#pragma once
// Process-wide signal dispositions.

namespace platform {

// Ignores SIGPIPE for the whole process, so that writing to a socket or pipe whose reader has
// gone away fails with EPIPE instead of ending the process (TLS libraries write to sockets
// without MSG_NOSIGNAL). Idempotent and safe to call from any thread.
void IgnoreSigpipe();

}  // namespace platform
