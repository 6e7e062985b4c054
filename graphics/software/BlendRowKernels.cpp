#include "graphics/software/BlendRowKernels.h"

#include "graphics/software/BlendRules.h"

void BlendRowAlphaBlendBaseline(uint32_t* target, const uint32_t* source, int32_t count, uint32_t globalAlpha)
{
    for (int32_t i = 0; i < count; ++i)
        BlendPixel<BlendModeAlphaBlend>(target[i], source[i],
                                        blend_detail::EffectiveAlpha(source[i] >> 24, globalAlpha));
}

DSP_KERNEL_CELL(BlendRowAlphaBlend);
