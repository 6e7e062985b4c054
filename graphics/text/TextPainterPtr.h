#pragma once
// YTextPainterPtr: a handle that shares one reference-counted YTextPainter between copies and
// copies it before a change while it is shared (copy-on-write). Copying and releasing handles is
// safe on any thread (the count is atomic; only the release that takes it to 0 destroys the
// painter); reading and changing the painter is for the GUI thread.
//
//     YTextPainterPtr caption = MakeTextPainter (YString ("Open"), TextLayout::SingleLineCentered);
//     YTextPainterPtr copy = caption;          // shares the painter
//     copy.SetText (YString ("Close"));        // copy gets its own painter; caption keeps "Open"
//     caption->Paint (caption, drawer, rect, nullptr, 255);
//
// The factories make a new painter with one setter and one further field.

#include <atomic>
#include <cstdint>

#include "core/YString.h"
#include "graphics/text/TextPainter.h"

class YFormatter;

class YTextPainterPtr {
public:
    YTextPainterPtr() = default;
    YTextPainterPtr(const YTextPainterPtr& other) noexcept;
    YTextPainterPtr(YTextPainterPtr&& other) noexcept : block(other.block) { other.block = nullptr; }
    YTextPainterPtr& operator=(const YTextPainterPtr& other) noexcept;
    YTextPainterPtr& operator=(YTextPainterPtr&& other) noexcept;
    virtual ~YTextPainterPtr() { Release(); }

    bool IsEmpty() const { return block == nullptr; }
    // The painter to read (the handle must not be empty).
    const YTextPainter* operator->() const { return &block->painter; }
    const YTextPainter& operator*() const { return block->painter; }
    // The painter to change: made private first.
    YTextPainter& Edit();
    // A painter of its own: a default one for an empty handle, a copy while shared.
    void MakeUnique();
    // Drops this handle's count; the painter goes with the last one.
    void Release() noexcept;
    int32_t GetReferenceCount() const { return block ? block->count.load() : 0; }

    // The callback's text when one is set, else the stored text.
    YString GetText() const;
    // Stores the text (a set text callback stays set).
    void SetText(const YString& text);
    void LoadProperties(YElement& node);

private:
    struct Block {
        std::atomic<int32_t> count{0};
        YTextPainter painter;
        Block() = default;
        explicit Block(const YTextPainter& from) : painter(from) {}
    };
    static Block* NewBlock(const YTextPainter* from);

    Block* block = nullptr;
};

YTextPainterPtr MakeTextPainter(const YString& text, TextLayout layoutFlags);
template <std::size_t N>
YTextPainterPtr MakeTextPainter(const char (&literal)[N], TextLayout layoutFlags)
{
    return MakeTextPainter(YString(literal), layoutFlags);
}
YTextPainterPtr MakeTextPainter(const YFormatter& message, TextLayout layoutFlags);
YTextPainterPtr MakeTextPainter(StdIcon icon, FitPlacement iconPlacement);
YTextPainterPtr MakeTextPainter(YBitmap* bitmap, FitPlacement iconPlacement);
YTextPainterPtr MakeTextPainter(const YString& text, StdIcon icon, int32_t iconPosition);
template <std::size_t N>
YTextPainterPtr MakeTextPainter(const char (&literal)[N], StdIcon icon, int32_t iconPosition)
{
    return MakeTextPainter(YString(literal), icon, iconPosition);
}
// A text with a mask icon (kind 1, not owned) at the position, placed in its part by the placement.
YTextPainterPtr MakeTextPainter(const YString& text, YAlphaMask* mask, int32_t iconPosition,
                                FitPlacement iconPlacement);
