/*
 * Tests the manager against real files in a temporary home folder. Most tests write a preset file
 * behind the manager's back, bind the manager, run one command and compare the outline of the tree
 * in memory or of the file read afresh. An outline lists names, with a folder's content in
 * brackets and other elements as tags. Since the helpers bypass the manager, each rewrite also
 * exercises its stamp check.
 */
#include "presets/YPresetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/CoreTestHelpers.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "presets/PresetFiles.h"
#include "presets/PresetPacking.h"
#include "presets/PresetTestHelpers.h"
#include "presets/PresetTree.h"
#include "testsupport/TestData.h"
#include "text/FrameworkRandom.h"
#include "text/YElement.h"

using presettest::Attribute;
using presettest::FromXml;
using presettest::Outline;
using presettest::TwoSettings;

namespace {

namespace fs = std::filesystem;

// Gives each test an unbound manager and a target with the two settings A and B; a test calls Bind
// once its files are in place, or earlier when it starts without a file.
class PresetManager : public presettest::PresetHomeTest {
protected:
    void Bind(const char* type = "ytest") { manager.SetTarget(&target, YString::FromLatin1(type), nullptr, YString()); }
    // A preset file written from XML text (saved as YBX) at the path.
    static void WriteTree(const std::string& path, const std::string& xml)
    {
        // Saved without the manager, so the manager holds no stamp of this write and must notice
        // it by itself.
        YElement tree;
        FromXml(tree, xml);
        SavePresetTree(tree, Y(path), false);
    }
    static std::string ReadTree(const std::string& path)
    {
        // A new element for each call, so the result shows what is on disk and not what the
        // manager holds.
        YElement tree;
        tree.LoadFile(Y(path));
        return Outline(tree);
    }
    std::vector<std::string> FilesInUserFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp / "share/Corvanta"))
            names.push_back(entry.path().filename().string());
        // The directory iterator promises no order, and the callers compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before the manager and so destroyed after it: the manager's pointer to the target
    // stays valid to the end.
    TwoSettings target;
    YPresetManager manager;
};

TEST_F(PresetManager, SetTargetKeepsTheTreeForTheSameTypeInAnyCase)
{
    WriteTree(UserFile("ytest.presets"), "<ytestpresets><preset name='One'/></ytestpresets>");
    Bind("ytest");
    manager.LoadPresets();
    ASSERT_EQ(Outline(manager.tree), "One");
    // The marker is the probe: a tree that was kept still has it, while a cleared or reloaded tree
    // has lost it.
    manager.tree.AddChild(YString("marker"));  // only in memory
    // Differs from the bound name in case only, so SetTarget returns before it clears anything.
    manager.SetTarget(&target, YString("YTEST"), nullptr, YString());
    EXPECT_EQ(Outline(manager.tree), "One,<marker>");
    manager.SetTarget(&target, YString("yother"), nullptr, YString());
    EXPECT_EQ(Outline(manager.tree), "");
    // An explicit file compares exactly.
    manager.SetTarget(&target, YString("yother"), nullptr, Y(UserFile("A.presets")));
    // The tree is empty after the last binding, so it needs a new marker to show that the next one
    // clears it. The two paths differ only in the case of one letter.
    manager.tree.AddChild(YString("marker"));
    manager.SetTarget(&target, YString("yother"), nullptr, Y(UserFile("a.presets")));
    EXPECT_EQ(Outline(manager.tree), "");
}

TEST_F(PresetManager, AnOutsideRewriteIsReadAgainButTheOwnSaveIsNot)
{
    Bind();
    // Saving records the stamp, which lets the LoadPresets below return without reading.
    manager.CreatePreset(nullptr, YString("Mine"), PresetNameIsPath::No, SaveFile::Yes);
    manager.tree.AddChild(YString("marker"));  // a reload would drop it
    manager.LoadPresets();
    EXPECT_EQ(Outline(manager.tree), "Mine,<marker>");

    // Another writer: same size, a new inode.
    WriteTree(UserFile("ytest.presets"), "<ytestpresets><preset name='Ours'/></ytestpresets>");
    manager.LoadPresets();
    EXPECT_EQ(Outline(manager.tree), "Ours");
}

