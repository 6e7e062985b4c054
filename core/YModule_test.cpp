/*
 * Tests the module registry, the library services, text expansion, the data folders and the
 * process entry. The in-process tests bind counting stubs to the library's hooks, drive it through
 * the public functions and read the results from one global set of counters. Each fixture test
 * starts with fresh counters and ends by deleting the modules, stopping the services and unbinding
 * the stubs, because the library state is shared by the whole test program. The process tests
 * start a separate probe executable instead and judge it by its exit code and captured output.
 */
#include "core/YModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/PathCodec.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YTaskQueue.h"
#include "core/testsupport/TextConversions.h"
#include "platform/Cpu.h"
#include "platform/Threads.h"

using testsupport::SystemPath;

// POSIX has the program declare this variable itself; RunProbe hands it to the child so that the
// probe inherits the environment of the tests.
extern char** environ;

namespace {

// mkdtemp overwrites the six X characters in place with a unique suffix, so the pattern has to be
// a writable string, and the same string is then the path of the new folder. The caller removes
// the folder.
std::string MakeTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "modtestXXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    return pattern;
}

struct Counts {
    std::atomic<int> initialized{0}, destroyed{0}, fontStarts{0}, fontStops{0};
    std::atomic<int> fontFaces{0}, openGL{0}, codePages{0};
    std::atomic<int> loadMemory{0}, loadFile{0}, clears{0};
    bool throwInConstructor = false;
};
// Global, so that the stubs and hooks can count without holding a reference to the running test.
// SetUp resets it.
Counts g_counts;

// The throw comes after the YModule constructor has finished, so the services are already started
// at that point. C++ then runs the base destructor but not this class's, and destroyed stays
// unchanged for a failed construction.
class TestModule : public YModule {
public:
    TestModule()
    {
        if (g_counts.throwInConstructor)
            throw YException(YString("The test module cannot be built."));
    }
    ~TestModule() override { ++g_counts.destroyed; }
    void Initialize() override
    {
        ++g_counts.initialized;
        // The base must still run, since it sets the executable path and base name that the tests
        // compare.
        YModule::Initialize();
    }
};

// The factory bound by SetUp. The registry takes over the returned object, and ClearModuleRegistry
// deletes it.
YModule* CreateTestModule(const YString& name)
{
    auto* module = new TestModule();
    module->SetName(name);
    return module;
}

// Stands in for the resource loader and keeps only the pointer and size it was given, so a test
// can tell that the registered block arrived unchanged. A load from memory turns HasDefinition on
// and Clear turns it off; LoadFile only counts, leaving the definition as it was.
class RecordingLibrary : public YApplicationResourceLibrary {
public:
    void LoadFromMemory(const void* data, int64_t size) override
    {
        ++g_counts.loadMemory;
        lastData = data;
        lastSize = size;
        definition = true;
    }
    void LoadFile(const YString&) override { ++g_counts.loadFile; }
    void Clear() override
    {
        ++g_counts.clears;
        definition = false;
    }
    bool HasDefinition() const override { return definition; }
    const void* lastData = nullptr;
    int64_t lastSize = 0;
    bool definition = false;
};

// Counts its deletion in an integer owned by the test, which has to outlive the registry object.
struct CountedRegistry : YControlTypeRegistryBase {
    explicit CountedRegistry(int& deletions) : deletions(deletions) {}
    ~CountedRegistry() override { ++deletions; }
    int& deletions;
};

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Atomics cannot be assigned from another struct, so the counters are reset by destroying
        // the object and constructing a new one in the same storage.
        g_counts.~Counts();
        new (&g_counts) Counts();
        BindApplicationModuleFactory(CreateTestModule);
        BindFontLibrary([] { ++g_counts.fontStarts; }, [] { ++g_counts.fontStops; });
        BindLibraryHook(LibraryHook::FontFaces, [] { ++g_counts.fontFaces; });
        BindLibraryHook(LibraryHook::OpenGLTextureLists, [] { ++g_counts.openGL; });
        BindLibraryHook(LibraryHook::CodePageTables, [] { ++g_counts.codePages; });
    }
    void TearDown() override
    {
        // The order matters: module destructors and Stop both call into the bound hooks, so the
        // modules go first, then the services, and only then are the bindings removed. Otherwise
        // the next test would inherit live modules or hooks.
        ClearModuleRegistry();
        GetLibraryState().Stop();
        BindApplicationModuleFactory(nullptr);
        BindApplicationResourceLibrary(nullptr);
        RegisterEmbeddedResourceLibrary(nullptr, 0);
        BindFontLibrary(nullptr, nullptr);
        for (LibraryHook hook : {LibraryHook::FontFaces, LibraryHook::OpenGLTextureLists, LibraryHook::CodePageTables})
            BindLibraryHook(hook, nullptr);
    }
};

}  // namespace

