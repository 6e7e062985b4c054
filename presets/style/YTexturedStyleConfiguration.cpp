/*
 * Builds the window that edits a textured style and writes its values back into that style. The
 * constructor reads the style names, builds the list, the size panel, the colour panel and the
 * buttons in turn, and binds the controls to the window's own members. A change in a control
 * reaches the base class's handlers, and ApplySettings then turns the members into a settings
 * element, loads it into the style and spreads the change. When the style may have picked its own
 * values, CopyFromStyle brings them back into the members. Since controls point into members, the
 * children have to be removed before the members go.
 */
#include "presets/style/YTexturedStyleConfiguration.h"

#include <algorithm>
#include <cmath>

#include "controls/YControlAttachment.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YSelector.h"
#include "graphics/text/TextPainter.h"
#include "presets/PresetBar.h"
#include "styles/YTexturedStyles.h"
#include "text/Colours.h"
#include "windows/editors/YColorSelectButton.h"

namespace {

constexpr int32_t StyleListWidth = 300;
constexpr int32_t StyleListHeight = 200;
constexpr int32_t MaximumStyleColumns = 4;
constexpr int32_t ColorButtonHeight = 32;
constexpr int32_t ButtonHeight = 24;

// Item i has to name the same size as StyleSizePercents[i], because the selector shows this text
// while ApplySettings writes that number: item 5 is "120%" here and 120 there.
const char* const SizeTexts[StyleSizeCount] = {"60%",  "70%",  "80%",  "90%",  "100%", "120%",
                                               "140%", "160%", "180%", "200%", "250%", "300%"};
// The index is shared with colors[i], MainColorKey(i) and the id "maincoloreditor" plus i, so
// reordering the labels alone would put a name on the wrong colour.
const char* const ColorLabels[StyleMainColorCount] = {"Background", "Title & border", "Text & shapes", "Highlights",
                                                      "Inactive window overlay"};

const char* const ColorsPanelHelp =
    "<name>Color settings</name> panel contains additional visual settings for the selected style, "
    "mainly colors, so you can alter the appearance of the selected style. The presets available here "
    "are the color schemes (palettes) available for the style. You can organise them into folders, "
    "manage, export and import them. <p>When you first look at the schemes for a particular style, you "
    "will see 8 color schemes in the Root folder. There may be more, and there may be some in "
    "sub-folders. These first 8 (remember that they run across, then down) have a special use: when the "
    "default style is selected for a plugin, its color scheme is chosen from these 8 presets depending "
    "on the category into which the software falls (with one or two exceptions). The recommended "
    "conventions for the color schemes, in this order, are:<p>Blue - dynamics<p>Green - equalization, "
    "filtering<p>Brown - reverb, delay<p>Grey/blue - modulation<p>Red - limiting, saturation, "
    "distortion<p>Cyan/yellow - stereo<p>Purple/pink - time, pitch, unison...<p>Grey - utilities, "
    "tools<p>For some styles (e.g. Darivuvi) the distinguishing color is the "
    "<reference>Background</reference> color (the first of the 4 or 5), for others (e.g. Rirovide) it is "
    "the <reference>Highlights</reference> color (the fourth of the 4 or 5), and others (e.g. Vediz) use "
    "both.";
const char* const ColorButtonHelp =
    "<name>Color</name> buttons (<value>Background</value>, <value>Title & border</value>, <value>Text & "
    "shapes</value>, <value>Highlights</value> and <value>Inactive window overlay</value>) each open a color "
    "editor that lets you configure the corresponding color of the style.";

// These keys are the attribute names a style reads its settings by, so renaming one would cut the
// window off from settings already stored.
const YKey StyleKey("Style");
const YKey ResizeKey("Resize");
const YKey InvertColorsKey("InvertColors");
const YKey EnableUpperCaseKey("EnableUpperCase");
const YKey SetDefaultColorsKey("SetDefaultColors");

// min(floor(sqrt(n)), 4) without floating point: 1 for 1 to 3 names, 2 for 4 to 8 ...
int32_t StyleColumns(int32_t names)
{
    // For 9 names the loop passes 1, 4 and 9 and stops at 16, giving 3 columns. Without names it
    // gives 0.
    int32_t columns = 0;
    while (columns < MaximumStyleColumns && (columns + 1) * (columns + 1) <= names)
        ++columns;
    return columns;
}

// The switch works on the caller's bool itself, so that variable has to outlive the attachment.
// BuildColorsPanel passes members of the window, which the destructor outlasts by removing the
// children first.
YControlAttachment* NewSwitch(const char* id, const char* text, bool& value, const char* help)
{
    auto* item =
        new YControlAttachment(YString::FromLatin1(id), MakeTextPainter(YString::FromLatin1(text), TextLayout::Left),
                               ItemSwitch::Switchable, BoolBinding::To(value));
    item->helpText = YString::FromLatin1(help);
    return item;
}

// Connected to the schemes' PresetLoadedEvent, it reports a loaded scheme as a change of the
// window, with the window as sender. The event is posted to the global dispatcher, so listeners
// hear of it when that dispatcher runs.
void PostWindowChange(YControl* window, EventArgument&)
{
    ControlEventArgs changed;
    changed.sender = window;
    window->ChangedEvent.Post(&GetGlobalEventDispatcher(), changed);
}

}  // namespace

