#pragma once
// Test helpers of the value descriptors: a descriptor built from a node's XML through a registry
// of the value creators, a discrete value over texts the test gives (NamesValue) and texts as
// std::string. Header only, for test programs.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/registry/ControlTypeRegistry.h"
#include "controls/values/ValueTypes.h"
#include "controls/values/YIndexValue.h"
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

// Texts that live as long as the process: step painters borrow them.
inline const char* Keep(const std::string& text)
{
    static std::vector<std::unique_ptr<std::string>> kept;
    kept.push_back(std::make_unique<std::string>(text));
    return kept.back()->c_str();
}

// A discrete value over the texts (kept for the life of the process, as step painters borrow
// them) at the current index, with the grid columns its value list asks for.
class NamesValue : public YIndexValue {
public:
    NamesValue(const std::vector<std::string>& texts, int32_t current, int32_t gridColumns = 0)
        : YIndexValue(int32_t(texts.size()), 0), columns(gridColumns)
    {
        for (const std::string& t : texts)
            names.push_back(Keep(t));
        Binding.Assign(current);
    }
    const char* GetName(int32_t index) const override
    {
        return index >= 0 && index < int32_t(names.size()) ? names[size_t(index)] : nullptr;
    }
    void LoadDefinition(YElement&) override {}
    bool SetFromText(const YString&) override { return false; }
    double ParsePosition(const YString&) const override { return 0; }
    int32_t GetListColumns() const override { return columns; }

protected:
    int32_t IndexAt(double x) const override
    {
        return int32_t(std::lround((std::isnan(x) ? 0 : x) * (GetCount() - 1)));
    }

private:
    std::vector<const char*> names;
    int32_t columns;
};

}  // namespace valuetest
