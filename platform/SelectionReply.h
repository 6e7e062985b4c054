#pragma once
// Another client's answer to a conversion of the clipboard selection, assembled from the
// properties it writes: one property holding the data, or an INCR transfer (a property of type
// INCR, then chunks, then an empty chunk). The answer's type decides how its bytes are read:
// UTF8_STRING as UTF-8, STRING as Latin-1; other types, other formats and cut properties are
// refused (NoData), and more than the limit is TooLarge. Nothing here throws; outside data is
// only decoded.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ClipboardBlocks.h"
#include "platform/NativeDisplay.h"

namespace platform {

enum class SelectionType { Absent, Utf8String, String, Incr, Other };

// One property as read: its type, its format (8, 16 or 32) and whether it was read whole.
struct SelectionPiece {
    SelectionType type = SelectionType::Absent;
    int format = 0;
    bool whole = true;
    std::string_view bytes;
};

class SelectionReply {
public:
    explicit SelectionReply(uint64_t limit = MaxClipboardBlockBytes) : limit(limit) {}

    // The property the answer named; false when INCR chunks must follow.
    bool Begin(const SelectionPiece& piece);
    // One INCR chunk (an absent property, read after a deletion notice, is passed over); false while
    // more must follow.
    bool Add(const SelectionPiece& piece);

    // The outcome once Begin or Add said the answer is complete.
    ClipboardStatus GetStatus() const { return status; }
    // The data of the wanted target, converted when the owner answered with the other type.
    std::string TakeTarget(ClipboardTarget wanted);

private:
    bool Finish(ClipboardStatus result);
    bool Append(const SelectionPiece& piece);

    uint64_t limit;
    ClipboardStatus status = ClipboardStatus::NoData;
    SelectionType dataType = SelectionType::Absent;
    std::string data;
};

// The block of a text format (13 or 1) from a target's data, with its terminator; TooLarge
// when it would exceed MaxClipboardBlockBytes.
ClipboardStatus BlockFromTarget(uint32_t format, std::string_view data, std::string& block);

}  // namespace platform
