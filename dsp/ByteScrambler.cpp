/*
 * XORs a buffer byte by byte, stepping the key after each, and defines the dispatching cell.
 */
#include "dsp/ByteScrambler.h"

uint8_t ScrambleBytesBaseline(uint8_t* buffer, int length, uint8_t* state)
{
    uint8_t key = *state;
    for (int i = 0; i < length; ++i) {
        buffer[i] ^= key;
        key = static_cast<uint8_t>((key + ScrambleAddend) ^ ScrambleMask);
    }
    *state = key;
    return key;
}

DSP_KERNEL_CELL(ScrambleBytes);
