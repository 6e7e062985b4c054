/*
 * Holds the style package and answers the style's queries from the resources read out of it.
 * Control runs from a package (loaded, given, shared or built in) through Load, which writes
 * settings into it, to ReadDefinition, which rebuilds the resource set that the icon, font, colour
 * and metric queries read. Settings therefore reach those answers only at the next ReadDefinition.
 * Package access goes through GetPackage, which throws when there is none, and the ownership flag
 * decides whether the package is freed here. The tracker, scroll bar and caption control methods
 * at the end give neutral answers.
 */
#include "styles/YTexturedStylesBase.h"

#include "controls/ControlFlags.h"
#include "controls/YControl.h"
#include "core/YException.h"
#include "core/Paths.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "gui/WindowSystem.h"
#include "io/ApplicationResourceLibrary.h"
#include "io/YMemoryResourceLibrary.h"
#include "styles/StyleBitmaps.h"
#include "styles/StylePackages.h"
#include "styles/StyleSettings.h"
#include "styles/default/BuiltInStyle.h"
#include "text/YElement.h"

namespace {

BuiltInStyleTables& ProcessTables()
{
    // Built on the first call, so a style constructed during static initialisation already finds
    // the tables filled.
    static BuiltInStyleTables tables{{BuiltInSmallIcons, BuiltInLargeIcons}, BuiltInCursors};
    return tables;
}

}  // namespace

void SetBuiltInStyleTables(const BuiltInStyleTables& tables)
{
    // Styles copy the tables in their constructor, so a replacement reaches only styles created
    // afterwards. The cursor table is held by pointer: its array must outlive every style that
    // took it.
    ProcessTables() = tables;
}

const BuiltInStyleTables& GetBuiltInStyleTables()
{
    return ProcessTables();
}

double GetModuleScale()
{
    YWindows* windows = GetGuiObject();
    return windows != nullptr ? windows->GetBaseScale() : 1.0;
}

double GetWindowDisplayScale(YControl* window)
{
    YWindows* windows = GetGuiObject();
    YWindowSystem* system = windows != nullptr ? windows->GetWindowSystem() : nullptr;
    return system != nullptr ? system->GetWindowScale(window) : 1.0;
}

YTexturedStylesBase::YTexturedStylesBase() : builtInTables(GetBuiltInStyleTables()) {}

YTexturedStylesBase::~YTexturedStylesBase()
{
    ReleasePackage();
}

// ----- the package and the settings ----------------------------------------------------------

StyleDescription YTexturedStylesBase::GetDescription()
{
    StyleDescription description;
    description.kind = 0;
    description.available = true;
    description.name = YString("YTexturedStyle");
    description.description = YString("Universal textured style using XML definition");
    description.author = YString("Corvanta");
    return description;
}

void YTexturedStylesBase::ReleasePackage() noexcept
{
    // Resetting both members makes a second call harmless, which matters because each package
    // setter and the destructor call this. packageFixed is left as it is; SharePackage and
    // SetPackage set it themselves.
    if (ownsPackage)
        delete package;
    package = nullptr;
    ownsPackage = false;
}

void YTexturedStylesBase::ForgetSharedPackage() noexcept
{
    // An owned package stays in place, so this cannot leak one. Once a shared one is forgotten,
    // GetPackage throws until another package arrives.
    if (!ownsPackage)
        package = nullptr;
}

void YTexturedStylesBase::SharePackage(YMemoryResourceLibrary& shared)
{
    // The old package goes first, since overwriting the pointer would leak an owned one. The
    // library passed in must therefore not be this style's own, and it must live until this style
    // forgets it or is given another.
    ReleasePackage();
    package = &shared;
    ownsPackage = false;
    packageFixed = true;
}

void YTexturedStylesBase::LoadPackage(YStream& stream)
{
    ReleasePackage();
    // The unique_ptr frees the half-read library if reading throws. Ownership passes to the style
    // only after the whole stream has been read.
    auto library = std::make_unique<YMemoryResourceLibrary>();
    library->LoadFromStream(stream);
    package = library.release();
    ownsPackage = true;
}

void YTexturedStylesBase::SetPackage(std::unique_ptr<YMemoryResourceLibrary> library)
{
    ReleasePackage();
    package = library.release();
    // A null library is accepted: it leaves the style with no package and not fixed.
    ownsPackage = package != nullptr;
    packageFixed = package != nullptr;
}

void YTexturedStylesBase::SavePackage(YStream& stream)
{
    GetPackage().SaveToStream(stream);
}

YMemoryResourceLibrary& YTexturedStylesBase::GetPackage()
{
    if (package == nullptr)
        ThrowException(YString("Style resources have not been loaded."));
    return *package;
}

YString YTexturedStylesBase::GetStylesFolder()
{
    if (!stylesFolder.IsEmpty() || ownerModule == nullptr)
        return YStyles::GetStylesFolder();
    const YString name("YTexturedStyles");
    YString folder = ownerModule->GetDataPath_Global(name);
    if (YFile::FolderExists(folder))
        return folder;
    folder = ownerModule->GetDataPath_User(name, false);
    if (YFile::FolderExists(folder))
        return folder;
    // The last resort is returned without testing that it exists.
    return GetFolderPart(ownerModule->executablePath);
}

