/*
 * Starts and stops the shared library state, keeps the registry of application modules and runs
 * the program. WinMain creates a module through the registry, passes it the arguments, runs it,
 * then clears the registry and stops the library state. Constructing a module starts the library
 * state, so the first module brings the services up. The library state also holds a table of named
 * texts whose triple-brace references are expanded on request. Modules further find data folders
 * and files for the user or for everyone, creating folders and copying files on the way.
 */
#include "core/YModule.h"

#include <vector>

#include "core/BlockPool.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YStringMap.h"
#include "core/YTaskQueue.h"
#include "platform/Cpu.h"
#include "platform/Entry.h"
#include "platform/Environment.h"
#include "platform/Library.h"
#include "platform/Threads.h"

void* ModuleInstanceHandle = nullptr;

namespace {

using ModuleRegistry = YStringMap<YModule*, true>;

ModuleRegistry& GetModuleRegistry()
{
    // The library state (which holds the registry lock) is built first, so it outlives the registry.
    GetLibraryState();
    static ModuleRegistry registry;
    return registry;
}

// Static construction in the framework's order whatever the link order: the library state, the
// module registry, the global event dispatcher, the audio file-type list. (The block pools and
// the locks are constant-initialised.) Function-local statics are destroyed in reverse order.
[[maybe_unused]] const bool staticObjectsBuilt = [] {
    GetLibraryState();
    GetModuleRegistry();
    GetGlobalEventDispatcher();
    GetAudioFileTypes();
    return true;
}();

// Bounds the references one expansion replaces: a reference whose expansion re-creates itself
// would otherwise be scanned again without end.
constexpr int32_t MaximumReferencesPerText = 4096;

}  // namespace

// --- library state ---------------------------------------------------------------------------------

struct LibraryState::TextTable {
    YStringMap<YString> map;
};

LibraryState& GetLibraryState()
{
    // A function-local static is built on the first call, and that is thread-safe, so static
    // constructors elsewhere can use it too.
    static LibraryState state;
    return state;
}

namespace {

// One predefined file-type list of one entry.
struct FileTypes {
    NamedStringLists lists;
    // Filling the list in the constructor makes it part of the static's initialisation, so no
    // thread can see a list that is still empty.
    FileTypes(const YString& name, const YString& extensions) { lists.Add(name, extensions); }
};

}  // namespace

const NamedStringLists& GetAudioFileTypes()
{
    static FileTypes types(YString("Audio files"), YString("wav;rf64;yaf;aif;aiff;mp3;flac"));
    return types.lists;
}

const NamedStringLists& GetImageFileTypes()
{
    static FileTypes types(YString("Image files"), YString("png;jpg;jpeg;tga;yimg"));
    return types.lists;
}

const NamedStringLists& GetTextFileTypes()
{
    static FileTypes types(YString("Text files"), YString("txt;rtf;doc;pdf"));
    return types.lists;
}

LibraryState::LibraryState() : textTable(std::make_unique<TextTable>())
{
    // The queues exist from construction on, so Start and Stop can use them without a null test.
    for (auto& queue : queues)
        queue = std::make_unique<YTaskQueue>();
}

LibraryState::~LibraryState()
{
    // Stop leaves the element pools and named bitmaps alone, so that a stopped library can be
    // started again. They are released here, after everything Stop takes down.
    Stop();
    RunLibraryHook(LibraryHook::ElementPools);
    RunLibraryHook(LibraryHook::NamedBitmaps);
}

void LibraryState::Start()
{
    // The flag is set as the last step below, so a start that threw is tried again by the next
    // call, while a completed one is not repeated.
    if (IsLibraryStarted())
        return;
    // Set before the steps that can throw, so that a Stop after a half-finished start still
    // releases what was loaded.
    active = true;

    int32_t size = 0;
    if (const void* block = GetEmbeddedResourceLibrary(size)) {
        YApplicationResourceLibrary* library = GetApplicationResourceLibrary();
        // A program without an embedded block needs no loader. With a block but no loader the
        // start fails instead of running without its resources.
        if (!library)
            throw YException(
                YString("The built-in resource library cannot be loaded: no resource library loader is bound."));
        library->LoadFromMemory(block, size);
    }

    textTable->map.Clear();  // a start that failed earlier may have filled it
    // The table ends at the first pair with a null name. A null text is stored as an empty one.
    if (const EmbeddedTextPair* pair = GetEmbeddedTextTable())
        for (; pair->name; ++pair)
            textTable->map.Insert(YString::FromLiteral(pair->name), YString::FromLiteral(pair->text ? pair->text : ""));

    queues[0]->SetPriority(3);
    queues[1]->SetPriority(6);
    queues[2]->SetPriority(4);

    // Kept apart from the started flag so that the HTTP library is started once and Stop shuts it
    // down only if it came up.
    if (!httpStarted) {
        if (!StartHttpLibrary())
            throw YException(YString("The HTTP library could not be initialized."), ErrorCodeTransfer);
        httpStarted = true;
    }
    // Must stay last: from here on EnterGlobalLock really locks, and further calls to Start return
    // at once.
    SetLibraryStarted(true);
}

