#pragma once
// A throw-away public-key infrastructure for tests, made with OpenSSL when first used.
//
// Usage:
//
//     const testsupport::TestCa& ca = testsupport::TestCa::Shared();
//     setenv("QUARRIO_CA_FILE", ca.CaFile().c_str(), 1);      // trust the test CA only
//     ca.Server().CertPath / .KeyPath                           // 127.0.0.1 + localhost
//
//     // Installer signatures: a code-signing certificate with a chosen O and C, and a
//     // detached DER CMS SignedData over some bytes.
//     testsupport::CertificateFiles signer = ca.MakeSigner({.Organization = "Yostrel",
//                                                           .Country = "DE"});
//     std::string sig = testsupport::SignDetachedCms(signer, manifestBytes);
//
// What exists (all keys are EC P-256 unless a signer asks for RSA; SHA-256 signatures;
// valid from a day ago for 30 days):
// - the main CA ("Quarrio Test CA"): CaFile(), CaCertificate();
// - Server(): issued by the main CA for IP 127.0.0.1 and DNS localhost (server auth);
// - OtherHostServer(): issued by the main CA for DNS other.example only, so a client that
//   connects to 127.0.0.1 must refuse it for its host name;
// - an unrelated second CA ("Quarrio Other Test CA"): OtherCaFile(), OtherCaCertificate();
// - OtherCaServer(): issued by the second CA for 127.0.0.1 and localhost, so a client that
//   trusts only the main CA must refuse it;
// - MakeSigner(): code-signing certificates under either CA, made on demand.
//
// Every PEM file lives in Folder(), a fresh temporary folder (mode 0700) removed when the
// object is destroyed. Shared() is made once per process (thread-safe) and removed at exit;
// tests that need their own keys construct a TestCa of their own.
//
// Verifying: CMS_verify's default purpose (S/MIME signing) refuses a signer whose extended key
// usage is codeSigning only, as real code-signing certificates are. Set
// X509_STORE_set_purpose (store, X509_PURPOSE_ANY) and check XKU_CODE_SIGN yourself.
//
// Failures while making keys or certificates (which do not happen on a sound system) throw
// std::runtime_error with OpenSSL's error text.

#include <memory>
#include <string>
#include <string_view>

namespace testsupport {

// A certificate and its private key, as PEM files and as PEM text.
struct CertificateFiles {
    std::string CertPath;  // PEM certificate
    std::string KeyPath;   // PEM private key, unencrypted (PKCS#8)
    std::string CertPem;   // contents of CertPath
    std::string KeyPem;    // contents of KeyPath
};

// Which CA issues a certificate.
enum class Issuer { Main, Other };

// What a signer certificate made by MakeSigner holds.
struct SignerOptions {
    std::string Organization = "Yostrel";  // subject O; empty leaves O out
    std::string Country = "XX";            // subject C (two letters); empty leaves C out
    std::string CommonName = "Quarrio Test Signer";
    Issuer IssuedBy = Issuer::Main;
    bool CodeSigning = true;  // extended key usage codeSigning; false gives one without any EKU
    bool Rsa = false;         // RSA 2048 key instead of EC P-256
    bool Expired = false;     // validity ended yesterday (it began 30 days ago)
};

class TestCa {
public:
    // The process-wide instance, made on first use.
    static const TestCa& Shared();

    TestCa();   // makes both CAs and the three server certificates in a new temporary folder
    ~TestCa();  // removes the folder
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    const std::string& Folder() const;

    // PEM file of the main CA certificate: the value for QUARRIO_CA_FILE (and for the installer
    // trust-anchor setting).
    const std::string& CaFile() const;
    const CertificateFiles& CaCertificate() const;
    // PEM file of the unrelated second CA.
    const std::string& OtherCaFile() const;
    const CertificateFiles& OtherCaCertificate() const;

    const CertificateFiles& Server() const;           // main CA, 127.0.0.1 and localhost
    const CertificateFiles& OtherCaServer() const;    // second CA, 127.0.0.1 and localhost
    const CertificateFiles& OtherHostServer() const;  // main CA, other.example only
    static constexpr const char* OtherHostName = "other.example";

    // A new signer certificate with its key, written as two new PEM files in Folder().
    // Thread-safe.
    CertificateFiles MakeSigner(const SignerOptions& options = {}) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

struct CmsOptions {
    bool IncludeSignerCertificate = true;   // false: CMS_NOCERTS (the verifier must know it)
    bool IncludeIssuerCertificate = false;  // also embed the issuing CA certificate
    // PEM certificate of the issuer, used only with IncludeIssuerCertificate.
    std::string IssuerCertPem = {};
};

// A detached CMS (PKCS#7) SignedData over data, in DER, signed with SHA-256 by the given
// certificate and key (CMS_DETACHED | CMS_BINARY: the bytes are signed exactly as given).
// Throws std::runtime_error when the PEM texts do not parse or signing fails.
std::string SignDetachedCms(const CertificateFiles& signer, std::string_view data, const CmsOptions& options = {});

// The same signature in PEM form ("-----BEGIN CMS-----").
std::string DerToPemCms(std::string_view der);

}  // namespace testsupport
