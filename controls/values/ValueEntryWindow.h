#pragma once
// The window in which the user types a new value, as the value controls see it. The windows
// layer builds the real one (the modeless edit dialog with its text field and buttons) and binds
// the openers below at start-up; the value controls only place it, fill its extension panel,
// read and write its text and learn when it was accepted.
//
//     ValueEntryRequest request{control, ValueEntryKind::ValueByText, prompt, value->GetText(),
//                               &value->GetCharacterFilter()};
//     if (ValueEntryWindow* entry = OpenValueEntryWindow(request)) {
//         value->AddEditorControls(*entry);               // the kind's own controls
//         entry->GetDialog().PlaceNextTo(control, false);
//         entry->acceptedEvent.Connect(control, &Control::OnValueTextAccepted);
//         entry->GetDialog().ShowModeless();
//     }
//
// Ownership: the entry window is one object with its window control (GetDialog answers the
// object itself as a YControl), so deleting that control deletes the entry window; whoever
// opened it owns it. Until bound (a silent run, the tests of the lower layers) nothing opens:
// the prompt goes to the application log and the opener answers null, so the value stays.
// GUI thread only.

#include <cstdint>

#include "core/CharFold.h"
#include "core/YEvent.h"
#include "core/YString.h"

class YControl;

// The accepted event's record: the text the user accepted (valid during the call only).
struct ValueTextArgs : YEventArgs {
    const YString* text = nullptr;
};

class ValueEntryWindow {
public:
    virtual ~ValueEntryWindow() = default;

    // The window itself (to place, show modelessly and close).
    virtual YControl& GetDialog() = 0;
    // The panel below the text field where a value kind adds its editing controls.
    virtual YControl& GetExtensionPanel() = 0;
    // The text of the main field.
    virtual YString GetText() = 0;
    // Replaces the field's text when it differs, the cursor after its end; raises nothing.
    virtual void SetText(const YString& text) = 0;
    // Repaints the whole window (after an editing control changed its text).
    virtual void RepaintWindow() = 0;

    // Raised once, with the field's text, when the user accepts the window.
    YEvent<ValueTextArgs> acceptedEvent;
};

// Which of the two edit windows to open.
enum class ValueEntryKind : int32_t {
    ValueByText = 0,  // the value's window: id "ValueByText", single-line form, extension panel
    EditDialog = 1,   // the plain modeless edit window (id "EditDialog"), for a range's maximum
};

// What an opener is given: the parent control, the prompt, the first text and the character
// filter (null: any character). Both windows have a cancel button and no password field.
struct ValueEntryRequest {
    YControl* parent = nullptr;
    ValueEntryKind kind = ValueEntryKind::ValueByText;
    YString prompt;
    YString text;
    const CharacterFilter* filter = nullptr;
};

// The opener the windows layer binds: a new, not yet shown entry window, or null when none
// could be made.
using ValueEntryOpener = ValueEntryWindow* (*)(const ValueEntryRequest& request);

struct ValueEntryDialogs {
    ValueEntryOpener open = nullptr;
};

// Replaces the bound openers (a default-constructed set unbinds them).
void BindValueEntryDialogs(const ValueEntryDialogs& dialogs);
const ValueEntryDialogs& GetValueEntryDialogs();
// The bound opener's window; unbound, the prompt is logged and the answer is null.
ValueEntryWindow* OpenValueEntryWindow(const ValueEntryRequest& request);
