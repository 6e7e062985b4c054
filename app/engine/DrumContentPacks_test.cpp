// Drum content packs: the factory path file, the test against a check file, the extraction with
// its installation log, and the targets that must be refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/engine/ContentPackTestSupport.h"
#include "app/engine/ContentPacks.h"
#include "app/engine/Quarrios.h"
#include "core/Paths.h"
#include "text/YElement.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh environment with a small pack of one empty folder and two files, the
// factory path already configured and no check file beside the pack. Tests that need another state
// change the configuration, the pack or the check file first.
class DrumPackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory = env.temp / "factory";
        logFolder = env.dataHome + "/Corvanta/InstalledProducts";
        BindCompressionStreams();
        // Stored through the real setter, because the installer takes its target from the
        // configuration file and not from an argument.
        SetYKestrumFactoryPath(Y(factory));
        pack.AddDir(pack.Root(), "Snares");
        pack.AddFile(pack.Root(), "Kicks/k1.wav", "kick-one");
        pack.AddFile(pack.Root(), "readme.txt", "read me");
        packPath = pack.Write(env.temp, "dl/Kit.ykestrumpack");
    }

    void WriteConfig(const std::string& xml)
    {
        // The path is relative to the temporary folder and has to lead to the same file as
        // env.dataHome + "/Corvanta/YKestrumConfig.xml", which the tests remove and load.
        env.temp.Write("Program Files (x86)/share/Corvanta/YKestrumConfig.xml", xml);
    }
    std::string LogPath() const { return logFolder + "/Kit.ykestrumpack.xml"; }
    void Install(ProgressControls* display = nullptr, const std::string& name = "Kit")
    {
        InstallYKestrumPack(display, Y(packPath), Y(name));
    }
    std::string Failure(ProgressControls* display = nullptr)
    {
        // An empty result means the installation threw no YException.
        return ErrorText([&] { Install(display); });
    }
    std::string Wrapped(const std::string& message) const
    {
        // Built from the current packPath, so it also fits a test that has written another pack.
        return "Error installing pack '" + packPath + "'.\n\n" + message;
    }

    CatalogTestEnvironment env;
    PackBuilder pack;
    std::string factory;
    std::string logFolder;
    std::string packPath;
};

TEST_F(DrumPackTest, FactoryPathFileAndItsFallback)
{
    // A root run falls back to the program-files folder, any other to the home folder.
    EXPECT_EQ(U(GetDefaultYKestrumFactoryPath(false)), env.home + "/YKestrum");
    // The elevated case is passed as an argument, so both folders can be tested whoever runs the
    // test.
    EXPECT_EQ(U(GetDefaultYKestrumFactoryPath(true)), "/opt/YKestrum");
    // GetYKestrumFactoryPath asks for the real user, so the expected fallback follows the
    // effective user id: 0 gives "/opt/YKestrum", any other the home folder.
    const std::string fallback = U(GetDefaultYKestrumFactoryPath(TakeEnvironmentSnapshot().euid == 0));
    struct Case {
        const char* config;  // nullptr: no file
        std::string expected;
    } cases[] = {
        {nullptr, fallback},
        {"<YKestrumConfig Other=\"1\"/>", fallback},
        {"this is no element file", fallback},
        {"<YKestrumConfig Path=\"\"/>", ""},
        {"<YKestrumConfig Path=\"rel/dir\"/>", "rel/dir"},
        {"<YKestrumConfig Path=\"/d/Drums/\"/>", "/d/Drums"},
    };
    for (const Case& c : cases) {
        // Without this the file of the previous case, or the one SetUp stored, would answer for
        // the "no file" case.
        fs::remove(env.dataHome + "/Corvanta/YKestrumConfig.xml");
        if (c.config)
            WriteConfig(c.config);
        EXPECT_EQ(U(GetYKestrumFactoryPath()), c.expected) << (c.config ? c.config : "no file");
    }

    // The second attribute and the child stand for content the setter does not know; both must
    // still be there after "Path" is replaced.
    WriteConfig("<YKestrumConfig Other=\"1\" Path=\"/old\"><Child/></YKestrumConfig>");
    SetYKestrumFactoryPath(Y("/d/Drums"));
    EXPECT_EQ(U(GetYKestrumFactoryPath()), "/d/Drums");
    YElement tree;
    tree.LoadFile(Y(env.dataHome + "/Corvanta/YKestrumConfig.xml"));
    EXPECT_EQ(U(tree.GetAttributeText("Other")), "1");
    EXPECT_NE(tree.FindSubItem(YString("Child")), nullptr);
}