TEST_F(PresetManager, OldFileThenMachineWideFileAreFallbacks)
{
    // No per-user file exists yet, neither the current nor the older one, which leaves the
    // machine-wide file.
    WriteTree(MachineFile("ytest.presets"), "<ytestpresets><preset name='Machine'/></ytestpresets>");
    Bind();
    manager.LoadPresets();
    EXPECT_EQ(Outline(manager.tree), "Machine");

    // Now both fallbacks exist and the older per-user file has to win.
    WriteTree(UserFile("ytestpresets.xml"), "<ytestpresets><preset name='Old'/></ytestpresets>");
    manager.LoadPresets();  // no stamp for a missing file: read again
    EXPECT_EQ(Outline(manager.tree), "Old");

    // Saves the tree that came from the fallback together with the new preset, which creates the
    // per-user file.
    manager.CreatePreset(nullptr, YString("New"), PresetNameIsPath::No, SaveFile::Yes);
    EXPECT_EQ(ReadTree(UserFile("ytest.presets")), "Old,New");
    EXPECT_EQ(ReadTree(UserFile("ytestpresets.xml")), "Old");  // fallbacks are never written
    EXPECT_EQ(ReadTree(MachineFile("ytest.presets")), "Machine");
}

TEST_F(PresetManager, LoadingPacksAndWritesTheNormalisedTreeBack)
{
    // Stored unpacked on purpose: packing then has one preset to change, and that makes the load
    // write the file back.
    WriteTree(UserFile("ytest.presets"), "<ytestpresets><preset name='Plain' A='7'/></ytestpresets>");
    Bind();
    manager.LoadPresets();
    // Read from disk, because the tree in memory would be packed even if the write back had
    // failed.
    YElement onDisk;
    onDisk.LoadFile(Y(UserFile("ytest.presets")));
    ASSERT_NE(onDisk.firstChild, nullptr);
    EXPECT_NE(onDisk.firstChild->FindAttribute("compressed"), nullptr);
    EXPECT_NE(manager.tree.marks & YElement::Mark0, 0);
}

TEST_F(PresetManager, ApplyUnpacksWithSharedAttributesAndMarksThePreset)
{
    // The shared attribute sits on the folder, so the preset gets it only through its place in the
    // tree.
    WriteTree(UserFile("ytest.presets"),
              "<ytestpresets><Directory Name='F' SharedAttribute0='s'><preset name='P' A='3' B='4'/></Directory>"
              "</ytestpresets>");
    Bind();
    manager.LoadPresets();
    int32_t fired = 0;
    // Counts the events through a pointer to the test's own counter, since handlers must belong to
    // an event receiver.
    struct Counter : YEventReceiver {
        int32_t* count = nullptr;
        void OnLoaded(EventArgument&) { ++*count; }
    } counter;
    counter.count = &fired;
    manager.PresetLoadedEvent.Connect(&counter, &Counter::OnLoaded);

    // The preset inside folder F. Loading has packed it, so A and B reach the target only through
    // the unpacked copy.
    YElement& packed = *manager.tree.firstChild->firstChild;
    EXPECT_TRUE(manager.ApplyPreset(packed, nullptr));
    EXPECT_EQ(target.a, 3);
    EXPECT_EQ(target.b, 4);
    EXPECT_TRUE(target.marked);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(manager.currentPreset->CurrentPresetID, YString());  // applying changes no record

    // A refusal ends ApplyPreset before the event, so the count stays at 1.
    target.refuse = true;
    EXPECT_FALSE(manager.ApplyPreset(packed, nullptr));
    EXPECT_EQ(fired, 1);
}

TEST_F(PresetManager, TopLevelPresetsSkipFolders)
{
    WriteTree(UserFile("ytest.presets"),
              "<ytestpresets><Directory Name='F'><preset name='In'/></Directory></ytestpresets>");
    Bind();
    // The only preset lies inside a folder, and position 0 counts presets directly under the root.
    coretest::ExpectThrows([&] { manager.GetTopLevelPreset(0); }, "Preset hasn't been found.", 0);
    // Rewritten while bound: the next call loads first and finds the new stamp. The folder comes
    // first but takes no position, so P is number 0.
    WriteTree(UserFile("ytest.presets"), "<ytestpresets><Directory Name='F'/><preset name='P' A='5'/></ytestpresets>");
    YElement out;
    manager.LoadTopLevelPreset(0, out);
    EXPECT_EQ(Attribute(out, "A"), "5");
    // The caller gets a plain preset, although the stored one was packed by the load.
    EXPECT_EQ(out.FindAttribute("compressed"), nullptr);
}

