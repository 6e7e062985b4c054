#pragma once
// Byte-wise comparison of two streams.

#include <cstdint>

class YStream;

// Compares the two streams from their current positions in pieces of 4096 bytes. When two
// pieces differ in length, returns first length - second length at once and leaves both
// streams where they are. Otherwise, after the first piece that differs or is shorter than
// 4096 bytes, seeks both streams to their start and returns 0 when everything read was equal,
// negative when the first differing byte is smaller in the first stream, positive otherwise.
int32_t CompareStreams(YStream& first, YStream& second);
