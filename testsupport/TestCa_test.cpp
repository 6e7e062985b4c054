/*
 * Reads back through OpenSSL what TestCa and the TestData helpers produce, so that their output is
 * judged by an independent reader. Certificates go through Parse and VerifyAgainst, which accepts
 * a leaf against one CA file. Signatures go from MakeSigner through SignDetachedCms to Verify,
 * which parses the DER again and runs CMS_verify. Acceptances are paired with refusals, such as
 * the other CA or changed data, because a check that accepts everything would otherwise pass. The
 * tests take their certificates from TestCa::Shared(), apart from one that builds an instance of
 * its own to see it cleaned up.
 */
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

#include <gtest/gtest.h>

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <memory>

namespace {

using testsupport::CertificateFiles;
using testsupport::Issuer;
using testsupport::SignDetachedCms;
using testsupport::TestCa;

// Lets a unique_ptr release the certificate, so a failed ASSERT that leaves a test early still
// frees it.
struct FreeCert {
    void operator()(X509* p) const { X509_free(p); }
};
struct FreeStore {
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
};
using CertPtr = std::unique_ptr<X509, FreeCert>;
using StorePtr = std::unique_ptr<X509_STORE, FreeStore>;

CertPtr Parse(const std::string& pem)
{
    // The memory BIO reads the caller's bytes in place without copying them, so pem has to stay
    // unchanged until BIO_free.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    // Text that holds no readable certificate gives null here, and the caller then receives an
    // empty pointer.
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return CertPtr(cert);
}

StorePtr StoreWith(const std::string& caFile)
{
    StorePtr store(X509_STORE_new());
    // A failed load is recorded as a test failure but does not stop the test; the store then comes
    // back without the CA and verification against it fails too.
    EXPECT_EQ(X509_STORE_load_file(store.get(), caFile.c_str()), 1);
    return store;
}

// X509_V_OK or the verification error of cert against the CA file.
int VerifyAgainst(const CertificateFiles& cert, const std::string& caFile)
{
    CertPtr leaf = Parse(cert.CertPem);
    StorePtr store = StoreWith(caFile);
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    // No intermediate certificates are passed, so the leaf has to be issued directly by something
    // in the store. The context borrows both objects, which is why leaf and store are held in
    // locals that outlive it.
    X509_STORE_CTX_init(ctx, store.get(), leaf.get(), nullptr);
    // The error code belongs to the context and has to be read before the context is freed.
    int result = X509_verify_cert(ctx) == 1 ? X509_V_OK : X509_STORE_CTX_get_error(ctx);
    X509_STORE_CTX_free(ctx);
    return result;
}

std::string SubjectField(X509* cert, int nid)
{
    char buffer[256] = {};
    // The result is negative when the subject has no such field, so an absent field reads as an
    // empty string. Otherwise it is the length of the text copied into the buffer.
    int n = X509_NAME_get_text_by_NID(X509_get_subject_name(cert), nid, buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

TEST(TestCaTest, ServerCertificatesChainAndNames)
{
    const TestCa& ca = TestCa::Shared();
    // Two calls have to give the same object; comparing addresses shows that no second CA was
    // made.
    EXPECT_EQ(&ca, &TestCa::Shared());
    for (const std::string* path : {&ca.CaFile(), &ca.OtherCaFile(), &ca.Server().CertPath, &ca.Server().KeyPath,
                                    &ca.OtherCaServer().CertPath, &ca.OtherHostServer().CertPath}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(*path)) << *path;
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test. The added slash keeps a sibling folder whose name merely begins the
        // same way from matching.
        EXPECT_EQ(path->rfind(ca.Folder() + "/", 0), 0u) << *path;
    }
    EXPECT_EQ(testsupport::ReadFileBytes(ca.CaFile()), ca.CaCertificate().CertPem);

    EXPECT_EQ(VerifyAgainst(ca.Server(), ca.CaFile()), X509_V_OK);
    EXPECT_EQ(VerifyAgainst(ca.OtherHostServer(), ca.CaFile()), X509_V_OK);
    EXPECT_EQ(VerifyAgainst(ca.OtherCaServer(), ca.OtherCaFile()), X509_V_OK);
    // The two crossed checks show that the CAs are really distinct and that the acceptances above
    // depend on the store given.
    EXPECT_NE(VerifyAgainst(ca.OtherCaServer(), ca.CaFile()), X509_V_OK);
    EXPECT_NE(VerifyAgainst(ca.Server(), ca.OtherCaFile()), X509_V_OK);

    CertPtr server = Parse(ca.Server().CertPem);
    // The X509_check functions return 1 for a match, 0 for a mismatch and a negative value for an
    // error. Refusals are therefore tested as "not 1", and a match as exactly 1.
    EXPECT_EQ(X509_check_ip_asc(server.get(), "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_host(server.get(), "localhost", 0, 0, nullptr), 1);
    EXPECT_NE(X509_check_host(server.get(), TestCa::OtherHostName, 0, 0, nullptr), 1);
    CertPtr otherHost = Parse(ca.OtherHostServer().CertPem);
    EXPECT_NE(X509_check_ip_asc(otherHost.get(), "127.0.0.1", 0), 1);
    EXPECT_NE(X509_check_host(otherHost.get(), "localhost", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_host(otherHost.get(), TestCa::OtherHostName, 0, 0, nullptr), 1);
    // The result is a bit mask of usages, so the server bit is picked out rather than compared
    // with the whole value.
    EXPECT_TRUE(X509_get_extended_key_usage(server.get()) & XKU_SSL_SERVER);
}

TEST(TestCaTest, OwnInstanceHasItsOwnKeysAndRemovesItsFolder)
{
    // Declared outside the inner block because the path is still needed once the instance and its
    // strings are gone.
    std::string folder;
    {
        TestCa own;
        folder = own.Folder();
        EXPECT_NE(folder, TestCa::Shared().Folder());
        EXPECT_NE(own.CaCertificate().CertPem, TestCa::Shared().CaCertificate().CertPem);
        // Comparing the PEM text alone would not show that the keys differ, since a serial number
        // or date could change it; a leaf refused by the shared CA does.
        EXPECT_NE(VerifyAgainst(own.Server(), TestCa::Shared().CaFile()), X509_V_OK);
        EXPECT_TRUE(std::filesystem::exists(folder));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

struct FreeCms {
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
using CmsPtr = std::unique_ptr<CMS_ContentInfo, FreeCms>;

CmsPtr ParseDer(const std::string& der)
{
    // As in Parse, the BIO borrows the caller's bytes. Input that is not a CMS structure leaves
    // cms null, which Verify turns into false.
    BIO* bio = BIO_new_mem_buf(der.data(), static_cast<int>(der.size()));
    CMS_ContentInfo* cms = d2i_CMS_bio(bio, nullptr);
    BIO_free(bio);
    return CmsPtr(cms);
}

// CMS_verify of a detached signature over data, trusting caFile; extra certificates may be
// given for signatures made without them.
bool Verify(const std::string& der, const std::string& data, const std::string& caFile, X509* extra = nullptr)
{
    CmsPtr cms = ParseDer(der);
    if (!cms) {
        return false;
    }
    StorePtr store = StoreWith(caFile);
    // The default purpose (S/MIME signing) refuses a code-signing-only certificate; a verifier
    // of installer signatures checks the code-signing usage itself.
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
    BIO* content = BIO_new_mem_buf(data.data(), static_cast<int>(data.size()));
    // The stack holds the signer that the message itself may lack. It helps to find the signer's
    // certificate but adds no trust: the chain must still end in caFile.
    STACK_OF(X509)* certs = sk_X509_new_null();
    if (extra != nullptr) {
        sk_X509_push(certs, extra);
    }
    // The signature holds no content, so the signed bytes are supplied separately. The null output
    // discards the content, and CMS_BINARY has it handled as bytes rather than as text.
    int ok = CMS_verify(cms.get(), certs, store.get(), content, nullptr, CMS_BINARY);
    // Frees the stack but not the certificate in it, so extra stays with the caller.
    sk_X509_free(certs);
    BIO_free(content);
    // Refusals are expected results here. OpenSSL leaves their errors in the thread's queue, where
    // a later call's error check could take them for its own.
    ERR_clear_error();
    return ok == 1;
}

TEST(TestCaTest, DetachedCmsSignatureVerifiesWithChosenSubject)
{
    const TestCa& ca = TestCa::Shared();
    // The CR LF line ends are part of the signed bytes, so a step that rewrote line ends on one
    // side would break the match.
    const std::string manifest = "ProductName=Quarrio\r\nSHA256=" + testsupport::Sha256Hex("setup") + "\r\n";

    struct Case {
        const char* name;
        testsupport::SignerOptions options;
    };
    // The subjects differ as well as the key kinds, so a signer that ignored the options and used
    // one fixed subject would fail in at least one case.
    const Case cases[] = {
        {"ec", {.Organization = "Yostrel", .Country = "DE"}},
        {"rsa", {.Organization = "Other Org", .Country = "US", .Rsa = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CertificateFiles signer = ca.MakeSigner(c.options);
        std::string der = SignDetachedCms(signer, manifest);
        ASSERT_FALSE(der.empty());
        EXPECT_EQ(static_cast<unsigned char>(der[0]), 0x30);  // DER SEQUENCE
        EXPECT_TRUE(Verify(der, manifest, ca.CaFile()));
        EXPECT_FALSE(Verify(der, manifest + " ", ca.CaFile()));  // the bytes are covered
        EXPECT_FALSE(Verify(der, manifest, ca.OtherCaFile()));   // unknown issuer

        CmsPtr cms = ParseDer(der);
        ASSERT_TRUE(cms);
        // The result is the address of the content pointer, so there are two levels to test: no
        // content field at all, or a field whose pointer is null.
        ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
        EXPECT_TRUE(content == nullptr || *content == nullptr);  // detached
        // The get1 call hands over references of its own, hence the sk_X509_pop_free below, which
        // releases the certificates as well as the stack. cert is borrowed from the stack and must
        // not be used after that.
        STACK_OF(X509)* embedded = CMS_get1_certs(cms.get());
        ASSERT_EQ(sk_X509_num(embedded), 1);  // the signer only
        X509* cert = sk_X509_value(embedded, 0);
        EXPECT_EQ(SubjectField(cert, NID_organizationName), c.options.Organization);
        EXPECT_EQ(SubjectField(cert, NID_countryName), c.options.Country);
        EXPECT_TRUE(X509_get_extended_key_usage(cert) & XKU_CODE_SIGN);
        sk_X509_pop_free(embedded, X509_free);

        std::string pem = testsupport::DerToPemCms(der);
        EXPECT_EQ(pem.rfind("-----BEGIN CMS-----", 0), 0u);
    }
}

TEST(TestCaTest, SignerVariants)
{
    const TestCa& ca = TestCa::Shared();
    const std::string data = "payload";

    CertificateFiles other = ca.MakeSigner({.IssuedBy = Issuer::Other});
    std::string byOther = SignDetachedCms(other, data);
    EXPECT_TRUE(Verify(byOther, data, ca.OtherCaFile()));
    EXPECT_FALSE(Verify(byOther, data, ca.CaFile()));

    CertificateFiles noEku = ca.MakeSigner({.CodeSigning = false});
    CertPtr noEkuCert = Parse(noEku.CertPem);
    // The flag is tested because X509_get_extended_key_usage returns all bits set when the
    // extension is absent, so the code-signing bit would look present.
    EXPECT_EQ(X509_get_extension_flags(noEkuCert.get()) & EXFLAG_XKUSAGE, 0u);

    CertificateFiles expired = ca.MakeSigner({.Expired = true});
    // Expecting this exact code shows that the date is the reason for the refusal and not, say, an
    // unknown issuer.
    EXPECT_EQ(VerifyAgainst(expired, ca.CaFile()), X509_V_ERR_CERT_HAS_EXPIRED);
    EXPECT_FALSE(Verify(SignDetachedCms(expired, data), data, ca.CaFile()));

    CertificateFiles noOrg = ca.MakeSigner({.Organization = "", .Country = ""});
    CertPtr noOrgCert = Parse(noOrg.CertPem);
    EXPECT_EQ(SubjectField(noOrgCert.get(), NID_organizationName), "");
    EXPECT_EQ(SubjectField(noOrgCert.get(), NID_countryName), "");

    // Without embedded certificates the verifier must be given the signer.
    CertificateFiles plain = ca.MakeSigner();
    std::string bare = SignDetachedCms(plain, data, {.IncludeSignerCertificate = false});
    EXPECT_FALSE(Verify(bare, data, ca.CaFile()));
    CertPtr plainCert = Parse(plain.CertPem);
    // The same signature that was refused above is accepted once the signer is handed over as
    // extra.
    EXPECT_TRUE(Verify(bare, data, ca.CaFile(), plainCert.get()));

    // With neither a certificate nor a key to sign with, the call has to throw rather than return
    // an empty signature.
    EXPECT_THROW(SignDetachedCms(CertificateFiles{}, data), std::runtime_error);
}

TEST(TestDataTest, DigestsAndPatterns)
{
    EXPECT_EQ(testsupport::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(testsupport::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(testsupport::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(testsupport::ToUpperAscii("9a-bz"), "9A-BZ");

    std::string a = testsupport::PatternBytes(1000, 3);
    EXPECT_EQ(a, testsupport::PatternBytes(1000, 3));
    EXPECT_NE(a, testsupport::PatternBytes(1000, 4));
    // A shorter request has to be a prefix of a longer one with the same seed, so the length must
    // not influence the bytes.
    EXPECT_EQ(testsupport::PatternBytes(13, 3), a.substr(0, 13));

    std::string data = testsupport::PatternBytes(2621440, 1);  // 2.5 MiB
    std::vector<std::string> blocks = testsupport::BlockMd5Hex(data);
    ASSERT_EQ(blocks.size(), 3u);
    // With 1048576-byte blocks the starts are 0, 1048576 and 2097152, which leaves 524288 bytes
    // for the last block.
    EXPECT_EQ(blocks[2], testsupport::Md5Hex(data.substr(2097152)));
    EXPECT_TRUE(testsupport::BlockMd5Hex("").empty());

    std::string path;
    {
        testsupport::TempFolder dir;
        path = dir.Write("x/y.bin", a);
        EXPECT_EQ(path, dir / "x/y.bin");
        EXPECT_EQ(testsupport::ReadFileBytes(path), a);
    }
    // Leaving the block destroyed the folder; reading the vanished file must then give an empty
    // string and not throw.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(testsupport::ReadFileBytes(path), "");
}

}  // namespace
