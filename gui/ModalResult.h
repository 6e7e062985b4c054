#pragma once
// The results a window ends with as a dialog (ShowModal, EndModal, GetModalResult) and the modal
// values of the buttons that end it. The numbers are stored and compared as they are: a window
// or a button may end with a number of its own beyond these.
//
//     if (dialog->ShowModal() == ModalOk)
//         Apply();
//
//   ModalNone    0  still running, or ended without a result (a state file is written)
//   ModalOk      1  accepted (a state file is written)
//   ModalCancel  2  dismissed: Escape, the close button, a window system that does not run
//   ModalYes     3
//   ModalNo      4

#include <cstdint>

enum ModalResult : int32_t { ModalNone = 0, ModalOk = 1, ModalCancel = 2, ModalYes = 3, ModalNo = 4 };
