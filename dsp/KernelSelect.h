#pragma once
// Kernel cells: every numeric kernel has a baseline form (SSE2), an AVX2 form and an AVX-512
// form, and callers reach it only through its cell. The cell starts out pointing at the
// kernel's selector (SimdDispatchStub); the first call grades the processor, stores the chosen
// form in the cell and runs it, so every later call is one load and one indirect call.
//
// Declaring a kernel:
//
//     // header
//     using ScrambleBytesCell = KernelCell<uint8_t(uint8_t*, int, uint8_t*)>;
//     extern ScrambleBytesCell ScrambleBytes;
//     // source: the row, the forms, and the selector of this very cell
//     constinit ScrambleBytesCell ScrambleBytes{
//         KernelRow::BaselineAboveLevel8, {&ScrambleBytesBaseline, &ScrambleBytesAvx2, nullptr},
//         &ScrambleBytesCell::SimdDispatchStub<ScrambleBytes>};
//
// and calling it: ScrambleBytes(buffer, length, &state).
//
// Kernels with a baseline and an AVX2 form are declared with DSP_KERNEL in the header and
// defined with DSP_KERNEL_CELL in a source file:
//
//     DSP_KERNEL(FindMaximum, Standard, float, const float* src, int count);
//     DSP_KERNEL_CELL(FindMaximum);
//
// which declare FindMaximumBaseline and FindMaximumAvx2 (the source files define them, the AVX2
// one with DSP_AVX2), FindMaximumCell, FindMaximumRow, FindMaximumForms and the cell
// FindMaximum. DSP_AVX512_KERNEL declares a kernel that also has an AVX-512 form
// (FindMaximumAvx512, defined with DSP_AVX512), which its forms hold as .avx512. Tests and fuzz
// targets reach a given form through FindMaximumForms.baseline, .avx2 and .avx512; production
// cells are never re-pointed. DSP_SINGLE_FORM_KERNEL declares a kernel with one form for every
// level.

#include <atomic>
#include <cstdint>
#include <utility>

#include "core/ProcessorInfo.h"

// The instruction-set level of AVX2 (GetInstructionSetLevel): below it the baseline forms run,
// above it the AVX-512 forms of the kernels that have one.
constexpr int KernelLevelAvx2 = 8;

// Which form a kernel takes at which instruction-set level.
enum class KernelRow : uint8_t {
    Standard,             // below 8 baseline, 8 AVX2, above 8 AVX-512
    Avx2AboveLevel8,      // below 8 baseline, 8 and above AVX2 (no AVX-512 form)
    SingleForm,           // the baseline form at every level
    BaselineAboveLevel8,  // below 8 baseline, 8 AVX2, above 8 baseline again
};

enum class KernelForm : uint8_t { Baseline, Avx2, Avx512 };

// The form that a kernel of the row takes at the level (0 to 9). Level 7 (AVX without AVX2)
// is baseline.
KernelForm ChooseKernelForm(KernelRow row, int level);

template <typename Signature>
class KernelCell;

template <typename Result, typename... Args>
class KernelCell<Result(Args...)> {
public:
    using Function = Result (*)(Args...);
    using LevelSource = int (*)();

    // The forms of one kernel. The baseline is required; a faster form that is null (not
    // written yet, or not needed by the row) makes the selector take the next slower one.
    struct Forms {
        Function baseline = nullptr;
        Function avx2 = nullptr;
        Function avx512 = nullptr;
    };

    // selector: &KernelCell::SimdDispatchStub<this very cell>. levelSource grades the
    // processor; tests pass their own.
    constexpr KernelCell(KernelRow row, Forms forms, Function selector,
                         LevelSource levelSource = &GetInstructionSetLevel)
        : m_function(selector), m_forms(forms), m_levelSource(levelSource), m_row(row)
    {
    }

    KernelCell(const KernelCell&) = delete;
    KernelCell& operator=(const KernelCell&) = delete;

    // Calls the kernel through the cell.
    Result operator()(Args... args) const
    {
        return m_function.load(std::memory_order_acquire)(std::forward<Args>(args)...);
    }

    // What the cell holds now: the selector until the first call, then the chosen form.
    Function Current() const { return m_function.load(std::memory_order_acquire); }

    // The form that the selector chooses, without storing it.
    Function Choose() const
    {
        switch (ChooseKernelForm(m_row, m_levelSource())) {
        case KernelForm::Avx512:
            if (m_forms.avx512)
                return m_forms.avx512;
            [[fallthrough]];
        case KernelForm::Avx2:
            if (m_forms.avx2)
                return m_forms.avx2;
            [[fallthrough]];
        case KernelForm::Baseline: break;
        }
        return m_forms.baseline;
    }

    // The selector of the kernel whose cell is Cell: chooses the form, stores it and runs it.
    // Threads that make the first call together all store the same form; each store is one
    // atomic pointer write, so a caller sees either the selector or that form.
    template <KernelCell& Cell>
    static Result SimdDispatchStub(Args... args)
    {
        Function chosen = Cell.Choose();
        Cell.m_function.store(chosen, std::memory_order_release);
        return chosen(std::forward<Args>(args)...);
    }

private:
    std::atomic<Function> m_function;
    Forms m_forms;
    LevelSource m_levelSource;
    KernelRow m_row;
};

#define DSP_KERNEL(Name, RowName, Result, ...)                                                                         \
    Result Name##Baseline(__VA_ARGS__);                                                                                \
    Result Name##Avx2(__VA_ARGS__);                                                                                    \
    using Name##Cell = KernelCell<Result(__VA_ARGS__)>;                                                                \
    inline constexpr KernelRow Name##Row = KernelRow::RowName;                                                         \
    inline constexpr Name##Cell::Forms Name##Forms{&Name##Baseline, &Name##Avx2, nullptr};                             \
    extern Name##Cell Name

#define DSP_AVX512_KERNEL(Name, RowName, Result, ...)                                                                  \
    Result Name##Baseline(__VA_ARGS__);                                                                                \
    Result Name##Avx2(__VA_ARGS__);                                                                                    \
    Result Name##Avx512(__VA_ARGS__);                                                                                  \
    using Name##Cell = KernelCell<Result(__VA_ARGS__)>;                                                                \
    inline constexpr KernelRow Name##Row = KernelRow::RowName;                                                         \
    inline constexpr Name##Cell::Forms Name##Forms{&Name##Baseline, &Name##Avx2, &Name##Avx512};                       \
    extern Name##Cell Name

#define DSP_SINGLE_FORM_KERNEL(Name, Result, ...)                                                                      \
    Result Name##Baseline(__VA_ARGS__);                                                                                \
    using Name##Cell = KernelCell<Result(__VA_ARGS__)>;                                                                \
    inline constexpr KernelRow Name##Row = KernelRow::SingleForm;                                                      \
    inline constexpr Name##Cell::Forms Name##Forms{&Name##Baseline, nullptr, nullptr};                                 \
    extern Name##Cell Name

#define DSP_KERNEL_CELL(Name)                                                                                          \
    constinit Name##Cell Name                                                                                          \
    {                                                                                                                  \
        Name##Row, Name##Forms, &Name##Cell::SimdDispatchStub<Name>                                                    \
    }
