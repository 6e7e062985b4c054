#pragma once
// The HTML page of a window's documentation: its frame (head, templates, the "Used controls"
// chapter) around the window's section, and the state that the page's writers share.
//
//     DocumentationContext context;
//     context.stream = &indexFile;
//     WriteDocumentationPage(context, {pageName, docMode, mainWindow, hasOwner},
//                            [&](DocumentationContext& c) { /* the window's section */ });
//
// Every line is UTF-8 followed by CR LF; the head declares the encoding with a meta element and
// the page name is escaped, so any caption shows as text. The templates are the framework's
// macros "DTAGS", "DBEGIN", "DBEGINMAIN", "DENDMAIN" and "DEND" (ExpandTripleBraces): an undefined
// one still writes its empty line. Stream errors pass to the caller.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/YString.h"
#include "core/YStringMap.h"

class YBitmap;
class YStream;

// One page's shared state, owned by the page's generation.
struct DocumentationContext {
    std::vector<YString> titles;  // window titles documented, sorted without case
    YStream* stream = nullptr;    // the index file
    YBitmap* capture = nullptr;   // the capture of the window being documented
    YString imagesFolder;
    YStringMap<YString> usedControls;  // control class name -> its HTML block
    int32_t depth = 0;
    int32_t level = 1;
    bool inSubwindow = false;

    // Inserts the title at its sorted place; false when it is there already (compared without
    // case), so each window is documented once per page.
    bool AddTitle(const YString& title);
};

struct DocumentationPage {
    YString name;             // the page's title (not yet escaped)
    int32_t docMode = 0;      // "Doc": 0 off, 1 documentation, 2 introduction
    bool mainWindow = false;  // the window is the application's main window
    bool hasOwner = false;    // the window has an owner window (no "Used controls" chapter)
};

// Writes the page to the context's stream; the window's section comes from the callback.
void WriteDocumentationPage(DocumentationContext& context, const DocumentationPage& page,
                            const std::function<void(DocumentationContext&)>& writeWindowSection);
