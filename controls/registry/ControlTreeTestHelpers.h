#pragma once
// Trees of controls built from XML for the tests and the fuzz target (not part of the program):
// a registry with the creators of the core, the standard and list controls and the value types,
// and plain test creators for the other control names, installed as the process's registry
// while a TestRegistry lives; a window with a TestStyle that reads a root element's properties;
// and the layout pass run over a whole tree at a given window size.
//
//     controltree::TestRegistry registry;                 // the real creators + test creators
//     TestStyle style;
//     auto window = controltree::BuildWindow("<w><left><control id=\"a\" sizex=\"30\"/></left></w>", style);
//     controltree::LayOut(*window, 200, 100);
//     window->FindById("a")->GetRect();

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "controls/lists/ListControlTypes.h"
#include "controls/registry/ControlTypeRegistry.h"
#include "controls/registry/CoreControlTypes.h"
#include "controls/standard/StandardControlTypes.h"
#include "controls/values/ValueTypes.h"
#include "core/YFileStream.h"
#include "core/YModule.h"
#include "text/YElement.h"

namespace controltree {

// The control the test creators build: a plain control whose plastic conversion gives half the
// length, so plastic nodes of any test name can be laid out.
class TestControl : public YControl {
public:
    using YControl::YControl;
    int32_t ComputePlasticSize(int32_t, int32_t length) override { return length / 2; }
};

// The process's registry while it lives: the core's creators, the value types' creators, the
// creators a test of a higher layer adds (its own subsystem's), and for every other control name
// of the table a TestControl of type 8. The registry that was there before comes back afterwards.
class TestRegistry {
public:
    explicit TestRegistry(std::span<const ControlTypeProvision> extra = {})
    {
        std::vector<ControlTypeProvision> provisions(GetCoreControlTypeProvisions().begin(),
                                                     GetCoreControlTypeProvisions().end());
        provisions.insert(provisions.end(), extra.begin(), extra.end());
        provisions.insert(provisions.end(), GetStandardControlTypeProvisions().begin(),
                          GetStandardControlTypeProvisions().end());
        provisions.insert(provisions.end(), GetListControlTypeProvisions().begin(),
                          GetListControlTypeProvisions().end());
        provisions.insert(provisions.end(), GetValueTypeProvisions().begin(), GetValueTypeProvisions().end());
        for (int32_t row = 0; row < ControlTypeNameCount; ++row) {
            const ControlTypeName& entry = RegisteredControlTypes[row];
            bool provided = false;
            for (const ControlTypeProvision& p : provisions)
                provided = provided || std::strcmp(p.name, entry.name) == 0;
            if (!provided)
                provisions.push_back(
                    {entry.name, &MakeControlTypeCreator<ControlCreatorFor<TestControl, ControlKind::Button>>});
        }
        ControlTypeProvisions all;
        all.Provide(provisions, nullptr);
        registry = RegisterControlTypes(all);
        previous = GetLibraryState().controlTypeRegistry;
        GetLibraryState().controlTypeRegistry = registry.get();
    }
    ~TestRegistry() { GetLibraryState().controlTypeRegistry = previous; }
    TestRegistry(const TestRegistry&) = delete;
    TestRegistry& operator=(const TestRegistry&) = delete;

    ControlTypeRegistry& Get() { return *registry; }

private:
    std::unique_ptr<ControlTypeRegistry> registry;
    YControlTypeRegistryBase* previous = nullptr;
};

inline void LoadXml(YElement& root, const std::string& xml)
{
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    stream.Seek(0, YStream::FromStart);
    root.LoadXML(stream);
}

// A window without GUI module, styled by the style, that read the properties of the root
// element of the XML (and so built its children).
inline std::unique_ptr<YControl> BuildWindow(const std::string& xml, TestStyle& style)
{
    auto window = std::make_unique<YControl>(nullptr, YString("window"));
    window->SetWindowStyle(&style);
    YElement root;
    LoadXml(root, xml);
    window->LoadProperties(root);
    return window;
}

// The visual-state update of the control and then of each visible descendant, parents first.
inline void UpdateTree(YControl& control)
{
    control.UpdateVisualState();
    for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i) {
        if (control.GetChildren()[i]->IsVisible())
            UpdateTree(*control.GetChildren()[i]);
    }
}

// The minimal sizes of the tree, then the window at that size (at least its minimal size where
// the size given is 0), then the areas of every visible control.
inline void LayOut(YControl& window, int32_t width, int32_t height)
{
    window.RecalcLayout();
    window.SetSize(
        YPoint{width > 0 ? width : window.GetMinimalSize().x, height > 0 ? height : window.GetMinimalSize().y});
    UpdateTree(window);
}

}  // namespace controltree
