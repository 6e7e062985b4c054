#pragma once
// Test helpers of the value descriptors: a descriptor built from a node's XML through a registry
// of the value creators, and texts as std::string. Header only, for test programs.

#include <memory>
#include <string>

#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/registry/ControlTypeRegistry.h"
#include "controls/values/ValueTypes.h"
#include "controls/values/YValueDescriptor.h"
#include "text/YElement.h"

namespace valuetest {

inline std::string Str(const YString& text)
{
    return text.ToUTF8StdString();
}

// A registry holding only the value table's creators, made once.
inline ControlTypeRegistry& ValueRegistry()
{
    static std::unique_ptr<ControlTypeRegistry> registry = [] {
        ControlTypeProvisions provisions;
        provisions.Provide(GetValueTypeProvisions(), nullptr);
        return RegisterControlTypes(provisions);
    }();
    return *registry;
}

// The descriptor that the registry makes of "<value type=... attributes/>", as the kind asked
// for (null when the node makes another kind or none).
template <class Kind = YValueDescriptor>
std::unique_ptr<Kind> Make(const std::string& type, const std::string& attributes = "")
{
    YElement node;
    controltree::LoadXml(node, "<value type=\"" + type + "\" " + attributes + "/>");
    std::unique_ptr<YValueDescriptor> made(ValueRegistry().FindControlTypeByTypeAttribute(node));
    Kind* kind = dynamic_cast<Kind*>(made.get());
    if (kind == nullptr)
        return nullptr;
    made.release();
    return std::unique_ptr<Kind>(kind);
}

}  // namespace valuetest
