#pragma once
// The generator behind PatternBytes, usable in pieces: filling n bytes in any number of calls
// gives the same bytes as one call.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace testsupport {

class PatternGenerator {
public:
    explicit PatternGenerator(uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) {}

    void Fill(char* out, size_t n)
    {
        while (n > 0 && used_ < 8) {
            *out++ = static_cast<char>(word_ >> (8 * used_++));
            --n;
        }
        while (n >= 8) {
            uint64_t w = Next();
            std::memcpy(out, &w, 8);  // little-endian on x86-64, as the byte path below
            out += 8;
            n -= 8;
        }
        if (n > 0) {
            word_ = Next();
            used_ = 0;
            while (n > 0) {
                *out++ = static_cast<char>(word_ >> (8 * used_++));
                --n;
            }
        }
    }

private:
    // splitmix64: fast and well mixed, so corrupt or shifted blocks never match by chance.
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    uint64_t state_;
    uint64_t word_ = 0;
    unsigned used_ = 8;
};

}  // namespace testsupport
