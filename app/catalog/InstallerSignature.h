#pragma once
// Checking and starting a setup of the application before it runs with the rights of its user.
//
// Beside a setup P lie P + ".manifest" and P + ".sig". The manifest holds UTF-8 lines
// "Key=Value" with ProductName, FileDescription, ProductVersion and SHA256 (64 hexadecimal
// digits of P's bytes); the signature is a detached DER CMS SignedData over the manifest's
// exact bytes. A setup passes when the signature is valid for a code-signing certificate that
// chains to a trusted root, P's bytes have the manifest's digest, the signer names the expected
// organisation and country, and the manifest describes the expected setup and version.
//
// Every check returns an error text: empty means accepted, anything else says why not.

#include <cstdint>
#include <functional>
#include <string>

#include "core/YString.h"

// What the checks compare against.
struct InstallerCheckSettings {
    // The edition's product name ("CorvantaManager"): ProductName must equal it and
    // FileDescription must equal it followed by " Setup".
    YString EditionProductName;
    // The signer's subject O and C (setting QUARRIO_SIGNER_ORGANIZATION, default "Yostrel";
    // QUARRIO_SIGNER_COUNTRY, default "XX", which no certificate carries, so that a deployment
    // must name its own).
    YString ExpectedSignerOrganization = YString("Yostrel");
    YString ExpectedSignerCountry = YString("XX");
    // A PEM file of further trust anchors (setting QUARRIO_SETUP_CA_FILE); empty: the system's
    // trust store only.
    YString TrustAnchorFile;
};

// The settings of the process environment (QUARRIO_SIGNER_ORGANIZATION, QUARRIO_SIGNER_COUNTRY,
// QUARRIO_SETUP_CA_FILE; an empty variable counts as missing) with the given product name.
InstallerCheckSettings ReadInstallerCheckSettings(const YString& editionProductName);

// The manifest bytes whose signature a VerifyInstallerFile call accepted.
struct VerifiedManifest {
    bool verified = false;
    std::string bytes;
};

// The signature and signer test of setup P. fd, when not -1, is an open descriptor of P whose
// bytes are digested instead of opening P again. The failure texts are
// "The installer {0} has no valid signature (error 0x{1})." ({1}: OpenSSL's error code in
// upper-case hexadecimal, the errno value for a file that cannot be read, 0 for a digest that
// differs from the manifest's) and "The installer {0} is signed by \"{1}, {2}\", not by {3}, {4}.".
// When verified is given it receives the manifest bytes when the whole test passed (signature,
// digest and signer); otherwise it is marked as not verified.
YString VerifyInstallerFile(const YString& path, int fd, const InstallerCheckSettings& settings,
                            VerifiedManifest* verified = nullptr);

// The value of a key's line in a manifest (the first line "key=..."), trimmed of characters up
// to 32 at both ends; empty when the key is missing.
YString GetVersionResourceString(const std::string& block, const YString& key);

// The version test: ProductName, FileDescription and ProductVersion are taken only from the
// manifest bytes that the signature test accepted. With verified given (the result of the
// VerifyInstallerFile call of the same check) those bytes are used; without it the signature
// test runs first. Bytes that were not accepted count as no manifest (every text empty).
// Failure text: "The installer {0} is \"{1}\" version {2}, not the {3} Setup version {4}.".
YString CheckInstallerVersionResource(const YString& path, const YString& expectedVersion,
                                      const InstallerCheckSettings& settings,
                                      const VerifiedManifest* verified = nullptr);

// VerifyInstallerFile without a descriptor and, when that passed, CheckInstallerVersionResource
// on the same manifest bytes. A YException inside becomes the text (its message); never throws.
YString VerifySelfUpdateInstaller(const YString& path, const YString& expectedVersion,
                                  const InstallerCheckSettings& settings);

// What a launch needs besides the checks.
struct InstallerLaunchOptions {
    InstallerCheckSettings Checks;
    // Where the private folder of the copy is made; empty: the special folder "temp".
    YString TemporaryFolder;
    // Waits the given milliseconds between attempts to open the setup (the manager's clock);
    // empty: SleepMs.
    std::function<void(int32_t)> Wait;
    // True when the system runs on ARM (the downloaded file's zone mark is then removed);
    // QueryNativeMachine by default.
    bool (*IsArmMachine)() = nullptr;
};

// Opens the setup without following a link (10 attempts, 200 ms apart), copies it with its
// manifest and signature into a new private folder (mode 0700), checks the copy through its
// open descriptor and starts it directly with "/silent" and "/run" without waiting. Throws
// YException "Cannot open the installer " + path + ".", the check's error text (naming path),
// or the text of YFile::Execute. The private folder is removed when the setup is not started.
// Returns the path of the copy that was started.
YString LaunchSelfUpdateInstaller(const YString& path, const YString& expectedVersion,
                                  const InstallerLaunchOptions& options);
