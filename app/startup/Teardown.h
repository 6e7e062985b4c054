#pragma once
// The end of the manager's life in a run: the download thread stopped, the user's choices
// written into SettingsPackage.xml, both state files saved, old packages cleared when the user
// asked for that, and the log closed. Run calls it once per manager, on every road but the
// stall exit.
//
//     TeardownManager(manager);   // after the closing log line, before Finish
//
// Threads: GUI thread; the download thread may still be working when it starts.

class Quarrios;

// In order: the running verification is asked to stop (under the progress lock); unless the
// start-up decided on a self-update (manager.upToDate false), the download thread is stopped
// and waited for, the settings of the check boxes and folders are stored and both state files
// written, then "Auto clear packages" clears old packages and the stray ".md5" files of the
// per-user data folder go (a YException of either is dropped); last, the sample root is unbound
// and the log closed.
void TeardownManager(Quarrios& manager);
