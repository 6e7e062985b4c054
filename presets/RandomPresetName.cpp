/*
 * Draws one word from each of two list files by a random byte position and joins them into a name,
 * falling back to the clock when either draw throws.
 */
#include "presets/RandomPresetName.h"

#include "core/Paths.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "presets/PresetTree.h"
#include "text/FrameworkRandom.h"

YString PickRandomWord(int32_t listNumber)
{
    const YString name = FormatText(YString("WORDLIST{0}.txt"), listNumber);
    YFileStream list(JoinPath(GetPresetDataFolder(false), name), YFileStream::OpenRead);
    const int64_t size = list.GetSize();
    // An empty list has no position to draw.
    if (size <= 0)
        throw YException(YString("The word list is empty."));
    const uint64_t draw = FrameworkRandom::DrawUInt32();
    const int64_t position = static_cast<int64_t>(draw < static_cast<uint64_t>(size) ? draw : draw % size);
    list.Seek(position, YStream::FromStart);
    // In a 14-byte list of the lines Misty and Shining, positions 0 to 5 give Shining, while 6 to
    // 13 leave no further line and throw.
    YStream::ReadLineOrThrow(list, true);
    YString word = YStream::ReadLineOrThrow(list, true);
    word.Trim();
    return word;
}

YString RandomPresetName()
{
    YString name;
    try {
        // The second word is drawn first, so a failure here leaves the first list undrawn;
        // swapping the lines changes the name that a given random state yields.
        const YString second = PickRandomWord(2);
        const YString first = PickRandomWord(1);
        name = first + YString(" ") + second;
    } catch (const YException&) {
        // No usable word lists: the date and time names the preset.
        YDateTime now;
        now.SetNow();
        return now.ToText();
    }
    name.ToLowerAscii();
    if (!name.IsEmpty() && name[0] >= u'a' && name[0] <= u'z') {
        YString raised = name.Left(1);
        raised.ToUpperAscii();
        name = raised + name.Mid(1);
    }
    return name;
}