void YTexturedStylesBase::GetStyleNames(YStringArray& names)
{
    ListStyleNames(GetStylesFolder(), names);
}

void YTexturedStylesBase::Load(YElement& settings)
{
    // GetPackage throws before colorScheme is touched, so a style without a package keeps its old
    // scheme.
    colorScheme = ApplySettingsToPackage(settings, GetPackage());
}

StyleSettingValues YTexturedStylesBase::AppliedSettings() const noexcept
{
    // Takes the configured main colours, not the effective ones used for painting, so stored
    // settings give back what was set. All but colorScheme date from the last reading of the
    // resources.
    StyleSettingValues values;
    values.invertColors = resources.invertColors;
    values.enableUpperCase = resources.enableUpperCase;
    for (int32_t i = 0; i < StyleMainColorCount; ++i)
        values.configuredMainColors[i] = resources.configuredMainColors[i];
    values.resize = resources.resize;
    values.colorScheme = colorScheme;
    return values;
}

void YTexturedStylesBase::StoreSettings(YElement& settings)
{
    // Called only for its exception: settings are not stored for a style without a package.
    GetPackage();
    StoreStyleSettings(AppliedSettings(), settings);
}

bool YTexturedStylesBase::MatchesSettings(YElement& settings)
{
    // The base has no name of its own: the settings' name is taken as matching.
    return SettingsMatch(AppliedSettings(), settings.GetAttributeText(YKey("Style")), settings);
}

void YTexturedStylesBase::LoadBuiltInStyle()
{
    try {
        LoadPackage(GetApplicationResources().Find(YString("ystyle")).GetStream());
    } catch (const YException&) {
        YElement empty;
        Load(empty);
    }
}

void YTexturedStylesBase::ReadDefinition(YWindowsModule* module)
{
    ReadResources(PrepareReading(module));
}

YMemoryResourceLibrary& YTexturedStylesBase::PrepareReading(YWindowsModule* module)
{
    ownerModule = module;
    if (package == nullptr)
        LoadBuiltInStyle();
    // Going through GetPackage turns a built-in load that left no package into an exception
    // instead of a null dereference.
    return GetPackage();
}

void YTexturedStylesBase::ReadResources(YMemoryResourceLibrary& library)
{
    resources.Read(library, library, GetModuleScale(), sizeFactor);
    // Clears what an earlier reading left, so a type the new definition does not mention falls
    // back to zero. Records that fill this table must be read after this step. The bound is
    // inclusive, so Window's number must stay below StyleControlTypeCount.
    for (int32_t type = 0; type <= KindNumber(ControlKind::Window); ++type)
        defaultLayoutBorders[type] = YPoint{0, 0};
}

// ----- resources -----------------------------------------------------------------------------

YAlphaMask* YTexturedStylesBase::GetStdIcon(StdIcon icon, YControl*, uint8_t)
{
    if (!IsStdIcon(icon))
        return nullptr;
    return resources.GetStdIcon(icon, builtInTables.icons);
}

YBitmap* YTexturedStylesBase::GetStdBitmap(int32_t index, YControl*, uint8_t)
{
    if (index < 0 || index >= StdBitmapCount)
        return nullptr;
    // Points into the style's own array; the caller must not free it.
    return &resources.bitmaps[index];
}

YFont* YTexturedStylesBase::GetFont(StyleFont styleFont, YControl* control, uint8_t)
{
    const int32_t index = StyleNumber(styleFont);
    if (index < 0 || index >= StyleFontCount)
        return nullptr;
    YFont& font = resources.fonts[index];
    // The flag is written into the one font object that all callers share. With EnableUpperCase
    // on, a control that has the flag sets it to true, and the next call for a control without it
    // turns the same font back to false. Ask for the font again before using it for another
    // control.
    font.upperCase = resources.enableUpperCase && (control == nullptr || control->TestFlag(ControlFlag::UpperCaseText));
    return &font;
}

StyleCursor* YTexturedStylesBase::GetCursor(StdCursor cursorType, GuiControl*)
{
    if (!IsStdCursorShape(cursorType))
        return nullptr;
    const int32_t index = StdCursorNumber(cursorType);
    StyleCursorRecord& record = cursors[index];
    // Without a table the record's cursor is returned with no image decoded from built-in data.
    if (builtInTables.cursors == nullptr)
        return &record.cursor;
    return record.Get(index, builtInTables.cursors[index]);
}

YColor YTexturedStylesBase::GetColor(StyleColor color, YControl* control, uint8_t state)
{
    // The null test must come first, as IsInverted dereferences the control.
    const bool inverted = control != nullptr && IsInverted(control, state);
    return resources.GetColor(color, control != nullptr, inverted, state);
}

YColor YTexturedStylesBase::GetColorWithInversion(StyleColor color, YControl& control, uint8_t state,
                                                  bool contentInverted)
{
    return resources.GetColor(color, true, IsInvertedWith(control, state, contentInverted), state);
}

