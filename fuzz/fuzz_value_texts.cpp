// Fuzzes the value descriptors built from nodes: the first byte picks one of the registry's 30
// value types, the rest splits at line feeds into the attribute texts "min", "max", "default",
// "value", "inc", "maxinc", "format" and "step" and a typed text. The descriptor made from that
// node then takes the typed text (display and storage forms, as a position), position 0.5, a
// step, a wheel turn, step 3 and a settings round trip.
//
// Checks (abort on a mismatch), besides no sanitizer report: after every Clamp a numeric value
// lies in its range when min <= max (a floating value may stay NaN, which Clamp leaves alone);
// an enumeration's or list's value lies in its list.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/registry/ControlTypeRegistry.h"
#include "controls/values/ValueTypes.h"
#include "controls/values/YIndexValue.h"
#include "controls/values/YValueDescriptor.h"
#include "text/YElement.h"

namespace {

void Check(bool condition, const char* type, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "mismatch: %s: %s\n", type, what);
        std::abort();
    }
}

template <class T>
bool CheckRange(YValueDescriptor& d, const char* type, const char* when)
{
    auto* numeric = dynamic_cast<YNumericValue<T>*>(&d);
    if (numeric == nullptr)
        return false;
    numeric->Clamp();
    const T v = numeric->GetValue();
    if (!(numeric->Min <= numeric->Max))
        return true;
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(v))
            return true;
    }
    Check(v >= numeric->Min && v <= numeric->Max, type, when);
    return true;
}

void CheckValue(YValueDescriptor& d, const char* type, const char* when)
{
    if (auto* list = dynamic_cast<YIndexValue*>(&d)) {
        list->Clamp();
        Check(list->GetCount() == 0 || (list->GetValue() >= 0 && list->GetValue() < list->GetCount()), type, when);
        return;
    }
    const bool checked = CheckRange<int32_t>(d, type, when) || CheckRange<int64_t>(d, type, when) ||
                         CheckRange<int16_t>(d, type, when) || CheckRange<double>(d, type, when) ||
                         CheckRange<float>(d, type, when);
    Check(checked, type, "no known kind");
}

ControlTypeRegistry& Registry()
{
    static ControlTypeRegistry& registry = []() -> ControlTypeRegistry& {
        BindValueTypes();
        return GetControlTypeRegistry();
    }();
    return registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 2048)
        return 0;
    const auto provisions = GetValueTypeProvisions();
    const char* type = provisions[data[0] % provisions.size()].name;
    std::vector<std::string> pieces(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == '\n' && pieces.size() < 9)
            pieces.emplace_back();
        else
            pieces.back() += char(data[i]);
    }
    static const char* const names[8] = {"min", "max", "default", "value", "inc", "maxinc", "format", "step"};
    YElement node(YString("value"));
    node.SetAttribute(YKey("type"), YVariant(YString::FromLatin1(type)));
    for (size_t i = 0; i < 8 && i < pieces.size(); ++i) {
        if (!pieces[i].empty())
            node.SetAttribute(YKey(YString::FromLiteral(names[i])),
                              YVariant(YString::FromLatin1(pieces[i].c_str(), int32_t(pieces[i].size()))));
    }
    const YString typed =
        pieces.size() > 8 ? YString::FromLatin1(pieces[8].c_str(), int32_t(pieces[8].size())) : YString("12.5");

    std::unique_ptr<YValueDescriptor> d(Registry().FindControlTypeByTypeAttribute(node));
    Check(d != nullptr, type, "no descriptor");
    CheckValue(*d, type, "created");
    d->SetFromText(typed);
    CheckValue(*d, type, "typed");
    d->SetRawText(typed);
    CheckValue(*d, type, "raw text");
    const double p = d->ParsePosition(typed);
    Check(std::isnan(p) || (p >= -1e-12 && p <= 1 + 1e-12), type, "parsed position outside 0..1");
    d->SetPosition(0.5);
    CheckValue(*d, type, "position");
    d->Step(size % 2 == 0 ? 1 : -1, int32_t(size % 40));
    CheckValue(*d, type, "step");
    d->Wheel(int32_t(size * 977) - 1000);
    CheckValue(*d, type, "wheel");
    d->SetStep(3);
    const YString text = d->GetText();
    (void)d->FormatPosition(0.25);
    (void)d->GetDisplayPosition();
    YElement settings(YString("settings"));
    YElementIO writing{YElementIO::WriteFlag, &settings};
    d->Serialize(writing);
    YElementIO reading{0, &settings};
    d->Serialize(reading);
    CheckValue(*d, type, "read back");
    return 0;
}