TEST_F(DrumPackTest, InstallsWithoutCheckFileAndReplacesItsLog)
{
    LabelOnlyProgress label;
    Install(&label);
    EXPECT_EQ(testsupport::ReadFileBytes(factory + "/Kicks/k1.wav"), "kick-one");
    EXPECT_EQ(testsupport::ReadFileBytes(factory + "/readme.txt"), "read me");
    EXPECT_TRUE(fs::is_directory(factory + "/Snares"));
    EXPECT_TRUE(label.Shown("Installing pack Kit.ykestrumpack"));
    // No check file was written, so the test step must be skipped as a whole, its caption
    // included.
    for (const std::string& caption : label.captions)
        EXPECT_EQ(caption.find("Testing pack"), std::string::npos);
    EXPECT_EQ(label.controlCalls, 0);

    // Same pack path but another name: the log file is the same, so the new name and a single
    // section show that it was replaced and not added to.
    Install(nullptr, "Kit again");
    YElement log;
    log.LoadFile(Y(LogPath()));
    EXPECT_EQ(U(log.GetName()), "Installation");
    EXPECT_EQ(U(log.GetAttributeText("type")), "YKestrum");
    EXPECT_EQ(U(log.GetAttributeText("name")), "Kit again");
    EXPECT_EQ(log.childCount, 1);
    YElement* section = log.FindSubItem(YString("YKestrum"));
    ASSERT_NE(section, nullptr);
    // Only the files are counted, not the folder "Snares". The size is the sum of their contents:
    // "kick-one" has 8 bytes and "read me" 7, together 15.
    EXPECT_EQ(U(section->GetAttributeText("count")), "2");
    EXPECT_EQ(U(section->GetAttributeText("size")), "15");
    EXPECT_EQ(U(log.GetAttributeText("count")), "2");
}

TEST_F(DrumPackTest, UninstallThroughTheLogLeavesTheUsersOwnFiles)
{
    // Placed in a folder the pack also uses, before the installation, so that the uninstallation
    // meets a folder it cannot empty.
    env.temp.Write("factory/Kicks/mine.wav", "user's own");
    Install();
    Quarrios manager;
    std::vector<std::unique_ptr<YElement>> logs;
    logs.push_back(std::make_unique<YElement>());
    logs[0]->LoadFile(Y(LogPath()));
    logs[0]->SetAttribute("uninstallflag", YVariant(int32_t(1)));
    YStringArray names;
    // The names run parallel to the logs: entry 0 is the file name of the log in logs[0].
    names.Add(Y("Kit.ykestrumpack.xml"));
    manager.UninstallFlaggedItems(logs, names);

    EXPECT_EQ(U(manager.errorText), "");
    // "Kicks" remains only because mine.wav is in it; the pack's own files and the empty "Snares"
    // are gone.
    EXPECT_EQ(SnapshotTree(factory),
              (std::map<std::string, std::string>{{"Kicks", "<dir>"}, {"Kicks/mine.wav", "user's own"}}));
    EXPECT_FALSE(fs::exists(LogPath()));
}

