#pragma once
// Reading a fuzz input field by field: each Take copies the next sizeof(T) bytes into a value and
// moves past them; when fewer bytes are left the value is T{} and nothing moves, so a short input
// reads as zeros at its end.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzzbytes {

template <typename T>
T Take(const uint8_t*& data, size_t& size)
{
    T value{};
    if (size >= sizeof(T)) {
        std::memcpy(&value, data, sizeof(T));
        data += sizeof(T);
        size -= sizeof(T);
    }
    return value;
}

}  // namespace fuzzbytes
