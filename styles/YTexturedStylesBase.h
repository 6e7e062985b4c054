#pragma once
// YTexturedStylesBase: the resource layer of the textured style. It owns the style package (a
// resource library whose definition root is the style definition, with the applied settings
// as attributes), the resources built from it at each ReadDefinition (metrics, colours, fonts,
// icons, bitmaps, cursors: StyleResourceSet), the applied settings, and the per-control-type
// tables that the element records fill (YTexturedStyles). It is also the ImageStyleContext of
// every state image its records read.
//
// Only YTexturedStyles is instantiated; this class is never destroyed on its own. Everything
// answered before the first ReadDefinition is undefined. Operations that need the package throw
// YException (code 0) while there is none. Indices come from
// styled text and element nodes too: one out of range gives no icon, bitmap, font or cursor
// (null), metric 0 or transparent black.
//
// Threads: the GUI thread only.

#include "controls/YStyles.h"
#include "styles/StyleCursors.h"
#include "styles/StyleResourceSet.h"
#include "styles/images/ImageStyleContext.h"
#include "styles/images/StateImages.h"

#include <cstdint>
#include <memory>

class ResourcePrefetch;
class YMemoryResourceLibrary;

// One entry of the control type style table: the borders and content offsets of the state
// image set that paints the type, its "invertclicked" flag, and that set (null: no background).
struct ControlTypeStyle {
    int32_t borderX = 0;
    int32_t borderY = 0;
    int32_t contentOffsetX = 0;
    int32_t contentOffsetY = 0;
    uint8_t invertClicked = 0;
    StateImageSet* background = nullptr;  // a record of the style (not owned)
};

// The built-in images a style decodes its icons and cursors from. A new style takes the
// process's tables, the program's built-in ones unless SetBuiltInStyleTables replaced them;
// tests may give a style small ones of their own.
struct BuiltInStyleTables {
    StdIconTables icons;
    const EmbeddedCursor* cursors = nullptr;  // StyleCursorCount entries, or null: no cursors
};
void SetBuiltInStyleTables(const BuiltInStyleTables& tables);
const BuiltInStyleTables& GetBuiltInStyleTables();

class YTexturedStylesBase : public YStyles, public ImageStyleContext {
public:
    YTexturedStylesBase();
    ~YTexturedStylesBase() override;
    YTexturedStylesBase(const YTexturedStylesBase&) = delete;
    YTexturedStylesBase& operator=(const YTexturedStylesBase&) = delete;

    // ----- the package and the settings --------------------------------------------------
    // Kind 0, available, "YTexturedStyle", "Universal textured style using XML definition",
    // author "Corvanta".
    StyleDescription GetDescription() override;
    // Replaces the package by the library read from the stream (stream form). On failure the
    // style is left without a package and the exception goes on.
    void LoadPackage(YStream& stream) override;
    // Takes the library as the package (owned) and fixes it: Load changes nothing from then on.
    void SetPackage(std::unique_ptr<YMemoryResourceLibrary> library) override;
    // Writes the package in its stream form.
    void SavePackage(YStream& stream) override;
    // The explicit styles folder when set; otherwise, for a style with an owner module, the
    // "YTexturedStyles" folder of the module's machine-wide data folder (made when it can be),
    // then of its per-user data folder (made when missing), else the program's folder. Without
    // an owner module the interface's answer.
    YString GetStylesFolder() override;
    // The names of the styles folder's packages, sorted without case, each once.
    void GetStyleNames(YStringArray& names) override;
    // Applies the settings to the package's definition root (ApplySettingsToPackage); the parsed
    // "ColorScheme" becomes the style's.
    void Load(YElement& settings) override;
    // The applied settings: main colours, switches, "Resize" and "ColorScheme" when not negative.
    void StoreSettings(YElement& settings) override;
    // The settings' values against the applied ones; the style name is YTexturedStyles's part.
    bool MatchesSettings(YElement& settings) override;
    // Stores the owner module and rebuilds the resources from the package (the built-in style
    // loaded first when there is none) and the text shadow alphas; the element records are
    // YTexturedStyles's part.
    void ReadDefinition(YWindowsModule* module) override;

    // The package; throws YException without one.
    YMemoryResourceLibrary& GetPackage();
    bool HasPackage() const noexcept { return package != nullptr; }
    bool IsPackageFixed() const noexcept { return packageFixed; }
    // Loads the program's built-in package (the resource "ystyle" of the application resource
    // library); when that fails, Load with empty settings.
    void LoadBuiltInStyle();

    // ----- resources ---------------------------------------------------------------------
    YAlphaMask* GetStdIcon(StdIcon icon, YControl* control, uint8_t state) override;
    YBitmap* GetStdBitmap(int32_t index, YControl* control, uint8_t state) override;
    // The font with its upper-case flag: EnableUpperCase, and the control's upper-case flag
    // when a control is given.
    YFont* GetFont(StyleFont font, YControl* control, uint8_t state) override;
    // The cursor record, its image decoded on first use.
    StyleCursor* GetCursor(StdCursor cursorType, GuiControl* control) override;
    // Without a control the colour as read; with one, from the inverted set when IsInverted,
    // with the draw state's alpha factor.
    YColor GetColor(StyleColor color, YControl* control, uint8_t state) override;
    YColor GetInactiveOverlayColor(YControl* window) override;
    YColor AdaptColor(YColor color, YControl* control, uint8_t state) override;
    // The same for the control painted with the content inversion given in place of its own (a
    // caption's, which the style chooses while it paints and the control takes afterwards).
    YColor GetColorWithInversion(StyleColor color, YControl& control, uint8_t state, bool contentInverted);
    YColor AdaptColorWithInversion(YColor color, YControl& control, uint8_t state, bool contentInverted);
    int32_t GetMetric(StyleMetric metric) override;
    // The text shadow alpha of the control's type.
    uint8_t GetTextShadowAlpha(YControl* control) override;
    int32_t ScaleX(int32_t length) override;
    int32_t ScaleY(int32_t length) override;
    // The metric scale.
    double GetScale() override;
    // 0: nothing calls it.
    int32_t ReservedQuery() override;
    // Whether the control's colours come from the inverted set: its inverted-content flag (or the
    // inversion given); YTexturedStyles adds the type's "invertclicked" while pressed.
    bool IsInverted(YControl* control, uint8_t state);
    virtual bool IsInvertedWith(YControl& control, uint8_t state, bool contentInverted);

