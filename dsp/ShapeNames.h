#pragma once
// The names of the signal generator's shapes and the text of a shape value.
//
// Entries 0 to 15 name the 16 basic one-cycle shapes, entries 16 to 52 the 37 step shapes (step
// shape s has name 16 + s). "Saw" and the eight "Wobble" names occur twice: shapes are told apart
// by number, never by name. The texts are literals that live for the whole run.

#include <cstdint>

#include "core/YString.h"

constexpr int32_t BasicShapeCount = 16;
constexpr int32_t StepShapeCount = 37;
constexpr int32_t ShapeNameCount = BasicShapeCount + StepShapeCount;

// The name of entry index (0..52); null outside.
const char* GetShapeName(int32_t index);

// The text of a shape value 0..15 (values outside are limited to it): the name of one shape,
// or "{0}% {1}, {2}% {3}" for a blend of two neighbours, the percentages rounded to whole
// numbers (ties to even). 5.25 gives "75% Sine, 25% Harmonics".
YString FormatShapeMix(double value);
