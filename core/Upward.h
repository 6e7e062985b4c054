#pragma once
// Interfaces through which the core reaches the layers above it. Each is bound by its upper layer
// at start-up; until then it behaves as a silent run does (the text goes to standard error, the
// caller's default holds), never as a fake success. All state here is constant-initialised, so
// binding and calling work at any point of static construction and destruction.
// (Event processing, the first window's message pump and "UsePerformanceCores" are in YEvent.h.)

#include <cstdint>

class YString;
class YModule;

// --- fatal message box (window system) ----------------------------------------------------------
// Shows the text and returns when the user has closed the box; the fatal-box flag is set
// meanwhile, so event processing runs no queued call behind a fatal message.
// Until bound: the text goes to standard error.
using FatalMessageBoxHandler = void (*)(const YString& text);
void BindFatalMessageBox(FatalMessageBoxHandler handler);  // null restores the default
void FatalMessageBox(const YString& text);
// The window system's forwarding routine; calls FatalMessageBox.
void FatalErrorJump(const YString& text);
// The fatal-box flag: true while FatalMessageBox shows its box.
bool IsFatalBoxShown();

// --- font library (fonts) --------------------------------------------------------------------------
// Bracket the life of the font services. Until bound: nothing to start or stop.
void BindFontLibrary(void (*start)(), void (*stop)());
void StartFontLibrary();
void StopFontLibrary();

// --- control type registry (control core) -------------------------------------------------------
// The library state owns the registry once the control core has created it and deletes it when
// the library stops. Until bound: there is none.
class YControlTypeRegistryBase {
public:
    virtual ~YControlTypeRegistryBase() = default;
};

// --- application resource library (resource libraries) ------------------------------------------
// The library state's application resource library. Until a loader is bound, Initialize looks
// for no resource-library file, and an embedded block makes the library start fail.
class YApplicationResourceLibrary {
public:
    virtual ~YApplicationResourceLibrary() = default;
    // Loads from a block the library borrows (never frees).
    virtual void LoadFromMemory(const void* data, int64_t size) = 0;
    // Loads from the resource-library file at the path.
    virtual void LoadFile(const YString& path) = 0;
    // Empties the library; a borrowed block is only forgotten.
    virtual void Clear() = 0;
    // True when the definition has children or attributes (something was loaded).
    virtual bool HasDefinition() const = 0;
};
void BindApplicationResourceLibrary(YApplicationResourceLibrary* library);  // not owned; null unbinds
YApplicationResourceLibrary* GetApplicationResourceLibrary();

// The embedded resource library: a block in the program's static data, registered by the
// edition's static initialisation. Absent: null or size 0.
void RegisterEmbeddedResourceLibrary(const void* data, int32_t size);
const void* GetEmbeddedResourceLibrary(int32_t& size);

// The embedded text table: pairs ending at a pair with a null name (none in this system).
struct EmbeddedTextPair {
    const char* name;
    const char* text;
};
void RegisterEmbeddedTextTable(const EmbeddedTextPair* pairs);
const EmbeddedTextPair* GetEmbeddedTextTable();

// --- application module (start-up) -----------------------------------------------------------------
// Constructs the whole application module (its YModule part starts the library services) and
// sets its name. Until bound: throws YException "No application module is registered." (a
// test registers its own module).
using ApplicationModuleFactory = YModule* (*)(const YString& name);
void BindApplicationModuleFactory(ApplicationModuleFactory factory);
YModule* CreateApplicationModule(const YString& name);

// --- log sink (application log) --------------------------------------------------------------------
// Until bound: one line on standard error. DoNothing hands its "SYSTEM EXCEPTION! {0}" texts here.
using LogSink = void (*)(const YString& text);
void BindLogSink(LogSink sink);  // null restores the default
void WriteToLog(const YString& text);

// --- library-state members of upper subsystems ------------------------------------------------
// Clean-up steps of members that the subsystems above own; the library services call them where
// their start and stop list them. Until bound: nothing to clean up.
enum class LibraryHook : int32_t {
    CodePageTables,      // module tear-down and library stop: code-page map and reverse maps
    FontFaces,           // library stop, under the font lock: delete the shared font faces
    OpenGLTextureLists,  // library stop: the OpenGL drawer's texture lists
    ElementPools,        // library-state destruction: element and attribute node pools
    NamedBitmaps,        // library-state destruction: the named bitmap table
    Count
};
void BindLibraryHook(LibraryHook hook, void (*function)());
void RunLibraryHook(LibraryHook hook);
