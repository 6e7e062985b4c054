/*
 * Turns the XML definition of a style package into the records and per-type tables that painting
 * and layout use. A package arrives through Load, LoadPackage or SetPackage, and ReadDefinition
 * then reads resources, element records and the control type table, in that order. The table holds
 * pointers into the records, so it has to be filled after them. For a window on a display of
 * another scale, GetScaledStyle builds a second style from the same settings or the same fixed
 * package and keeps it in a list. Those derived styles may share this style's package, so whatever
 * replaces the package or rereads the definition has to deal with them first.
 */
#include "styles/YTexturedStyles.h"

#include "controls/YControl.h"
#include "core/YException.h"
#include "io/ResourcePrefetch.h"
#include "io/YMemoryResourceLibrary.h"
#include "styles/StyleBitmaps.h"
#include "styles/StyleConfigurationFactory.h"
#include "styles/StylePackages.h"
#include "styles/StyleSettings.h"
#include "styles/images/ElementValues.h"
#include "styles/images/ImageLayers.h"

#include <cmath>

namespace {

// Scales closer than this are the same scale.
constexpr double ScaleTolerance = 1e-10;

bool SameScale(double a, double b)
{
    return std::fabs(a - b) < ScaleTolerance;
}

// An optional element: present, else null.
YElement* Optional(YElement& root, const char* name)
{
    return root.FindSubItem(YString::FromLiteral(name));
}

// Adds the element when it is missing, so a definition without, say, "panel" reads as one with an
// empty "panel". This changes the definition: a name that Optional looks up must not be passed
// here with the same parent, or the next reading would find the added element and take it as
// present.
YElement& Child(YElement& root, const char* name)
{
    return *root.GetOrAddSubItem(YString::FromLiteral(name));
}

// "controlcheckbox"'s icon named by the required attribute; a resource that is not an alpha
// mask leaves the icon empty.
void ReadCheckIcon(YElement& element, const char* attribute, YMemoryResourceLibrary& package, double metricScale,
                   YAlphaMask& mask)
{
    // Stands outside the try block on purpose: a missing attribute throws and ends the whole
    // reading, while a named resource that cannot be read as a mask only empties the icon. A
    // definition without "controlcheckbox" fails here too, because Child hands over an empty
    // element.
    const YString id = element.GetRequiredAttribute(YKey(YString::FromLiteral(attribute))).ToText();
    try {
        ReadStyleMask(package, mask, id, true, metricScale);
    } catch (const YException&) {
        // A resource that does not read as a mask is dropped without a message.
        mask.Clear();
    }
}

// The window's size grip: the mask its optional "sizegrip" attribute names; without one, or when
// the resource does not read as a mask, the mask stays empty and the plain triangle is painted.
void ReadSizeGrip(YElement& window, YMemoryResourceLibrary& package, double metricScale, YAlphaMask& mask)
{
    // Cleared before the attribute is looked at, so that reading a definition without a grip does
    // not keep the mask of an earlier reading.
    mask.Clear();
    if (!window.HasAttribute("sizegrip"))
        return;
    try {
        ReadStyleMask(package, mask, window.GetAttributeText(YKey("sizegrip")), true, metricScale);
    } catch (const YException&) {
        // A resource that does not read as a mask is dropped without a message, as a check icon.
        mask.Clear();
    }
}

// Starts reading ahead the knob strips that layers name: the largest art of a style, a column of
// frames each, read when the records come to them.
void PrefetchKnobStrips(YMemoryResourceLibrary& package, ResourcePrefetch& prefetch)
{
    const YString layerName("image");
    // Walks the whole definition rather than known paths, since layers sit at different depths. An
    // element counts when its name is "image" in any case and its "knobcompression" is not 0.
    VisitDescendants(package, [&](const YElement& element) {
        if (!element.GetName().EqualsNoCase(layerName) || styleimages::ReadInt(element, "knobcompression", 0) == 0)
            return;
        const AttributeNode* id = element.FindAttribute("id");
        // A layer without an id, or with one the package does not know, gives -1 and is passed
        // over here without an error. Entries that are stored uncompressed are passed over as
        // well, as there is nothing to inflate ahead of time.
        const int32_t index = id != nullptr ? package.IndexOf(id->value.ToText()) : -1;
        if (index >= 0 && package.GetEntry(index).IsCompressed())
            prefetch.Start(index);
    });
}

}  // namespace