// May run more than once: WinMain calls it and the destructor calls it again. The null pointer and
// the cleared flags let the second run skip what is already released.
void LibraryState::Stop()
{
    SetLibraryStarted(false);
    // The workers are stopped before the shared data below is taken down.
    for (auto& queue : queues)
        queue->StopWorkers();
    delete controlTypeRegistry;
    controlTypeRegistry = nullptr;
    // The old value is kept and the flag cleared first, so a repeated call does not run these
    // hooks again.
    const bool wasActive = active;
    active = false;
    if (wasActive) {
        {
            // The font lock is held for this hook alone and released before the OpenGL lock is
            // taken, so the two are not nested here.
            ScopedLock guard(fontLock);
            RunLibraryHook(LibraryHook::FontFaces);
        }
        {
            ScopedLock guard(openGLLock);
            RunLibraryHook(LibraryHook::OpenGLTextureLists);
        }
        if (YApplicationResourceLibrary* library = GetApplicationResourceLibrary())
            library->Clear();
        RunLibraryHook(LibraryHook::CodePageTables);
    }
    textTable->map.Clear();
    if (httpStarted) {
        StopHttpLibrary();
        httpStarted = false;
    }
}

void LibraryState::AddText(const YString& textName, const YString& text)
{
    // Start and Stop both empty this table, so a text added before the library has started is
    // lost.
    textTable->map.Insert(textName, text);
}

namespace {

// Replaces references from left to right, expanding each one recursively. With a = "Hi {{{b}}}"
// and b = "Bob", the opening braces are at 3 and the closing ones at 7. The name is the one
// character at 6, seven characters are removed at 3 and "Bob" goes in, which gives "Hi Bob". The
// chain holds the texts being expanded further out.
YString ExpandText(const YStringMap<YString>& table, const YString& textName, std::vector<const YString*>& chain)
{
    const YString* text = table.Find(textName);
    // An unknown name gives an empty text, so a reference to it simply disappears.
    if (!text)
        return YString();
    // Compares addresses of table entries, not contents, so two names with equal texts are no
    // cycle. The table must not change during an expansion, or these pointers could dangle.
    for (const YString* outer : chain)
        if (outer == text)
            return YString();  // a cycle
    chain.push_back(text);
    YString result = *text;
    int32_t position = 0;
    // When the limit is reached, the remaining references stay in the text as they are.
    for (int32_t replaced = 0; replaced < MaximumReferencesPerText; ++replaced) {
        int32_t open = result.Find(YString("{{{"), position);
        if (open < 0)
            break;
        int32_t close = result.Find(YString("}}}"), open + 3);
        // Opening braces without closing ones are kept as plain text.
        if (close < 0)
            break;
        YString inner = result.Mid(open + 3, close - open - 3);
        result.Remove(open, close + 3 - open);
        result.Insert(open, ExpandText(table, inner, chain));
        position = open;  // the inserted text is scanned again
    }
    // Removed once this text is done, so the same text can be used again side by side; only
    // nesting it in itself counts as a cycle.
    chain.pop_back();
    return result;
}

}  // namespace

YString LibraryState::ExpandTripleBraces(const YString& textName)
{
    std::vector<const YString*> chain;
    return ExpandText(textTable->map, textName, chain);
}

YString ExpandTripleBraces(const YString& textName)
{
    return GetLibraryState().ExpandTripleBraces(textName);
}

// --- module ----------------------------------------------------------------------------------------

