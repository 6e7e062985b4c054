#pragma once
// DocumentingButton: a button that opens a window and lets the documentation generator reach
// that window: DocumentSubWindows runs the button's documentation event with the documentation
// context's address in the argument's extra word (the sender is the button). Only documentation
// handlers connect to it, and only while the GUI's documentation mode is not 2.
//
//     auto* edit = new DocumentingButton(panel, YString("edit"), painter);   // runs DocumentEvent
//     auto* more = new DocumentingButton(page, YString("more"), painter, page->DocumentMoreEvent);
//
// The second form runs an event its owner keeps (the owner outlives the button's documentation)
// and leaves DocumentEvent unused. GUI thread only.

#include "controls/standard/YButton.h"

class DocumentingButton : public YButton {
public:
    DocumentingButton(YControl* parent, const YString& id, const YTextPainterPtr& content)
        : YButton(parent, id, content)
    {
    }
    DocumentingButton(YControl* parent, const YString& id, const YTextPainterPtr& content,
                      YEvent<ControlEventArgs>& document)
        : YButton(parent, id, content), documentEvent(&document)
    {
    }

    void DocumentSubWindows(DocumentationContext& context) override
    {
        YButton::DocumentSubWindows(context);
        ControlEventArgs args;
        args.sender = this;
        args.extra = reinterpret_cast<intptr_t>(&context);
        documentEvent->ExecuteImmediately(args);
    }

    YEvent<ControlEventArgs> DocumentEvent;

private:
    YEvent<ControlEventArgs>* documentEvent = &DocumentEvent;
};
