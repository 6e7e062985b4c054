#pragma once
// PresetWindowHost: what the Presets window's commands ask of the window they run in. The
// commands change the manager's preset tree and save it; the window then shows the change.

class PresetWindowHost {
public:
    virtual ~PresetWindowHost() = default;
    // The folder tree made again from the preset tree (the root folder selected) and the list.
    virtual void RebuildFolderTree() = 0;
    // The preset list made again for the selected folder.
    virtual void Actualise() = 0;
};