TEST_F(ModuleTest, RegistryGivesTheSameModuleWithoutInitializingAgain)
{
    YModule* module = CreateModuleInstance(YString("Main"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->name, YString("Main"));
    EXPECT_EQ(g_counts.initialized.load(), 1);
    EXPECT_EQ(CreateModuleInstance(YString("mAIN")), module);  // names compare without case
    YModule* fromThread = nullptr;
    // The thread is joined before fromThread is read, so there is no race on the pointer.
    std::thread([&] { fromThread = CreateModuleInstance(YString("MAIN")); }).join();
    EXPECT_EQ(fromThread, module);
    EXPECT_EQ(g_counts.initialized.load(), 1);
    EXPECT_EQ(FindModuleInstance(YString("main")), module);
    EXPECT_EQ(FindModuleInstance(YString("other")), nullptr);

    // The empty name is a name of its own.
    YModule* unnamed = CreateModuleInstance(YString());
    EXPECT_NE(unnamed, module);
    ClearModuleRegistry();
    // Two modules existed, "Main" and the unnamed one; the lookups in other spellings created
    // none.
    EXPECT_EQ(g_counts.destroyed.load(), 2);
    EXPECT_EQ(FindModuleInstance(YString("main")), nullptr);
}

TEST_F(ModuleTest, CreationFailuresLeaveTheRegistryUnchangedAndTheLockFree)
{
    BindApplicationModuleFactory(nullptr);
    try {
        CreateModuleInstance(YString("x"));
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("No application module is registered."));
    }
    BindApplicationModuleFactory(CreateTestModule);
    // The first failure had no factory at all; this one comes from inside the factory, after the
    // base constructor has run.
    g_counts.throwInConstructor = true;
    EXPECT_THROW(CreateModuleInstance(YString("x")), YException);
    EXPECT_EQ(FindModuleInstance(YString("x")), nullptr);
    bool locked = false;
    std::thread([&] {
        // The attempt is made on a second thread because the question is whether the test thread
        // still holds the lock. Without waiting, a leaked lock gives false here instead of hanging
        // the test.
        locked = GetLibraryState().registryLock.Lock({.wait = false});
        if (locked)
            GetLibraryState().registryLock.Unlock(true);
    }).join();
    EXPECT_TRUE(locked);
    g_counts.throwInConstructor = false;
    // The same name works once the constructor succeeds, so the failed attempts left no entry
    // behind.
    EXPECT_NE(CreateModuleInstance(YString("x")), nullptr);
}