TEST_F(PresetManager, UnboundManagerDoesNothing)
{
    // No Bind here: type name and explicit file are both empty, and that is what makes a manager
    // unbound.
    EXPECT_FALSE(manager.StepPreset(nullptr, 1));
    EXPECT_FALSE(manager.LoadRandomPreset(nullptr));
    EXPECT_FALSE(manager.SaveCurrentPreset(nullptr, false));
    manager.SavePresets();
    manager.LoadPresets();
    EXPECT_EQ(Outline(manager.tree), "");
    // The folder's only entry is the one that was there before; not even an empty preset file was
    // made.
    EXPECT_EQ(FilesInUserFolder(), std::vector<std::string>{".keep"});
}

// A file that exists but cannot be read is never overwritten.
TEST_F(PresetManager, UnreadableFilesAreKept)
{
    // The first half of a valid YBX stream, so that reading starts well and fails on the missing
    // rest.
    const std::string ybxPrefix = [] {
        YElement tree;
        FromXml(tree, "<ytestpresets><preset name='Kept' A='1'/><preset name='More' B='2'/></ytestpresets>");
        YMemoryStream stream;
        tree.SaveYBX(stream, false);
        return std::string(reinterpret_cast<const char*>(stream.GetData()),
                           static_cast<size_t>(stream.GetLength() / 2));
    }();
    struct Case {
        const char* name;
        std::string bytes;
        bool unreadableMode;
    } cases[] = {
        {"mode 000", "<ytestpresets><preset name='Kept'/></ytestpresets>", true},
        {"garbage", std::string("\x01\x02garbage\xff not an element file\0", 31), false},
        {"truncated YBX", ybxPrefix, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode would not stop such a user from opening the file, so the case could not fail as
        // it must.
        if (c.unreadableMode && geteuid() == 0) {
            // Root reads a file of mode 000.
            continue;
        }
        // Clears what the case before left, such as the file set aside; the count of two files
        // below depends on it.
        fs::remove_all(temp / "share/Corvanta");
        const std::string path = temp.Write("share/Corvanta/ytest.presets", c.bytes);
        if (c.unreadableMode)
            fs::permissions(path, fs::perms::none);
        // A new manager for each case, so that no stamp or loaded flag carries over.
        YPresetManager fresh;
        fresh.SetTarget(&target, YString("ytest"), nullptr, YString());

        if (c.unreadableMode) {
            // The file exists, cannot be opened and has a size above 0, so the manager counts as
            // not loaded and the save throws.
            coretest::ExpectThrows(
                [&] { fresh.CreatePreset(nullptr, YString("New"), PresetNameIsPath::No, SaveFile::Yes); },
                presettest::Utf8(FormatText(PresetFileNotReadMessage, Y(path))).c_str(), 0);
            EXPECT_FALSE(fresh.IsLoaded());
            // Permission has to come back before the test itself can read the bytes and compare
            // them.
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(testsupport::ReadFileBytes(path), c.bytes);
            // Readable again: the next command loads and saves.
            fresh.CreatePreset(nullptr, YString("New"), PresetNameIsPath::No, SaveFile::Yes);
            EXPECT_EQ(ReadTree(path), "Kept,New");
            continue;
        }
        // These files open but hold no readable tree: they are renamed, and the save then writes a
        // new file under the old name.
        fresh.CreatePreset(nullptr, YString("New"), PresetNameIsPath::No, SaveFile::Yes);
        EXPECT_EQ(ReadTree(path), "New");
        const std::vector<std::string> files = FilesInUserFolder();
        ASSERT_EQ(files.size(), 2u);  // the file set aside and the new file
        std::string aside;
        for (const std::string& name : files)
            if (name.rfind("ytest.presets.unreadable-", 0) == 0)
                aside = name;
        ASSERT_FALSE(aside.empty());
        // Compares the length only, since the digits depend on the clock.
        EXPECT_EQ(aside.size(), std::string("ytest.presets.unreadable-YYYYMMDD-HHMMSS").size());
        // Renaming must not alter the content, or the user could not recover anything from it.
        EXPECT_EQ(testsupport::ReadFileBytes(temp / ("share/Corvanta/" + aside)), c.bytes);
    }
}

// The manager and the installation merge take turns on one file.
TEST_F(PresetManager, ManagerSavesAndInstallMergesNeverInterleave)
{
    Bind();
    manager.CreatePreset(nullptr, YString("Base"), PresetNameIsPath::No, SaveFile::Yes);
    const std::string path = UserFile("ytest.presets");
    // Hides the fixture's target inside this test; the name means the file path here.
    const YString target = Y(path);
    constexpr int Rounds = 500;
    // Atomic because both threads add to it. The threads only count, and the expectation is
    // checked after the join.
    std::atomic<int> failures{0};

    std::thread merger([&] {
        for (int i = 0; i < Rounds; ++i) {
            YElement installed;
            installed.name = YString("ytestpresets");
            // The same five names in every round, so a merge has to replace its earlier presets
            // and not add five more.
            for (int k = 0; k < 5; ++k) {
                YElement* preset = installed.AddChild(YString("preset"));
                preset->SetAttribute("name", YVariant(YString("Factory ") + YString::FromInteger(k)));
                // Changes the content each round, so every merge brings something new.
                preset->SetAttribute("Round", YVariant(i));
            }
            YMemoryStream source;
            installed.SaveYBX(source, false);
            // Saving left the position at the end of the stream, and the merge reads from the
            // start.
            source.Seek(0, YStream::FromStart);
            YString log;
            try {
                // The remainder keeps the seconds within 0 to 59 over all 500 rounds.
                MergeInstalledPresetFile({}, target, source, YDateTime(2020, 1, 1, 0, 0, i % 60), log);
                YElement check;
                // Read without the lock: a half-written file in place of a whole one would throw
                // here and be counted.
                check.LoadFile(target);
            } catch (const YException&) {
                ++failures;
            }
        }
    });
    for (int i = 0; i < Rounds; ++i) {
        try {
            // Each round loads, appends and saves. The presets merged in between survive only
            // because the changed stamp makes the manager read them first.
            manager.CreatePreset(nullptr, YString("Mine ") + YString::FromInteger(i), PresetNameIsPath::No,
                                 SaveFile::Yes);
            YElement check;
            check.LoadFile(target);
        } catch (const YException&) {
            ++failures;
        }
    }
    merger.join();
    EXPECT_EQ(failures.load(), 0);
    // A temporary file left beside the target would mean that a save did not finish.
    EXPECT_FALSE(fs::exists(path + ".~tmp"));
    YElement final;
    final.LoadFile(target);
    // One "Base", five "Factory" and 500 "Mine" presets make 506. A lost update on either side
    // would give fewer, a duplicated merge more.
    EXPECT_EQ(final.childCount, 1 + 5 + Rounds);
}

TEST_F(PresetManager, SaveCurrentPresetKeepsNameInfoAndFavourite)
{
    WriteTree(UserFile("ytest.presets"),
              "<ytestpresets><preset name='KEEP ME' info='note' Favourite='1' A='1'/></ytestpresets>");
    Bind();
    // Selects the preset by its name, as written in the file before normalising.
    manager.currentPreset->CurrentPresetID = YString("KEEP ME");
    target.a = 40;
    target.b = 41;
    // With normalising asked for, "KEEP ME" is stored as "Keep me"; the note and the favourite
    // flag must come through as they were.
    EXPECT_TRUE(manager.SaveCurrentPreset(nullptr, true));

    YElement onDisk;
    onDisk.LoadFile(Y(UserFile("ytest.presets")));
    const YElement& packed = *onDisk.firstChild;
    EXPECT_EQ(Attribute(packed, "name"), "Keep me");
    EXPECT_EQ(Attribute(packed, "info"), "note");
    EXPECT_EQ(Attribute(packed, "Favourite"), "1");
    YElement plain;
    // The settings are inside the packed data, while name, info and Favourite stay readable
    // outside it.
    UnpackCompressedPreset(packed, plain);
    EXPECT_EQ(Attribute(plain, "A"), "40");
    EXPECT_EQ(Attribute(plain, "B"), "41");

    // An ID of this form gives a position in the walk, and a file with one preset has no position
    // 5.
    manager.currentPreset->CurrentPresetID = YString("~5");
    coretest::ExpectThrows([&] { manager.SaveCurrentPreset(nullptr, false); }, "No preset is selected.", 0);
}

TEST_F(PresetManager, StepPresetWrapsBothWays)
{
    WriteTree(UserFile("ytest.presets"),
              "<ytestpresets><preset name='P1' A='1'/><preset name='P2' A='2'/><preset name='P3' A='3'/>"
              "</ytestpresets>");
    Bind();
    // Besides wrapping at both ends, the cases cover a missing current preset: with "" or the
    // unused position "~5", +1 starts at the first preset and -1 at the last.
    struct Case {
        const char* current;
        int32_t direction;
        const char* chosen;
    } cases[] = {
        {"P3", +1, "P1"}, {"P3", -1, "P2"}, {"", +1, "P1"},   {"", -1, "P3"},
        {"P1", -1, "P3"}, {"~5", +1, "P1"}, {"~5", -1, "P3"}, {"P2", +1, "P3"},
    };
    for (const Case& c : cases) {
        manager.currentPreset->CurrentPresetID = YString::FromLatin1(c.current);
        EXPECT_TRUE(manager.StepPreset(nullptr, c.direction));
        EXPECT_EQ(presettest::Utf8(manager.currentPreset->CurrentPresetName), c.chosen)
            << c.current << " " << c.direction;
        // Each preset's A equals the digit in its name, so "P3" must have put 3 into the target.
        EXPECT_EQ(target.a, c.chosen[1] - '0');
    }
}

TEST_F(PresetManager, UnnamedPresetsStepAndSaveByTheSameWalk)
{
    // The Randomizer folder sorts before the unnamed preset's folder: its position must be the
    // one of the walk without it.
    WriteTree(UserFile("ytest.presets"),
              "<ytestpresets><Directory Name='Randomizer'><preset name='R' A='9'/></Directory>"
              "<Directory Name='Z'><preset A='1'/></Directory></ytestpresets>");
    Bind();
    EXPECT_TRUE(manager.StepPreset(nullptr, +1));
    // The walk leaves out the Randomizer folder, which makes the unnamed preset number 0; counted
    // with that folder it would be number 1.
    EXPECT_EQ(manager.currentPreset->CurrentPresetID, YString("~0"));
    target.a = 77;
    EXPECT_TRUE(manager.SaveCurrentPreset(nullptr, false));
    YElement plain;
    // The last folder is Z, whose preset must hold the new value. The check of the first folder
    // shows that the save did not hit the Randomizer preset at the same number.
    UnpackCompressedPreset(*manager.tree.lastChild->firstChild, plain);
    EXPECT_EQ(Attribute(plain, "A"), "77");
    UnpackCompressedPreset(*manager.tree.firstChild->firstChild, plain);
    EXPECT_EQ(Attribute(plain, "A"), "9");
}

TEST_F(PresetManager, RandomPresetDrawsFromTheFrameworkGenerator)
{
    WriteTree(UserFile("ytest.presets"),
              "<ytestpresets><preset name='P0' A='0'/><preset name='P1' A='1'/><preset name='P2' A='2'/>"
              "</ytestpresets>");
    Bind();
    // Fixes the generator's state so that the model below can follow it step by step.
    FrameworkRandom::SetState(12345);
    uint64_t state = 12345;
    for (int i = 0; i < 10; ++i) {
        const std::string before = presettest::Utf8(manager.currentPreset->CurrentPresetID);
        // The model: draws until the index names another preset, at most ten.
        uint32_t index = 0;
        for (int d = 0; d < 10; ++d) {
            state = FrameworkRandom::Step(state);
            // The model drops the low 16 bits of the state and takes the remainder by 3, the
            // number of presets.
            index = static_cast<uint32_t>(state >> 16) % 3;
            if ("P" + std::to_string(index) != before)
                break;
        }
        EXPECT_TRUE(manager.LoadRandomPreset(nullptr));
        EXPECT_EQ(presettest::Utf8(manager.currentPreset->CurrentPresetID), "P" + std::to_string(index));
        EXPECT_NE(presettest::Utf8(manager.currentPreset->CurrentPresetID), before);
        // Equal states prove that the manager drew exactly as often as the model, not just that it
        // chose the same preset.
        EXPECT_EQ(FrameworkRandom::GetState(), state);
    }
    // One preset that is current: ten draws, then it anyway.
    WriteTree(UserFile("ytest.presets"), "<ytestpresets><preset name='Only'/></ytestpresets>");
    // Written in lower case: the draws below are used up only if "only" is recognised as the
    // preset "Only".
    manager.currentPreset->CurrentPresetID = YString("only");
    const uint64_t start = FrameworkRandom::GetState();
    EXPECT_TRUE(manager.LoadRandomPreset(nullptr));
    uint64_t expected = start;
    for (int d = 0; d < 10; ++d)
        expected = FrameworkRandom::Step(expected);
    EXPECT_EQ(FrameworkRandom::GetState(), expected);
    EXPECT_EQ(manager.currentPreset->CurrentPresetID, YString("Only"));
}

TEST_F(PresetManager, CreatePresetMakesFoldersOfAPath)
{
    Bind();
    EXPECT_EQ(manager.CreatePreset(nullptr, YString("Pads/Soft/Warm"), PresetNameIsPath::Yes, SaveFile::Yes),
              YString("Warm"));
    // "Pads" exists by now and must be found, not made a second time, so the outline shows a
    // single "Pads" with both entries.
    EXPECT_EQ(manager.CreatePreset(nullptr, YString("Pads/Hard"), PresetNameIsPath::Yes, SaveFile::Yes),
              YString("Hard"));
    EXPECT_EQ(ReadTree(UserFile("ytest.presets")), "Pads[Soft[Warm],Hard]");
    // Splitting this path leaves no part that could serve as a name.
    coretest::ExpectThrows([&] { manager.CreatePreset(nullptr, YString("//"), PresetNameIsPath::Yes, SaveFile::Yes); },
                           "Cannot create a preset without any name.", 0);
}

TEST_F(PresetManager, CreatePresetRefusesFoldersDeeperThanTheReaders)
{
    Bind();
    manager.CreatePreset(nullptr, YString("Before"), PresetNameIsPath::No, SaveFile::Yes);
    YString path;
    // 1100 folders with the root and the preset would reach 1102 levels, above the limit of 1000.
    for (int i = 0; i < 1100; ++i)
        path.Append(YString("f/"));
    path.Append(YString("Deep"));
    coretest::ExpectThrows([&] { manager.CreatePreset(nullptr, path, PresetNameIsPath::Yes, SaveFile::Yes); },
                           "The preset folders are nested too deeply.", 0);
    // Neither the tree nor the file may have gained a part of the refused path.
    EXPECT_EQ(Outline(manager.tree), "Before");
    EXPECT_EQ(ReadTree(UserFile("ytest.presets")), "Before");

    // The deepest allowed preset still loads after a save.
    YString deepest;
    // 998 folders, the root and the preset make exactly 1000 levels, the deepest tree allowed.
    for (int i = 0; i < MaximumPresetTreeLevels - 2; ++i)
        deepest.Append(YString("f/"));
    deepest.Append(YString("Deepest"));
    manager.CreatePreset(nullptr, deepest, PresetNameIsPath::Yes, SaveFile::Yes);
    // A second manager has no tree yet, so it must read the deep one from the file.
    YPresetManager again;
    again.SetTarget(&target, YString("ytest"), nullptr, YString());
    again.LoadPresets();
    EXPECT_TRUE(again.HasPresets());
    // "Before" and "Deepest"; the refused preset is not among them.
    EXPECT_EQ(again.tree.CountDescendants(YString("preset")), 2);
}

TEST(PresetNames, NormalizePresetName)
{
    // The letter or digit after the first one decides. In "a-BC" the dash is passed over and the
    // capital B has the rest lowered; in "my preset" the small y leaves the rest alone. "1 Bass"
    // shows that a leading digit stays and the rest is still lowered.
    struct Case {
        const char* name;
        const char* normal;
    } cases[] = {
        {"MY PRESET", "My preset"},
        {"my preset", "My preset"},
        {"AB3 lead", "Ab3 lead"},
        {"DX7 bass", "Dx7 bass"},
        {"  x  ", "X"},
        {"", ""},
        {"A", "A"},
        {"aB", "Ab"},
        {"a-BC", "A-bc"},
        {"1 Bass", "1 bass"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(presettest::Utf8(NormalizePresetName(YString::FromLatin1(c.name))), c.normal) << c.name;
}

}  // namespace
