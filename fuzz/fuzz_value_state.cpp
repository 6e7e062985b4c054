// Arbitrary bytes as an element tree: the saved window state of one value control per
// registered value type (the root's child named after the type when it has one, else the root
// itself) and of a range control of two frequencies (the child "range"). Each control loads the
// state, paints into a 64 x 16 bitmap with its value bar, and saves, loads and saves its state.
//
// Checks: nothing crashes, overflows or leaks (a NaN or an infinity read from the state never
// reaches an undefined conversion); every enumeration value lies in its list; the second save of
// a loaded state gives the same element as the first.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "controls/TestStyle.h"
#include "controls/registry/ControlTypeRegistry.h"
#include "controls/values/ValueTypes.h"
#include "controls/values/YIndexValue.h"
#include "controls/values/YValueControl.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "fuzz/FuzzElements.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "text/XmlWriter.h"
#include "text/YElement.h"

namespace {

void Check(bool condition, const char* what, const char* type)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_value_state: %s (%s)\n", what, type);
    std::abort();
}

std::string XmlText(const YElement& element)
{
    YMemoryStream stream;
    WriteXmlDocument(element, stream, XmlLayout::Compact);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
}

ControlTypeRegistry& ValueRegistry()
{
    static std::unique_ptr<ControlTypeRegistry> registry = [] {
        ControlTypeProvisions provisions;
        provisions.Provide(GetValueTypeProvisions(), nullptr);
        return RegisterControlTypes(provisions);
    }();
    return *registry;
}

YValueDescriptor* MakeValue(const char* type)
{
    YElement node(YString("value"));
    node.SetAttribute(YKey("type"), YVariant(YString::FromLatin1(type)));
    return ValueRegistry().FindControlTypeByTypeAttribute(node);
}

void CheckInRange(const YValueControl& control, const char* type)
{
    for (const YValueDescriptor* d : {control.GetValueDescriptor(), control.GetMaximumDescriptor()})
        if (const auto* index = dynamic_cast<const YIndexValue*>(d))
            Check(index->GetValue() >= 0 && index->GetValue() < std::max(index->GetCount(), 1),
                  "index outside its list", type);
}

void Exercise(YControl& window, YValueControl& control, YElement& state, const char* type)
{
    control.BarOpacity = 255;
    control.LoadWindowState(state);
    CheckInRange(control, type);
    control.SetSize(YPoint{64, 16});
    control.UpdateVisualState();
    YBitmap target(64, 16);
    YDrawerToYBitmap drawer(&target);
    control.Paint(drawer);
    (void)window;
    YElement first(YString("state"));
    control.SaveWindowState(first);
    control.LoadWindowState(first);
    CheckInRange(control, type);
    YElement second(YString("state"));
    control.SaveWindowState(second);
    Check(XmlText(first) == XmlText(second), "save, load, save changed the state", type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YElement root;
    if (!fuzzelements::LoadElement(root, data, size))
        return 0;
    TestStyle style;
    auto window = std::make_unique<YControl>(nullptr, YString("window"));
    window->SetWindowStyle(&style);
    for (const ControlTypeProvision& provision : GetValueTypeProvisions()) {
        YValueDescriptor* value = MakeValue(provision.name);
        Check(value != nullptr, "a registered type makes no value", provision.name);
        auto* control = new YValueControl(window.get(), YString::FromLatin1(provision.name), value,
                                          DescriptorOwnership::Owned, nullptr, DescriptorOwnership::Borrowed);
        YElement* own = root.FindSubItem(YString::FromLatin1(provision.name));
        Exercise(*window, *control, own != nullptr ? *own : root, provision.name);
        delete control;
    }
    auto* range = new YValueControl(window.get(), YString("range"), MakeValue("frequency"), DescriptorOwnership::Owned,
                                    MakeValue("frequency"), DescriptorOwnership::Owned);
    YElement* own = root.FindSubItem(YString("range"));
    Exercise(*window, *range, own != nullptr ? *own : root, "range");
    return 0;
}
