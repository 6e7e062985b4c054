// Fuzzes YEdit's paste with another client's clipboard text (UTF-8, bad sequences included) on
// the headless display, in single-line and multi-line edits with each filter and the maximum
// lengths 0, 5 and unlimited, with and without a selection; then lays out at the widths -1, 0,
// 1 and 300, paints and moves the cursor.
//
// Input: one byte of settings (bit 0 multi-line, bit 1 wrap, bits 2-3 the filter, bits 4-5 the
// maximum length, bit 6 a selection over the whole text before the paste), then the text.
//
// Checks, after every step: the cursor, anchor and a set selection end lie within the text; the
// line table of a multi-line edit covers the text in order without reaching past it; the pasted
// text never makes the edit longer than the maximum length allows.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "controls/TestStyle.h"
#include "controls/standard/YEdit.h"
#include "core/CharFold.h"
#include "core/PathCodec.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/NativeWindowSystem.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "gui/YClipboard.h"
#include "io/BindCompressionStreams.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void QuietLog(const YString&) {}

// The test style with DejaVu Sans (a face without glyphs where the font is missing).
class FontStyle : public TestStyle {
public:
    FontStyle()
    {
        try {
            YFileStream file(PathFromSystem("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), YFileStream::OpenRead);
            font.SetFaceFromStream(file, false, false, 12, 0);
        } catch (const YException&) {
            // No such font here: widths are 0 and lines end only at line feeds.
        }
    }
    YFont* GetFont(StyleFont, YControl*, uint8_t) override { return &font; }
    YFont font;
};

platform::HeadlessDisplay& Display()
{
    [[maybe_unused]] static YWindowsModule* module = [] {
        BindLogSink(&QuietLog);
        BindCompressionStreams();
        fontlibrary::Start();
        auto* made = new YWindowsModule();
        made->InitGUI(nullptr, nullptr, std::make_unique<YHeadlessWindowSystem>());
        return made;
    }();
    return static_cast<YHeadlessWindowSystem*>(GetGuiObject()->GetWindowSystem())->GetHeadlessDisplay();
}

void CheckInvariants(YEdit& edit)
{
    const int32_t length = edit.GetText().Length();
    Check(edit.Cursor >= 0 && edit.Cursor <= length);
    Check(edit.Anchor >= 0 && edit.Anchor <= length);
    Check(edit.SelectionEnd == -1 || edit.SelectionEnd == YEdit::Unlimited ||
          (edit.SelectionEnd >= 0 && edit.SelectionEnd <= length));
    int32_t next = 0;
    for (const LineSpan& line : edit.GetLines()) {
        Check(line.start >= next && line.length >= 0);
        Check(line.start + line.length <= length);
        next = line.start + line.length;
    }
}

void Key(YEdit& edit, int32_t key, uint8_t state)
{
    ControlMessage message;
    message.type = MessageKeyDown;
    message.key = key;
    message.keyState = state;
    edit.OnMessage(message);
    CheckInvariants(edit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    platform::HeadlessDisplay& display = Display();
    static FontStyle style;
    const uint8_t settings = data[0];
    display.SetForeignClipboard(std::string(reinterpret_cast<const char*>(data + 1), size - 1), std::nullopt);

    auto window = std::make_unique<YControl>(nullptr, YString("window"));
    window->SetWindowStyle(&style);
    auto* edit = new YEdit(window.get(), YString("edit"), YString("some text"), EditKeyboardButton::None);
    edit->EditFlags =
        uint8_t(((settings & 1) != 0 ? YEdit::MultiLine : 0) | ((settings & 2) != 0 ? YEdit::WrapLines : 0));
    const CharacterFilter* filters[] = {&CharacterFilter::AcceptAll(), &CharacterFilter::Integer(),
                                        &CharacterFilter::Number(), &CharacterFilter::Alphanumeric()};
    edit->SetFilter(*filters[(settings >> 2) & 3]);
    const int32_t maxima[] = {0, 5, YEdit::Unlimited, YEdit::Unlimited};
    const int32_t maximum = maxima[(settings >> 4) & 3];
    edit->SetMaxLength(maximum);
    if ((settings & 0x40) != 0)
        edit->SetSelection(0, edit->GetText().Length());
    const int32_t before = edit->GetText().Length();
    edit->Paste();
    CheckInvariants(*edit);
    const int32_t after = edit->GetText().Length();
    Check(after <= before || after <= maximum);
    Check(after - before <= YEdit::PasteLimit);

    for (int32_t width : {-1, 0, 1, 300}) {
        edit->SetClientArea(YRect{0, 0, width - 1, 99});
        edit->LayoutText();
        CheckInvariants(*edit);
        if (width >= 1 && edit->IsMultiLine())  // a width of 0 pixels is x1 - x0 = -1
            Check(!edit->GetLines().empty());
        YBitmap target(64, 48);
        YDrawerToYBitmap drawer(&target);
        edit->BlinkPhase = 1;
        edit->Paint(drawer);
        CheckInvariants(*edit);
        for (int32_t key : {vk::Home, vk::End, vk::Left, vk::Right, vk::Up, vk::Down, vk::PageDown})
            Key(*edit, key, keystate::Shift);
        Key(*edit, vk::Left, keystate::Ctrl);
        Key(*edit, 8, 0);  // Backspace
        Key(*edit, vk::Delete, 0);
        edit->ScrollToCursor();
        CheckInvariants(*edit);
        Check(edit->PositionFromPoint(7, 9) >= 0);
    }
    return 0;
}
