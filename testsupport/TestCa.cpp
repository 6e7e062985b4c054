/*
 * Builds two certificate authorities, the server certificates they issue and signers on demand,
 * and signs bytes as detached CMS. Key generation, certificate building and saving run in that
 * order for each identity, so what callers get is PEM text plus files with the same content.
 * Signing starts again from that PEM text and needs no TestCa. OpenSSL objects sit in owning
 * pointers and failures become exceptions, so an error part way releases what was made. The CA
 * keys and certificates stay in memory for the object's lifetime, because later signers are issued
 * from them.
 */
#include "testsupport/TestCa.h"

#include "testsupport/TestData.h"

#include <openssl/bn.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

// These deleters let a unique_ptr release OpenSSL objects with their own free functions, also when
// Fail throws half way through a function.
struct FreeKey {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct FreeCert {
    void operator()(X509* p) const { X509_free(p); }
};
struct FreeBio {
    void operator()(BIO* p) const { BIO_free(p); }
};
struct FreeBignum {
    void operator()(BIGNUM* p) const { BN_free(p); }
};
struct FreeCms {
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
struct FreeCertStack {
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, FreeKey>;
using CertPtr = std::unique_ptr<X509, FreeCert>;
using BioPtr = std::unique_ptr<BIO, FreeBio>;

// Reports the oldest queued OpenSSL error, usually the root cause, after the given text; with an
// empty queue the text stands alone.
[[noreturn]] void Fail(const std::string& what)
{
    std::string text = what;
    unsigned long code = ERR_get_error();
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    // The error queue belongs to the thread and outlives this call. Entries left in it would turn
    // up in the message of a later, unrelated failure.
    ERR_clear_error();
    throw std::runtime_error(text);
}

// Only for OpenSSL calls whose success value is exactly 1. X509_sign returns a length and
// pointer-returning calls return null on failure, so those are tested where they are called.
void Check(int ok, const char* what)
{
    if (ok != 1) {
        Fail(what);
    }
}

KeyPtr MakeKey(bool rsa)
{
    EVP_PKEY* key = rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    if (key == nullptr) {
        Fail("key generation failed");
    }
    return KeyPtr(key);
}

void AddName(X509_NAME* name, const char* field, const std::string& value)
{
    if (value.empty()) {
        return;
    }
    // The first -1 takes the length up to the terminating zero, the second appends the entry at
    // the end, and 0 starts a new name component. OpenSSL enforces the size limits of known
    // fields, so a country that is not two characters long ends in Fail.
    Check(X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.c_str()),
                                     -1, -1, 0),
          "X509_NAME_add_entry_by_txt");
}

// Makes the extension from OpenSSL's configuration syntax, such as "critical,CA:TRUE". The context
// supplies the certificates that "hash" and "keyid" are computed from, so the subject's public key
// must be set before this is called.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr) {
        Fail("X509V3_EXT_nconf_nid " + value);
    }
    // X509_add_ext stores a copy, so ext is freed here in either case, and before Check, which may
    // throw.
    int ok = X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    Check(ok, "X509_add_ext");
}

// Filled by position as {CommonName, Organization, Country}, so reordering the fields would
// silently swap names in the certificates. AddName leaves out an empty one.
struct Subject {
    std::string CommonName;
    std::string Organization;
    std::string Country;
};