int32_t StyleSizeItem(double factor)
{
    // Rounding removes the error left by the multiplication by 0.01 in ApplySettings. Otherwise a
    // stored 70% could come back a hair above 70 and move up to the 80% item.
    const double percent = std::round(factor * 100.0);
    // The comparison is negated on purpose: any comparison with NaN is false, so NaN takes this
    // branch together with values above 300. A factor of 3.004 rounds to 300 and passes.
    if (!(percent <= StyleSizePercents[StyleSizeCount - 1]))
        return DefaultStyleSize;
    // The first hit is the smallest fitting size because the percents ascend. A factor of 1.1
    // gives 110, passes over 100 and stops at 120, item 5; zero and negative factors stop at item
    // 0.
    for (int32_t item = 0; item < StyleSizeCount; ++item)
        if (percent <= StyleSizePercents[item])
            return item;
    return DefaultStyleSize;
}

// The build order matters. The names must be there before the list is filled, and the list must
// have its selection before GetSelectedStyleName can give the colour schemes their style at the
// end.
YTexturedStyleConfiguration::YTexturedStyleConfiguration(YControl* opener, YTexturedStyles& configuredStyle)
    : YBaseStyleConfiguration(opener, configuredStyle), style(&configuredStyle), styleList(nullptr),
      sizeChoice(SizeTexts, StyleSizeCount, DefaultStyleSize)
{
    auto* bottom = new YSideLayout(this, SideBottom);
    auto* stack = new YStackLayout(this, StackVertical);
    style->GetStyleNames(styleNames);
    BuildStyleList(*stack);
    BuildSizePanel(*stack);
    BuildColorsPanel(*stack);
    BuildButtons(*bottom);
    schemes.SetStyleName(GetSelectedStyleName());
}

YTexturedStyleConfiguration::~YTexturedStyleConfiguration()
{
    // The selectors, colour buttons and switches are bound to this object's members, which go
    // before the control part would delete them.
    RemoveChildren(0);
}

void YTexturedStyleConfiguration::BuildStyleList(YLayout& stack)
{
    // The selector starts without a descriptor and empty; its items are added below in the order
    // of styleNames, so a selected index can be used directly on that array.
    styleList = new YSelector(this, YString("Styles"), nullptr, DescriptorOwnership::Borrowed, SelectorFill::Empty);
    stack.AddControl(styleList);
    styleList->Columns = StyleColumns(styleNames.GetCount());
    styleList->GridMode = true;
    styleList->SetMinClientSize(YPoint{StyleListWidth, StyleListHeight});
    styleList->SetLayoutRatio(LayoutAxis::Y, 0);
    styleList->SetFont(StyleFont::Large2);
    // Item 0 stays selected when the style's name is not among the names found. The style itself
    // is not reloaded then: the next change that writes settings takes it to the selected name.
    int32_t current = 0;
    for (int32_t i = 0; i < styleNames.GetCount(); ++i) {
        styleList->AddItem(MakeTextPainter(styleNames[i], TextLayout::SingleLineVCenter));
        if (styleNames[i].CompareNoCase(style->styleName) == 0)
            current = i;
    }
    // The selection is set without a notice and before the handler is connected, so opening the
    // window does not load a style.
    styleList->SetSelection(YBinding<int32_t>(current), ChangeNotice::No);
    styleList->OnChangeEvent.Connect(static_cast<YBaseStyleConfiguration*>(this),
                                     &YBaseStyleConfiguration::OnStyleChosen);
}

