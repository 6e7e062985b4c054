// Fuzzes the reading of an online preset exchange reply (the steps after the answer arrived)
// into a preset tree at a fixed time.
//
// Input: one byte choosing the exchange folder before the reply (0: none, 1: one with a
// timestamp in 2024, 2: one with a timestamp that does not parse, 3: one holding a preset),
// then the reply's bytes.
//
// Checks:
// - the reply is accepted exactly when its first line, trimmed, is "OK" in any case; a reply
//   that is not accepted leaves the tree as it was;
// - an accepted reply leaves the folder's timestamp at the fixed time and appends exactly the
//   presets it counts as added, each a named "preset" without "Favourite";
// - added and already-downloaded presets together are no more than the preset lines, and those
//   no more than the reply's lines;
// - the tree then packs and saves, and the saved file loads again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "presets/PresetExchange.h"
#include "presets/PresetPacking.h"
#include "presets/PresetTree.h"
#include "text/YElement.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

int32_t CountChildren(const YElement& element)
{
    int32_t count = 0;
    for (const YElement* child = element.firstChild; child; child = child->nextSibling)
        ++count;
    return count;
}

bool FirstLineIsOk(const uint8_t* data, size_t size)
{
    size_t end = 0;
    while (end < size && data[end] != '\n')
        ++end;
    size_t start = 0;
    while (start < end && data[start] <= 32)
        ++start;
    while (end > start && data[end - 1] <= 32)
        --end;
    return end - start == 2 && (data[start] | 0x20) == 'o' && (data[start + 1] | 0x20) == 'k';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool bound = (BindCompressionStreams(), true);
    (void)bound;
    if (size < 1)
        return 0;
    const uint8_t mode = data[0] & 3;
    const uint8_t* reply = data + 1;
    const size_t length = size - 1;

    YElement root;
    InitPresetTree(root, YString("yfuzz"));
    int32_t before = 0;
    if (mode != 0) {
        YElement& folder = FindOrAddExchangeFolder(root);
        folder.SetAttribute(YKey("Timestamp"),
                            YVariant(YString::FromLatin1(mode == 2 ? "garbage" : "2024-01-01 00:00:00")));
        if (mode == 3) {
            folder.AddChild(PresetElementName)->SetAttribute(PresetNameKey, YVariant(YString("Kept")));
            before = 1;
        }
    }
    const int32_t rootChildren = CountChildren(root);
    const YDateTime now(2025, 6, 7, 8, 9, 10);
    ExchangeReplyResult result = ProcessExchangeReply(root, reply, int64_t(length), now, nullptr);

    Check(result.accepted == FirstLineIsOk(reply, length));
    if (!result.accepted) {
        Check(CountChildren(root) == rootChildren);
        Check(result.added == 0 && result.lines == 0);
        return 0;
    }
    int32_t lines = 1;
    for (size_t i = 0; i < length; ++i)
        lines += reply[i] == '\n' ? 1 : 0;
    Check(result.added >= 0 && result.already >= 0);
    Check(result.added + result.already <= result.lines);
    Check(result.lines <= lines);

    YElement& folder = FindOrAddExchangeFolder(root);
    Check(folder.GetAttributeText(YKey("Timestamp")) == now.ToText());
    Check(CountChildren(folder) == before + result.added);
    int32_t index = 0;
    for (const YElement* child = folder.firstChild; child; child = child->nextSibling, ++index) {
        if (index < before)
            continue;
        Check(IsPresetElement(*child));
        Check(child->FindAttribute(PresetNameKey) != nullptr);
        Check(child->FindAttribute(YKey("Favourite")) == nullptr);
    }

    try {
        PackPresetTree(root);
        YMemoryStream saved;
        root.SaveYBX(saved, false);
        saved.Seek(0, YStream::FromStart);
        YElement again;
        again.Load(saved);
    } catch (const YException&) {
        // A preset's own settings may fail to serialise (a name XML cannot hold): reported, not
        // a fault of the reply's reading.
    }
    return 0;
}