YTexturedStyles::YTexturedStyles() = default;

YTexturedStyles::~YTexturedStyles()
{
    // Runs in the destructor's body, while this style's members and the base's package still
    // exist; derived styles that share the package must be gone before it is.
    DeleteDerivedStyles();
}

void YTexturedStyles::DeleteDerivedStyles() noexcept
{
    // A derived style of a fixed package shares it: the package stays with this style.
    for (std::unique_ptr<YTexturedStyles>& derived : derivedStyles)
        derived->ForgetSharedPackage();
    // Destroys the derived styles, so pointers that GetScaledStyle returned earlier, other than to
    // this style itself, are invalid from here on.
    derivedStyles.clear();
}

// ----- loading and settings ------------------------------------------------------------------

void YTexturedStyles::LoadPackage(YStream& stream)
{
    // Has to come before the base replaces the package, because derived styles of a fixed package
    // still refer to the old one.
    DeleteDerivedStyles();
    YTexturedStylesBase::LoadPackage(stream);
}

void YTexturedStyles::SetPackage(std::unique_ptr<YMemoryResourceLibrary> library)
{
    DeleteDerivedStyles();
    YTexturedStylesBase::SetPackage(std::move(library));
}

void YTexturedStyles::Load(YElement& settings)
{
    // A fixed package ignores the call completely: storedSettings and styleName keep their values
    // too.
    if (packageFixed)
        return;
    ReleasePackage();
    // The copy is what GetScaledStyle later loads derived styles from, so it is taken before a
    // package is chosen.
    storedSettings.Assign(settings);
    const YString folder = GetStylesFolder();
    styleName = settings.GetAttributeText(YKey("Style"));
    // The name asked for goes in and the name of the style really loaded comes out; they differ
    // after a fallback. The first callback loads a candidate file, the second applies the settings
    // through the base.
    styleName = ChooseStylePackage(
        folder, styleName,
        [this](const YString& path) {
            // Drops whatever package is held before the candidate is loaded. The new library stays
            // in a unique_ptr until LoadFile has succeeded, so a file that throws is freed and
            // never becomes the style's package.
            ReleasePackage();
            auto library = std::make_unique<YMemoryResourceLibrary>();
            library->LoadFile(path);
            package = library.release();
            // Set together with the raw pointer taken from the unique_ptr, since from that moment
            // nothing else frees the library.
            ownsPackage = true;
        },
        [this, &settings]() { YTexturedStylesBase::Load(settings); });
}

void YTexturedStyles::StoreSettings(YElement& settings)
{
    YTexturedStylesBase::StoreSettings(settings);
    settings.SetAttribute(YKey("Style"), styleName);
}

bool YTexturedStyles::MatchesSettings(YElement& settings)
{
    return SettingsMatch(AppliedSettings(), styleName, settings);
}

YControl* YTexturedStyles::CreateConfigurationWindow(YControl* opener)
{
    const StyleConfigurationFactory factory = GetStyleConfigurationFactory();
    if (factory == nullptr)
        return nullptr;
    YControl* window = factory(opener, *this);
    if (window != nullptr)
        window->SetFlag(ControlFlag::CloseOnDeactivate, false);
    return window;
}

// The caller owns the returned style. Only builtInTables is carried over, so the clone needs a
// package and a ReadDefinition before it can paint.
GuiStyle* YTexturedStyles::Clone()
{
    auto clone = std::make_unique<YTexturedStyles>();
    clone->builtInTables = builtInTables;
    return clone.release();
}

