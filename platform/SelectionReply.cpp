#include "platform/SelectionReply.h"

namespace platform {

namespace {

bool IsText(SelectionType type)
{
    return type == SelectionType::Utf8String || type == SelectionType::String;
}

}  // namespace

bool SelectionReply::Finish(ClipboardStatus result)
{
    status = result;
    if (status != ClipboardStatus::Ok)
        data.clear();
    return true;
}

bool SelectionReply::Append(const SelectionPiece& piece)
{
    if (data.size() + piece.bytes.size() > limit)
        return false;
    data.append(piece.bytes);
    return true;
}

bool SelectionReply::Begin(const SelectionPiece& piece)
{
    data.clear();
    dataType = SelectionType::Absent;
    if (piece.type == SelectionType::Incr)
        return false;
    if (piece.format != 8 || !piece.whole || !IsText(piece.type))
        return Finish(ClipboardStatus::NoData);
    dataType = piece.type;
    return Finish(Append(piece) ? ClipboardStatus::Ok : ClipboardStatus::TooLarge);
}

bool SelectionReply::Add(const SelectionPiece& piece)
{
    if (piece.type == SelectionType::Absent)
        return false;
    if (piece.format != 8 || !piece.whole || !IsText(piece.type))
        return Finish(ClipboardStatus::NoData);
    if (dataType == SelectionType::Absent)
        dataType = piece.type;
    if (piece.bytes.empty())
        return Finish(ClipboardStatus::Ok);
    return Append(piece) ? false : Finish(ClipboardStatus::TooLarge);
}

std::string SelectionReply::TakeTarget(ClipboardTarget wanted)
{
    if (status != ClipboardStatus::Ok)
        return "";
    const bool wantUtf8 = wanted == ClipboardTarget::Utf8String;
    const bool gotUtf8 = dataType == SelectionType::Utf8String;
    std::string taken;
    taken.swap(data);
    if (gotUtf8 == wantUtf8)
        return taken;
    if (wantUtf8)
        return SelectionUtf8FromBlock(ClipboardFormatText, taken);
    return SelectionLatin1FromBlock(ClipboardFormatUnicodeText, UnicodeBlockFromUtf8(taken));
}

ClipboardStatus BlockFromTarget(uint32_t format, std::string_view data, std::string& block)
{
    block.clear();
    const bool unicode = format == ClipboardFormatUnicodeText;
    // UTF-16 takes up to twice the bytes of UTF-8, plus the terminator.
    if ((unicode ? data.size() * 2 + 2 : data.size() + 1) > MaxClipboardBlockBytes)
        return ClipboardStatus::TooLarge;
    block = unicode ? UnicodeBlockFromUtf8(data) : TextBlockFromLatin1(data);
    return ClipboardStatus::Ok;
}

}  // namespace platform
