#pragma once
// YDrawerStyleForwarder: the ten style services of a drawer that paints for another, passed to
// its target drawer (YDrawer::targetDrawer). Without a target they answer nothing: null icons,
// bitmaps and fonts, colour, metric and state 0, colours and lengths unchanged, a state set
// nowhere. The drawing operations stay the drawer's own.
//
// It is a base over the drawer it extends, so a drawer that already draws (the software
// drawer) takes the forwarding services as readily as one built straight on YDrawer:
//
//     class YDrawerForwarder : public YDrawerStyleForwarder<YDrawer> { ... };
//     class YWindowSoftwareDrawer : public YDrawerStyleForwarder<YDrawerToYBitmap> { ... };

#include "graphics/drawing/YDrawer.h"

#include <cstdint>
#include <type_traits>

template <class Base>
class YDrawerStyleForwarder : public Base {
    static_assert(std::is_base_of_v<YDrawer, Base>, "the style services are a drawer's");

public:
    using Base::Base;

    YAlphaMask* GetStdIcon(StdIcon icon) override
    {
        return this->targetDrawer != nullptr ? this->targetDrawer->GetStdIcon(icon) : nullptr;
    }
    YBitmap* GetStdBitmap(int32_t index) override
    {
        return this->targetDrawer != nullptr ? this->targetDrawer->GetStdBitmap(index) : nullptr;
    }
    YFont* GetFont(StyleFont font) override
    {
        return this->targetDrawer != nullptr ? this->targetDrawer->GetFont(font) : nullptr;
    }
    YColor GetColor(StyleColor color) override
    {
        return this->targetDrawer != nullptr ? this->targetDrawer->GetColor(color) : 0;
    }
    YColor AdaptColor(YColor color) override
    {
        return this->targetDrawer != nullptr ? this->targetDrawer->AdaptColor(color) : color;
    }
    int32_t GetMetric(StyleMetric metric) override
    {
        return this->targetDrawer != nullptr ? this->targetDrawer->GetMetric(metric) : 0;
    }
    int32_t ScaleX(int32_t length) override
    {
        return this->targetDrawer != nullptr ? this->targetDrawer->ScaleX(length) : length;
    }
    int32_t ScaleY(int32_t length) override
    {
        return this->targetDrawer != nullptr ? this->targetDrawer->ScaleY(length) : length;
    }
    uint8_t GetState() override { return this->targetDrawer != nullptr ? this->targetDrawer->GetState() : 0; }
    void SetState(uint8_t state) override
    {
        if (this->targetDrawer != nullptr)
            this->targetDrawer->SetState(state);
    }
};