// A version-3 certificate for key, signed by issuer (null: self-signed). extensions are
// (nid, value) in the order they are added; the subject key identifier comes first so that
// a self-signed certificate's authority key identifier can refer to it.
CertPtr MakeCertificate(EVP_PKEY* key, const Subject& subject, X509* issuerCert, EVP_PKEY* issuerKey,
                        const std::vector<std::pair<int, std::string>>& extensions, long notBeforeDays,
                        long notAfterDays)
{
    CertPtr cert(X509_new());
    if (!cert) {
        Fail("X509_new");
    }
    // X.509 versions count from zero: 2 means version 3, the one that allows extensions.
    Check(X509_set_version(cert.get(), 2), "X509_set_version");
    std::unique_ptr<BIGNUM, FreeBignum> serial(BN_new());
    // The top bit is forced to one, so the serial is a positive number from 2^63 to 2^64 - 1.
    // Random serials keep certificates of one CA apart without a counter.
    if (!serial || BN_rand(serial.get(), 64, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY) != 1 ||
        BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr) {
        Fail("serial number");
    }
    // The offsets are seconds from now: -1 day becomes -86400 and 30 days become 2592000.
    if (X509_gmtime_adj(X509_getm_notBefore(cert.get()), notBeforeDays * 86400L) == nullptr ||
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), notAfterDays * 86400L) == nullptr) {
        Fail("validity");
    }
    X509_NAME* name = X509_get_subject_name(cert.get());
    AddName(name, "C", subject.Country);
    AddName(name, "O", subject.Organization);
    AddName(name, "CN", subject.CommonName);
    // A self-signed certificate is its own issuer. Its subject name must therefore be complete
    // before it is copied as the issuer name below.
    X509* issuer = issuerCert != nullptr ? issuerCert : cert.get();
    Check(X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer)), "issuer name");
    Check(X509_set_pubkey(cert.get(), key), "X509_set_pubkey");
    AddExtension(cert.get(), issuer, NID_subject_key_identifier, "hash");
    AddExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
    for (const auto& [nid, value] : extensions) {
        AddExtension(cert.get(), issuer, nid, value);
    }
    // Signing comes last because the signature covers all fields and extensions set above. Success
    // is the signature's length, hence the test for <= 0.
    if (X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) <= 0) {
        Fail("X509_sign");
    }
    return cert;
}

// The memory still belongs to the BIO, so it is copied before the caller frees that. The explicit
// length keeps zero bytes, which DER output may contain.
std::string BioText(BIO* bio)
{
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(length));
}

std::string CertPem(X509* cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    // The condition groups as (bio && written == 1) ? 1 : 0, so a BIO that could not be made also
    // ends in Fail.
    Check(bio && PEM_write_bio_X509(bio.get(), cert) == 1 ? 1 : 0, "PEM_write_bio_X509");
    return BioText(bio.get());
}

std::string KeyPem(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    Check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1 ? 1 : 0,
          "PEM_write_bio_PrivateKey");
    return BioText(bio.get());
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test flushes the buffer, so a write that fails only then, as on a full
    // disk, is noticed too.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// The stem must be unique within the folder, since existing files of that name are overwritten.
CertificateFiles Save(const std::string& folder, const std::string& stem, X509* cert, EVP_PKEY* key)
{
    CertificateFiles files;
    files.CertPath = folder + "/" + stem + ".crt.pem";
    files.KeyPath = folder + "/" + stem + ".key.pem";
    files.CertPem = CertPem(cert);
    files.KeyPem = KeyPem(key);
    WriteText(files.CertPath, files.CertPem);
    WriteText(files.KeyPath, files.KeyPem);
    return files;
}

CertPtr ParseCert(const std::string& pem)
{
    // The BIO reads straight from pem without copying it, so pem has to outlive the parsing. Only
    // the first certificate in the text is read.
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    X509* cert = bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (cert == nullptr) {
        Fail("certificate PEM does not parse");
    }
    return CertPtr(cert);
}

KeyPtr ParseKey(const std::string& pem)
{
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (key == nullptr) {
        Fail("private key PEM does not parse");
    }
    return KeyPtr(key);
}

const std::vector<std::pair<int, std::string>> kCaExtensions = {
    {NID_basic_constraints, "critical,CA:TRUE"},
    {NID_key_usage, "critical,keyCertSign,cRLSign"},
};

std::vector<std::pair<int, std::string>> ServerExtensions(const std::string& names)
{
    return {
        {NID_basic_constraints, "critical,CA:FALSE"},
        {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
        {NID_ext_key_usage, "serverAuth"},
        {NID_subject_alt_name, names},
    };
}

}  // namespace

