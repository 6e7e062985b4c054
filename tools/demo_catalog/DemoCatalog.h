#pragma once
// The demo catalogue: a small, complete catalogue server tree written with the system's own
// writers, for the demo script and the end-to-end tests.
//
//     DemoCatalog catalog = WriteDemoCatalog("/tmp/catalog");   // the server's root folder
//     // serve it: both servers (download and web site) may be the same host
//     for (const DemoFile& file : catalog.files) ...            // what an installation makes
//
// The tree, as the program asks for it:
//   CVPKG/ConnectionTest.pkgm                          reachability test (not empty)
//   downloads/corvantamanager/CVInstallerDefinition.ybx  installation definition (YBX)
//   downloads/corvantamanager/CVINSTALLERDATABASE.xml    installer database (XML)
//   downloads/corvantamanager/CVQUARRIODATABASE.xml      version list, newest = the running version
//   CVPKG/<plug-in>/<plug-in>_<version>.pkgm (+ ".md5")  one package per plug-in with its MD5 list
//   manifest.tsv                                         the files an installation must produce
//
// Everything is reproducible: the packaged bytes come from a seeded generator (incompressible)
// and every packaged file carries the same fixed time.

#include <cstdint>
#include <string>
#include <vector>

// One file an installation of the catalogue must produce.
struct DemoFile {
    std::string format;        // "VST", "VST3" or "AAX": the plug-in folder it lands in
    std::string relativePath;  // below that folder, '/' between parts
    int64_t size = 0;
    std::string md5;           // lower-case hexadecimal
    std::string time;          // "YYYY-MM-DD HH:MM:SS", local calendar time (the package's)
};

struct DemoCatalog {
    std::vector<std::string> plugins;   // plug-in names; each has one package of the same name
    std::string version;                // the version of every package
    std::vector<DemoFile> files;        // the manifest
};

// The fixed time of every packaged file.
extern const char* const DemoFileTime;
// The manifest's name in the catalogue folder.
extern const char* const DemoManifestName;

// Writes the catalogue into folder (created when missing; existing files are replaced) and
// returns its description. Throws YException (or std::runtime_error) on a write failure.
DemoCatalog WriteDemoCatalog(const std::string& folder);

// The manifest as WriteDemoCatalog writes it: a comment line starting with '#', then one line per
// file: format, relative path, size, MD5, time, separated by tabs.
std::string FormatDemoManifest(const std::vector<DemoFile>& files);
// Reads it back; malformed lines throw std::runtime_error.
std::vector<DemoFile> ParseDemoManifest(const std::string& text);
