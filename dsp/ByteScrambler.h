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
// the next byte in *state and returns it. A length of 0 or less changes nothing. The AVX2 form
// XORs 32 bytes a step from a table of the key stream, with exactly the baseline's bytes and
// final state. The cell takes the AVX2 form at level 8 only: there is no AVX-512 form, and the
// baseline serves above level 8. Call it as ScrambleBytes(buffer, length, &state).
DSP_KERNEL(ScrambleBytes, BaselineAboveLevel8, uint8_t, uint8_t* buffer, int length, uint8_t* state);
