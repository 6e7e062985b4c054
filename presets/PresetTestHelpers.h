#pragma once
// Test helpers of the preset tests: trees written as XML text, a short outline of a tree to
// compare with, a presetable of two settings and a temporary home for preset files. Header
// only, for test programs.
//
//     YElement tree;
//     presettest::FromXml(tree, "<p><preset name='A'/><Directory Name='F'><preset name='B'/></Directory></p>");
//     EXPECT_EQ(presettest::Outline(tree), "A,F[B]");

#include <gtest/gtest.h>

#include <string>

#include "controls/YPresetable.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YFileStream.h"
#include "core/testsupport/TextConversions.h"
#include "gui/GuiSettings.h"
#include "io/BindCompressionStreams.h"
#include "platform/Environment.h"
#include "styles/StyleConfigurationFactory.h"
#include "styles/StyleSettings.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"
#include "windows/editors/YColorEditor.h"

namespace presettest {

// Packed presets are Zstandard buffers: every preset test program reads and writes them.
inline const bool compressionStreamsBound = (BindCompressionStreams(), true);

// Single quotes in the text stand for double quotes, which the XML reader requires.
inline void FromXml(YElement& tree, std::string xml)
{
    for (char& c : xml)
        if (c == '\'')
            c = '"';
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    stream.Seek(0, YStream::FromStart);
    tree.Load(stream);
}

using testsupport::Utf8;

inline std::string Attribute(const YElement& element, const char* key)
{
    return Utf8(element.GetAttributeText(YKey(YString::FromLatin1(key)), YString("?")));
}

// Presets by their "name", folders as Name[content], other elements as <name>; comma-separated.
inline std::string Outline(const YElement& tree)
{
    std::string out;
    for (const YElement* child = tree.firstChild; child; child = child->nextSibling) {
        if (!out.empty())
            out += ',';
        if (child->IsNamed(YString("preset")))
            out += Attribute(*child, "name");
        else if (child->IsNamed(YString("Directory")))
            out += Attribute(*child, "Name") + "[" + Outline(*child) + "]";
        else
            out += "<" + Utf8(child->name) + ">";
    }
    return out;
}

// What BindPresets bound, unbound again.
inline void UnbindPresetHooks()
{
    SetPresetNameQuestion(nullptr);
    SetColorEditorPresetHook(nullptr);
    BindColorSchemeLookup(nullptr);
    BindStyleConfigurationFactory(nullptr);
}

// The SecretFeatures setting for one scope.
class SecretFeaturesSetting {
public:
    explicit SecretFeaturesSetting(bool on) : before(SecretFeatures.load()) { SecretFeatures = on; }
    ~SecretFeaturesSetting() { SecretFeatures = before; }

private:
    bool before;
};

// Counts an event's deliveries and keeps the last sender.
struct EventCounter : YEventReceiver {
    void On(EventArgument& args)
    {
        ++count;
        sender = args.sender;
    }
    int32_t count = 0;
    void* sender = nullptr;
};

// A presetable of two integer settings, "A" and "B"; it keeps a copy of what it loaded last,
// counts its loads and its own randomisations, and can be told to refuse loads.
class TwoSettings : public YPresetable {
public:
    bool SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name) override
    {
        if (!YPresetable::SavePreset(preset, count, window, quiet, name))
            return false;
        preset.SetAttribute("A", YVariant(a));
        preset.SetAttribute("B", YVariant(b));
        return true;
    }
    bool LoadPreset(YElement& preset, YControl*) override
    {
        ++loads;
        if (refuse)
            return false;
        const AttributeNode* first = preset.FindAttribute("A");
        const AttributeNode* second = preset.FindAttribute("B");
        a = first != nullptr ? first->value.ToInt() : -1;
        b = second != nullptr ? second->value.ToInt() : -1;
        marked = (preset.marks & YElement::Mark0) != 0;
        lastLoaded.Assign(preset);
        return true;
    }
    void AfterRandomize() override { ++randomized; }

    int32_t a = 0;
    int32_t b = 0;
    int32_t loads = 0;
    bool refuse = false;
    bool marked = false;
    int32_t randomized = 0;
    YElement lastLoaded;
};

// A temporary home in the folder: XDG_DATA_HOME below it (the per-user data folder is its
// "share/Corvanta"), the machine-wide data folder its "machine"; LeavePresetHome puts the
// process's own environment back.
inline void EnterPresetHome(const testsupport::TempFolder& temp)
{
    EnvironmentSnapshot snapshot;
    snapshot.euid = 1000;
    snapshot.variables["HOME"] = temp / "home";
    snapshot.variables["XDG_DATA_HOME"] = temp / "share";
    snapshot.variables["TMPDIR"] = temp.Path();
    PlatformUserRecord user;
    user.uid = 1000;
    user.gid = 1000;
    user.name = "tester";
    user.home = temp / "home";
    snapshot.users.push_back(user);
    GetSpecialFolderTable().SetEnvironment(snapshot);
    GetSpecialFolder(SpecialFolderUserData);  // fills the table before one entry is moved
    GetSpecialFolderTable().SetPath(SpecialFolderData, PathFromSystemBytes(temp / "machine"));
    temp.Write("share/Corvanta/.keep", "");
    temp.Write("machine/.keep", "");
}
inline void LeavePresetHome()
{
    GetSpecialFolderTable().SetEnvironment(TakeEnvironmentSnapshot());
}

// A test in a temporary preset home (EnterPresetHome).
class PresetHomeTest : public ::testing::Test {
protected:
    void SetUp() override { EnterPresetHome(temp); }
    void TearDown() override { LeavePresetHome(); }

    std::string UserFile(const std::string& name) const { return temp / ("share/Corvanta/" + name); }
    std::string MachineFile(const std::string& name) const { return temp / ("machine/" + name); }
    static YString Y(const std::string& path) { return PathFromSystemBytes(path); }

    testsupport::TempFolder temp{"quarrio-presets-"};
};

}  // namespace presettest
