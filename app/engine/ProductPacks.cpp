// Product packs: factory presets merged into the product's preset file, devices extracted into
// the product's content folder, samples extracted into the sample root.

#include <utility>

#include "app/engine/ContentPacks.h"
#include "app/engine/PresetFiles.h"
#include "app/engine/Quarrios.h"
#include "app/engine/SampleRoot.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "io/ExtractPack.h"
#include "io/ProgressControls.h"
#include "io/YResourceLibrary.h"
#include "presets/PresetMerge.h"
#include "presets/PresetTree.h"
#include "text/YElement.h"

namespace {

const YString DefaultProductId("YVellora");

bool IsAbsoluteFolder(const YString& path)
{
    return !path.IsEmpty() && (path[0] == u'/' || path[0] == u'\\');
}

void CreateDroppingFailures(const YString& folder)
{
    try {
        YFile::CreatePath(folder);
    } catch (const YException&) {
    }
}

// The caller's display as the extraction sees it. The extraction hands a ".presets" file that
// already exists to the preset merge only with a progress owner, which a display without a
// window or a bar lacks; this one always has an owner, carrying the manager's question function,
// so a merge neither fails for want of a control nor needs a window. Everything else goes to the
// caller's controls that exist.
class PackProgress : public ProgressControls, public PresetQuestionOwner {
public:
    PackProgress(ProgressControls* display, PresetQuestion question)
        : PresetQuestionOwner(std::move(question)), inner(display)
    {
    }

    bool HasWindow() override { return inner && inner->HasWindow(); }
    bool HasBar() override { return true; }
    bool HasLabel() override { return inner && inner->HasLabel(); }

    void SetTimedCaption(const YString& text, bool force) override
    {
        if (HasLabel())
            inner->SetTimedCaption(text, force);
    }
    void SetStage(const YString& text, double minimum, double maximum, double value, int32_t stage, bool force) override
    {
        if (HasWindow())
            inner->SetStage(text, minimum, maximum, value, stage, force);
    }
    void SetStageText(const YString& text, int32_t stage, bool force) override
    {
        if (HasWindow())
            inner->SetStageText(text, stage, force);
    }
    void SetStageValue(double value, int32_t stage, bool force) override
    {
        if (HasWindow())
            inner->SetStageValue(value, stage, force);
    }
    void AddStageValue(double delta, int32_t stage, bool force) override
    {
        if (HasWindow())
            inner->AddStageValue(delta, stage, force);
    }
    void SetBarRange(double minimum, double maximum) override
    {
        if (InnerBar())
            inner->SetBarRange(minimum, maximum);
    }
    void SetBarValue(double value, bool force) override
    {
        if (InnerBar())
            inner->SetBarValue(value, force);
    }
    void AddBarValue(double delta, bool force) override
    {
        if (InnerBar())
            inner->AddBarValue(delta, force);
    }
    void TaskFinished() override
    {
        if (inner)
            inner->TaskFinished();
    }
    ProgressOwner* GetProgressOwner() override { return this; }

private:
    bool InnerBar() { return inner && inner->HasBar(); }

    ProgressControls* inner;
};

void ShowPackStep(ProgressControls& progress, const YString& caption)
{
    progress.SetTimedCaption(caption, false);
    progress.SetStageText(caption, 0, false);
}

}  // namespace

YString GetProductContentFolder(const YString& productId, bool create)
{
    // The id becomes a folder name and comes from the pack (and back from a user-writable log).
    if (!IsBareFileName(productId))
        ThrowException(YString("Invalid product id ") + productId + YString(" in the pack."));
    YString folderName;
    if (productId.EqualsNoCase(DefaultProductId))
        folderName = YString("YVelloraInstruments");
    else if (productId.EqualsNoCase(YString("YXXX")))
        folderName = YString("Yostrel YXXX/ActivePresets");
    else
        folderName = productId + YString("Devices");

    const YString user = JoinPath(NormalizePath(GetSpecialFolder(SpecialFolderUserData)), folderName);
    CreateDroppingFailures(user);
    if (YFile::FolderExists(user))
        return user;
    const YString global = JoinPath(NormalizePath(GetSpecialFolder(SpecialFolderData)), folderName);
    CreateDroppingFailures(global);
    if (YFile::FolderExists(global)) {
        YFile::Copy(global, user);
        return user;
    }
    if (!create)
        return YString();
    YFile::CreatePath(user);
    return user;
}

YString GetProductDevicesSection(const YString& productId)
{
    return productId.EqualsNoCase(DefaultProductId) ? YString("YVellora") : YString("Devices");
}

void InstallProductPack(Quarrios& manager, void* presetManager, const YString& path, ProgressControls* display,
                        const YString& name)
{
    // There is no preset manager in this program to reload after a merge.
    (void)presetManager;
    manager.EnsureSampleRoot();

    YResourceLibrary library;
    library.OpenFile(path);
    const YString productId = library.GetAttributeText(YKey("PluginID"), DefaultProductId);
    if (!IsBareFileName(productId))
        ThrowException(YString("Invalid product id ") + productId + YString(" in the pack."));
    YElement* presets = library.FindSubItem(YString("Presets"));
    YElement* devices = library.FindSubItem(YString("Devices"));
    YElement* samples = library.FindSubItem(YString("Samples"));

    // Every target is checked before anything is written, so a refused pack leaves nothing. A
    // relative sample root would put the samples below the working folder.
    YString sampleRoot;
    if (samples) {
        sampleRoot = GetSampleRoot().Get();
        if (!IsAbsoluteFolder(sampleRoot))
            ThrowException(SampleRootMissingMessage);
        sampleRoot = NormalizePath(sampleRoot);
        CheckPackDestinations(sampleRoot, *samples);
    }
    const YString presetFile =
        JoinPath(NormalizePath(GetSpecialFolder(SpecialFolderUserData)), GetPresetFileName(productId));
    const YString contentFolder = GetProductContentFolder(productId, true);
    if (devices)
        CheckPackDestinations(contentFolder, *devices);

    PackProgress progress(display, manager.fileOperations.AskQuestion);

    if (presets) {
        YElement tree;
        if (YFile::Exists(presetFile))
            tree.LoadFile(presetFile);
        else
            InitPresetTree(tree, productId);  // the first pack on this machine
        CleanPresetNames(tree);
        CleanPresetNames(*presets);
        MergePresetTrees(tree, *presets, 0, MergeMode::AddMissing);
        SavePresetTree(tree, presetFile, true);
    }

    YElement log(YString("Installation"));
    log.SetAttribute(YKey("type"), YVariant(productId));
    log.SetAttribute(YKey("name"), YVariant(name));
    const YString devicesSection = GetProductDevicesSection(productId);
    // A product other than YVellora keeps its devices in a "Devices" section, and the log names
    // the product, so that its uninstallation removes them from this product's own folder.
    if (!devicesSection.EqualsNoCase(YString("YVellora")))
        log.SetAttribute(YKey("PluginID"), YVariant(productId));

    if (devices) {
        ShowPackStep(progress, YString("Installing devices"));
        ExtractPack(library, contentFolder, &progress, devices, log.GetOrAddSubItem(devicesSection),
                    ExtractMergePresets);
    }
    if (samples) {
        ShowPackStep(progress, YString("Installing samples"));
        ExtractPack(library, sampleRoot, &progress, samples, log.GetOrAddSubItem(YString("Samples")), 0);
    }
    SaveInstallationLog(log, path);
    library.Close();
}