TEST_F(ModuleTest, ConstructionStartsTheServicesAndTearDownStopsThem)
{
    // Both bits, 0x8000 and 0x0040, are cleared first. An earlier module built on this thread may
    // have left them set, and the check below would then prove nothing.
    platform::SetFloatControlWord(platform::GetFloatControlWord() & ~0x8040u);
    YModule* module = CreateModuleInstance(YString("Main"));
    EXPECT_TRUE(IsLibraryStarted());
    EXPECT_EQ(platform::GetFloatControlWord() & 0x8040u, 0x8040u);
    EXPECT_EQ(module->guiThread, platform::CurrentThreadId());
    EXPECT_TRUE(module->IsGuiThread());
    // Starts as true so that the check fails if the thread never stores its answer.
    bool otherIsGui = true;
    std::thread([&] { otherIsGui = module->IsGuiThread(); }).join();
    EXPECT_FALSE(otherIsGui);
    EXPECT_EQ(g_counts.fontStarts.load(), 1);
    EXPECT_EQ(GetLibraryState().GetGeneralTaskQueue().GetPriority(), 3);
    EXPECT_EQ(GetLibraryState().GetSecondTaskQueue().GetPriority(), 6);
    EXPECT_EQ(GetLibraryState().GetThirdTaskQueue().GetPriority(), 4);

    // Initialize: the executable's path and base name; the second call keeps the base name.
    EXPECT_EQ(std::filesystem::path(SystemPath(module->executablePath)).filename(), "core_tests");
    // This is the name of the test executable itself, so renaming that target breaks both checks.
    EXPECT_EQ(module->executableBaseName, YString("core_tests"));
    // A marker name and an emptied path separate the two rules: Initialize must leave the first
    // alone and fill the second again.
    module->executableBaseName = YString("kept");
    module->executablePath = YString();
    module->Initialize();
    EXPECT_EQ(module->executableBaseName, YString("kept"));
    EXPECT_FALSE(module->executablePath.IsEmpty());

    // The code-page hook runs twice in a full shutdown, once from the module's destructor and once
    // from Stop, so its counter goes from 1 to 2. The font-face and OpenGL hooks run from Stop
    // only.
    ClearModuleRegistry();
    EXPECT_EQ(g_counts.fontStops.load(), 1);
    EXPECT_EQ(g_counts.codePages.load(), 1);
    GetLibraryState().Stop();
    EXPECT_FALSE(IsLibraryStarted());
    EXPECT_EQ(g_counts.fontFaces.load(), 1);
    EXPECT_EQ(g_counts.openGL.load(), 1);
    EXPECT_EQ(g_counts.codePages.load(), 2);
    // A stop of a stopped state finds nothing to do.
    GetLibraryState().Stop();
    EXPECT_EQ(g_counts.fontFaces.load(), 1);
    EXPECT_EQ(g_counts.codePages.load(), 2);
}

TEST_F(ModuleTest, LibraryStartWorksOnceAndLoadsTheEmbeddedLibrary)
{
    static const unsigned char block[5] = {1, 2, 3, 4, 5};
    RecordingLibrary library;
    BindApplicationResourceLibrary(&library);
    RegisterEmbeddedResourceLibrary(block, sizeof block);
    LibraryState& state = GetLibraryState();
    state.Start();
    // The second call finds the started flag set and returns, which is why the block is loaded
    // once.
    state.Start();
    EXPECT_TRUE(IsLibraryStarted());
    EXPECT_EQ(g_counts.loadMemory.load(), 1);
    EXPECT_EQ(library.lastData, block);
    EXPECT_EQ(library.lastSize, 5);

    // With the embedded library loaded, the file beside the executable is never looked at.
    YModule* module = CreateModuleInstance(YString("Main"));
    // CreateModuleInstance has already initialised the module once, so this is a second chance for
    // the file to be loaded.
    module->Initialize();
    EXPECT_EQ(g_counts.loadFile.load(), 0);

    int deletions = 0;
    // The library state owns this object from here on: Stop deletes it and sets the pointer to
    // null.
    state.controlTypeRegistry = new CountedRegistry(deletions);
    ClearModuleRegistry();
    // The stop belongs in the test body, since library and deletions are locals that no longer
    // exist when TearDown runs.
    state.Stop();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(state.controlTypeRegistry, nullptr);
    EXPECT_EQ(g_counts.clears.load(), 1);
    EXPECT_FALSE(library.HasDefinition());
}

TEST_F(ModuleTest, EmbeddedLibraryWithoutALoaderFailsTheStart)
{
    static const unsigned char block[1] = {0};
    RegisterEmbeddedResourceLibrary(block, sizeof block);
    EXPECT_THROW(GetLibraryState().Start(), YException);
    EXPECT_FALSE(IsLibraryStarted());
    // The module's constructor starts the services, so the same failure leaves through the
    // creation call and nothing is registered.
    EXPECT_THROW(CreateModuleInstance(YString("Main")), YException);
    EXPECT_EQ(FindModuleInstance(YString("Main")), nullptr);
    // Absent means null or size 0.
    RegisterEmbeddedResourceLibrary(block, 0);
    EXPECT_NO_THROW(GetLibraryState().Start());
}

