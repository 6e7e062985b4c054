#pragma once
// The start-up reset: near the end of construction, before the download thread starts, the
// manager writes the two settings files that belong to others ("YKestrumConfig.xml" of the drum
// instrument and the GUI's "GPU.xml"), drops every request that a previous run left pending and
// saves both state files.
//
//     ReadFactoryPath(manager);       // early in construction
//     ...
//     RunStartupReset(manager);       // 16 steps later, on the GUI thread
//
// Threads: GUI thread only; the download thread is not running yet.

#include "core/YString.h"

class Quarrios;

// The full path of "YKestrumConfig.xml" in the framework's per-user data folder.
YString GetYKestrumConfigPath();

// factoryPath := the "Path" of "YKestrumConfig.xml" when the file loads and has one; otherwise
// it stays as it is. Never throws.
void ReadFactoryPath(Quarrios& manager);

// Writes "YKestrumConfig.xml" with "Path" = factoryPath normalised, keeping the file's other
// attributes and children. Nothing is written while factoryPath is empty, over a file that exists
// but does not load, or when the file already holds that path. Failures are dropped (others than
// YException through the catch-all convention, "Save YKestrum factory path").
void SaveYKestrumConfig(Quarrios& manager);

// Writes "GPU.xml" with "Enable" from the switch the file gave at start (SavedGPUSwitch), not
// the manager's running one; through the GUI object when there is one. Failures are dropped
// (others than YException through the catch-all convention, "Save sample path").
void SaveGpuSettingsAtStart();

// The reset, in order: SaveYKestrumConfig, SaveGpuSettingsAtStart, CancelEveryRequest.
void RunStartupReset(Quarrios& manager);

// Every package item's request cancelled, every plug-in record's unfinished version change
// rolled back and its install and uninstall requests cleared (state stored), then both state
// files written. The caller holds the locks a running download thread needs.
void CancelEveryRequest(Quarrios& manager);
