#pragma once
// The number a value of the style's vocabulary is stored as, and the value of a stored number:
// one conversion for each direction, for every enum whose numbers are the ones style code, stored
// files and styled text use (StyleMetric, StyleFont, StyleColor, StdIcon). An enum takes part by
// setting IsStyleVocabulary beside its own definition; any other enum, and a bare number, is
// refused, so the conversion cannot stand for a cast between unrelated types.
//
// Every int32_t is accepted and kept as it is: a number outside an enum's table stays that
// number, and what it means (no icon, metric 0, no font) is the reader's rule, not the
// conversion's.
//
//     drawer.GetColor(FromStyleNumber<StyleColor>(segment.colorKind));
//     image.sourceNumber = static_cast<uint32_t>(StyleNumber(StdIcon::Bullet1));

#include <cstdint>
#include <type_traits>

// Set to true for each enum of the style's vocabulary, beside the enum.
template <typename Vocabulary>
inline constexpr bool IsStyleVocabulary = false;

template <typename Vocabulary>
concept StyleVocabularyEnum = IsStyleVocabulary<Vocabulary> && std::is_enum_v<Vocabulary> &&
    std::is_same_v<std::underlying_type_t<Vocabulary>, int32_t>;

template <StyleVocabularyEnum Vocabulary>
constexpr Vocabulary FromStyleNumber(int32_t number) noexcept
{
    return static_cast<Vocabulary>(number);
}

template <StyleVocabularyEnum Vocabulary>
constexpr int32_t StyleNumber(Vocabulary value) noexcept
{
    return static_cast<int32_t>(value);
}
