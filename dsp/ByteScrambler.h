#pragma once
// The byte scrambler of the compressed streams: a rolling XOR over a buffer, driven by a key
// byte that the caller keeps between calls. The same call scrambles and unscrambles.
//
// The start key, addend and mask are part of the stream format (data written with them must
// stay readable), so they are constants, not settings. The scrambler hides nothing: secrecy and
// integrity come from the transport and the signatures.

#include <cstdint>

#include "dsp/KernelSelect.h"

constexpr uint8_t ScrambleStartKey = 0xA5;
constexpr uint8_t ScrambleAddend = 0x3D;
constexpr uint8_t ScrambleMask = 0x5C;

// XORs buffer[0 .. length - 1] with the key stream that starts at *state, stores the key for
// the next byte in *state and returns it. A length of 0 or less changes nothing.
uint8_t ScrambleBytesBaseline(uint8_t* buffer, int length, uint8_t* state);

using ScrambleBytesCell = KernelCell<uint8_t(uint8_t*, int, uint8_t*)>;

// Where the scrambler stands in the selection table, and its forms. The AVX2 form plugs in
// here once it exists; until then level 8 also takes the baseline.
inline constexpr KernelRow ScrambleBytesRow = KernelRow::BaselineAboveLevel8;
inline constexpr ScrambleBytesCell::Forms ScrambleBytesForms{&ScrambleBytesBaseline, nullptr, nullptr};

// The scrambler's cell; call it as ScrambleBytes(buffer, length, &state).
extern ScrambleBytesCell ScrambleBytes;
