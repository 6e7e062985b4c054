/*
 * Moves a file that could not be read out of the way by renaming it, and reports that.
 * SetAsideUnreadableFile builds the stamped name, looks for a free variant, renames, then logs and
 * calls the bound notice. The notice pointer is the only shared state and is atomic, so another
 * thread may bind it.
 */
#include "core/UnreadableFiles.h"

#include <atomic>
#include <cstdio>

#include "core/Upward.h"
#include "core/YFile.h"
#include "core/YFormatter.h"

namespace {

constexpr int32_t MaxSameSecondCopies = 9;

constinit std::atomic<SetAsideNotice> BoundNotice{nullptr};

}  // namespace

void BindSetAsideNotice(SetAsideNotice notice)
{
    BoundNotice.store(notice);
}

YString UnreadableFileName(const YString& path, const YDateTime& now)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", static_cast<int>(now.year),
                  static_cast<int>(now.month), static_cast<int>(now.day), static_cast<int>(now.hour),
                  static_cast<int>(now.minute), static_cast<int>(now.second));
    return path + YString(".unreadable-") + YString::FromLatin1(stamp);
}

YString SetAsideUnreadableFile(const YString& path, const YDateTime& now, const YString& what)
{
    // A file damaged again within the same second takes the next free name ("-2", "-3", ...): an
    // earlier copy is never replaced.
    const YString first = UnreadableFileName(path, now);
    YString aside = first;
    // n runs from 2 to 9, so nine names are considered, counting the plain one. If all are taken,
    // aside ends as the "-9" name and the rename decides.
    for (int32_t n = 2; YFile::Exists(aside) && n <= MaxSameSecondCopies; ++n)
        aside = first + YString("-") + YString::FromInteger(n, 10);
    // Comes before the log line and the notice, so that a rename that throws reports nothing as
    // kept.
    YFile::Rename(path, aside, false);
    WriteToLog(FormatText(YString("{0} \"{1}\" could not be read and was kept as \"{2}\"."), what, path, aside));
    if (const SetAsideNotice notice = BoundNotice.load())
        notice(what, path, aside);
    return aside;
}
