#pragma once
// The progress windows' binding: ControlDialogs::openProgressWindow opens a ProgressWindow as a
// sink that owns it (OpenProgressWindowControls). The other dialog services stay as bound.
// Called once by BindStandardWindows.
void BindProgressWindows();
