/*
 * Keeps four function pointers in atomics, each stored by a Bind function and loaded by its
 * getter, so binding and fetching may happen on different threads. The getters return null while
 * nothing is bound and leave that check to the caller; CreateNewStyle makes the call itself and
 * throws instead.
 */
#include "gui/GuiHooks.h"

#include <atomic>

#include "core/YException.h"
#include "core/YString.h"

namespace {

std::atomic<RootControlFactory> rootControlFactory{nullptr};
std::atomic<CreateStyleFunction> createStyle{nullptr};
std::atomic<NewStyleFactory> newStyleFactory{nullptr};
std::atomic<ControlTypeRegistryFactory> registryFactory{nullptr};

}  // namespace

void BindRootControlFactory(RootControlFactory factory)
{
    rootControlFactory = factory;
}

RootControlFactory GetRootControlFactory()
{
    return rootControlFactory.load();
}

void BindCreateStyle(CreateStyleFunction function)
{
    createStyle = function;
}

CreateStyleFunction GetCreateStyle()
{
    return createStyle.load();
}

void BindNewStyleFactory(NewStyleFactory factory)
{
    newStyleFactory = factory;
}

GuiStyle* CreateNewStyle()
{
    // One load into a local makes the pointer tested the pointer called, even if another thread
    // unbinds in between.
    NewStyleFactory factory = newStyleFactory.load();
    if (factory == nullptr)
        ThrowException(YString("Service \"Create style\" is not implemented."), 1);
    return factory();
}

void BindControlTypeRegistryFactory(ControlTypeRegistryFactory factory)
{
    registryFactory = factory;
}

ControlTypeRegistryFactory GetControlTypeRegistryFactory()
{
    return registryFactory.load();
}
