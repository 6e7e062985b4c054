// The program's entry: the start-up's bindings, then the framework's entry, which creates the
// application module and runs it.
#include "app/startup/QuarrioModule.h"
#include "core/YModule.h"

int main(int argc, char** argv)
{
    InstallApplicationBindings();
    return WinMain(argc, argv);
}