YModule::YModule() : console(std::make_unique<YConsoleStream>())
{
    // The processor set-up of the vector kernels and the socket library need no start on Linux.
    GetLibraryState().Start();
    // The thread that constructs the module becomes the GUI thread that IsGuiThread compares with.
    guiThread = platform::CurrentThreadId();
    platform::EnableFlushToZero();
    // A font failure does not stop the module from being built: a YException is dropped and
    // anything else reported. The library start above is outside this block, so its failures do
    // reach the caller.
    try {
        StartFontLibrary();
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(YString("InitYLibrarySubSystems"));
    }
}

YModule::~YModule()
{
    // Caught here because an exception that left the destructor would end the program.
    try {
        StopFontLibrary();
        BlockPool::ReleaseAll();
        RunLibraryHook(LibraryHook::CodePageTables);
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(YString("YModule::YModule"));
    }
}

void YModule::SetName(const YString& newName)
{
    if (&newName != &name)
        name = newName;
}

// Runs twice for the module of WinMain, once on creation and once after the arguments are added.
// The second run keeps the base name and leaves a loaded resource library alone.
void YModule::Initialize()
{
    try {
        YString path = PathFromSystem(GetExecutablePathBytes());
        executablePath = path.IsEmpty() ? YString() : NormalizePath(path);
        // A base name that is already set wins over the one taken from the executable.
        if (executableBaseName.IsEmpty())
            executableBaseName = GetFileBaseName(executablePath);
        YApplicationResourceLibrary* library = GetApplicationResourceLibrary();
        // Without a loader no resource-library file is looked for; a loaded library (the
        // embedded one) is kept.
        if (!library || library->HasDefinition() || executablePath.IsEmpty())
            return;
        // The file is looked for beside the executable, under the same name with another
        // extension. It is optional, and its absence is not reported.
        YString file = ReplaceFileExtension(executablePath, YString::FromLiteral(ResourceLibrarySuffix));
        if (YFile::Exists(file))
            library->LoadFile(file);
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(YString("YModule::Initialize"));
    }
}

int32_t YModule::Run()
{
    // The return value becomes the program's exit code in WinMain.
    return 0;
}

bool YModule::IsGuiThread() const
{
    return platform::CurrentThreadId() == guiThread;
}

namespace {

// Failures do not reach the caller, who returns the path either way, so a returned path is no
// proof that the folder exists. The label names the calling method in the report.
void CreateDataFolder(const YString& path, const YString& label)
{
    try {
        CreateFolderForUser(GetSpecialFolderTable().GetDesktopUser(), path);
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(label);
    }
}

// A file that root copied into the desktop user's home belongs to that user.
void GiveCopyToUser(const YString& path)
{
    DesktopUser user = GetSpecialFolderTable().GetDesktopUser();
    if (!user.actingForOther)
        return;
    std::string bytes;
    // Accepts only paths below the home folder. The slash test stops a longer sibling name from
    // matching: with home /home/u1, the path /home/u10/f has a 0 and not a slash at index 8. The
    // size test leaves out the home folder itself.
    if (PathToSystem(path, bytes) && bytes.size() > user.home.size() + 1 &&
        bytes.compare(0, user.home.size(), user.home) == 0 && bytes[user.home.size()] == '/')
        GiveToUser(bytes, user.uid, user.gid);
}

}  // namespace

// An existing user path is returned as it is. A missing one leads to the global path when falling
// back is allowed, and otherwise the user folder is created; with fallBack set no user folder is
// made.
YString YModule::GetDataPath_User(const YString& subPath, bool fallBack)
{
    YString path = NormalizePath(JoinPath(GetSpecialFolder(SpecialFolderUserData), subPath));
    if (YFile::Exists(path))
        return path;
    if (fallBack)
        return GetDataPath_Global(subPath);
    CreateDataFolder(path, YString("YModule::GetDataPath_User"));
    return path;
}

YString YModule::GetDataPath_Global(const YString& subPath)
{
    YString path = NormalizePath(JoinPath(GetSpecialFolder(SpecialFolderData), subPath));
    CreateDataFolder(path, YString("YModule::GetDataPath_Global"));
    return path;
}

namespace {

// The global path comes as a function because finding it also creates the global folder. It is
// called only when a copy is really needed.
YString CopyFromGlobalWhenMissing(const YString& userPath, bool copy, YString (*globalPath)(YModule&, const YString&),
                                  YModule& module, const YString& fileName)
{
    if (!copy || YFile::Exists(userPath))
        return userPath;
    // A copy that fails, for instance because there is no global file, is no error for the caller.
    // The user path is returned in any case, so the file may still be missing.
    try {
        YFile::Copy(globalPath(module, fileName), userPath);
        GiveCopyToUser(userPath);
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(YString("YModule::GetDataPath_File_User"));
    }
    return userPath;
}

}  // namespace

