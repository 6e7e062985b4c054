#pragma once
// Test support for content packs (header only, tests only): packs built at test time, a
// progress display with a label only that records what reached it, and snapshots of folder
// trees to show that nothing outside a target changed.
//
//     PackBuilder pack;
//     pack.AddFile(pack.Root(), "Kicks/k1.wav", "kick");
//     pack.Write(path);
//     std::map<std::string, std::string> before = SnapshotTree(folder);

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "io/ProgressControls.h"
#include "io/ResourceLibraryTestBuilder.h"
#include "testsupport/TestData.h"

// The message of the YException the action throws; empty when it throws none.
inline std::string ErrorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const YException& e) {
        return e.message.ToUTF8StdString();
    }
    return std::string();
}

class PackBuilder {
public:
    PackBuilder() : builder(0) { BindCompressionStreams(); }

    YElement* Root() { return &builder.root; }
    YElement* Section(const char* name) { return builder.root.GetOrAddSubItem(YString::FromLiteral(name)); }
    void AddFile(YElement* parent, const std::string& path, const std::string& content)
    {
        YElement* entry = builder.AddEntry(content, parent, "file");
        entry->SetAttribute("path", YVariant(YString::FromLatin1(path.c_str())));
    }
    void AddDir(YElement* parent, const std::string& path)
    {
        parent->AddChild(YString("dir"))->SetAttribute("path", YVariant(YString::FromLatin1(path.c_str())));
    }
    std::string Bytes() const { return builder.Build(); }
    // Writes the pack (parent folders created) and returns its path.
    std::string Write(const testsupport::TempFolder& folder, const std::string& relative) const
    {
        return folder.Write(relative, Bytes());
    }

    TestLibraryBuilder builder;
};

// A display that links a label only: captions are recorded; any stage or bar call is a fault.
class LabelOnlyProgress : public ProgressControls {
public:
    bool HasWindow() override { return false; }
    bool HasBar() override { return false; }
    bool HasLabel() override { return true; }
    void SetTimedCaption(const YString& text, bool) override { captions.push_back(text.ToUTF8StdString()); }
    void SetStage(const YString&, double, double, double, int32_t, bool) override { ++controlCalls; }
    void SetStageText(const YString&, int32_t, bool) override { ++controlCalls; }
    void SetStageValue(double, int32_t, bool) override { ++controlCalls; }
    void AddStageValue(double, int32_t, bool) override { ++controlCalls; }
    void SetBarRange(double, double) override { ++controlCalls; }
    void SetBarValue(double, bool) override { ++controlCalls; }
    void AddBarValue(double, bool) override { ++controlCalls; }
    void TaskFinished() override {}
    ProgressOwner* GetProgressOwner() override { return nullptr; }

    bool Shown(const std::string& caption) const
    {
        for (const std::string& c : captions)
            if (c == caption)
                return true;
        return false;
    }

    std::vector<std::string> captions;
    int controlCalls = 0;
};

// Every entry below the folder (links not followed): relative path -> content ("<dir>" for a
// folder, "-> target" for a link).
inline std::map<std::string, std::string> SnapshotTree(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(folder, error)))
        return entries;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string relative = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            entries[relative] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            entries[relative] = "<dir>";
        else
            entries[relative] = testsupport::ReadFileBytes(it->path().string());
    }
    return entries;
}
