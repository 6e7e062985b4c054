#pragma once
// The help page that the help popup shows: the mark-up of a control's help element (its own
// text and its class's usage items) and of its sub-controls' help composed into one styled-text
// page, headed by the tag-set prelude that defines the help tags.
//
//     YElement help;                                  // filled by the controls' BuildHelpText
//     help.SetAttribute("info", YString("Sets the gain."));
//     HelpPage page = ComposeHelpPage(help, subControlHelp);
//     if (page.hasContent) ...                        // else only a Help button shows NoHelpText
//
// The help element's parts: attribute "info" (the control's own help text), attribute "control"
// (how this kind of control is used) and "controlitem" children (one usage item each, in order).
// Composition never throws beyond allocation.

#include "core/YString.h"

class YElement;

// The tag sets of the help tags (name, shortcut, shortcutnop, control, value, reference, symbol,
// example, range, module), placed before every help page.
extern const YString HelpTagSets;
// The hint that ends a page listing sub-controls' help.
extern const YString HelpHintText;
// What a Help button shows for a control without any help.
extern const YString NoHelpText;

struct HelpPage {
    YString page;             // HelpTagSets followed by the body
    bool hasContent = false;  // own help, sub-control help or a usage part
};

// The page for a help element and the collected mark-up of the sub-controls (empty for none).
HelpPage ComposeHelpPage(const YElement& help, const YString& subControlHelp);
