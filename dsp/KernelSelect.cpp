/*
 * Turns a row and level into a form; KernelCell::Choose falls back to a slower one where that
 * form's pointer is null.
 */
#include "dsp/KernelSelect.h"

KernelForm ChooseKernelForm(KernelRow row, int level)
{
    if (row == KernelRow::SingleForm || level < KernelLevelAvx2)
        return KernelForm::Baseline;
    if (level == KernelLevelAvx2)
        return KernelForm::Avx2;
    // Only levels above 8 get here, and SingleForm has already returned.
    switch (row) {
    case KernelRow::Standard: return KernelForm::Avx512;
    case KernelRow::Avx2AboveLevel8: return KernelForm::Avx2;
    case KernelRow::BaselineAboveLevel8:
    case KernelRow::SingleForm: break;
    }
    return KernelForm::Baseline;
}
