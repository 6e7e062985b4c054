#pragma once
// The choice by weight of the random settings generator (YPresetManager::GenerateRandomSettings):
// the first entry after whose weight the rest r is no longer positive, at the latest the last.
//
//     ChooseByWeight({100, 100}, 100) == 0;    ChooseByWeight({100, 100}, 101) == 1;

#include <cstddef>
#include <cstdint>
#include <vector>

// The weight's index; 0 for an empty list.
size_t ChooseByWeight(const std::vector<int64_t>& weights, int64_t r);
