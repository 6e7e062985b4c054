/*
 * Checks detached CMS signature verification and SHA-256 hashing against certificates and files
 * made for the run. Each signature test gets a signer from the shared test CA, signs kManifest and
 * hands data, signature and the path of an anchor file to VerifyDetachedSignature, whose result
 * carries an error code and the subject's names. The refusal table starts from one good signature
 * and spoils one thing per row. The hashing test turns raw digests into hex and compares them with
 * the test support's own SHA-256.
 */
#include "platform/CodeSignature.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <openssl/cms.h>
#include <openssl/err.h>

#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

namespace {

using testsupport::CertificateFiles;
using testsupport::SignDetachedCms;
using testsupport::TestCa;

// Bytes are taken as unsigned so that values from 0x80 up still index the table correctly: 0xAF
// gives 10 and then 15, that is "af".
std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The CRLF line ends are part of the signed bytes; the refusal table has a row with bare LF that
// must fail, so verification has to treat the data as binary.
const std::string kManifest = "ProductName=CorvantaManager\r\nSHA256=00\r\n";

TEST(CodeSignatureTest, AcceptsTrustedCodeSigningSignerAndNamesItsSubject)
{
    const TestCa& ca = TestCa::Shared();
    // Signers with and without an RSA key must both verify. The non-ASCII letter in the
    // organization has to come back as the same bytes as in this source.
    for (bool rsa : {false, true}) {
        CertificateFiles signer = ca.MakeSigner({.Organization = "Yöstrel GmbH", .Country = "DE", .Rsa = rsa});
        platform::SignatureCheck check =
            platform::VerifyDetachedSignature(kManifest, SignDetachedCms(signer, kManifest), ca.CaFile());
        EXPECT_EQ(check.error, 0u) << "rsa " << rsa;
        EXPECT_EQ(check.organization, "Yöstrel GmbH");
        EXPECT_EQ(check.country, "DE");
    }
    // A subject without O and C gives empty names, not a failure.
    CertificateFiles bare = ca.MakeSigner({.Organization = "", .Country = ""});
    platform::SignatureCheck check =
        platform::VerifyDetachedSignature(kManifest, SignDetachedCms(bare, kManifest), ca.CaFile());
    EXPECT_EQ(check.error, 0u);
    EXPECT_EQ(check.organization, "");
    EXPECT_EQ(check.country, "");
}

TEST(CodeSignatureTest, RefusesEveryBrokenLinkWithANonZeroCode)
{
    const TestCa& ca = TestCa::Shared();
    CertificateFiles good = ca.MakeSigner({.Country = "DE"});
    // Shared by the rows that spoil the data or the anchors, so their refusal cannot stem from the
    // signature itself.
    const std::string signature = SignDetachedCms(good, kManifest);
    struct Case {
        const char* what;
        std::string data;
        std::string signature;
        std::string anchors;
    } cases[] = {
        {"data changed by one byte", "ProductName=CorvantaManager\r\nSHA256=01\r\n", signature, ca.CaFile()},
        {"data with line ends translated", "ProductName=CorvantaManager\nSHA256=00\n", signature, ca.CaFile()},
        {"no trust anchor for the test CA", kManifest, signature, ""},
        {"anchored in an unrelated CA", kManifest, signature, ca.OtherCaFile()},
        {"signer under an untrusted CA", kManifest,
         SignDetachedCms(ca.MakeSigner({.IssuedBy = testsupport::Issuer::Other}), kManifest), ca.CaFile()},
        {"signer without extended key usage", kManifest,
         SignDetachedCms(ca.MakeSigner({.CodeSigning = false}), kManifest), ca.CaFile()},
        {"signer for server authentication only", kManifest, SignDetachedCms(ca.Server(), kManifest), ca.CaFile()},
        {"expired signer", kManifest, SignDetachedCms(ca.MakeSigner({.Expired = true}), kManifest), ca.CaFile()},
        {"signature without the signer certificate", kManifest,
         SignDetachedCms(good, kManifest, {.IncludeSignerCertificate = false}), ca.CaFile()},
        {"not DER at all", kManifest, "garbage", ca.CaFile()},
        {"empty signature", kManifest, "", ca.CaFile()},
        {"PEM instead of DER", kManifest, testsupport::DerToPemCms(signature), ca.CaFile()},
        {"trust anchor file missing", kManifest, signature, ca.Folder() + "/missing.pem"},
    };
    for (const Case& c : cases) {
        platform::SignatureCheck check = platform::VerifyDetachedSignature(c.data, c.signature, c.anchors);
        EXPECT_NE(check.error, 0u) << c.what;
        // No name may be reported for a refused signature, even where the certificate itself is
        // good, as in the rows with changed data.
        EXPECT_EQ(check.organization, "") << c.what;
        // OpenSSL's error queue belongs to the thread and outlives the call, so an entry left
        // behind could be taken for the cause of a later, unrelated failure.
        EXPECT_EQ(ERR_peek_error(), 0u) << c.what << ": the error queue is left clean";
    }
}

TEST(CodeSignatureTest, CodeSigningUsageRefusalIsACertificateVerifyError)
{
    const TestCa& ca = TestCa::Shared();
    platform::SignatureCheck check = platform::VerifyDetachedSignature(
        kManifest, SignDetachedCms(ca.MakeSigner({.CodeSigning = false}), kManifest), ca.CaFile());
    // The packed code is split into library and reason to show that the certificate check refused
    // the signer, not a digest mismatch or a parse error; the table above accepts any nonzero
    // code.
    EXPECT_EQ(ERR_GET_LIB(check.error), ERR_LIB_CMS);
    EXPECT_EQ(ERR_GET_REASON(check.error), CMS_R_CERTIFICATE_VERIFY_ERROR);
}

TEST(CodeSignatureTest, Sha256OfFileAndOfDescriptorFromTheStart)
{
    testsupport::TempFolder dir;
    const std::string payload = testsupport::PatternBytes(200000, 3);
    const std::string path = dir.Write("setup.bin", payload);
    const std::string empty = dir.Write("empty.bin", "");

    std::string digest;
    ASSERT_EQ(platform::Sha256OfFile(path, digest), 0);
    EXPECT_EQ(ToHex(digest), testsupport::Sha256Hex(payload));
    // digest still holds the previous result here, so a call that appended to it or left it alone
    // would fail the comparison.
    ASSERT_EQ(platform::Sha256OfFile(empty, digest), 0);
    EXPECT_EQ(ToHex(digest), testsupport::Sha256Hex(""));
    EXPECT_EQ(platform::Sha256OfFile(dir / "missing.bin", digest), ENOENT);
    EXPECT_EQ(digest, "");

    // The descriptor's position neither limits the digest nor moves.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A digest taken from offset 1000 would cover only 199000 bytes and differ from that of the
    // whole payload.
    ASSERT_EQ(::lseek(fd, 1000, SEEK_SET), 1000);
    ASSERT_EQ(platform::Sha256OfDescriptor(fd, digest), 0);
    EXPECT_EQ(ToHex(digest), testsupport::Sha256Hex(payload));
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 1000);
    ::close(fd);
    EXPECT_EQ(platform::Sha256OfDescriptor(-1, digest), EBADF);
}

}  // namespace
