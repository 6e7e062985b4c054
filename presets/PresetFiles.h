#pragma once
// Installing a product's preset file without losing the user's own presets: an unchanged file
// is skipped, otherwise the installed presets are merged into the user's file (new versions of
// factory presets replace the old ones by name, new ones are added, the user's others stay),
// a copy of the old file is kept as "<target>backup", the result is saved and given the
// installed file's time.
//
//     YString log;
//     int32_t n = MergeInstalledPresetFile(ask, target, installedBytes, packageTime, log);
//
// Runs on the thread that installs, holding the file's PresetFileLock throughout; the only
// question (a damaged existing file) goes through the caller's question function, never to a
// window directly.

#include <cstdint>
#include <functional>

#include "core/YString.h"

class YDateTime;
class YStream;

// A question: message, styled-text flag, three button texts and the default answer; returns
// the number (1 to 3) of the button chosen, or the default where nobody can answer.
using PresetQuestion = std::function<int32_t(const YString& message, bool styled, const YString& button1,
                                             const YString& button2, const YString& button3, int32_t defaultAnswer)>;

// The results of MergeInstalledPresetFile besides a count of presets merged.
inline constexpr int32_t PresetFileSkipped = 0;
inline constexpr int32_t PresetFileWrittenWhole = 2147483647;
inline constexpr int32_t PresetMergeFailed = -1;

// The damaged-file question (styled text; {0} the target, {1} the load error).
extern const YString DamagedPresetFileMessage;

// Installs the preset file given as the source stream (positioned at its start) at the target.
//  0           unchanged (same time, or same bytes), nothing merged, or Ignore for a damaged file
//  2147483647  written whole: no file existed (nor the older "presets.xml" form), or Rewrite
//  -1          the merge failed ("Cannot merge: " logged); the target is untouched
//  n > 0       presets added or replaced; the merged file was saved with the source time
// The log (the caller's) gets one line per step. A damaged existing file asks through the
// question function ("Yes" rewrite, "No" abort, "Ignore"; default 3); an empty function takes
// the default. Throws YException (the load error appended) for No, and lets through failures
// to read the source, to write or save the target.
// The old file is kept as a copy, so a failed save leaves it in place.
int32_t MergeInstalledPresetFile(const PresetQuestion& ask, const YString& targetPath, YStream& source,
                                 const YDateTime& sourceTime, YString& log);

// Appends a line: "\n" first when the text is not empty.
void AppendLine(YString& text, const YString& line);
