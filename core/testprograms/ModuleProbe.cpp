// A program with a test module, started by the module tests. The first argument picks the
// behaviour:
//   exit7       Run returns 7
//   throw       Run throws YException
//   foreign     Run throws something that is not a YException
//   args        Run prints each argument's bytes on a line and returns their count
//   createfail  the module's construction throws YException
//   initthrow   the second Initialize (the one after the arguments) throws YException
//   yrf         a resource-library loader is bound; Run prints what it loaded
//   embedded    as yrf, with an embedded block registered
//   noloader    an embedded block without a loader: the library start fails
#include <cstring>
#include <string>

#include "core/PathCodec.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YModule.h"

namespace {

const char* g_mode = "";

class RecordingLibrary : public YApplicationResourceLibrary {
public:
    void LoadFromMemory(const void*, int64_t size) override
    {
        loaded = YString("memory:") + YString::FromInteger(size);
        definition = true;
    }
    void LoadFile(const YString& path) override
    {
        loaded = YString("file:") + path;
        definition = true;
    }
    void Clear() override { definition = false; }
    bool HasDefinition() const override { return definition; }

    YString loaded = YString("none");
    bool definition = false;
};

RecordingLibrary g_library;
const unsigned char g_block[3] = {1, 2, 3};

class ProbeModule : public YModule {
public:
    ProbeModule()
    {
        if (std::strcmp(g_mode, "createfail") == 0)
            throw YException(YString("The probe module refuses to start."));
    }
    void Initialize() override
    {
        YModule::Initialize();
        if (std::strcmp(g_mode, "initthrow") == 0 && arguments.GetCount() > 0)
            throw YException(YString("The probe module cannot initialize."));
    }
    int32_t Run() override
    {
        if (std::strcmp(g_mode, "exit7") == 0)
            return 7;
        if (std::strcmp(g_mode, "throw") == 0)
            throw YException(YString("Run failed."));
        if (std::strcmp(g_mode, "foreign") == 0)
            throw 42;
        if (std::strcmp(g_mode, "args") == 0) {
            // The bytes each argument stands for, so that names that are not UTF-8 can be checked.
            for (const YString& argument : arguments) {
                std::string bytes;
                PathToSystem(argument, bytes);
                bytes += '\n';
                GetConsole().Write(bytes.data(), int64_t(bytes.size()));
            }
            return arguments.GetCount();
        }
        if (std::strcmp(g_mode, "yrf") == 0 || std::strcmp(g_mode, "embedded") == 0) {
            GetConsole().WriteLine(g_library.loaded);
            GetConsole().WriteLine(executableBaseName);
            return 0;
        }
        return 0;
    }
};

YModule* CreateProbe(const YString& name)
{
    auto* module = new ProbeModule();
    module->SetName(name);
    return module;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        g_mode = argv[1];
    if (std::strcmp(g_mode, "yrf") == 0 || std::strcmp(g_mode, "embedded") == 0)
        BindApplicationResourceLibrary(&g_library);
    if (std::strcmp(g_mode, "embedded") == 0 || std::strcmp(g_mode, "noloader") == 0)
        RegisterEmbeddedResourceLibrary(g_block, sizeof g_block);
    BindApplicationModuleFactory(CreateProbe);
    return WinMain(argc, argv);
}
