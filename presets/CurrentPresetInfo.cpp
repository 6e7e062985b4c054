#include "presets/CurrentPresetInfo.h"

#include "text/YElement.h"

void CurrentPresetInfo::Serialize(YElementIO& io)
{
    YElement& element = *io.element;
    if (io.IsWriting()) {
        if (!CurrentPresetID.IsEmpty())
            element.SetAttribute("CurrentPresetID", YVariant(CurrentPresetID));
        return;
    }
    CurrentPresetID = element.GetAttributeText("CurrentPresetID");
    if (element.FindAttribute("CurrentPresetName") != nullptr) {
        CurrentPresetName = element.GetAttributeText("CurrentPresetName");
        return;
    }
    const int32_t tilde = CurrentPresetID.FindLastChar(u'~');
    CurrentPresetName = tilde < 0 ? CurrentPresetID : CurrentPresetID.Mid(tilde + 1);
}
