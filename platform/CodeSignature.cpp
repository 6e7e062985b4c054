// Detached CMS signature checks and SHA-256 digests with OpenSSL.

#include "platform/CodeSignature.h"

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace platform {

namespace {

struct BioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};
struct CmsFree {
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
struct StoreFree {
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
};
struct SignersFree {
    void operator()(STACK_OF(X509) * p) const { sk_X509_free(p); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};

// The first queued error, or a general verification failure when OpenSSL queued none, so that
// a refusal never reads as 0 (which callers keep for a digest mismatch).
unsigned long TakeError()
{
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    return code != 0 ? code : ERR_PACK(ERR_LIB_CMS, 0, CMS_R_VERIFICATION_FAILURE);
}

// Real code-signing certificates carry codeSigning as their only extended key usage, which the
// S/MIME purpose that CMS_verify applies by default refuses; the store therefore allows any
// purpose and the signer (depth 0) is required here to name codeSigning explicitly. A
// certificate without the extension would otherwise count as good for every usage.
int RequireCodeSigning(int ok, X509_STORE_CTX* context)
{
    if (!ok || X509_STORE_CTX_get_error_depth(context) != 0)
        return ok;
    X509* certificate = X509_STORE_CTX_get_current_cert(context);
    if (certificate == nullptr)
        return ok;
    const bool hasUsage = (X509_get_extension_flags(certificate) & EXFLAG_XKUSAGE) != 0;
    if (!hasUsage || (X509_get_extended_key_usage(certificate) & XKU_CODE_SIGN) == 0) {
        X509_STORE_CTX_set_error(context, X509_V_ERR_INVALID_PURPOSE);
        return 0;
    }
    return ok;
}

std::string SubjectEntry(X509* certificate, int nid)
{
    X509_NAME* name = X509_get_subject_name(certificate);
    if (name == nullptr)
        return std::string();
    int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return std::string();
    ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    unsigned char* utf8 = nullptr;
    int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length < 0)
        return std::string();
    std::string text(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
    OPENSSL_free(utf8);
    return text;
}

}  // namespace

SignatureCheck VerifyDetachedSignature(const std::string& data, const std::string& signatureDer,
                                       const std::string& trustAnchorFile)
{
    SignatureCheck result;
    ERR_clear_error();

    std::unique_ptr<BIO, BioFree> signatureBio(
        BIO_new_mem_buf(signatureDer.data(), static_cast<int>(signatureDer.size())));
    std::unique_ptr<BIO, BioFree> dataBio(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
    if (!signatureBio || !dataBio || signatureDer.size() > 0x7fffffff || data.size() > 0x7fffffff) {
        result.error = TakeError();
        return result;
    }
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(d2i_CMS_bio(signatureBio.get(), nullptr));
    if (!cms) {
        result.error = TakeError();
        return result;
    }

    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    if (!store || X509_STORE_set_default_paths(store.get()) != 1 ||
        (!trustAnchorFile.empty() && X509_STORE_load_file(store.get(), trustAnchorFile.c_str()) != 1) ||
        X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY) != 1) {
        result.error = TakeError();
        return result;
    }
    X509_STORE_set_verify_cb(store.get(), RequireCodeSigning);
    // A missing system bundle leaves the default paths empty; that is not an error by itself,
    // but it must not stay in the queue to be mistaken for the reason of a later refusal.
    ERR_clear_error();

    if (CMS_verify(cms.get(), nullptr, store.get(), dataBio.get(), nullptr, CMS_BINARY) != 1) {
        result.error = TakeError();
        return result;
    }

    std::unique_ptr<STACK_OF(X509), SignersFree> signers(CMS_get0_signers(cms.get()));
    if (signers && sk_X509_num(signers.get()) > 0) {
        X509* signer = sk_X509_value(signers.get(), 0);
        result.organization = SubjectEntry(signer, NID_organizationName);
        result.country = SubjectEntry(signer, NID_countryName);
    }
    ERR_clear_error();
    return result;
}

int Sha256OfDescriptor(int fd, std::string& digest)
{
    digest.clear();
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        ERR_clear_error();
        return ENOMEM;
    }
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[65536]);
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buffer.get(), 65536, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        EVP_DigestUpdate(context.get(), buffer.get(), static_cast<size_t>(n));
        offset += n;
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), out, &length) != 1) {
        ERR_clear_error();
        return ENOMEM;
    }
    digest.assign(reinterpret_cast<const char*>(out), length);
    return 0;
}

int Sha256OfFile(const std::string& path, std::string& digest)
{
    digest.clear();
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    int error = Sha256OfDescriptor(fd, digest);
    ::close(fd);
    return error;
}

}  // namespace platform
