/*
 * Keeps the bound factory in one atomic pointer, which is null until a bind stores another value.
 */
#include "styles/StyleConfigurationFactory.h"

#include <atomic>

namespace {

std::atomic<StyleConfigurationFactory> BoundFactory{nullptr};

}  // namespace

void BindStyleConfigurationFactory(StyleConfigurationFactory factory)
{
    BoundFactory.store(factory);
}

StyleConfigurationFactory GetStyleConfigurationFactory()
{
    return BoundFactory.load();
}
