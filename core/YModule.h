#pragma once
// The process entry, the module registry, the module object with its data folders, and the
// library services (LibraryState) that the first module's construction starts and the end of
// WinMain stops.
//
// A program's main is `int main (int argc, char** argv) { return WinMain (argc, argv); }`.
// WinMain's result is the 8-bit exit code (-1 is 255).

#include <cstdint>
#include <memory>

#include "core/Upward.h"
#include "core/YArray.h"
#include "core/YEvent.h"
#include "core/YLock.h"
#include "core/YString.h"

class YConsoleStream;
class YTaskQueue;

// The application's instance handle, saved by WinMain before the module runs; always null on
// Linux (nothing is passed to the entry).
extern void* ModuleInstanceHandle;

// Selects the data-path overloads that work in the module's own sub-folder (named by the
// executable's base name).
struct InModuleFolderTag {};
inline constexpr InModuleFolderTag InModuleFolder{};

class YModule : public YEventReceiver {
public:
    // Starts the library services (LibraryState::Start, which may throw), records the GUI
    // thread, sets flush-to-zero and denormals-are-zero on the calling thread and starts the
    // font library (failures of the last are dropped).
    YModule();
    // Stops the font library, releases the block pools' blocks and the code-page tables; never
    // throws.
    ~YModule() override;

    // Copies the name into the module.
    virtual void SetName(const YString& newName);
    // Sets the executable path (and, the first time, the base name) and loads the resource
    // library beside the executable when a loader is bound and nothing is loaded yet. Failures
    // are dropped.
    virtual void Initialize();
    // The application's run; the result is the exit code. The base returns 0.
    virtual int32_t Run();

    // --- data folders ---------------------------------------------------------------------------
    // The per-user data folder joined with the sub-path, created when missing; with fallBack a
    // missing folder gives GetDataPath_Global (subPath) instead. Failures to create are dropped.
    YString GetDataPath_User(const YString& subPath, bool fallBack);
    // The machine-wide data folder joined with the sub-path, always created (failures dropped).
    YString GetDataPath_Global(const YString& subPath);
    // A file in the per-user data folder; with copyFromGlobal a missing file is first copied from
    // the machine-wide folder (every failure of the copy dropped).
    YString GetDataPath_File_User(const YString& fileName, bool copyFromGlobal);
    YString GetDataPath_File_Global(const YString& fileName);
    // The same in the module's sub-folder of each data folder.
    YString GetDataPath_File_User(InModuleFolderTag, const YString& fileName, bool copyFromGlobal);
    YString GetDataPath_File_Global(InModuleFolderTag, const YString& fileName);

    // The console stream on standard input and output.
    YConsoleStream& GetConsole() { return *console; }
    bool IsGuiThread() const;

    YString name;                // the registry name
    YString executablePath;      // normalised; refreshed by every Initialize
    YString executableBaseName;  // file name without extension; set by the first Initialize
    uint64_t guiThread = 0;      // kernel id of the thread that constructed the module
    YStringArray arguments;      // the command line, element 0 = program path

private:
    std::unique_ptr<YConsoleStream> console;
};

// The registered module of that name (compared without case), created through
// CreateApplicationModule, registered and initialised when there is none. Never null; creation
// failures leave as exceptions with the registry unchanged.
YModule* CreateModuleInstance(const YString& name);
// The registered module of that name, or null.
YModule* FindModuleInstance(const YString& name);
// Deletes every registered module (through its virtual destructor).
void ClearModuleRegistry();

// The process entry. Creates the module under the empty name, fills its arguments from argv
// (through the path codec, argv[0] first), initialises it again and runs it; then clears the
// registry and stops the library services. Returns the exit code in 0 to 255: the module's
// result, or 255 (-1) after a failure.
int WinMain(int argc, char** argv);

// The framework's shared services. One static object, built before anything else of the
// framework during static construction and destroyed after it.
class LibraryState {
public:
    LibraryState();
    ~LibraryState();
    LibraryState(const LibraryState&) = delete;
    LibraryState& operator=(const LibraryState&) = delete;

    // Loads the embedded resource library, fills the text table, sets the task-queue priorities
    // (3, 6, 4), starts the HTTP library and sets the library-started flag. Does nothing while
    // the flag is set. Throws when the embedded library cannot be loaded or the HTTP library
    // cannot start.
    void Start();
    // Clears the flag, stops the task queues' workers and frees what the services hold. A stop
    // of a stopped state finds everything empty.
    void Stop();

    // The text of that name from the text table with every "{{{name}}}" reference expanded;
    // empty for a name not in the table (and for a reference that would cycle).
    YString ExpandTripleBraces(const YString& textName);
    // Adds a named text (the embedded text table does this at start).
    void AddText(const YString& textName, const YString& text);

    YTaskQueue& GetGeneralTaskQueue() { return *queues[0]; }  // priority level 3
    YTaskQueue& GetSecondTaskQueue() { return *queues[1]; }   // level 6
    YTaskQueue& GetThirdTaskQueue() { return *queues[2]; }    // level 4

    YCriticalSectionLock registryLock;  // the module registry
    YCriticalSectionLock fontLock;      // the shared font faces
    YCriticalSectionLock openGLLock;    // the OpenGL drawer's texture lists
    // Created by the control core on first use, deleted at stop.
    YControlTypeRegistryBase* controlTypeRegistry = nullptr;

private:
    struct TextTable;

    std::unique_ptr<YTaskQueue> queues[3];
    std::unique_ptr<TextTable> textTable;
    bool active = false;       // Start has run since the last Stop
    bool httpStarted = false;  // the HTTP library needs its clean-up
};

LibraryState& GetLibraryState();
// The audio file-type filter: one list {"Audio files", wav;rf64;yaf;aif;aiff;mp3;flac}, its
// extensions sorted without case.
const NamedStringLists& GetAudioFileTypes();
// The image and text file-type filters: {"Image files", png;jpg;jpeg;tga;yimg} and
// {"Text files", txt;rtf;doc;pdf}, made on first use like the audio list.
const NamedStringLists& GetImageFileTypes();
const NamedStringLists& GetTextFileTypes();
// ExpandTripleBraces of the library state.
YString ExpandTripleBraces(const YString& textName);