YStyles* YTexturedStyles::GetScaledStyle(YControl* window)
{
    // The test below is written as !(x > 0) so that NaN is caught as well: every comparison with
    // NaN is false, so SameScale would never find such a style again in the list.
    const double displayScale = GetWindowDisplayScale(window);
    // A scale that is not a positive number would make a new derived style at every request.
    if (!(displayScale > 0) || !std::isfinite(displayScale) || SameScale(displayScale, scale))
        return this;
    for (std::unique_ptr<YTexturedStyles>& derived : derivedStyles) {
        if (SameScale(derived->scale, displayScale))
            return derived.get();
    }

    auto derived = std::make_unique<YTexturedStyles>();
    // The derived style sees its size through "Resize" in the element chosen here. With a fixed
    // package that is the shared package itself; otherwise it is the stored settings, which the
    // derived style copies in its own Load. The attribute is therefore changed only for the time
    // of the load and the reading.
    YElement& settings = packageFixed ? GetPackage() : storedSettings;
    const YKey resizeKey("Resize");
    const double resize = settings.HasAttribute(resizeKey) ? settings.GetAttribute().ToDouble() : 1.0;
    // Guards the division below: a module scale of zero, a negative one or NaN counts as 1.
    double moduleScale = GetModuleScale();
    if (!(moduleScale > 0))
        moduleScale = 1.0;
    // The module's scale is divided out, so the value is relative to it. With a display scale of
    // 1.5, a module scale of 1.25 and a resize of 1, "Resize" becomes 1.5 * 1 / 1.25 = 1.2.
    settings.SetAttribute(resizeKey, displayScale * resize / moduleScale);
    try {
        // These fields are set before the load and the reading, so that both run with this style's
        // module, tables and folder.
        derived->ownerModule = ownerModule;
        derived->builtInTables = builtInTables;
        derived->stylesFolder = stylesFolder;
        // A fixed package did not come from the styles folder by way of Load, so it is shared
        // instead of being loaded a second time.
        if (packageFixed)
            derived->SharePackage(*package);
        else
            derived->Load(settings);
        derived->ReadDefinition(ownerModule);
        // Must follow ReadDefinition, which sets scale to the module's scale when no explicit
        // scale is given. Without this line the search above would not find the style under the
        // display's scale and would build another one.
        derived->scale = displayScale;
        derivedStyles.push_back(std::move(derived));
    } catch (const YException&) {
        // The scaled value must not stay behind on failure either, or the next derived style would
        // start from it. Nothing is added to the list, so the next request for this scale tries
        // again.
        settings.SetAttribute(resizeKey, resize);
        // The half-made style is destroyed on return and must let go of the shared package before
        // that.
        derived->ForgetSharedPackage();
        return this;
    }
    // Writes the attribute even if it was absent before; it is then present with the value 1.
    settings.SetAttribute(resizeKey, resize);
    // The list holds pointers, so the returned style keeps its address when more scales are added.
    return derivedStyles.back().get();
}

bool YTexturedStyles::IsInvertedWith(YControl& control, uint8_t state, bool contentInverted)
{
    bool inverted = YTexturedStylesBase::IsInvertedWith(control, state, contentInverted);
    // The number indexes controlTypeStyles, so a kind outside the table is checked for below and
    // keeps the base's answer. While pressed, a type with invertClicked set flips that answer:
    // true becomes false and false becomes true.
    const int32_t type = KindNumber(control.Kind());
    if (DrawState(state).Has(DrawStateFlag::Pressed) && type >= 0 && type < StyleControlTypeCount)
        inverted ^= controlTypeStyles[type].invertClicked != 0;
    return inverted;
}

// ----- the definition ------------------------------------------------------------------------