YString YModule::GetDataPath_File_User(const YString& fileName, bool copyFromGlobal)
{
    // Falling back is switched off so that the path stays in the user's folder; otherwise the copy
    // could be aimed at the global one.
    YString path = JoinPath(GetDataPath_User(YString(), false), fileName);
    return CopyFromGlobalWhenMissing(
        path, copyFromGlobal, [](YModule& m, const YString& f) { return m.GetDataPath_File_Global(f); }, *this,
        fileName);
}

YString YModule::GetDataPath_File_Global(const YString& fileName)
{
    return JoinPath(GetDataPath_Global(YString()), fileName);
}

YString YModule::GetDataPath_File_User(InModuleFolderTag, const YString& fileName, bool copyFromGlobal)
{
    // Uses a subfolder named after the executable. Until Initialize or the owner has set that name
    // it is empty, and the path is the same as without the tag.
    YString path = JoinPath(GetDataPath_User(executableBaseName, false), fileName);
    return CopyFromGlobalWhenMissing(
        path, copyFromGlobal, [](YModule& m, const YString& f) { return m.GetDataPath_File_Global(InModuleFolder, f); },
        *this, fileName);
}

YString YModule::GetDataPath_File_Global(InModuleFolderTag, const YString& fileName)
{
    return JoinPath(GetDataPath_Global(executableBaseName), fileName);
}

// --- registry and entry ----------------------------------------------------------------------------

YModule* FindModuleInstance(const YString& name)
{
    ScopedLock guard(GetLibraryState().registryLock);
    // The registry owns the module, so the pointer is good until ClearModuleRegistry runs.
    return GetModuleRegistry().Find(name);
}

YModule* CreateModuleInstance(const YString& name)
{
    // Held from the search to the end of Initialize, so two threads asking for one name get the
    // same module, and neither FindModuleInstance nor a second caller sees it half initialised.
    ScopedLock guard(GetLibraryState().registryLock);
    ModuleRegistry& registry = GetModuleRegistry();
    if (YModule* found = registry.Find(name))
        return found;
    // (The vector kernels' processor set-up needs nothing on Linux.)
    YModule* module = CreateApplicationModule(name);
    if (!module)
        throw YException(YString("The application module could not be created."));
    registry.Insert(name, module);  // deletes the module when the insertion fails
    module->Initialize();
    return module;
}

void ClearModuleRegistry()
{
    ScopedLock guard(GetLibraryState().registryLock);
    ModuleRegistry& registry = GetModuleRegistry();
    registry.mask = 0;
    registry.entryCount = 0;
    // Deletes the modules together with their entries, so pointers handed out earlier are invalid
    // afterwards.
    registry.ClearAndDelete();
}

int WinMain(int argc, char** argv)
{
    ModuleInstanceHandle = nullptr;  // Linux passes no instance handle
    int32_t code = 0;
    // A failure while starting goes into the fatal box (ours) or the system-exception report.
    const auto guarded = [&code](auto&& step) {
        // Any failure gives code -1 and lets WinMain go on, so the clean-up at its end is still
        // reached.
        try {
            step();
        } catch (const YException& e) {
            FatalMessageBox(e.message);
            code = -1;
        } catch (...) {
            ReportSystemException(YString("WinMain"));
            code = -1;
        }
    };
    YModule* module = nullptr;
    guarded([&] { module = CreateModuleInstance(YString()); });
    // The pointer is still null if creation failed; the run is then skipped, but the registry and
    // library state are cleaned up all the same.
    if (module) {
        guarded([&] {
            for (const std::string& argument : GetArgumentBytes(argc, argv))
                module->arguments.Add(PathFromSystem(argument));
            module->Initialize();
            // A YException from Run is caught here so that it does not reach the outer handler,
            // which would show a second message. Other exceptions still go there.
            try {
                code = module->Run();
            } catch (const YException&) {
                code = -1;  // the application has reported it
            }
        });
    }
    // The modules go before the library state stops, because their destructors still shut down the
    // font library and run library hooks.
    ClearModuleRegistry();
    GetLibraryState().Stop();
    // Keeps the low eight bits, which is what a Linux exit status can carry: -1 becomes 255 and
    // 256 becomes 0.
    return code & 0xFF;
}
