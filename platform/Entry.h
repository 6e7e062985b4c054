#pragma once
// What the process entry reads from the system: the executable's path and the raw arguments.
#include <string>
#include <vector>

// The running executable's path (/proc/self/exe) as raw bytes; empty when it cannot be read.
std::string GetExecutablePathBytes();

// argv as raw byte strings, argv[0] first; null entries end the list.
std::vector<std::string> GetArgumentBytes(int argc, char** argv);

// Writes a line of raw bytes to standard error (unbuffered, whole writes retried).
void WriteStandardErrorLine(const std::string& bytes);