    // ----- geometry and shared painting services -----------------------------------------
    // (YTexturedStylesGeometry.cpp)
    void AdjustRectForCaption(YControl* control, YRect& rect) override;
    int32_t AddBorders(YControl* control, bool vertical, int32_t length) override;
    int32_t RemoveBorders(YControl* control, bool vertical, int32_t length) override;
    void GetContentRects(YControl* control, YRect& frame, YRect& content) override;
    bool IsInCaption(YControl* control, const YPoint& point) override;
    YPoint GetBorderOverhang(YControl* control) override;
    YPoint GetDefaultLayoutBorders(YControl* control) override;
    YPoint GetCaptionSize(YControl* control) override;
    void ResetWindowHeight(YControl* window) override;
    YPoint GetOuterSize(YControl* control, const YPoint& contentSize, bool borderVariant) override;
    YColor GetBarMeterColor(YControl* control) override;
    // The shape colour for the control's state, tinted toward main colour 3 by the control's
    // colorization (a value control's BarColorization; negative or another control: metric 37
    // "ValueButtonColorize"), then toward its colorize colour, its alpha scaled by the control's
    // bar opacity (negative or another control: metric 36 "ValueButtonAlpha"; 0 keeps it).
    YColor GetValueControlColor(YControl* control) override;
    // The shape colour tinted by the style's main colour 3 and the control's colorize colour, its
    // alpha scaled by the control's colour alpha, 0 included (a value control's bar opacity,
    // "ValueButtonAlpha" when negative).
    YColor GetSelectorColor(YControl* control) override;
    virtual int32_t GetCaptionHeight(ControlKind kind, CaptionKind caption, bool plain) = 0;
    virtual YPoint GetTypeBorders(ControlKind kind, bool borderVariant);

    // ----- what waits for the standard controls ------------------------------------------
    // The base answers until the caption panel, the trackers, knobs and scroll bars exist:
    // no caption button, no caption controls, no tracker geometry, no scroll bar handling.
    YControl* GetCaptionItemButton(YControlAttachment* item) override;
    bool CreateCaptionControls(YControl* control) override;
    void RemoveCaptionControls(YControl* control) override;
    TrackSpan GetTrackerSpan(YControl* control) override;
    YRect GetTrackerRect(YControl* control) override;
    YRect GetVTrackerRect(YControl* control) override;
    ScrollBarHit HitTestScrollBar(const ScrollBarElement& bar, int64_t along) override;

    // ----- ImageStyleContext -------------------------------------------------------------
    YColor GetMainColor(int32_t index) const noexcept override;
    bool GetInvertColors() const noexcept override;
    double GetMetricScale() const noexcept override;
    bool ReadStyleBitmap(const YString& id, YBitmap& bitmap) override;
    std::unique_ptr<YStream> OpenResource(const YString& id) override;
    int32_t ScaleX(int32_t length) const noexcept override;
    int32_t ScaleY(int32_t length) const noexcept override;

    // ----- state -------------------------------------------------------------------------
    // The resources and the applied settings (InvertColors, EnableUpperCase, the configured and
    // effective main colours, Resize, the metric scale) as the last ReadDefinition left them.
    StyleResourceSet resources;
    // The extra factor the application sets before it re-reads the definition.
    double sizeFactor = 1.0;
    // The display scale to read the definition for; 0: the window system's module scale.
    double explicitScale = 0.0;
    int32_t colorScheme = -1;  // negative: none
    BuiltInStyleTables builtInTables;
    StyleCursorRecord cursors[StyleCursorCount];
    // Per control type (filled by YTexturedStyles's reading).
    YPoint defaultLayoutBorders[StyleControlTypeCount];
    ControlTypeStyle controlTypeStyles[StyleControlTypeCount];

protected:
    // The applied settings as the settings routines compare and write them.
    StyleSettingValues AppliedSettings() const noexcept;
    // ReadDefinition in its two steps: the owner module stored and the built-in package loaded
    // when there is none, answering the package; then the resources read from it.
    YMemoryResourceLibrary& PrepareReading(YWindowsModule* module);
    void ReadResources(YMemoryResourceLibrary& library);
    // Shares another style's fixed package (a derived style): fixed, and never freed here.
    void SharePackage(YMemoryResourceLibrary& shared);
    // Forgets a shared package without freeing it.
    void ForgetSharedPackage() noexcept;
    // Frees the package when it is this style's own, and forgets it.
    void ReleasePackage() noexcept;

    YMemoryResourceLibrary* package = nullptr;
    // The package's art read ahead for the reading in progress (null outside it), which
    // ReadStyleBitmap takes its bytes from.
    ResourcePrefetch* readingPrefetch = nullptr;
    bool ownsPackage = false;
    bool packageFixed = false;
};

// The GUI object's module scale (YWindows::GetBaseScale), 1 without a GUI object.
double GetModuleScale();
// The display scale of the window (the module scale without a window system or a window).
double GetWindowDisplayScale(YControl* window);
