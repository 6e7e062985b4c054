#pragma once
// Settings pasted from the clipboard. The preset manager gives a target an empty element for
// text that holds no element file (another program's text, a copy cut short); read as settings,
// it would put every setting back to its default. The generator and its tool windows refuse it
// with a message, and nothing changes.
//
//     if (RefusePastedText(preset, commandWindow))
//         return false;

class YControl;
class YElement;

// True, after an error box over the window (none: the message goes to the log), when the
// element is the empty one that stands for such text.
bool RefusePastedText(const YElement& settings, YControl* window);
