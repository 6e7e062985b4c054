/*
 * Checks the installation merge on real files in a temporary folder. A test writes the target as
 * XML text turned into a saved tree, or as raw bytes, prepares the source stream, runs the merge,
 * and then compares the result code, the log, the file's contents, its time and the backup. Two
 * smaller groups cover the file names derived from a preset type and the line helper of the log.
 */
#include "presets/PresetFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreTestHelpers.h"
#include "core/YDateTime.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "presets/PresetTestHelpers.h"
#include "presets/PresetTree.h"
#include "text/YElement.h"

using presettest::Attribute;
using presettest::FromXml;
using presettest::Outline;
using presettest::Utf8;

namespace {

// Far from the time at which the tests write their files, so an equal file time can only have been
// set on purpose.
const YDateTime SourceTime(2023, 3, 4, 5, 6, 7);

// The stream and the log live as long as one test. A test that merges more than once has to clear
// the log itself, since the merge appends to it on most paths.
class PresetFileMerge : public coretest::TempFolderTest {
protected:
    // A preset file written from XML text (saved as YBX); returns its bytes.
    std::string WriteTree(const std::string& name, const std::string& xml)
    {
        YElement tree;
        FromXml(tree, xml);
        // Goes through the normal save, so the file has the form in which the program itself would
        // leave it.
        SavePresetTree(tree, P(name), false);
        return Get(name);
    }
    // The installed file's bytes as the merge receives them.
    void SetSource(const std::string& xml)
    {
        YElement tree;
        FromXml(tree, xml);
        // Empties the stream first, as tests with several cases fill the same one again.
        source.FreeBuffer();
        tree.SaveYBX(source, false);
        source.Seek(0, YStream::FromStart);
        // A copy of its own, so that files can be compared with it after the merge has read the
        // stream.
        sourceBytes.assign(reinterpret_cast<const char*>(source.GetData()), static_cast<size_t>(source.GetLength()));
    }
    std::string OutlineOf(const std::string& name)
    {
        YElement tree;
        tree.LoadFile(P(name));
        return Outline(tree);
    }
    YDateTime LastWrite(const std::string& name)
    {
        YDateTime time;
        YFile::GetFileTime(P(name), nullptr, &time, nullptr);
        return time;
    }
    int32_t Merge(const std::string& name, const PresetQuestion& ask = nullptr)
    {
        return MergeInstalledPresetFile(ask, P(name), source, SourceTime, log);
    }