TEST_F(DrumPackTest, CheckFileDecidesWhetherThePackIsInstalled)
{
    // Built a second time instead of read from disk, so the cases rely on equal input giving the
    // same bytes as the pack SetUp wrote.
    const std::string bytes = pack.Bytes();
    const std::string md5 = testsupport::Md5Hex(bytes);
    const std::string upper = testsupport::ToUpperAscii(md5);
    const std::string size = std::to_string(bytes.size());
    const std::string wrongDigest = "00112233445566778899aabbccddeeff";
    // The accepted rows cover small and capital digits, both line endings, further lines, and a
    // zero byte as line end with no end after the size. The zero is made with std::string(1, '\0')
    // because a "\0" literal would append nothing.
    struct Case {
        std::string check;
        std::string error;  // empty: installed
    } cases[] = {
        {md5 + "\n" + size + "\n", ""},
        {upper + "\r\n" + size + "\r\nfurther lines\n", ""},
        {md5 + std::string(1, '\0') + size, ""},
        {md5 + "\n", "Could not load a line from stream."},
        {md5 + "\n12abc\n", "YKestrum pack is corrupt, size should be 12 but is " + size + "."},
        {md5 + "\nno digits\n", "YKestrum pack is corrupt, size should be 0 but is " + size + "."},
        {wrongDigest + "\n" + size + "\n",
         "YKestrum pack is corrupt, MD5 does not match, should be " + wrongDigest + " but is " + upper + "."},
    };
    for (const Case& c : cases) {
        // Folder and log of the previous case are removed, otherwise the checks that nothing was
        // installed would find its files.
        fs::remove_all(factory);
        fs::remove(LogPath());
        env.temp.Write("dl/Kit.ykestrumpack.md5", c.check);
        SilentProgressControls display;
        if (c.error.empty()) {
            EXPECT_NO_THROW(Install(&display)) << c.check;
            EXPECT_EQ(testsupport::ReadFileBytes(factory + "/Kicks/k1.wav"), "kick-one");
            EXPECT_TRUE(fs::exists(LogPath()));
        } else {
            EXPECT_EQ(Failure(&display), Wrapped(c.error)) << c.check;
            // The check file is tested before the extraction, so a failure must leave neither
            // content nor log.
            EXPECT_FALSE(fs::exists(factory + "/Kicks")) << c.check;
            EXPECT_FALSE(fs::exists(LogPath())) << c.check;
        }
    }
}

TEST_F(DrumPackTest, RefusedTargetsWriteNothing)
{
    const std::string outside = env.temp / "outside";
    fs::create_directories(outside);
    env.temp.Write("outside/keep.txt", "keep");
    // An unusual name, so that finding it in the working folder can only mean that this pack was
    // extracted there.
    const std::string unique = "Kicks-refused-4711";
    PackBuilder hostile;
    hostile.AddFile(hostile.Root(), unique + "/k.wav", "k");
    hostile.AddFile(hostile.Root(), "Sub/f", "planted");
    // Keeps the file name of the fixture's pack, so LogPath() still names the log this pack would
    // get.
    packPath = hostile.Write(env.temp, "dl/Kit.ykestrumpack");

    const std::string noFactory =
        "Please specify the YKestrum factory path first. Even if you are not using YKestrum, some of our plugins "
        "still require its resources.";
    WriteConfig("<YKestrumConfig Path=\"\"/>");
    EXPECT_EQ(Failure(), Wrapped(noFactory));
    WriteConfig("<YKestrumConfig Path=\"rel/dir\"/>");
    EXPECT_EQ(Failure(), Wrapped(noFactory));
    EXPECT_FALSE(fs::exists(unique));  // the working folder

    SetYKestrumFactoryPath(Y(factory));
    fs::create_directories(factory);
    // The link sits below the target, where it is refused. The pack's first entry does not touch
    // it, so an unchanged tree also shows that the entries are checked before the first one is
    // written.
    fs::create_directory_symlink(outside, factory + "/Sub");
    // Taken over the whole temporary folder, so it covers the link's destination "outside" as well
    // as the factory folder.
    const auto before = SnapshotTree(env.temp.Path());
    EXPECT_EQ(Failure(), Wrapped("The destination " + factory +
                                 "/Sub/f passes through a symbolic link, nothing was "
                                 "written."));
    EXPECT_EQ(SnapshotTree(env.temp.Path()), before);
    EXPECT_FALSE(fs::exists(LogPath()));
}

}  // namespace
