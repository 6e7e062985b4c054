#pragma once
// Shared helpers of the list controls' tests (header only, tests only).

#include <cstdint>

#include "core/YArray.h"

namespace listtest {

// An attached object that counts its deletions.
struct CountedObject : YOwnedObject {
    explicit CountedObject(int32_t& deleted) : deleted(deleted) {}
    ~CountedObject() override { ++deleted; }
    int32_t& deleted;
};

}  // namespace listtest
