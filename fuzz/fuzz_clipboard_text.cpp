// Fuzzes YClipboard's blocks of formats 13 and 1, as this process gives them and as another
// client offers their text, through GetText and GetElement, on the headless display.
//
// Input: one byte choosing the way in (bit 0: our own block, else another client's target
// data; bit 1: format 13 or the UTF8_STRING target, else format 1 or STRING), then the bytes.
//
// Checks:
// - an own block comes back from GetData exactly as given;
// - GetText never holds a carriage return or a control character other than tab and line
//   feed, and putting it back with SetText gives the same text again;
// - GetElement either loads or throws YException, never anything else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/YException.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "gui/YClipboard.h"
#include "io/BindCompressionStreams.h"
#include "text/YElement.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

platform::HeadlessDisplay& Display()
{
    [[maybe_unused]] static YWindowsModule* module = [] {
        BindCompressionStreams();
        auto* made = new YWindowsModule();
        made->InitGUI(nullptr, nullptr, std::make_unique<YHeadlessWindowSystem>());
        return made;
    }();
    return static_cast<YHeadlessWindowSystem*>(GetGuiObject()->GetWindowSystem())->GetHeadlessDisplay();
}

void CheckText(const YString& text)
{
    for (int32_t i = 0; i < text.Length(); ++i) {
        char16_t c = text[i];
        Check(c == u'\t' || c == u'\n' || c >= 32);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    platform::HeadlessDisplay& display = Display();
    bool own = (data[0] & 1) != 0;
    bool unicode = (data[0] & 2) != 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    uint32_t format = unicode ? ClipboardUnicodeText : ClipboardText;
    if (own) {
        if (bytes.empty())
            return 0;
        YBuffer block(int64_t(bytes.size()));
        std::memcpy(block.GetData(), bytes.data(), bytes.size());
        YClipboard::SetData(format, std::move(block));
        YBuffer back;
        YClipboard::GetData(format, back);
        Check(back.GetSize() == int64_t(bytes.size()) && std::memcmp(back.GetData(), bytes.data(), bytes.size()) == 0);
    } else if (unicode) {
        display.SetForeignClipboard(bytes, std::nullopt);
    } else {
        display.SetForeignClipboard(std::nullopt, bytes);
    }
    YString text;
    try {
        text = YClipboard::GetText();
    } catch (const YException&) {
        return 0;  // a format 1 block when only format 13 was asked for, or the reverse: no text
    }
    CheckText(text);
    YClipboard::SetText(text);
    Check(YClipboard::GetText() == text);
    YElement element;
    try {
        YClipboard::GetElement(element);
    } catch (const YException&) {
        // Text that is no element tree is refused by the loader.
    }
    return 0;
}
