#pragma once
// KeywordSwitch: turns a keyword read from an attribute, a style or a settings file into the
// index of that keyword in a fixed list of names, ignoring case and diacritics (the no-case
// comparison of CharFold.h). The table is built once, on the first lookup, into a small hash
// table with chained slots. Building needs no lock: a thread that meets a table while another
// thread builds it answers by comparing against every name.
//
// The order of the names is part of each table's meaning: callers index the names directly to
// turn an index back into its text.

#include "core/YString.h"
#include "platform/StdCursor.h"

#include <atomic>
#include <cstdint>

// The hash of the first min(length, prefixLength) characters: h = 1, then for character i
// (16-bit characters folded first, bytes of 8-bit texts taken as signed values; 'A'..'Z'
// raised by 32) h ^= (low 8 bits as a signed value) * (i + 5). An empty text gives 1.
uint32_t KeywordHash(const YString& text, int32_t prefixLength) noexcept;
uint32_t KeywordHash(const char* text, int32_t prefixLength) noexcept;

namespace KeywordSwitchDetail {
int32_t FindLinear(const char* const* names, int32_t n, const YString& key) noexcept;
void Build(const char* const* names, int32_t n, int32_t* slotName, int32_t* slotNext, int32_t& prefixLength) noexcept;
int32_t FindHashed(const char* const* names, int32_t n, const int32_t* slotName, const int32_t* slotNext,
                   int32_t prefixLength, const YString& key) noexcept;
bool Equals(const YString& key, const char* name) noexcept;
}  // namespace KeywordSwitchDetail

template <int32_t N>
class KeywordSwitch {
    static_assert(N >= 1, "a keyword table has names");

public:
    enum State : int32_t { NotBuilt = 0, Building = 1, Built = 2 };

    const char* const* names;
    int32_t slotName[N] = {};
    int32_t slotNext[N] = {};
    int32_t prefixLength = 0;
    std::atomic<int32_t> state{NotBuilt};

    constexpr explicit KeywordSwitch(const char* const (&tableNames)[N]) noexcept : names(tableNames) {}
    KeywordSwitch(const KeywordSwitch&) = delete;
    KeywordSwitch& operator=(const KeywordSwitch&) = delete;

    static constexpr int32_t GetCount() noexcept { return N; }
    const char* GetName(int32_t index) const noexcept { return index >= 0 && index < N ? names[index] : nullptr; }

    // The index of the name that equals the key (no case), or -1. Never allocates.
    int32_t Find(const YString& key) noexcept
    {
        if (state.load(std::memory_order_acquire) != Built) {
            int32_t expected = NotBuilt;
            if (state.compare_exchange_strong(expected, Building, std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
                Build();
                state.exchange(Built, std::memory_order_acq_rel);
            } else if (expected == Building) {
                return FindLinear(key);
            }
        }
        return KeywordSwitchDetail::FindHashed(names, N, slotName, slotNext, prefixLength, key);
    }

    // Compares the key with the names in order; the first equal index, or -1.
    int32_t FindLinear(const YString& key) const noexcept { return KeywordSwitchDetail::FindLinear(names, N, key); }

    // Fills slotName, slotNext and prefixLength (Find does this once).
    void Build() noexcept { KeywordSwitchDetail::Build(names, N, slotName, slotNext, prefixLength); }
};

// The program's keyword tables (names in index order).
extern const char* const EnvelopeSmoothingNames[2];              // envelope points' smoothing type
extern const char* const SignalGeneratorModeNames[2];            // signal generator mode
extern const char* const EnvelopeDataNames[3];                   // envelope data, envelope graph menu
extern const char* const HarmonicsAnalysisNames[3];              // harmonics generator, audio analysis
extern const char* const VerticalAlignmentNames[3];              // "Top", "Center", "Bottom"
extern const char* const HorizontalAlignmentNames[3];            // "Left", "Center", "Right"
extern const char* const CheckBoxStateNames[3];                  // "off", "on", "grayed"
extern const char* const BrightnessModeNames[3];                 // style definitions
extern const char* const ThreadPriorityNames[7];                 // "Idle" ... "Critical"
extern const char* const CornerLayoutNames[8];                   // "corner0" ... "bottom"
extern const char* const GradientDirectionNames[8];              // "Vertical" ... "Horizontal double inverted"
extern const char* const EnvelopePointTypeNames[13];             // "Mode 1" ... "Sines"
extern const char* const StdCursorNames[StdCursorKeywordCount];  // "stdcursor": "arrow" ... "hollow"
extern const char* const LanguageNames[142];        // "Default", "C", "Abkhazian" ... "Zulu", "Nynorsk"; fallback 31
extern const char* const CountryNames[241];         // "Default" ... "Zimbabwe"; fallback 0
extern const char* const StdBitmapNames[5];         // "yes" ... "exclamation"; fallback 0
extern const char* const ModalValueNames[5];        // "none" ... "no": modal results; fallback 0
extern const char* const CaptionTypeNames[4];       // "none" ... "large"; fallback 0
extern const char* const LayoutPlacementNames[11];  // h + 4 * v; 3 and 7 are fillers; fallback 0
extern const char* const CornerTypeNames[11];       // "Normal" ... "Triangle exterior"; fallback 1
extern const char* const ImageFillNames[5];         // "Stretch" ... "Disabled"; fallback 0
extern const char* const InversionNames[4];         // "Not inverted" ... "Automatic"; fallback 3
extern const char* const BlendModeNames[27];        // "None" ... "DarkenByContrast": drawing blend modes

// One shared table object per list.
extern KeywordSwitch<2> EnvelopeSmoothingKeywords;
extern KeywordSwitch<2> SignalGeneratorModeKeywords;
extern KeywordSwitch<3> EnvelopeDataKeywords;
extern KeywordSwitch<3> HarmonicsAnalysisKeywords;
extern KeywordSwitch<3> VerticalAlignmentKeywords;
extern KeywordSwitch<3> HorizontalAlignmentKeywords;
extern KeywordSwitch<3> CheckBoxStateKeywords;
extern KeywordSwitch<3> BrightnessModeKeywords;
extern KeywordSwitch<7> ThreadPriorityKeywords;
extern KeywordSwitch<8> CornerLayoutKeywords;
extern KeywordSwitch<8> GradientDirectionKeywords;
extern KeywordSwitch<13> EnvelopePointTypeKeywords;
extern KeywordSwitch<StdCursorKeywordCount> StdCursorKeywords;
extern KeywordSwitch<142> LanguageKeywords;
extern KeywordSwitch<241> CountryKeywords;
extern KeywordSwitch<5> StdBitmapKeywords;
extern KeywordSwitch<5> ModalValueKeywords;
extern KeywordSwitch<4> CaptionTypeKeywords;
extern KeywordSwitch<11> LayoutPlacementKeywords;
extern KeywordSwitch<11> CornerTypeKeywords;
extern KeywordSwitch<5> ImageFillKeywords;
extern KeywordSwitch<4> InversionKeywords;
extern KeywordSwitch<27> BlendModeKeywords;
