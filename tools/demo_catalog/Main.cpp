// demo_catalog: writes the demo catalogue into a folder, or serves such a folder over HTTPS on
// 127.0.0.1 with a throw-away certificate authority.
//
//     demo_catalog write FOLDER [--version 1|2] [--extra-plugins N]
//     demo_catalog serve FOLDER [--ca FILE] [--port-file FILE] [--rate BYTES_PER_SECOND]
//
// "serve" writes the authority's certificate (default FOLDER/../ca.pem), prints the port on its
// own line ("port 40123") and serves until SIGINT or SIGTERM, keeping connections open for
// the next request as a catalogue server does; with "--rate" the package files
// (".pkgm") found when it starts go out at that rate, in whole chunks. "write --version 2" over
// a folder that holds version 1 makes the update to version 2 available; "--extra-plugins N"
// adds N plug-ins without packages.

#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "core/YException.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"
#include "tools/demo_catalog/DemoCatalog.h"

namespace {

int Usage()
{
    std::cerr << "Usage: demo_catalog write FOLDER [--version 1|2] [--extra-plugins N]\n"
                 "       demo_catalog serve FOLDER [--ca FILE] [--port-file FILE] [--rate BYTES_PER_SECOND]\n";
    return 2;
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

// A whole positive decimal number, at most the limit; -1 for anything else.
int64_t ParseCount(const std::string& text, int64_t limit)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const int64_t value = std::stoll(text);
    return value <= limit ? value : -1;
}

int Write(const std::string& folder, int version, int extraPlugins)
{
    const DemoCatalog catalog = WriteDemoCatalog(folder, version, extraPlugins);
    std::cout << "Demo catalogue " << catalog.version << " written to " << folder << ": " << catalog.plugins.size()
              << " plug-ins";
    if (!catalog.extraPlugins.empty())
        std::cout << " and " << catalog.extraPlugins.size() << " without packages";
    std::cout << ", " << catalog.files.size() << " files to install (" << DemoManifestName << ")\n";
    return 0;
}

// Paces every package file below the folder.
void ThrottlePackages(testsupport::HttpsTestServer& server, const std::string& folder, int64_t rate)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".pkgm")
            server.SetFault("/" + std::filesystem::relative(entry.path(), folder).generic_string(),
                            testsupport::Fault::Throttle(rate));
}

int Serve(const std::string& folder, std::string caPath, const std::string& portFile, int64_t rate)
{
    if (caPath.empty())
        caPath = folder + "/../ca.pem";
    // The server's threads inherit the mask, so the signals reach only the wait below.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    const testsupport::TestCa& ca = testsupport::TestCa::Shared();
    testsupport::HttpsTestServer::Options options;
    options.Root = folder;
    options.KeepAlive = true;
    testsupport::HttpsTestServer server(options);
    if (rate > 0)
        ThrottlePackages(server, folder, rate);
    if (!WriteTextFile(caPath, testsupport::ReadFileBytes(ca.CaFile()))) {
        std::cerr << "Cannot write " << caPath << "\n";
        return 1;
    }
    if (!portFile.empty() && !WriteTextFile(portFile, std::to_string(server.Port()) + "\n")) {
        std::cerr << "Cannot write " << portFile << "\n";
        return 1;
    }
    std::cout << "port " << server.Port() << "\n"
              << "Serving " << folder << " at " << server.Url("/") << " (certificate authority: " << caPath << ")"
              << std::endl;
    int signal = 0;
    sigwait(&stop, &signal);
    std::cout << "Server stopped." << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string mode = argv[1];
    const std::string folder = argv[2];
    try {
        if (mode == "write") {
            int version = 1;
            int extraPlugins = 0;
            for (int i = 3; i < argc; ++i) {
                const std::string option = argv[i];
                if (i + 1 >= argc)
                    return Usage();
                const std::string value = argv[++i];
                if (option == "--version" && (value == "1" || value == "2"))
                    version = std::stoi(value);
                else if (option == "--extra-plugins" && ParseCount(value, MaximumExtraDemoPlugins) >= 0)
                    extraPlugins = static_cast<int>(ParseCount(value, MaximumExtraDemoPlugins));
                else
                    return Usage();
            }
            return Write(folder, version, extraPlugins);
        }
        if (mode == "serve") {
            std::string caPath;
            std::string portFile;
            int64_t rate = 0;
            for (int i = 3; i < argc; ++i) {
                const std::string option = argv[i];
                if (i + 1 >= argc)
                    return Usage();
                if (option == "--ca")
                    caPath = argv[++i];
                else if (option == "--port-file")
                    portFile = argv[++i];
                else if (option == "--rate" && (rate = ParseCount(argv[++i], int64_t(1) << 40)) > 0)
                    continue;
                else
                    return Usage();
            }
            return Serve(folder, caPath, portFile, rate);
        }
    } catch (const YException& e) {
        std::cerr << "demo_catalog: " << e.message.ToUTF8StdString() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "demo_catalog: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
