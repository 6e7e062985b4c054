// YControl::LoadProperties: the property vocabulary common to every control, read from the
// control's element node, then the node's children built through the type registry. An absent
// attribute keeps the field's value; keywords are looked up without case, and a text that names
// no keyword takes the list's fallback. Geometry values are clamped as the layouts read them
// (ReadLayoutNodeValue); sizes are never negative.

#include <algorithm>

#include "controls/YControl.h"
#include "controls/YLayout.h"
#include "controls/registry/CoreControlTypes.h"
#include "core/KeywordSwitch.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "text/Colours.h"
#include "text/YElement.h"

namespace {

class PropertyReader {
public:
    explicit PropertyReader(YElement& node) : node(node) {}

    bool Has(const YKey& name) { return node.HasAttribute(name); }
    // The value of the attribute that the last Has found.
    YVariant& Value() { return node.GetAttribute(); }

    void Flag(const YKey& name, YControl& control, ControlFlag flag)
    {
        if (Has(name))
            control.SetFlag(flag, Value().ToBool());
    }
    template <int32_t N, class Field>
    void Keyword(const YKey& name, KeywordSwitch<N>& keywords, Field fallback, Field& field)
    {
        if (!Has(name))
            return;
        const int32_t index = keywords.Find(Value().ToText());
        field = index >= 0 ? static_cast<Field>(index) : fallback;
    }
    // The "controltype" keyword's kind; an unknown keyword is a window.
    void Kind(const YKey& name, ControlKind& field)
    {
        if (Has(name))
            field = ControlKindFromKeyword(Value().ToText());
    }
    void Position(const YKey& name, int32_t& field) { ReadLayoutNodeValue(node, name, field); }
    void Extent(const YKey& name, int32_t& field)
    {
        if (ReadLayoutNodeValue(node, name, field))
            field = std::max(0, field);
    }

private:
    YElement& node;
};

constexpr uint8_t HelpCaptionButton = 0x08;

}  // namespace

void YControl::LoadProperties(YElement& node)
{
    PropertyReader read(node);
    if (read.Has("id"))
        Id = read.Value().ToText();
    if (read.Has("visible"))
        SetVisible(read.Value().ToBool());
    read.Kind("controltype", ControlType);
    if (read.Has("enabled"))
        SetEnabled(read.Value().ToBool());
    read.Flag("tabstop", *this, ControlFlag::tabstop);
    read.Keyword("font", StyleFontKeywords, StyleFont::Normal, Font);
    if (read.Has("colorize"))
        Colorize = HexToColor(read.Value().ToText());
    read.Position("posx", Position.x);
    read.Position("posy", Position.y);
    read.Extent("sizex", Size.x);
    read.Extent("sizey", Size.y);
    read.Extent("minclientsizex", MinClientSize.x);
    read.Extent("minclientsizey", MinClientSize.y);
    if (read.Has("autodetectminimalsize")) {
        const bool detect = read.Value().ToBool();
        Flags.Set(ControlFlag::AutoMinimalWidth, detect);
        Flags.Set(ControlFlag::AutoMinimalHeight, detect);
    }
    read.Flag("overlaycontrol", *this, ControlFlag::overlaycontrol);
    read.Flag("plastic", *this, ControlFlag::plastic);
    read.Flag("plasticadaptsize", *this, ControlFlag::plasticadaptsize);
    read.Flag("collapsable", *this, ControlFlag::collapsable);
    if (read.Has("collapsed")) {
        // The value goes to the flag the control's collapsed binding reaches, so a control
        // linked to another keeps its link.
        CollapsedBinding request;
        request.own = read.Value().ToBool();
        request.value = &request.own;
        request.set = true;
        SetCollapsedSource(request);
    }
    read.Position("layoutratiox", LayoutRatio.x);
    read.Position("layoutratioy", LayoutRatio.y);
    read.Position("layoutborderx", LayoutBorder.x);
    read.Position("layoutbordery", LayoutBorder.y);
    // A top-level control has no parent to be the client control of: the attribute is ignored.
    if (read.Has("clientlayout") && read.Value().ToInt() != 0 && Parent != nullptr)
        Parent->SetClientControl(this);
    int32_t placement = LayoutPlacement;
    read.Keyword("layoutplacement", LayoutPlacementKeywords, 0, placement);
    LayoutPlacement = static_cast<uint8_t>(placement);
    read.Flag("layoutsaveratiox", *this, ControlFlag::layoutsaveratiox);
    read.Flag("layoutsaveratioy", *this, ControlFlag::layoutsaveratioy);
    if (read.Has("caption"))
        SetCaption(read.Value().ToText(), CaptionKind::Normal);
    if (read.Has("captiontype")) {
        const int32_t index = CaptionTypeKeywords.Find(read.Value().ToText());
        SetCaptionType(index >= 0 ? CaptionKind(index) : CaptionKind::None);
    }
    if (!read.Has("showhelp") || read.Value().ToInt() != 0)
        CaptionButtons |= HelpCaptionButton;
    if (read.Has("help"))
        SetHelpText(read.Value().ToText());
    read.Flag("useparenthelp", *this, ControlFlag::UseParentHelp);
    read.Flag("closeonescape", *this, ControlFlag::closeonescape);
    read.Flag("movetoscreencenter", *this, ControlFlag::movetoscreencenter);
    read.Flag("autosavestate", *this, ControlFlag::autosavestate);
    read.Flag("savewindowpos", *this, ControlFlag::savewindowpos);
    read.Flag("savewindowsize", *this, ControlFlag::savewindowsize);
    read.Flag("enablesavestate", *this, ControlFlag::enablesavestate);
    read.Flag("savesubcontrolstate", *this, ControlFlag::savesubcontrolstate);

    CreateChildControls(*this, node, false);
}
