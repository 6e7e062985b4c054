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
//   corvantamanager/pluginpictures/<plug-in>.png       the tile picture of every plug-in
//   manifest.tsv                                         the files an installation must produce
//
// The definition has two categories: "Free effects" with Cobalt, then "Instruments" with every
// packaged plug-in (Basalt tagged "(new)"). Asked for extra plug-ins, a third category "More
// instruments" lists "Extra01", "Extra02"... without packages: tiles to fill a grid, nothing an
// installation produces. The pictures (160 x 96) are drawn from the plug-in's name alone, the
// same bytes every run.
//
// Everything is reproducible: the packaged bytes come from a seeded generator (incompressible)
// and every packaged file of a version carries the same fixed time.
//
// Version 2 ("2.0.0") is an update of version 1 ("1.0.0"): every packaged binary has new bytes
// and a new time, and Cobalt's package no longer brings "Cobalt.dll" but "Cobalt64.dll" (one
// file added, one removed). The package names the removed file with op "delete", because an
// update installs over the previous files and leaves in place what the new package does not
// name. The database lists both versions (the newest last), so a v1 installation updates to
// v2; writing v2 over a v1 folder keeps v1's packages, and the manifest is v2's.
//
//     WriteDemoCatalog(folder);                      // serve, install v1
//     DemoCatalog v2 = WriteDemoCatalog(folder, 2);  // serve again: the run updates to v2

#include <cstdint>
#include <string>
#include <vector>

// One file an installation of the catalogue must produce.
struct DemoFile {
    std::string format;        // "VST", "VST3" or "AAX": the plug-in folder it lands in
    std::string relativePath;  // below that folder, '/' between parts
    int64_t size = 0;
    std::string md5;   // lower-case hexadecimal
    std::string time;  // "YYYY-MM-DD HH:MM:SS", local calendar time (the package's)
};

// One package of the catalogue's version, as the server offers it.
struct DemoPackage {
    std::string plugin;      // the plug-in (and package) name
    std::string serverPath;  // "/CVPKG/<plug-in>/<plug-in>_<version>.pkgm"; its MD5 list adds ".md5"
    int64_t size = 0;        // bytes of the package file
};

struct DemoCatalog {
    std::vector<std::string> plugins;       // plug-in names; each has one package of the same name
    std::string version;                    // the version of every package
    std::vector<DemoFile> files;            // the manifest
    std::vector<DemoPackage> packages;      // this version's packages, in the order of plugins
    std::vector<std::string> extraPlugins;  // plug-ins without packages
};

// The fixed time of every packaged file of version 1, and of version 2.
extern const char* const DemoFileTime;
extern const char* const DemoFileTimeV2;
// The manifest's name in the catalogue folder.
extern const char* const DemoManifestName;
// The pictures' size; the plug-in tagged "(new)" and the one also listed as a free effect; the
// most extra plug-ins.
extern const int DemoPictureWidth;
extern const int DemoPictureHeight;
extern const char* const NewDemoPlugin;
extern const char* const FreeDemoPlugin;
extern const int MaximumExtraDemoPlugins;

// Writes the catalogue's version (1 or 2) with the extra plug-ins into folder (created when
// missing; existing files are replaced, other files are kept) and returns its description.
// Throws YException (or std::runtime_error) on a write failure, std::invalid_argument for
// another version or a count of extra plug-ins outside 0 to MaximumExtraDemoPlugins.
DemoCatalog WriteDemoCatalog(const std::string& folder, int version = 1, int extraPlugins = 0);

// The server path of a plug-in's picture: "/corvantamanager/pluginpictures/<plug-in>.png".
std::string DemoPicturePath(const std::string& plugin);
// "Extra01" ... "Extra99", "Extra100" ...
std::string ExtraDemoPluginName(int number);

// The manifest as WriteDemoCatalog writes it: a comment line starting with '#', then one line per
// file: format, relative path, size, MD5, time, separated by tabs.
std::string FormatDemoManifest(const std::vector<DemoFile>& files);
// Reads it back; malformed lines throw std::runtime_error.
std::vector<DemoFile> ParseDemoManifest(const std::string& text);