TEST_F(ModuleTest, WithoutALoaderNoResourceFileIsLookedFor)
{
    YModule* module = CreateModuleInstance(YString("Main"));
    EXPECT_FALSE(module->executablePath.IsEmpty());
    EXPECT_EQ(GetApplicationResourceLibrary(), nullptr);
}

// Texts can be added without a started library, so this test needs no fixture, but it must call
// Stop itself to empty the table. Names match without case: in "self", {{{SELF}}} refers back to
// its own text, the cycle gives nothing and "xy" remains. "ping" becomes 1, then 2 from "pong",
// then nothing for the way back.
TEST(ExpandTripleBracesTest, Cases)
{
    LibraryState& state = GetLibraryState();
    state.AddText(YString("outer"), YString("a{{{inner}}}c"));
    state.AddText(YString("inner"), YString("b"));
    state.AddText(YString("dangling"), YString("a{{{nowhere}}}c"));
    state.AddText(YString("self"), YString("x{{{SELF}}}y"));
    state.AddText(YString("ping"), YString("1{{{pong}}}"));
    state.AddText(YString("pong"), YString("2{{{ping}}}"));
    state.AddText(YString("open"), YString("a{{{inner"));
    state.AddText(YString("twice"), YString("{{{inner}}}-{{{outer}}}"));
    // An expansion is read again together with the text after it: {{{half}}} gives three opening
    // braces, which join "inner}}}" to form a new reference, and the result is "b".
    state.AddText(YString("glue"), YString("{{{half}}}inner}}}"));
    state.AddText(YString("half"), YString("{{{"));
    struct Case {
        const char* name;
        const char16_t* expected;
    } cases[] = {
        {"outer", u"abc"},      {"dangling", u"ac"}, {"self", u"xy"}, {"ping", u"12"},
        {"open", u"a{{{inner"}, {"twice", u"b-abc"}, {"glue", u"b"},  {"absent", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandTripleBraces(YString::FromLiteral(c.name)), YString(c.expected)) << c.name;
    state.Stop();
    EXPECT_TRUE(ExpandTripleBraces(YString("outer")).IsEmpty());  // the stop frees the table
}

TEST(AudioFileTypesTest, OneSortedList)
{
    const NamedStringLists& lists = GetAudioFileTypes();
    ASSERT_EQ(lists.GetCount(), 1);
    EXPECT_EQ(lists[0]->name, YString("Audio files"));
    std::vector<std::string> items;
    for (const YString& item : lists[0]->items)
        items.push_back(item.ToUTF8StdString());
    EXPECT_EQ(items, (std::vector<std::string>{"aif", "aiff", "flac", "mp3", "rf64", "wav", "yaf"}));
    // The extension is compared without case, and the space in the file name does not matter.
    EXPECT_TRUE(lists.ContainsExtensionOf(YString("/x/Take 1.WAV")));
}

// --- data folders ----------------------------------------------------------------------------------

class DataPathTest : public ModuleTest {
protected:
    void SetUp() override
    {
        // The base set-up binds the module factory, so it must come before CreateModuleInstance
        // below.
        ModuleTest::SetUp();
        root = MakeTempFolder();
        EnvironmentSnapshot s;
        s.euid = 1000;
        s.variables["HOME"] = root + "/home";
        SpecialFolderTable& table = GetSpecialFolderTable();
        table.SetEnvironment(s);
        // The machine-wide folder moves into the temporary folder as well.
        table.SetPath(SpecialFolderData, PathFromSystem(root + "/machine/Corvanta"));
        userData = root + "/home/.local/share/Corvanta";
        machine = root + "/machine/Corvanta";
        module = CreateModuleInstance(YString());
        // Initialize has already stored the test executable's name here; replacing it afterwards
        // makes "app" the module's sub-folder in the tests.
        module->executableBaseName = YString("app");
    }
    void TearDown() override
    {
        ModuleTest::TearDown();
        std::filesystem::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk when the
    // next line runs. It creates no parent folders, and a failed open goes unreported.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string root, userData, machine;
    YModule* module = nullptr;
};

// The steps depend on their order: the fall back is tried while the per-user folder is missing,
// then the folder is created, then the same call must stay with it.
TEST_F(DataPathTest, UserFolderIsCreatedOrFallsBackToTheMachineWideOne)
{
    // Fall back for a missing folder: the machine-wide path, created; the per-user one not.
    EXPECT_EQ(SystemPath(module->GetDataPath_User(YString("Presets"), true)), machine + "/Presets");
    EXPECT_TRUE(std::filesystem::is_directory(machine + "/Presets"));
    EXPECT_FALSE(std::filesystem::exists(userData + "/Presets"));
    // Without fall back it is created.
    EXPECT_EQ(SystemPath(module->GetDataPath_User(YString("Presets"), false)), userData + "/Presets");
    EXPECT_TRUE(std::filesystem::is_directory(userData + "/Presets"));
    // Once it exists the fall back is not taken.
    EXPECT_EQ(SystemPath(module->GetDataPath_User(YString("Presets"), true)), userData + "/Presets");
    // An empty sub-path gives the folder itself.
    EXPECT_EQ(SystemPath(module->GetDataPath_User(YString(), false)), userData);
    EXPECT_EQ(SystemPath(module->GetDataPath_Global(YString())), machine);
    EXPECT_EQ(SystemPath(module->GetDataPath_Global(YString("a/b"))), machine + "/a/b");
    EXPECT_TRUE(std::filesystem::is_directory(machine + "/a/b"));
}

TEST_F(DataPathTest, FailuresToCreateReachNoCaller)
{
    // A plain file in place of a parent folder makes creation fail for every user, root included,
    // which a permission change would not do. The expected path is still returned.
    Write(root + "/home", "a file where the home should be");
    EXPECT_EQ(SystemPath(module->GetDataPath_User(YString("x"), false)), userData + "/x");
    EXPECT_FALSE(std::filesystem::exists(userData));
}

TEST_F(DataPathTest, FilesAreSeededFromTheMachineWideCopy)
{
    // Neither file exists: the per-user path, no error, nothing made.
    EXPECT_EQ(SystemPath(module->GetDataPath_File_User(YString("settings.xml"), true)), userData + "/settings.xml");
    EXPECT_FALSE(std::filesystem::exists(userData + "/settings.xml"));

    // The machine-wide folder must exist by now, because the write does not create it.
    Write(machine + "/settings.xml", "machine");
    EXPECT_EQ(SystemPath(module->GetDataPath_File_User(YString("settings.xml"), false)), userData + "/settings.xml");
    EXPECT_FALSE(std::filesystem::exists(userData + "/settings.xml"));
    module->GetDataPath_File_User(YString("settings.xml"), true);
    EXPECT_EQ(Read(userData + "/settings.xml"), "machine");
    // An existing per-user file is kept.
    Write(userData + "/settings.xml", "mine");
    module->GetDataPath_File_User(YString("settings.xml"), true);
    EXPECT_EQ(Read(userData + "/settings.xml"), "mine");

    // The module's own sub-folder, named by the executable's base name.
    std::filesystem::create_directories(machine + "/app");
    Write(machine + "/app/window.xml", "layout");
    EXPECT_EQ(SystemPath(module->GetDataPath_File_Global(InModuleFolder, YString("window.xml"))),
              machine + "/app/window.xml");
    EXPECT_EQ(SystemPath(module->GetDataPath_File_User(InModuleFolder, YString("window.xml"), true)),
              userData + "/app/window.xml");
    // The per-user "app" folder did not exist before, so the copy also depends on the call
    // creating it.
    EXPECT_EQ(Read(userData + "/app/window.xml"), "layout");
    EXPECT_EQ(SystemPath(module->GetDataPath_File_Global(YString("g.bin"))), machine + "/g.bin");
}

// --- the whole process -----------------------------------------------------------------------------

namespace {

struct ProbeRun {
    // Stays -1, which no real exit code can equal, when the probe could not be started.
    int exitCode = -1;
    std::string out, err;
};

// Output goes to files rather than pipes, so a probe that writes a lot cannot block while the
// parent waits for it. The files are truncated at each start, which lets one test run several
// probes in the same folder.
ProbeRun RunProbe(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn needs a null pointer at the end of the list. The entries point into the caller's
    // strings, which stay alive through the call.
    argv.push_back(nullptr);
    const std::string outPath = folder + "/out", errPath = folder + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ProbeRun run;
    // The error comes back as the result, not through errno. The program is given as a path and is
    // not searched for in PATH.
    int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0);
    if (error != 0)
        return run;
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    // A probe killed by a signal gives 1000 plus the signal number, for example 1006 for SIGABRT
    // (6), so it cannot be mistaken for an exit code of 0 to 255.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    run.out = read(outPath);
    run.err = read(errPath);
    return run;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override { folder = MakeTempFolder(); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string folder;
};

}  // namespace

TEST_F(ProcessTest, ExitCodes)
{
    struct Case {
        const char* mode;
        int exitCode;
        const char* errorText;  // what reaches standard error (fatal box or log)
    } cases[] = {
        {"exit7", 7, ""},
        {"none", 0, ""},
        {"throw", 255, ""},  // a YException from Run shows nothing
        {"foreign", 255, "SYSTEM EXCEPTION! WinMain\n"},
        {"createfail", 255, "The probe module refuses to start.\n"},
        {"initthrow", 255, "The probe module cannot initialize.\n"},
        {"noloader", 255, "The built-in resource library cannot be loaded: no resource library loader is bound.\n"},
    };
    for (const Case& c : cases) {
        ProbeRun run = RunProbe(QUARRIO_MODULE_PROBE, {c.mode}, folder);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.mode;
        // The whole error text is compared, so a stray extra line fails the case as well.
        EXPECT_EQ(run.err, c.errorText) << c.mode;
    }
}

TEST_F(ProcessTest, ArgumentsArriveWholeAndInOrder)
{
    // The list mixes a space, quotes, an empty argument, a long one, a non-ASCII letter and bytes
    // that are not valid UTF-8; each has to come back byte for byte.
    const std::string longArgument(70, 'x');
    const std::vector<std::string> arguments = {"args",       "a b",         "\"quoted\"", "",
                                                longArgument, "caf\xc3\xa9", "\xff\xfe/x"};
    ProbeRun run = RunProbe(QUARRIO_MODULE_PROBE, arguments, folder);
    std::string expected = std::string(QUARRIO_MODULE_PROBE) + "\n";
    for (const std::string& a : arguments)
        expected += a + "\n";
    EXPECT_EQ(run.out, expected);
    // The probe returns its argument count including the program path: 7 + 1 = 8 here. The list
    // must stay short enough for an 8-bit exit code.
    EXPECT_EQ(run.exitCode, int(arguments.size()) + 1);
    // With no arguments the list holds the program path alone (mode "args" is itself one).
    run = RunProbe(QUARRIO_MODULE_PROBE, {"args"}, folder);
    EXPECT_EQ(run.out, std::string(QUARRIO_MODULE_PROBE) + "\nargs\n");
}

TEST_F(ProcessTest, ResourceLibraryFileBesideTheExecutable)
{
    const std::string program = folder + "/probe";
    // The probe is copied so that the test controls what lies beside the executable; the base
    // name, and with it the library file name, becomes "probe".
    std::filesystem::copy_file(QUARRIO_MODULE_PROBE, program);
    // Missing file: nothing loaded, the run goes on.
    ProbeRun run = RunProbe(program, {"yrf"}, folder);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "none\nprobe\n");
    // Present: loaded by Initialize.
    std::ofstream(folder + "/probe.yrf") << "library";
    run = RunProbe(program, {"yrf"}, folder);
    EXPECT_EQ(run.out, "file:" + folder + "/probe.yrf\nprobe\n");
    // An embedded library wins: the file is never read.
    run = RunProbe(program, {"embedded"}, folder);
    // probe.yrf is still in the folder from the step before, so the result shows precedence and
    // not just a missing file.
    EXPECT_EQ(run.out, "memory:3\nprobe\n");
}
