// The program's entry: the main window as the start-up's window factory, the start-up's
// bindings, then the framework's entry, which creates the application module and runs it.
#include "app/startup/QuarrioModule.h"
#include "app/ui/QuarriosMainWindow.h"
#include "core/YModule.h"

int main(int argc, char** argv)
{
    BindMainWindow();
    InstallApplicationBindings();
    return WinMain(argc, argv);
}
