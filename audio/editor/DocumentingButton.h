#pragma once
// DocumentingButton: a button that opens a window and lets the documentation generator reach
// that window: DocumentSubWindows runs DocumentEvent with the documentation context's address in
// the argument's extra word (the sender is the button). Only documentation handlers connect to
// it, and only while the GUI's documentation mode is not 2.
//
// GUI thread only.

#include "controls/standard/YButton.h"

class DocumentingButton : public YButton {
public:
    using YButton::YButton;

    void DocumentSubWindows(DocumentationContext& context) override
    {
        YButton::DocumentSubWindows(context);
        ControlEventArgs args;
        args.sender = this;
        args.extra = reinterpret_cast<intptr_t>(&context);
        DocumentEvent.ExecuteImmediately(args);
    }

    YEvent<ControlEventArgs> DocumentEvent;
};