void YTexturedStyleConfiguration::BuildSizePanel(YLayout& stack)
{
    auto* panel = new YPanel(this, YString("size"), PanelFrame::Shown);
    stack.AddControl(panel);
    panel->SetCaption(YString("Size"), CaptionKind::Normal);
    panel->SetLayoutRatio(LayoutAxis::Y, 0);
    new YGridLayout(panel, 2);
    // The item is chosen before the selector is built on it. A style at 1.1 shows "120%" but keeps
    // 1.1 until the next change writes the item's 1.2.
    sizeChoice.Binding.Assign(StyleSizeItem(style->resources.resize));
    // The selector borrows sizeChoice, a member of the window, and must therefore be gone before
    // that member is destroyed.
    auto* resize = new YSelector(panel, YString("Resize"), &sizeChoice, DescriptorOwnership::Borrowed,
                                 SelectorFill::FromDescriptor);
    AddLabeledControl(*panel, YString("Resize"), *resize);
    resize->OnChangeEvent.Connect(static_cast<YBaseStyleConfiguration*>(this),
                                  &YBaseStyleConfiguration::OnSettingChanged);
}

void YTexturedStyleConfiguration::BuildColorsPanel(YLayout& stack)
{
    auto* panel = new YPanel(this, YString("colors"), PanelFrame::Shown);
    stack.AddControl(panel);
    panel->SetCaption(YString("Color settings"), CaptionKind::Normal);
    panel->SetLayoutRatio(LayoutAxis::Y, 0);
    panel->SetHelpText(YString::FromLatin1(ColorsPanelHelp));
    schemes.bar.Create(panel, PresetBarOptions{});
    // The window's change event follows every loaded scheme, after the style took it.
    schemes.PresetLoadedEvent.ConnectFunction(static_cast<YControl*>(this), &PostWindowChange);
    // Fills colors, invert and upperCase before controls are bound to them, so the controls do not
    // start from the members' white and false defaults.
    CopyFromStyle();

    new YGridLayout(panel, 4);
    for (int32_t i = 0; i < StyleMainColorCount; ++i) {
        // The button edits colors[i] in place through this pointer, so the array has to stay where
        // it is while the button exists.
        auto* button = new YColorSelectButton(panel, YString("maincoloreditor") + YString::FromInteger(i),
                                              YValueBinding<uint32_t>(&colors[i]), ColorButtonKind::Editor);
        AddLabeledControl(*panel, YString::FromLatin1(ColorLabels[i]), *button);
        button->SetMinClientSize(LayoutAxis::Y, ColorButtonHeight);
        // The colour comes from the style by way of colors[i], so the button needs no saved state
        // of its own.
        button->SetFlag(ControlFlag::enablesavestate, false);
        button->SetHelpText(YString::FromLatin1(ColorButtonHelp));
        button->ChangedEvent.Connect(static_cast<YBaseStyleConfiguration*>(this),
                                     &YBaseStyleConfiguration::OnSettingChanged);
    }

    YControlAttachment* switches[] = {
        NewSwitch("InvertColors", "Invert", invert,
                  "<name>Invert</name> switch inverts the colors of the style, so that bright colors become dark "
                  "and vice versa."),
        NewSwitch("EnableUpperCase", "Upper-case", upperCase,
                  "<name>Upper-case</name> switch makes most labels display in upper-case letters."),
    };
    // The panel holds the switches as caption attachments, not as laid-out controls, and they
    // report through pressEvent instead of a change event.
    for (YControlAttachment* item : switches) {
        panel->AddAttachment(item);
        item->pressEvent.Connect(static_cast<YBaseStyleConfiguration*>(this),
                                 &YBaseStyleConfiguration::OnSwitchChanged);
    }
}