YColor YTexturedStylesBase::GetInactiveOverlayColor(YControl*)
{
    return resources.GetInactiveOverlayColor();
}

YColor YTexturedStylesBase::AdaptColor(YColor color, YControl* control, uint8_t state)
{
    // Unlike GetColor, this does not tell the resources whether a control was given: without one
    // the colour counts as not inverted, but the state is still passed on.
    const bool inverted = control != nullptr && IsInverted(control, state);
    return resources.AdaptColor(color, inverted, state);
}

YColor YTexturedStylesBase::AdaptColorWithInversion(YColor color, YControl& control, uint8_t state,
                                                    bool contentInverted)
{
    return resources.AdaptColor(color, IsInvertedWith(control, state, contentInverted), state);
}

int32_t YTexturedStylesBase::GetMetric(StyleMetric metric)
{
    const int32_t id = StyleNumber(metric);
    if (id < 0 || id >= StyleMetricCount)
        return 0;
    return resources.metrics[id];
}

uint8_t YTexturedStylesBase::GetTextShadowAlpha(YControl* control)
{
    // The qualified call reaches the inherited answer directly; an unqualified one would recurse
    // into this override.
    if (control == nullptr)
        return DrawerStyle::GetTextShadowAlpha(control);
    const int32_t type = KindNumber(control->Kind());
    return type >= 0 && type < StyleControlTypeCount ? resources.textShadowAlphas[type] : 0;
}

int32_t YTexturedStylesBase::ScaleX(int32_t length)
{
    return resources.ScaleX(length);
}

int32_t YTexturedStylesBase::ScaleY(int32_t length)
{
    return resources.ScaleY(length);
}

double YTexturedStylesBase::GetScale()
{
    return resources.metricScale;
}

int32_t YTexturedStylesBase::ReservedQuery()
{
    return 0;
}

bool YTexturedStylesBase::IsInverted(YControl* control, uint8_t state)
{
    // Goes through the virtual IsInvertedWith, so a derived style's rule also applies to GetColor
    // and AdaptColor. The control must not be null.
    return IsInvertedWith(*control, state, control->GetInvertedContent());
}

bool YTexturedStylesBase::IsInvertedWith(YControl&, uint8_t, bool contentInverted)
{
    return contentInverted;
}

// ----- what waits for the standard controls --------------------------------------------------

YControl* YTexturedStylesBase::GetCaptionItemButton(YControlAttachment*)
{
    return nullptr;
}

bool YTexturedStylesBase::CreateCaptionControls(YControl*)
{
    return false;
}

void YTexturedStylesBase::RemoveCaptionControls(YControl*) {}

TrackSpan YTexturedStylesBase::GetTrackerSpan(YControl*)
{
    return {};
}

YRect YTexturedStylesBase::GetTrackerRect(YControl*)
{
    return NoRect;
}

YRect YTexturedStylesBase::GetVTrackerRect(YControl*)
{
    // YTexturedStyles::GetContentRects uses the rectangle only if x1 >= x0 and y1 >= y0. NoRect
    // fails that test, so the ordinary border geometry applies.
    return NoRect;
}

ScrollBarHit YTexturedStylesBase::HitTestScrollBar(const ScrollBarElement&, int64_t)
{
    return {};
}

// ----- ImageStyleContext ---------------------------------------------------------------------

YColor YTexturedStylesBase::GetMainColor(int32_t index) const noexcept
{
    // State images get the effective colours, while AppliedSettings reports the configured ones.
    return index >= 0 && index < MainColorCount ? resources.effectiveMainColors[index] : 0;
}

bool YTexturedStylesBase::GetInvertColors() const noexcept
{
    return resources.invertColors;
}

double YTexturedStylesBase::GetMetricScale() const noexcept
{
    return resources.metricScale;
}

bool YTexturedStylesBase::ReadStyleBitmap(const YString& id, YBitmap& bitmap)
{
    YMemoryResourceLibrary& library = GetPackage();
    // A missing id is an ordinary answer here: false, with the bitmap untouched. The read below
    // needs its leading :: because this member hides the free function of the same name.
    if (!library.Contains(id))
        return false;
    ::ReadStyleBitmap(library, bitmap, id, false, resources.metricScale, readingPrefetch);
    return true;
}

std::unique_ptr<YStream> YTexturedStylesBase::OpenResource(const YString& id)
{
    // There is no Contains test as in ReadStyleBitmap, so an unknown id is left to Find.
    ResourceEntry& entry = GetPackage().Find(id);
    return std::make_unique<YMemoryStream>(entry.bytes.GetData(), entry.bytes.GetLength());
}

// Differs from the YStyles override only in being const, so the constness of the object picks
// between them. Both must go on giving the same result, or images and controls would scale
// differently.
int32_t YTexturedStylesBase::ScaleX(int32_t length) const noexcept
{
    return resources.ScaleX(length);
}

int32_t YTexturedStylesBase::ScaleY(int32_t length) const noexcept
{
    return resources.ScaleY(length);
}