void YTexturedStyles::ReadDefinition(YWindowsModule* module)
{
    // With an explicit scale the derived styles are kept. Otherwise they go, as they were read
    // from the definition as it stood before.
    if (explicitScale > 0) {
        scale = explicitScale;
    } else {
        DeleteDerivedStyles();
        scale = GetModuleScale();
    }
    YMemoryResourceLibrary& library = PrepareReading(module);
    // The knob strips inflate on worker threads while the resources and the records before them
    // are read; what was read ahead goes when the reading ends, also when it fails.
    ResourcePrefetch art(library);
    PrefetchKnobStrips(library, art);
    // Publishes the prefetch through readingPrefetch for the length of the reading. It is declared
    // after art and so destroyed first: the pointer is null again before the prefetch object goes,
    // also when an exception leaves the method.
    struct Reading {
        ResourcePrefetch*& slot;
        Reading(ResourcePrefetch*& slot, ResourcePrefetch& art) : slot(slot) { slot = &art; }
        ~Reading() { slot = nullptr; }
    } reading(readingPrefetch, art);
    // The table comes last because it copies borders from the records and follows the choice
    // pointers that reading the records sets.
    ReadResources(library);
    ReadRecordsSharingArt(library);
    FillControlTypeStyles();
}

void YTexturedStyles::ReadRecordsSharingArt(YElement& root)
{
    // Knobs of several kinds name the same strips: each is decoded once per reading, and the
    // decodings go when the reading ends, also when it fails.
    struct Reading {
        // The destructor's body nulls the slot before the member art is destroyed, so
        // GetLayerArtCache never returns a cache that is gone.
        LayerArtCache*& slot;
        LayerArtCache art;
        explicit Reading(LayerArtCache*& slot) : slot(slot) { slot = &art; }
        ~Reading() { slot = nullptr; }
    } reading(readingArt);
    ReadRecords(root);
}

void YTexturedStyles::ReadRecords(YElement& root)
{
    ReadFrameRecords(root);
    ReadButtonRecords(root);
    ReadTrackerRecords(root);
    ReadKnobRecords(root);
    ReadBarRecords(root);
    ReadIconAndItemRecords(root);
}

void YTexturedStyles::ReadFrameRecords(YElement& root)
{
    ImageStyleContext& style = *this;

    auto readFrame = [&style](CaptionFrame& frame, YElement& element) {
        frame.Reset();
        frame.Read(element, style);
    };
    // An optional frame: read when present and chosen, else the fallback is chosen.
    auto chooseFrame = [&](CaptionFrame& frame, const char* name, CaptionFrame*& choice) {
        // Reset even when the element is absent, so no images of an earlier reading remain. The
        // choice points to the control frame before Read runs, so if Read throws it does not point
        // to a half-read frame.
        frame.Reset();
        choice = &controlFrame;
        if (YElement* element = Optional(root, name)) {
            frame.Read(*element, style);
            choice = &frame;
        }
    };
    auto chooseSet = [&](StateImageSet& set, const char* name, StateImageSet*& choice) {
        set.Reset();
        // Only the address of the edit frame's set is taken. It is a member, so the choice stays
        // valid and shows whatever the edit frame holds after later readings.
        choice = &editFrame.images;
        if (YElement* element = Optional(root, name)) {
            set.Read(*element, style, ResampleOversampled);
            choice = &set;
        }
    };

    readFrame(windowFrame, Child(root, "window"));
    ReadSizeGrip(Child(root, "window"), GetPackage(), resources.metricScale, sizeGrip);
    readFrame(panelFrame, Child(root, "panel"));
    readFrame(controlFrame, Child(root, "control"));
    chooseFrame(displayFrame, "display", displayChoice);
    chooseFrame(editorFrame, "editor", editorChoice);
    readFrame(editFrame, Child(root, "edit"));
    chooseSet(valueImages, "value", valueChoice);
    chooseSet(selectorImages, "selector", selectorChoice);
    readFrame(menuFrame, Child(root, "menu"));
}