struct TestCa::State {
    // Declared first and so destroyed last, after the keys and certificates below.
    TempFolder Folder{"quarrio-ca-"};
    KeyPtr MainKey, OtherKey;
    CertPtr MainCert, OtherCert;
    CertificateFiles Main, Other, Server, OtherCaServer, OtherHostServer;
    // Lock and SignerCount are mutable because MakeSigner changes them through a const State. The
    // other members stay as the constructor left them, so they are read without the lock.
    mutable std::mutex Lock;
    mutable std::atomic<int> SignerCount{0};
};

// The language makes concurrent first calls wait for one construction. If the constructor throws,
// the next call tries again.
const TestCa& TestCa::Shared()
{
    // Destroyed at exit; a forked child that leaves through exit() keeps the folder, since
    // TempFolder removes it only in the process that made it.
    static const TestCa instance;
    return instance;
}

// Each CA must exist before the server certificates it signs. If a step throws, the destructor
// body does not run, but state_ is already complete and is destroyed with its folder.
TestCa::TestCa() : state_(std::make_unique<State>())
{
    State& s = *state_;
    const std::string& folder = s.Folder.Path();

    s.MainKey = MakeKey(false);
    s.MainCert = MakeCertificate(s.MainKey.get(), {"Quarrio Test CA", "Quarrio Tests", ""}, nullptr, nullptr,
                                 kCaExtensions, -1, 30);
    s.Main = Save(folder, "ca", s.MainCert.get(), s.MainKey.get());

    s.OtherKey = MakeKey(false);
    s.OtherCert = MakeCertificate(s.OtherKey.get(), {"Quarrio Other Test CA", "Quarrio Other Tests", ""}, nullptr,
                                  nullptr, kCaExtensions, -1, 30);
    s.Other = Save(folder, "other-ca", s.OtherCert.get(), s.OtherKey.get());

    const std::string localNames = "IP:127.0.0.1,DNS:localhost";
    // The server keys and certificates are local: once saved, only their PEM form is needed, as
    // they issue nothing.
    KeyPtr serverKey = MakeKey(false);
    CertPtr server = MakeCertificate(serverKey.get(), {"localhost", "Quarrio Tests", ""}, s.MainCert.get(),
                                     s.MainKey.get(), ServerExtensions(localNames), -1, 30);
    s.Server = Save(folder, "server", server.get(), serverKey.get());

    KeyPtr otherCaServerKey = MakeKey(false);
    CertPtr otherCaServer = MakeCertificate(otherCaServerKey.get(), {"localhost", "Quarrio Other Tests", ""},
                                            s.OtherCert.get(), s.OtherKey.get(), ServerExtensions(localNames), -1, 30);
    s.OtherCaServer = Save(folder, "other-ca-server", otherCaServer.get(), otherCaServerKey.get());

    KeyPtr otherHostKey = MakeKey(false);
    CertPtr otherHost = MakeCertificate(otherHostKey.get(), {OtherHostName, "Quarrio Tests", ""}, s.MainCert.get(),
                                        s.MainKey.get(), ServerExtensions(std::string("DNS:") + OtherHostName), -1, 30);
    s.OtherHostServer = Save(folder, "other-host-server", otherHost.get(), otherHostKey.get());
}

// Defined here because State is an incomplete type in the header and unique_ptr needs the full
// type to delete it.
TestCa::~TestCa() = default;

// The references returned by this and the following accessors point into state_ and are valid as
// long as the TestCa.
const std::string& TestCa::Folder() const
{
    return state_->Folder.Path();
}
const std::string& TestCa::CaFile() const
{
    return state_->Main.CertPath;
}
const CertificateFiles& TestCa::CaCertificate() const
{
    return state_->Main;
}
const std::string& TestCa::OtherCaFile() const
{
    return state_->Other.CertPath;
}
const CertificateFiles& TestCa::OtherCaCertificate() const
{
    return state_->Other;
}
const CertificateFiles& TestCa::Server() const
{
    return state_->Server;
}
const CertificateFiles& TestCa::OtherCaServer() const
{
    return state_->OtherCaServer;
}
const CertificateFiles& TestCa::OtherHostServer() const
{
    return state_->OtherHostServer;
}

