#pragma once
// Detached CMS signatures and SHA-256 digests through OpenSSL, on raw bytes.
//
// A setup is trusted through a small manifest beside it that a detached DER CMS SignedData
// signs; the manifest names the setup's SHA-256. This layer checks the signature and computes
// digests; reading the manifest's keys and comparing names is left to the caller.

#include <cstdint>
#include <string>

namespace platform {

struct SignatureCheck {
    // 0 when the signature is valid; otherwise OpenSSL's first error code (never 0).
    unsigned long error = 0;
    // The signer certificate's subject organisation (O) and country (C) as UTF-8; empty when
    // the subject lacks them or the signature is not valid.
    std::string organization;
    std::string country;
};

// Verifies a detached DER CMS SignedData over the exact bytes of data (no line-end
// translation) against the system's trust store plus, when trustAnchorFile is not empty, the
// PEM certificates of that file. Revocation is not checked. The signer certificate must carry
// the code-signing extended key usage (a certificate without any extended key usage is
// refused too); the chain's other purposes are not restricted.
SignatureCheck VerifyDetachedSignature(const std::string& data, const std::string& signatureDer,
                                       const std::string& trustAnchorFile);

// The SHA-256 digest (32 raw bytes) of everything in an open file, read from offset 0 with
// pread (the descriptor's own position is not used or moved). Returns 0 or errno.
int Sha256OfDescriptor(int fd, std::string& digest);
// The same for a file opened by path (links followed). Returns 0 or errno.
int Sha256OfFile(const std::string& path, std::string& digest);

}  // namespace platform
