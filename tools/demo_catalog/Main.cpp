// demo_catalog: writes the demo catalogue into a folder, or serves such a folder over HTTPS on
// 127.0.0.1 with a throw-away certificate authority.
//
//     demo_catalog write FOLDER [--version 1|2]
//     demo_catalog serve FOLDER [--ca FILE] [--port-file FILE]
//
// "serve" writes the authority's certificate (default FOLDER/../ca.pem), prints the port on its
// own line ("port 40123") and serves until SIGINT or SIGTERM. "write --version 2" over a folder
// that holds version 1 makes the update to version 2 available.

#include <signal.h>

#include <cstdio>
#include <exception>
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
    std::cerr << "Usage: demo_catalog write FOLDER [--version 1|2]\n"
                 "       demo_catalog serve FOLDER [--ca FILE] [--port-file FILE]\n";
    return 2;
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

int Write(const std::string& folder, int version)
{
    const DemoCatalog catalog = WriteDemoCatalog(folder, version);
    std::cout << "Demo catalogue " << catalog.version << " written to " << folder << ": " << catalog.plugins.size()
              << " plug-ins, " << catalog.files.size() << " files to install (" << DemoManifestName << ")\n";
    return 0;
}

int Serve(const std::string& folder, std::string caPath, const std::string& portFile)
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
    testsupport::HttpsTestServer server(options);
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
        if (mode == "write" && argc == 3)
            return Write(folder, 1);
        if (mode == "write" && argc == 5 && std::string(argv[3]) == "--version") {
            const std::string version = argv[4];
            if (version != "1" && version != "2")
                return Usage();
            return Write(folder, std::stoi(version));
        }
        if (mode == "serve") {
            std::string caPath;
            std::string portFile;
            for (int i = 3; i < argc; ++i) {
                const std::string option = argv[i];
                if (i + 1 >= argc)
                    return Usage();
                if (option == "--ca")
                    caPath = argv[++i];
                else if (option == "--port-file")
                    portFile = argv[++i];
                else
                    return Usage();
            }
            return Serve(folder, caPath, portFile);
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
