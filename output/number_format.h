// Numbers as "%lf" writes them in the C locale: fixed notation, six
// decimals, correctly rounded, "-0.000000" for a negative value that rounds
// to zero, and always a point as separator whatever the process's locale.
#pragma once

#include <cstddef>

// Room for any finite double in this notation.
inline constexpr std::size_t kFixed6MaxChars = 320;

// Writes a finite value at out and returns the end; no terminating zero.
char* WriteFixed6(char* out, double value);