void YTexturedStyleConfiguration::BuildButtons(YLayout& bottom)
{
    auto* ok = new YButton(this, YString("ok"), MakeTextPainter(YString("Ok"), StdIcon::Ok, YTextPainter::IconLeft));
    bottom.AddControl(ok);
    ok->SetMinClientSize(LayoutAxis::Y, ButtonHeight);
    // Changes go into the style as they are made, so Ok has nothing left to write and just gives
    // the window its result.
    ok->ModalValue = ModalOk;
    ok->SetHelpText(YString("<name><img icon=ok> Ok</name> button accepts the settings and closes the window."));
    auto* cancel = new YButton(this, YString("cancel"),
                               MakeTextPainter(YString("Cancel"), StdIcon::Cancel, YTextPainter::IconLeft));
    bottom.AddControl(cancel);
    cancel->SetMinClientSize(LayoutAxis::Y, ButtonHeight);
    cancel->SetHelpText(
        YString("<name><img icon=cancel> Cancel</name> button discards all changes and closes the window."));
    // Cancel needs a handler because the style already carries the edits: the values from the
    // opening have to be put back.
    cancel->ClickEvent.Connect(static_cast<YBaseStyleConfiguration*>(this), &YBaseStyleConfiguration::OnCancel);
}

YString YTexturedStyleConfiguration::GetSelectedStyleName() const
{
    // Without a list the first name is taken. The range check below also covers a missing
    // selection and an emptied styleNames, both of which give an empty name.
    const int32_t selected = styleList != nullptr ? styleList->GetSelection() : 0;
    if (selected < 0 || selected >= styleNames.GetCount())
        return YString();
    return styleNames[selected];
}

// Takes the configured colours, the ones ApplySettings writes back, and not the effective colours
// a style works out from them. The size is left alone, so a chosen size survives a change of
// style.
void YTexturedStyleConfiguration::CopyFromStyle()
{
    for (int32_t i = 0; i < StyleMainColorCount; ++i)
        colors[i] = style->resources.configuredMainColors[i];
    invert = style->resources.invertColors;
    upperCase = style->resources.enableUpperCase;
}

// Works in three ways. A plain change writes the members into the style. With defaults, the name,
// size and switches are written but the style is told to use its own colours. With reapply, the
// style's stored settings are loaded again untouched by the members.
void YTexturedStyleConfiguration::ApplySettings(StyleDefaults defaults, ReapplyOnly reapply)
{
    YElement settings(YString("Style"));
    // Starting from the style's current settings keeps whatever this window has no control for;
    // the attributes set below replace just their own values.
    style->StoreSettings(settings);
    if (reapply == ReapplyOnly::No) {
        settings.SetAttribute(StyleKey, GetSelectedStyleName());
        if (defaults == StyleDefaults::No)
            for (int32_t i = 0; i < StyleMainColorCount; ++i)
                settings.SetAttribute(MainColorKey(i), YVariant(ColorToHex(colors[i])));
        // The clamp keeps the table index valid for any choice value: -1 would count as item 0 and
        // write 0.6.
        settings.SetAttribute(
            ResizeKey, YVariant(StyleSizePercents[std::clamp(sizeChoice.GetValue(), 0, StyleSizeCount - 1)] * 0.01));
        settings.SetAttribute(InvertColorsKey, YVariant(invert));
        settings.SetAttribute(EnableUpperCaseKey, YVariant(upperCase));
        if (defaults == StyleDefaults::Yes)
            settings.SetAttribute(SetDefaultColorsKey, YVariant(true));
    }
    // The order counts: the module's style is detached before the load, and the change is
    // propagated after it, when the new values are in place.
    DetachModuleStyle();
    LoadStyle(settings);
    PropagateStyleChange(false);
    // In these two cases the load can end with values other than the members', so the members are
    // read again and the controls redrawn. After a plain change the members were the source.
    if (defaults == StyleDefaults::Yes || reapply == ReapplyOnly::Yes) {
        CopyFromStyle();
        InvalidateTree();
    }
    // The scheme bar follows the selected name after each apply, so choosing "Dark" switches it to
    // the schemes of type "StyleSettings_Dark".
    schemes.SetStyleName(GetSelectedStyleName());
}