void YTexturedStyles::ReadButtonRecords(YElement& root)
{
    ImageStyleContext& style = *this;
    button.image.Reset();
    ReadButtonRecord(button, Child(root, "button"), style);
    captionButton.image.Reset();
    ReadButtonRecord(captionButton, Child(root, "captionbutton"), style);
    ResetFourSets(radioButton);
    ReadCheckBoxRecord(radioButton, Child(root, "radiobutton"), style);
    ResetFourSets(checkBox);
    ReadCheckBoxRecord(checkBox, Child(root, "checkbox"), style);
}

// The vertical tracker is its own element when that holds anything, else the tracker turned.
void YTexturedStyles::ReadTrackerRecords(YElement& root)
{
    ImageStyleContext& style = *this;
    YElement& trackerElement = Child(root, "tracker");
    ResetSelectorRecord(tracker);
    ReadSelectorRecord(tracker, trackerElement, style);
    ResetSelectorRecord(vTracker);
    // Set after the reset and before the reading, so the record is already marked vertical while
    // its element is read.
    vTracker.vertical = 1;
    YElement* vertical = Optional(root, "vtracker");
    // An element with neither attributes nor children counts as absent, so an empty "vtracker"
    // still gives the turned tracker.
    if (vertical != nullptr && (vertical->attributeCount > 0 || vertical->childCount > 0)) {
        ReadSelectorRecord(vTracker, *vertical, style);
    } else {
        // The horizontal element is read a second time into this record instead of copying the
        // tracker, so turning the images leaves the horizontal ones alone. Track, selector and
        // pointer are turned; the value button is not and keeps its upright form.
        ReadSelectorRecord(vTracker, trackerElement, style);
        vTracker.image.Rotate90();
        vTracker.selector.Rotate90();
        vTracker.pointer.Rotate90();
    }
    ResetSelectorRecord(progressBar);
    ReadSelectorRecord(progressBar, Child(root, "progressbar"), style);
}

void YTexturedStyles::ReadKnobRecords(YElement& root)
{
    ImageStyleContext& style = *this;
    auto readKnob = [&style](KnobRecord& record, YElement& element, KnobKind kind) {
        ResetKnobRecord(record);
        ReadKnobRecord(record, element, style, kind);
    };
    // A variant is used only when its element says "enabled".
    auto chooseKnob = [&](KnobRecord& variant, const char* name, KnobKind kind, KnobRecord& plain,
                          KnobRecord*& choice) {
        // The plain record is chosen first and replaced only after the variant has been read
        // completely. A variant that is absent or not enabled is not reset, so it may hold data of
        // an earlier reading; use it through its choice pointer only.
        choice = &plain;
        YElement* element = Optional(root, name);
        if (element == nullptr || styleimages::ReadInt(*element, "enabled", 0) == 0)
            return;
        readKnob(variant, *element, kind);
        choice = &variant;
    };
    readKnob(knob, Child(root, "knob"), KnobKind::Knob);
    chooseKnob(knobInControl, "knobincontrol", KnobKind::Knob, knob, knobInControlChoice);
    chooseKnob(knobInDisplay, "knobindisplay", KnobKind::Knob, knob, knobInDisplayChoice);
    chooseKnob(knobInEditor, "knobineditor", KnobKind::Knob, knob, knobInEditorChoice);
    readKnob(rotator, Child(root, "rotator"), KnobKind::Rotator);
    chooseKnob(rotatorInControl, "rotatorincontrol", KnobKind::Rotator, rotator, rotatorInControlChoice);
    chooseKnob(rotatorInDisplay, "rotatorindisplay", KnobKind::Rotator, rotator, rotatorInDisplayChoice);
    chooseKnob(rotatorInEditor, "rotatorineditor", KnobKind::Rotator, rotator, rotatorInEditorChoice);
}