    YMemoryStream source;
    std::string sourceBytes;
    YString log;
};

TEST_F(PresetFileMerge, AnUnchangedFileIsSkippedAndReplacesTheLog)
{
    struct Case {
        const char* label;
        bool sameTime;
        bool sameBytes;
    };
    // Each case meets just one of the two conditions, which shows that either is enough on its
    // own.
    for (const Case& c : {Case{"same time, other bytes", true, false}, Case{"same bytes, other time", false, true}}) {
        SCOPED_TRACE(c.label);
        SetSource("<tpresets><preset name='A'/></tpresets>");
        // The comma expression writes the file and then yields the same bytes as the expected
        // contents.
        const std::string before = c.sameBytes ? (Put("t.presets", sourceBytes), sourceBytes)
                                               : WriteTree("t.presets", "<tpresets><preset name='B'/></tpresets>");
        // Set after writing, because writing the file changes its time.
        if (c.sameTime)
            YFile::SetFileTime(P("t.presets"), nullptr, &SourceTime, nullptr);
        log = YString("earlier text");
        EXPECT_EQ(Merge("t.presets"), PresetFileSkipped);
        EXPECT_EQ(Utf8(log), "Omitting because unchanged.");
        EXPECT_EQ(Get("t.presets"), before);
        // A skipped file gets no backup either.
        EXPECT_FALSE(YFile::Exists(P("t.presetsbackup")));
    }
}

TEST_F(PresetFileMerge, WithoutAnyExistingFileTheSourceIsWrittenWhole)
{
    SetSource("<tpresets><preset name='A'/></tpresets>");
    EXPECT_EQ(Merge("t.presets"), PresetFileWrittenWhole);
    EXPECT_EQ(Get("t.presets"), sourceBytes);
    // A file written whole keeps its own time; only a merged one takes the source's.
    EXPECT_NE(LastWrite("t.presets"), SourceTime);
    // The only line: the comparison could not read the missing file's time.
    const std::string text = Utf8(log);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The rest of the message holds a path that differs between runs.
    EXPECT_EQ(text.rfind("COMPARISON ERROR: Cannot retrieve file time of  \"", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
}

TEST_F(PresetFileMerge, InstalledPresetsReplaceByNameAndTheUsersOwnStay)
{
    const std::string old = WriteTree("t.presets", "<tpresets><preset name='Mine' v='user'/>"
                                                   "<preset name='Factory' v='old'/></tpresets>");
    // Left by an earlier installation; the new backup has to replace it.
    Put("t.presetsbackup", "an older backup");
    // "factory" differs from the user's "Factory" only in case and must replace it in its place,
    // bringing its own spelling. The two blanks in "New  One" are reduced to one by the cleaning
    // of names.
    SetSource("<tpresets><preset name='factory' v='new'/><preset name='New  One'/></tpresets>");

    // One preset replaced and one added; the user's own is not counted.
    EXPECT_EQ(Merge("t.presets"), 2);
    EXPECT_EQ(Utf8(log), "Merging.\nReturned count: 2\nSaving backup\nSaving new file " + Utf8(P("t.presets")) +
                             "\nAdded presets : 2");
    YElement saved;
    saved.LoadFile(P("t.presets"));
    EXPECT_EQ(Outline(saved), "Mine,factory,New One");
    EXPECT_EQ(Attribute(*saved.firstChild, "v"), "user");
    // The merge marks where a preset comes from: "?" on those already in the receiving tree and
    // "0" on those merged in.
    EXPECT_EQ(Attribute(*saved.firstChild, "ExchangeIndex"), "?");
    EXPECT_EQ(Attribute(*saved.firstChild->nextSibling, "v"), "new");
    for (const YElement* installed : {saved.firstChild->nextSibling, saved.lastChild})
        EXPECT_EQ(Attribute(*installed, "ExchangeIndex"), "0");
    EXPECT_EQ(Get("t.presetsbackup"), old);
    EXPECT_EQ(LastWrite("t.presets"), SourceTime);

    // The saved file carries the installed file's time, so the next installation skips it.
    source.Seek(0, YStream::FromStart);
    log.Clear();
    EXPECT_EQ(Merge("t.presets"), PresetFileSkipped);
    EXPECT_EQ(Utf8(log), "Omitting because unchanged.");
}

TEST_F(PresetFileMerge, TheOlderFileFormIsMergedAndSavedUnderTheTarget)
{
    // Only the older form exists. It serves as the user's file, but the result is saved under the
    // new name and the old file stays.
    const std::string fallback = WriteTree("tpresets.xml", "<tpresets><preset name='Mine'/></tpresets>");
    SetSource("<tpresets><preset name='Factory'/></tpresets>");
    EXPECT_EQ(Merge("t.presets"), 1);
    EXPECT_EQ(OutlineOf("t.presets"), "Mine,Factory");
    EXPECT_EQ(LastWrite("t.presets"), SourceTime);
    EXPECT_EQ(Get("tpresets.xml"), fallback);
    // An empty line separates the comparison error from the merge.
    const std::string text = Utf8(log);
    // The missing target has made the comparison fail, so the log already held a line when the
    // merge began.
    EXPECT_NE(text.find("\n\nMerging.\nReturned count: 1\n"), std::string::npos) << text;
}

TEST_F(PresetFileMerge, NothingToMergeLeavesTheTargetAlone)
{
    const std::string old = WriteTree("t.presets", "<tpresets><preset name='Mine'/></tpresets>");
    // The source differs from the target, so it does get as far as merging, but it holds no preset
    // element.
    SetSource("<tpresets><Other/></tpresets>");
    EXPECT_EQ(Merge("t.presets"), 0);
    EXPECT_EQ(Utf8(log), "Merging.\nReturned count: 0");
    EXPECT_EQ(Get("t.presets"), old);
    EXPECT_FALSE(YFile::Exists(P("t.presetsbackup")));
}

TEST_F(PresetFileMerge, StyleSettingsMergeInvertedByContent)
{
    // The presets have no names, and a='1' is in both files, which shows what AddAll does with
    // equal content.
    WriteTree("StyleSettings_Main.presets", "<s><preset a='1'/><preset a='2'/></s>");
    SetSource("<s><preset a='1'/><preset a='9'/></s>");
    // The count is that of the user's two presets, as they are the ones merged in here.
    EXPECT_EQ(Merge("StyleSettings_Main.presets"), 2);
    EXPECT_NE(Utf8(log).find("Merging.\nStyle settings -> inverted merging\nReturned count: 2"), std::string::npos);
    YElement saved;
    saved.LoadFile(P("StyleSettings_Main.presets"));
    std::vector<std::string> values;
    for (YElement* p = saved.firstChild; p; p = p->nextSibling)
        values.push_back(Attribute(*p, "a") + "/" + Attribute(*p, "ExchangeIndex"));
    // The installed presets come first with "?", then the user's with "0": the marks follow the
    // direction of the merge and are swapped along with it. Both presets with a='1' remain.
    EXPECT_EQ(values, (std::vector<std::string>{"1/?", "9/?", "1/0", "2/0"}));

    // A user's preset with children cannot be keyed by content: nothing is written.
    const std::string old = WriteTree("StyleSettings_Other.presets", "<s><preset a='1'><state/></preset></s>");
    source.Seek(0, YStream::FromStart);
    log.Clear();
    EXPECT_EQ(Merge("StyleSettings_Other.presets"), PresetMergeFailed);
    EXPECT_EQ(Utf8(log),
              "Merging.\nStyle settings -> inverted merging\nCannot merge: Cannot merge presets without names.");
    EXPECT_EQ(Get("StyleSettings_Other.presets"), old);
}

TEST_F(PresetFileMerge, ADamagedFileAsksWhatToDo)
{
    struct Case {
        const char* label;
        int32_t answer;  // 0: no question function
        int32_t result;
        const char* logLine;
        bool rewritten;
    };
    const Case cases[] = {
        {"Yes rewrites", 1, PresetFileWrittenWhole, "Couldn't load existing presets. Rewriting.", true},
        {"Ignore leaves it", 3, PresetFileSkipped, "Couldn't load existing presets. Ignoring.", false},
        {"no question function takes Ignore", 0, PresetFileSkipped, "Couldn't load existing presets. Ignoring.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Written again in each round, since the round that answers Yes replaces the damaged
        // bytes, and a file equal to the source would then be skipped without a question.
        Put("t.presets", "damaged bytes");
        SetSource("<tpresets><preset name='A'/></tpresets>");
        log.Clear();
        std::vector<std::string> asked;
        PresetQuestion ask;
        // For the answer 0 the function object stays empty, which is the case of an installation
        // that cannot ask.
        if (c.answer != 0)
            ask = [&](const YString& message, bool styled, const YString& b1, const YString& b2, const YString& b3,
                      int32_t defaultAnswer) {
                asked.push_back(Utf8(message));
                EXPECT_TRUE(styled);
                EXPECT_EQ(Utf8(b1 + YString("/") + b2 + YString("/") + b3), "Yes/No/Ignore");
                EXPECT_EQ(defaultAnswer, 3);
                return c.answer;
            };
        EXPECT_EQ(Merge("t.presets", ask), c.result);
        EXPECT_EQ(Get("t.presets"), c.rewritten ? sourceBytes : std::string("damaged bytes"));
        const std::string text = Utf8(log);
        // Compares just the last line. Without a line break rfind gives npos, and adding 1 wraps
        // to 0, so the whole text is taken.
        EXPECT_EQ(text.substr(text.rfind('\n') + 1), c.logLine);
        if (c.answer != 0) {
            ASSERT_EQ(asked.size(), 1u);
            // The question begins with the target's path and ends with the load error; both are
            // looked for, as the text between them is fixed.
            EXPECT_EQ(
                asked[0].rfind("<b>Preset file seems to be corrupt<b><p><p>" + Utf8(P("t.presets")) + "<p><p>", 0), 0u);
            EXPECT_NE(asked[0].find("<p><p>Error: Invalid file contents."), std::string::npos) << asked[0];
        }
    }
}

TEST_F(PresetFileMerge, NoToADamagedFileAbortsTheInstallation)
{
    Put("t.presets", "damaged bytes");
    SetSource("<tpresets><preset name='A'/></tpresets>");
    // Two is the position of the No button.
    const PresetQuestion no = [](const YString&, bool, const YString&, const YString&, const YString&, int32_t) {
        return 2;
    };
    // The message joins the fixed sentence with the load error, so the caller learns why the file
    // could not be read.
    EXPECT_EQ(coretest::ThrownMessage([&] { Merge("t.presets", no); }),
              "Couldn't load existing presets. Terminating. Invalid file contents. The data is neither YBX nor XML.");
    EXPECT_EQ(Get("t.presets"), "damaged bytes");
}

TEST_F(PresetFileMerge, AFailedSaveKeepsTheUsersFileAndTheBackup)
{
    const std::string old = WriteTree("t.presets", "<tpresets><preset name='Mine'/></tpresets>");
    // A folder under the name of the temporary file makes the save fail before it can replace the
    // target.
    YFile::CreatePath(P("t.presets.~tmp"));
    SetSource("<tpresets><preset name='Factory'/></tpresets>");
    EXPECT_NE(coretest::ThrownMessage([&] { Merge("t.presets"); }), "(nothing thrown)");
    EXPECT_EQ(Get("t.presets"), old);
    // The backup is made before the save, so it exists even though the save has failed.
    EXPECT_EQ(Get("t.presetsbackup"), old);
}

TEST(PresetTree, FileNamesOfAType)
{
    EXPECT_EQ(Utf8(GetPresetRootName(YString("yenvelope"))), "yenvelopepresets");
    EXPECT_EQ(Utf8(GetPresetFileName(YString("yenvelope"))), "yenvelope.presets");
    EXPECT_EQ(Utf8(GetOldPresetFileName(YString("yenvelope"))), "yenvelopepresets.xml");
    // Only the last extension is dropped: "a.b.presets" becomes "a.bpresets.xml", and the dot in
    // the folder name has no effect. A name without an extension just gets the ending.
    const std::pair<const char*, const char*> paths[] = {
        {"/d/YVellora.presets", "/d/YVellorapresets.xml"},
        {"/d/noextension", "/d/noextensionpresets.xml"},
        {"/d.x/a.b.presets", "/d.x/a.bpresets.xml"},
    };
    for (const auto& [path, old] : paths)
        EXPECT_EQ(Utf8(GetOldPresetFilePath(YString::FromLatin1(path))), old);
}

TEST_F(PresetFileMerge, SavesYbxOrXmlAsDisableYbxSays)
{
    YElement tree;
    InitPresetTree(tree, YString("ycolor"));
    tree.AddChild(PresetElementName)->SetAttribute(PresetNameKey, YVariant(YString("Red")));
    // The switch belongs to the whole process, so its value is kept and put back at the end for
    // the tests that run after this one.
    const bool saved = YElement::disableYBX.load();
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml);
        YElement::disableYBX.store(xml);
        SavePresetTree(tree, P("ycolor.presets"), false);
        const std::string bytes = Get("ycolor.presets");
        // The binary form begins with a zero byte, so the expected text needs its length of 4
        // given; as a plain C string it would be empty.
        if (xml)
            EXPECT_EQ(bytes.rfind("<?xml", 0), 0u);
        else
            EXPECT_EQ(bytes.substr(0, 4), std::string("\0YBX", 4));
        // The same load call reads both forms, as it has to for a file saved under the other
        // setting.
        YElement back;
        back.LoadFile(P("ycolor.presets"));
        EXPECT_EQ(Utf8(back.name), "ycolorpresets");
        EXPECT_EQ(Outline(back), "Red");
    }
    YElement::disableYBX.store(saved);
}

TEST(AppendLine, PutsALineBreakBetweenLines)
{
    YString text;
    AppendLine(text, YString("a"));
    // An empty line still counts once there is text: it adds its line break, and "b" then adds
    // another.
    AppendLine(text, YString(""));
    AppendLine(text, YString("b"));
    EXPECT_EQ(Utf8(text), "a\n\nb");
}

}  // namespace
