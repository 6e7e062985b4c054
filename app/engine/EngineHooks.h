#pragma once
// The two calls through which the download step and the window's timer reach the offline
// installation data: their creation and its report (MakeOfflineData and
// ReportCreatedOfflineData, app/engine/OfflineDataCreation.h, which BindOfflineDataHooks binds
// here). They stay calls through a binding, not direct calls, so that the download thread and
// the timer can be run without the offline-data subsystem: their tests put a creation of their
// own in its place, and a manager that never binds behaves as a run without offline data. The
// program binds them at start-up (QuarrioModule), before the download thread starts.
// Until bound, each behaves as a run without that subsystem does, never as a fake success:
//  - CreateOfflineData answers false (the download step then reports "The offline installation
//    data were not created.");
//  - ReportOfflineDataCreated only clears the manager's offlineDataReportPending, so that the
//    timer runs it once.
// The application log is core's WriteToLog (core/Upward.h), bound by the start-up as well.
//
//     BindCreateOfflineData([](Quarrios& manager) { return MakeOfflineData(manager); });
//     BindCreateOfflineData(nullptr);      // back to the unbound behaviour
//
// Threads: bind before the download thread starts (or, in tests, while it does not run);
// CreateOfflineData runs on the download thread, ReportOfflineDataCreated on the GUI thread.

#include <functional>

class Quarrios;

using OfflineDataCreator = std::function<bool(Quarrios& manager)>;
using OfflineDataReporter = std::function<void(Quarrios& manager)>;

// An empty function restores the unbound behaviour.
void BindCreateOfflineData(OfflineDataCreator creator);
void BindReportOfflineDataCreated(OfflineDataReporter reporter);

// Creates the offline installation data; true when they were created.
bool CreateOfflineData(Quarrios& manager);
// Reports the created offline installation data; clears offlineDataReportPending.
void ReportOfflineDataCreated(Quarrios& manager);
