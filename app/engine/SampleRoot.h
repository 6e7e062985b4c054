#pragma once
// The sample root: the one folder where the maker's instruments keep their samples and sample
// banks, a global GUI setting ("SampleRoot") stored in "GPU.xml". Product packs extract their
// samples into it, and the uninstallation of add-ons removes them from there.
//
//     SampleRootSetting& root = GetSampleRoot();
//     if (root.Get().IsEmpty()) {
//         root.Set(chosenFolder);
//         root.Save();                 // may throw YException; the value stays set
//     }
//
// The GUI settings bind their own implementation at start-up; until then the default binding
// keeps the value in memory and reads and writes only the attribute "SampleRoot" on the root
// "GPU" of "GPU.xml" in the per-user data folder, keeping every other attribute of that file.
//
// Threads: any thread may call the default binding (it holds its own lock).

#include <mutex>

#include "core/YString.h"

class SampleRootSetting {
public:
    virtual ~SampleRootSetting();
    // The current value (empty when none was chosen).
    virtual YString Get() = 0;
    // Sets the value in memory.
    virtual void Set(const YString& folder) = 0;
    // Normalises the value in place and stores it; throws YException when it cannot be written.
    virtual void Save() = 0;
};

// The stand-in on "GPU.xml". The value is read from the file at the first Get or Set (a missing
// or unreadable file, or one without the attribute, gives an empty value).
class GpuFileSampleRoot : public SampleRootSetting {
public:
    // The file: the given path, or when empty "GPU.xml" in the per-user data folder as it is at
    // each use.
    explicit GpuFileSampleRoot(const YString& filePath = YString());
    ~GpuFileSampleRoot() override;

    YString Get() override;
    void Set(const YString& folder) override;
    // Loads the file when it exists and loads (else starts from an empty tree), names the root
    // "GPU", sets "SampleRoot" (an empty value removes the attribute) and saves it as XML.
    void Save() override;

    YString GetFilePath() const;

private:
    void LoadOnce();

    std::recursive_mutex lock;
    YString path;
    YString value;
    bool loaded = false;
};

// Binds the setting (not owned); null goes back to the default binding.
void BindSampleRoot(SampleRootSetting* setting);
// The bound setting, else the process's default GpuFileSampleRoot.
SampleRootSetting& GetSampleRoot();

// "Sample root folder needs to be specified first."
extern const YString SampleRootMissingMessage;
// The explanation shown before the directory window (styled text).
extern const YString SampleRootInformation;