void YTexturedStyles::ReadBarRecords(YElement& root)
{
    // Each scroll bar has its own element; unlike the vertical tracker, neither falls back to the
    // other turned by 90 degrees.
    ImageStyleContext& style = *this;
    ResetFourSets(hScrollBar);
    ReadScrollBarRecord(hScrollBar, Child(root, "hscrollbar"), style);
    ResetFourSets(vScrollBar);
    ReadScrollBarRecord(vScrollBar, Child(root, "vscrollbar"), style);
    ResetThreeSets(tabSet);
    ReadItemBarRecord(tabSet, Child(root, "tabset"), style);
    ResetThreeSets(menuBar);
    ReadItemBarRecord(menuBar, Child(root, "menubar"), style);
}

// The check icons of controls, the selectors of lists and menus, the tree's lines and the splitter.
void YTexturedStyles::ReadIconAndItemRecords(YElement& root)
{
    ImageStyleContext& style = *this;
    YElement& checkIcons = Child(root, "controlcheckbox");
    YMemoryResourceLibrary& library = GetPackage();
    const double metricScale = resources.metricScale;
    ReadCheckIcon(checkIcons, "iconon", library, metricScale, checkIconOn);
    ReadCheckIcon(checkIcons, "iconoff", library, metricScale, checkIconOff);
    ReadCheckIcon(checkIcons, "icongrayed", library, metricScale, checkIconGrayed);
    checkIconAlpha = uint8_t(styleimages::ReadInt(checkIcons, "alpha", 255));

    YElement& list = Child(root, "listcontrol");
    listSelector.Read(Child(list, "selector"), style, ResampleOversampled);
    listSelectedItem.Read(Child(list, "selecteditem"), style, ResampleOversampled);
    // The element whose frame ReadFrameRecords has read; here only its two children, the selector
    // and the selected item, are taken.
    YElement& menu = Child(root, "menu");
    menuSelector.Read(Child(menu, "selector"), style, ResampleOversampled);
    menuSelectedItem.Read(Child(menu, "selecteditem"), style, ResampleOversampled);

    YElement& tree = Child(root, "treecontrol");
    treeInvertLineColor = uint8_t(styleimages::ReadInt(tree, "invertlinecolor", 0));
    treeParentCrossOffset = styleimages::ReadInt(tree, "parentcrossoffset", 3);

    YElement& splitter = Child(root, "splitter");
    splitterVertical.Read(Child(splitter, "vimage"), style, ResampleOversampled);
    splitterHorizontal.Read(Child(splitter, "himage"), style, ResampleOversampled);
}

void YTexturedStyles::AdjustFrameBordersForScale(ControlTypeStyle& entry, const StateImageSet& set)
{
    // Frames drawn for one display scale grow their borders with the style's scale; oversampled
    // frames were brought to display size when read.
    const ImageRecord& normal = set.images[StateNormal];
    // Only the front layer of the normal state decides; an image without layers counts as not
    // oversampled.
    if (!normal.layers.empty() && normal.layers.front()->layout.oversampling > 1)
        return;
    const int32_t sx = ScaleX(8);
    const int32_t sy = ScaleY(8);
    // Eight units serve as the probe for the scale. If ScaleX(8) and ScaleY(8) both give 12, each
    // border grows by 4; at 8 nothing changes. Only the table entry grows, not the image set, so
    // filling the table again does not add up.
    if (sx > 8 || sy > 8) {
        entry.borderX += sx - 8;
        entry.borderY += sy - 8;
    }
}

