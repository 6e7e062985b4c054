#pragma once
// Test helpers for the file items and file operations: packages built at test time with the
// resource-library writer, a fixture with a temporary folder, the per-user data folder inside
// it, a recording clock, a captured log, and snapshots of folder trees.
//
//     TestPackage package;
//     package.File(nullptr, "a.dll", "create", "bytes");
//     std::unique_ptr<YResourceLibrary> library = package.Build(Sys("p.pkg"));
//     library->SetAttribute("enabled", 1);
//     library->SetAttribute("currentpath", P("vst"));
//     ProcessFileItems(context, *library, library.get(), nullptr, nullptr);

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/ApplicationValues.h"
#include "app/engine/FileItems.h"
#include "app/engine/FileOperationContext.h"
#include "core/CoreTestHelpers.h"
#include "core/PathCodec.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "io/ResourceLibraryWriter.h"
#include "io/YResourceLibrary.h"
#include "platform/FileSystem.h"
#include "text/YElement.h"

namespace enginetest {

// The package time of every entry unless a test gives another, and the modification time an
// installed file gets from it: the same calendar time in UTC, whatever the local zone.
inline const char* const PackageTime = "2021-03-04 05:06:07";
inline constexpr int64_t kPackageSeconds = 1614834367;

class TestPackage {
public:
    YElement root{YString("Item")};

    // A "file" entry with its bytes (op "create" or "update"), or without data for other ops.
    YElement* File(YElement* parent, const std::string& name, const std::string& op, const std::string& bytes = "",
                   const char* time = PackageTime)
    {
        YElement* element = (parent ? parent : &root)->AddChild(YString("file"));
        element->SetAttribute("name", YVariant(Y(name)));
        element->SetAttribute("op", YVariant(Y(op)));
        if (time != nullptr)
            element->SetAttribute("time", YVariant(YString::FromLiteral(time)));
        if (op == "create" || op == "update")
            contents[element] = bytes;
        return element;
    }
    YElement* Dir(YElement* parent, const std::string& name, const std::string& op = "create")
    {
        YElement* element = (parent ? parent : &root)->AddChild(YString("dir"));
        element->SetAttribute("name", YVariant(Y(name)));
        element->SetAttribute("op", YVariant(Y(op)));
        return element;
    }
    // A "copy" target (enabled, folder set later by the test through its "currentpath").
    YElement* Copy(const std::string& name)
    {
        YElement* element = root.AddChild(YString("copy"));
        element->SetAttribute("name", YVariant(Y(name)));
        element->SetAttribute("enabled", YVariant(int32_t(1)));
        return element;
    }
    YElement* Execute(const std::string& program, const std::string& params)
    {
        YElement* element = root.AddChild(YString("execute"));
        element->value = YVariant(Y(program));
        element->SetAttribute("params", YVariant(Y(params)));
        return element;
    }

    // Writes the package file and opens it.
    std::unique_ptr<YResourceLibrary> Build(const std::string& path, uint32_t flags = 0)
    {
        {
            YFileStream output(PathFromSystem(path), YFileStream::OpenCreate);
            Provider provider(contents);
            WriteResourceLibrary(YString(), root, output, provider, nullptr, flags, 50);
        }
        auto library = std::make_unique<YResourceLibrary>();
        library->OpenFile(PathFromSystem(path));
        return library;
    }

private:
    class Provider : public ResourceEntryProvider {
    public:
        explicit Provider(const std::map<YElement*, std::string>& bytes) : bytes(bytes) {}
        YStream* OpenEntry(const YString&, YElement& element) override
        {
            auto found = bytes.find(&element);
            if (found == bytes.end())
                return nullptr;
            auto* stream = new YMemoryStream();
            stream->Write(found->second.data(), static_cast<int64_t>(found->second.size()));
            stream->Seek(0, 0);
            return stream;
        }
        const std::map<YElement*, std::string>& bytes;
    };
    std::map<YElement*, std::string> contents;
};

// Every path below a folder with its content ("<dir>" for folders, "-> target" for links).
inline std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    std::vector<std::pair<std::string, std::string>> pending{{folder, ""}};
    while (!pending.empty()) {
        auto [path, relative] = pending.back();
        pending.pop_back();
        platform::FolderReader reader;
        if (reader.Open(path) != 0)
            continue;
        platform::FolderEntry entry;
        while (reader.Next(entry)) {
            const std::string full = path + "/" + entry.name;
            const std::string name = relative.empty() ? entry.name : relative + "/" + entry.name;
            if (entry.isLink) {
                std::string target;
                platform::ReadLink(full, target);
                tree[name] = "-> " + target;
            } else if (entry.isFolder) {
                tree[name] = "<dir>";
                pending.push_back({full, name});
            } else {
                tree[name] = testsupport::ReadFileBytes(full);
            }
        }
    }
    return tree;
}

inline int64_t WriteTimeOf(const std::string& path)
{
    platform::FileStatus status;
    if (platform::GetFileStatus(path, status) != 0)
        return -1;
    return status.writeTime;
}

// A temporary folder holding the per-user data folder, a silent run unless a test says
// otherwise, a clock that records its waits and a captured log.
class FileOperationsTest : public coretest::TempFolderTest {
protected:
    void SetUp() override
    {
        BindCompressionStreams();
        savedUserData = UserDataFolder;
        savedSilent = SilentRun.load();
        savedFlCloud = FLCloudRun.load();
        UserDataFolder = P("userdata");
        YFile::CreatePath(UserDataFolder);
        SilentRun = true;
        FLCloudRun = true;  // keeps the silent failure lines off the console
        clock.now = [this] { return waited; };
        clock.sleep = [this](int64_t milliseconds) {
            waited += milliseconds;
            ++waits;
        };
        context.Clock = &clock;
    }
    void TearDown() override
    {
        UserDataFolder = savedUserData;
        SilentRun = savedSilent;
        FLCloudRun = savedFlCloud;
    }

    // Builds the package, points its main target at the folder and applies it.
    FileOperationPlan Install(TestPackage& package, const std::string& target, bool uninstall = false,
                              bool planOnly = false, const std::string& file = "p.pkg")
    {
        library = package.Build(Sys(file));
        library->SetAttribute("enabled", YVariant(int32_t(1)));
        library->SetAttribute("currentpath", YVariant(P(target)));
        return ProcessFileItems(context, *library, library.get(), nullptr, nullptr,
                                {.uninstall = uninstall, .planOnly = planOnly});
    }

    FileOperationContext context;
    ManagerClock clock;
    int64_t waited = 0;
    int32_t waits = 0;
    std::unique_ptr<YResourceLibrary> library;
    LogCapture log;

private:
    YString savedUserData;
    bool savedSilent = false;
    bool savedFlCloud = false;
};

}  // namespace enginetest