CertificateFiles TestCa::MakeSigner(const SignerOptions& options) const
{
    const State& s = *state_;
    // Held to the end, so key generation, numbering and writing of parallel calls run one after
    // another.
    std::lock_guard<std::mutex> lock(s.Lock);
    bool main = options.IssuedBy == Issuer::Main;
    std::vector<std::pair<int, std::string>> extensions = {
        {NID_basic_constraints, "critical,CA:FALSE"},
        {NID_key_usage, "critical,digitalSignature"},
    };
    if (options.CodeSigning) {
        extensions.push_back({NID_ext_key_usage, "codeSigning"});
    }
    KeyPtr key = MakeKey(options.Rsa);
    // Certificate and key must come from the same CA; a mixed pair would name one issuer and carry
    // the other's signature.
    CertPtr cert =
        MakeCertificate(key.get(), {options.CommonName, options.Organization, options.Country},
                        main ? s.MainCert.get() : s.OtherCert.get(), main ? s.MainKey.get() : s.OtherKey.get(),
                        extensions, options.Expired ? -30 : -1, options.Expired ? -1 : 30);
    // Numbers start at 1, giving signer-1.crt.pem and signer-1.key.pem. A certificate that could
    // not be made uses up no number.
    int n = ++s.SignerCount;
    return Save(s.Folder.Path(), "signer-" + std::to_string(n), cert.get(), key.get());
}

std::string SignDetachedCms(const CertificateFiles& signer, std::string_view data, const CmsOptions& options)
{
    CertPtr cert = ParseCert(signer.CertPem);
    KeyPtr key = ParseKey(signer.KeyPem);
    // CMS_PARTIAL keeps the structure open, so that the signer and further certificates can be
    // added before CMS_final computes the signature.
    unsigned int flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL;
    if (!options.IncludeSignerCertificate) {
        flags |= CMS_NOCERTS;
    }
    std::unique_ptr<CMS_ContentInfo, FreeCms> cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
    if (!cms) {
        Fail("CMS_sign");
    }
    // CMS_sign got no signer above, so the digest can be chosen here. CMS_NOCERTS takes effect in
    // this call, which otherwise embeds the signer's certificate.
    if (CMS_add1_signer(cms.get(), cert.get(), key.get(), EVP_sha256(), flags) == nullptr) {
        Fail("CMS_add1_signer");
    }
    if (options.IncludeIssuerCertificate) {
        // Throws when IssuerCertPem is empty. CMS_add1_cert takes its own reference, so issuer may
        // be freed at the end of this block.
        CertPtr issuer = ParseCert(options.IssuerCertPem);
        Check(CMS_add1_cert(cms.get(), issuer.get()), "CMS_add1_cert");
    }
    BioPtr in(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
    if (!in) {
        Fail("BIO_new_mem_buf");
    }
    // The data is digested here. CMS_BINARY has to remain in the flags, or line ends would be
    // converted to CRLF before hashing and the signature would not match the given bytes.
    Check(CMS_final(cms.get(), in.get(), nullptr, flags & ~CMS_PARTIAL), "CMS_final");
    BioPtr out(BIO_new(BIO_s_mem()));
    Check(out && i2d_CMS_bio(out.get(), cms.get()) == 1 ? 1 : 0, "i2d_CMS_bio");
    return BioText(out.get());
}

// Parses and encodes the structure again instead of wrapping the bytes, so input that is not a CMS
// structure throws. No content is passed to the writer, since a detached signature holds none.
std::string DerToPemCms(std::string_view der)
{
    BioPtr in(BIO_new_mem_buf(der.data(), static_cast<int>(der.size())));
    std::unique_ptr<CMS_ContentInfo, FreeCms> cms(in ? d2i_CMS_bio(in.get(), nullptr) : nullptr);
    if (!cms) {
        Fail("d2i_CMS_bio");
    }
    BioPtr out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_CMS_stream(out.get(), cms.get(), nullptr, 0) != 1) {
        Fail("PEM_write_bio_CMS_stream");
    }
    return BioText(out.get());
}

}  // namespace testsupport