void YTexturedStyles::FillControlTypeStyles()
{
    // Every entry goes back to its defaults first, so kinds that are not filled below carry
    // nothing over from an earlier reading.
    for (ControlTypeStyle& entry : controlTypeStyles)
        entry = ControlTypeStyle{};

    // Copies the numbers but keeps the background as a pointer to a set inside this style's
    // records. The entry therefore follows the record's images but not its later changes to
    // borders or offsets, and is valid only as long as the style lives.
    auto fill = [this](ControlKind kind, StateImageSet* set, StateImageSet* background) {
        if (set == nullptr)
            return;
        ControlTypeStyle& entry = controlTypeStyles[KindNumber(kind)];
        entry.borderX = set->borderX;
        entry.borderY = set->borderY;
        entry.contentOffsetX = set->contentOffsetX;
        entry.contentOffsetY = set->contentOffsetY;
        entry.invertClicked = set->invertClicked;
        entry.background = background;
        defaultLayoutBorders[KindNumber(kind)] = YPoint{set->defLayoutBorderX, set->defLayoutBorderY};
    };
    // The background is the value button when the record enables one, else the track image, while
    // borders and offsets come from the track image in both cases.
    auto valueBackground = [](SelectorRecord& record) {
        return record.valueButtonOn != 0 ? &record.valueButton : &record.image;
    };

    // The frames of the panel-like types; window and menu keep no default layout borders.
    auto fillFrame = [&](ControlKind kind, CaptionFrame& frame) {
        // Saved before fill overwrites it, so that it can be put back for window and menu.
        const YPoint layoutBorders = defaultLayoutBorders[KindNumber(kind)];
        fill(kind, &frame.images, &frame.images);
        AdjustFrameBordersForScale(controlTypeStyles[KindNumber(kind)], frame.images);
        if (kind == ControlKind::Window || kind == ControlKind::Menu)
            defaultLayoutBorders[KindNumber(kind)] = layoutBorders;
    };
    fillFrame(ControlKind::Window, windowFrame);
    fillFrame(ControlKind::Panel, panelFrame);
    fillFrame(ControlKind::Control, controlFrame);
    fillFrame(ControlKind::Display, *displayChoice);
    fillFrame(ControlKind::Editor, *editorChoice);
    fillFrame(ControlKind::Menu, menuFrame);
    fill(ControlKind::Edit, &editFrame.images, &editFrame.images);
    fill(ControlKind::Button, &button.image, &button.image);
    fill(ControlKind::CaptionButton, &captionButton.image, &captionButton.image);
    fill(ControlKind::CheckBox, &checkBox.image, &checkBox.image);
    {
        // The content starts right of the check mark.
        const int32_t markWidth = checkBox.on.images[StateNormal].shape.width;
        // Half of the mark's width and the gap, rounded up: a mark of 13 with a gap of 4 gives (13
        // + 4 + 1) / 2 = 9. The same 9 is added to the border and to the content offset, so the
        // two have to change together.
        const int32_t shift = (markWidth + checkBox.contentSpace + 1) / 2;
        controlTypeStyles[KindNumber(ControlKind::CheckBox)].borderX += shift;
        controlTypeStyles[KindNumber(ControlKind::CheckBox)].contentOffsetX += shift;
    }
    fill(ControlKind::Tracker, &tracker.image, valueBackground(tracker));
    fill(ControlKind::VTracker, &vTracker.image, valueBackground(vTracker));
    auto knobBackground = [](KnobRecord& record) {
        return record.valueButtonOn != 0 ? &record.valueButton : &record.image;
    };
    fill(ControlKind::Rotator, &rotator.image, knobBackground(rotator));
    fill(ControlKind::Knob, &knob.image, knobBackground(knob));
    fill(ControlKind::HScrollBar, &hScrollBar.image, &hScrollBar.image);
    fill(ControlKind::VScrollBar, &vScrollBar.image, &vScrollBar.image);
    // Switchers and value controls share one set, which is the edit frame's when the definition
    // has no "value".
    fill(ControlKind::Switcher, valueChoice, valueChoice);
    fill(ControlKind::Value, valueChoice, valueChoice);
    fill(ControlKind::Selector, selectorChoice, selectorChoice);
    fill(ControlKind::ProgressBar, &progressBar.image, valueBackground(progressBar));
    fill(ControlKind::TabSet, &tabSet.image, &tabSet.image);
    fill(ControlKind::MenuBar, &menuBar.image, &menuBar.image);
}
