/*
 * Connects the type names a node can carry with the code that builds a value descriptor for each.
 * A row of the table pairs a name with a factory, the factory makes a creator, and the creator's
 * Create builds the descriptor and lets it read the node. One creator template serves kinds that
 * are built without arguments, the other serves enumerations, which share YEnumValue and differ in
 * their list. BindValueTypes hands the table to the process's provisions.
 */
#include "controls/values/ValueTypes.h"

#include "controls/values/IntegerValues.h"
#include "controls/values/UnitValues.h"
#include "controls/values/YEnumValue.h"
#include "core/YModule.h"

namespace {

template <class Kind>
class NumericCreator final : public ValueTypeCreator {
public:
    using ValueTypeCreator::ValueTypeCreator;
    YValueDescriptor* Create(YElement& node) override
    {
        // The unique_ptr owns the descriptor while it reads the node, so an exception there frees
        // it. After release the caller owns it.
        auto value = std::make_unique<Kind>();
        value->LoadDefinition(node);
        return value.release();
    }
};

// The list is a reference template argument, so each enumeration gets a creator class of its own
// and the list must have static storage duration.
template <const YEnumList& List>
class EnumCreator final : public ValueTypeCreator {
public:
    using ValueTypeCreator::ValueTypeCreator;
    YValueDescriptor* Create(YElement& node) override
    {
        auto value = std::make_unique<YEnumValue>(List);
        value->LoadDefinition(node);
        return value.release();
    }
};

template <class Kind>
constexpr ControlTypeFactory Numeric = &MakeControlTypeCreator<NumericCreator<Kind>>;
template <const YEnumList& List>
constexpr ControlTypeFactory Enum = &MakeControlTypeCreator<EnumCreator<List>>;

const ControlTypeProvision ValueProvisions[] = {
    {"int", Numeric<YIntValue>},
    {"int32", Numeric<YIntValue>},
    {"int64", Numeric<YInt64Value>},
    {"int16", Numeric<YInt16Value>},
    {"float", Numeric<YFloatValue>},
    {"double", Numeric<YDoubleValue>},
    {"stepdouble", Numeric<YStepDoubleValue>},
    {"percents", Numeric<YPercentValue>},
    {"signalgeneratorshape", Numeric<YSignalShapeValue>},
    {"frequency", Numeric<YFrequencyValue>},
    {"frequencylog", Numeric<YFrequencyLogValue>},
    {"frequencylinear", Numeric<YFrequencyLinearValue>},
    {"volume", Numeric<YVolumeValue>},
    {"panorama", Numeric<YPanoramaValue>},
    {"pitch", Numeric<YPitchValue>},
    {"timems", Numeric<YTimeMsValue>},
    {"stdicon", Enum<StdIconEnum>},
    {"stdbitmap", Enum<StdBitmapEnum>},
    {"stdcursor", Enum<StdCursorEnum>},
    {"stdfont", Enum<StdFontEnum>},
    {"stdcolor", Enum<StdColorEnum>},
    {"horizontalobjectlayout", Enum<HorizontalObjectLayoutEnum>},
    {"verticalobjectlayout", Enum<VerticalObjectLayoutEnum>},
    {"language", Enum<LanguageEnum>},
    {"country", Enum<CountryEnum>},
    {"threadpriority", Enum<ThreadPriorityEnum>},
    {"controltype", Enum<ControlTypeEnum>},
    {"captiontype", Enum<CaptionTypeEnum>},
    {"modalvalue", Enum<ModalValueEnum>},
    {"checkboxstate", Enum<CheckBoxStateEnum>},
};

}  // namespace

// The span views the static table, so it stays valid for the life of the process and copies
// nothing.
std::span<const ControlTypeProvision> GetValueTypeProvisions()
{
    return ValueProvisions;
}

void BindValueTypes()
{
    static bool bound = false;
    if (bound)
        return;
    GetControlTypeProvisions().Provide(GetValueTypeProvisions(),
                                       static_cast<ControlTypeRegistry*>(GetLibraryState().controlTypeRegistry));
    // Set only after Provide has returned: if it throws, a later call tries again.
    bound = true;
}
