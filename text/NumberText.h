#pragma once
// Short texts of numbers as the user sees them (levels, frequencies, notes, pan, phase, percent,
// byte sizes, durations, times) and back (decimal numbers and frequencies typed by the user), a
// hexadecimal digit reader and the comparison of dotted version texts. No state.

#include <cstdint>

#include "core/YString.h"

// Linear gain as decibels: "-6.02 dB", "-40.0 dB"; below 1e-10 "silence".
YString FormatLevel(double gain);
// About four significant digits: "0.5000 Hz", "440.0 Hz", "1000 Hz", "12.3 kHz"; "0 Hz".
YString FormatFrequency(double hertz);
// ParseDouble of the text, times 1000 when it holds "kHz" in any case.
double ParseFrequency(const YString& text);
// Note name, octave and cents of the equal-tempered scale (A4 = 440 Hz): "A4 (+20 cents)".
YString FormatPitch(double hertz);
// "center", "50% left", "25% right".
YString FormatPan(double pan);
// Degrees and percent of a cycle: "90° (25.0%)".
YString FormatPhase(double fraction);
// "0.50%", "50.0%".
YString FormatPercent(double fraction);
// "2047 B", "2 kB", "2047 MB", "2 GB" (the shifts truncate).
YString FormatByteSize(int64_t bytes);
// "0 min, 59 sec", "23 hours, 59 min", "1 days, 1 hours".
YString FormatDuration(int64_t seconds);
// Seconds as milliseconds: "0.050 ms", "250 ms".
YString FormatTimeMs(double seconds);
// "0 s", "2 s", "1500ms" (allowMs), else "1,5" (seconds with up to three decimals, no unit).
YString FormatMilliseconds(int32_t milliseconds, bool allowMs);

// A decimal number typed by the user: ',' is taken as '.', then the C-locale reading (leading
// white space, sign, digits, point, exponent, infinity and NaN); no number gives 0.
double ParseDouble(const YString& text);

// '0'-'9', 'A'-'F', 'a'-'f' give 0 to 15; any other character throws "Invalid character to be
// converted to a number." (code 0).
int32_t HexDigitValue(char16_t c);
// The same without throwing: -1 for any other character.
int32_t HexDigitValueOrMinusOne(char16_t c) noexcept;

// True when the dotted version a is higher than b: parts compared as integers from the left, a
// part that one text lacks counting as 0 (so "1.2.1" is newer than "1.2", "1.2" and "1.2.0" are
// equal). Equal texts (ignoring case) are not newer.
bool IsNewerVersion(const YString& a, const YString& b);
