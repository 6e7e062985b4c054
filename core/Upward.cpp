/*
 * Holds the pointers that upper layers bind and forwards the core's calls to them. Each binding is
 * an atomic that starts null or zero; a Bind or Register function replaces it, and the matching
 * call loads it and falls back when it is null. Depending on the interface, the fallback is a line
 * on standard error, doing nothing, a null result or an exception. Pointers are stored as given
 * and nothing here frees them.
 */
#include "core/Upward.h"

#include <atomic>

#include "core/YException.h"
#include "core/YString.h"
#include "platform/Entry.h"

namespace {

std::atomic<FatalMessageBoxHandler> fatalBoxHandler{nullptr};
std::atomic<bool> fatalBoxShown{false};
std::atomic<void (*)()> fontStart{nullptr};
std::atomic<void (*)()> fontStop{nullptr};
std::atomic<YApplicationResourceLibrary*> resourceLibrary{nullptr};
std::atomic<const void*> embeddedData{nullptr};
std::atomic<int32_t> embeddedSize{0};
std::atomic<const EmbeddedTextPair*> embeddedTexts{nullptr};
std::atomic<ApplicationModuleFactory> moduleFactory{nullptr};
std::atomic<LogSink> logSink{nullptr};
std::atomic<void (*)()> libraryHooks[int(LibraryHook::Count)] = {};

// Clears the fatal-box flag however the box ends.
struct FatalBoxScope {
    FatalBoxScope() { fatalBoxShown.store(true); }
    ~FatalBoxScope() { fatalBoxShown.store(false); }
};

}  // namespace

void BindFatalMessageBox(FatalMessageBoxHandler handler)
{
    fatalBoxHandler.store(handler);
}

void FatalMessageBox(const YString& text)
{
    // Set before the handler is looked up, so the flag also holds while an unbound message goes to
    // standard error.
    FatalBoxScope scope;
    // The pointer is loaded once, so the one tested is the one called even if another thread
    // rebinds it meanwhile.
    if (FatalMessageBoxHandler handler = fatalBoxHandler.load())
        handler(text);
    else
        WriteStandardErrorLine(text.ToUTF8StdString());
}

void FatalErrorJump(const YString& text)
{
    FatalMessageBox(text);
}

bool IsFatalBoxShown()
{
    return fatalBoxShown.load();
}

void BindFontLibrary(void (*start)(), void (*stop)())
{
    fontStart.store(start);
    fontStop.store(stop);
}

void StartFontLibrary()
{
    if (auto start = fontStart.load())
        start();
}

void StopFontLibrary()
{
    if (auto stop = fontStop.load())
        stop();
}

void BindApplicationResourceLibrary(YApplicationResourceLibrary* library)
{
    resourceLibrary.store(library);
}

YApplicationResourceLibrary* GetApplicationResourceLibrary()
{
    return resourceLibrary.load();
}

void RegisterEmbeddedResourceLibrary(const void* data, int32_t size)
{
    embeddedData.store(data);
    // A null block gets size 0 whatever was passed: (null, 50) is stored as null and 0.
    embeddedSize.store(data ? size : 0);
}

const void* GetEmbeddedResourceLibrary(int32_t& size)
{
    const void* data = embeddedData.load();
    size = embeddedSize.load();
    // Callers get either a block with a positive size or null with 0; a block registered with size
    // -1 also ends here.
    if (!data || size <= 0) {
        size = 0;
        return nullptr;
    }
    return data;
}

void RegisterEmbeddedTextTable(const EmbeddedTextPair* pairs)
{
    embeddedTexts.store(pairs);
}

const EmbeddedTextPair* GetEmbeddedTextTable()
{
    return embeddedTexts.load();
}

void BindApplicationModuleFactory(ApplicationModuleFactory factory)
{
    moduleFactory.store(factory);
}

YModule* CreateApplicationModule(const YString& name)
{
    ApplicationModuleFactory factory = moduleFactory.load();
    if (!factory)
        throw YException(YString("No application module is registered."), 0);
    return factory(name);
}

void BindLogSink(LogSink sink)
{
    logSink.store(sink);
}

void WriteToLog(const YString& text)
{
    if (LogSink sink = logSink.load())
        sink(text);
    else
        WriteStandardErrorLine(text.ToUTF8StdString());
}

void BindLibraryHook(LibraryHook hook, void (*function)())
{
    int index = int(hook);
    // A cast can give the enum any int32_t value, so the index is checked. Count is 5: 0 to 4 are
    // stored, while 5, 99 or -1 would fall outside the array and are ignored.
    if (index >= 0 && index < int(LibraryHook::Count))
        libraryHooks[index].store(function);
}

void RunLibraryHook(LibraryHook hook)
{
    int index = int(hook);
    if (index < 0 || index >= int(LibraryHook::Count))
        return;
    if (auto function = libraryHooks[index].load())
        function();
}
