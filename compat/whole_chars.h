// Whole numbers in decimal, as std::to_chars writes them, inline: the
// WebAssembly build's libc++ has its std::to_chars for integers in the
// compiled library, a call per number and out of reach of the optimiser,
// where the writers put millions of indices.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace cupolith::whole_chars {

inline constexpr char kDigitPairs[] =
    "00010203040506070809"
    "10111213141516171819"
    "20212223242526272829"
    "30313233343536373839"
    "40414243444546474849"
    "50515253545556575859"
    "60616263646566676869"
    "70717273747576777879"
    "80818283848586878889"
    "90919293949596979899";

inline constexpr std::uint64_t kPowersOfTen[20] = {1ULL,
                                                   10ULL,
                                                   100ULL,
                                                   1000ULL,
                                                   10000ULL,
                                                   100000ULL,
                                                   1000000ULL,
                                                   10000000ULL,
                                                   100000000ULL,
                                                   1000000000ULL,
                                                   10000000000ULL,
                                                   100000000000ULL,
                                                   1000000000000ULL,
                                                   10000000000000ULL,
                                                   100000000000000ULL,
                                                   1000000000000000ULL,
                                                   10000000000000000ULL,
                                                   100000000000000000ULL,
                                                   1000000000000000000ULL,
                                                   10000000000000000000ULL};

// The decimal digits of n >= 1: bits · log10 2 gives the count or one less.
inline int DigitCount(std::uint64_t n) {
    const int guess = (64 - std::countl_zero(n)) * 1233 >> 12;
    return guess + (n >= kPowersOfTen[guess] ? 1 : 0);
}

// n's `count` digits at `out`, from the end two at a time, for n below
// 10^count (leading zeros written).
template <class Unsigned>
inline void PutDigits(char* out, Unsigned n, int count) {
    char* p = out + count;
    while (p - out >= 2) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (p > out) *out = static_cast<char>('0' + n);
}

// n's `count` digits at `out`, for n below 10^count, leading zeros
// written; returns the end. Eight digits at a time in 32 bits: WebAssembly
// has no 64-bit multiply-high, and divides a 64-bit number by a constant
// with a division.
inline char* WriteDigits(char* out, std::uint64_t n, int count) {
    constexpr std::uint32_t kEight = 100000000;
    char* const end = out + count;
    while (count > 8) {
        const std::uint64_t high = n / kEight;
        count -= 8;
        PutDigits(out + count, static_cast<std::uint32_t>(n - high * kEight), 8);
        n = high;
    }
    PutDigits(out, static_cast<std::uint32_t>(n), count);
    return end;
}

// n's digits at `out`, which has room for them (20 at most, 10 for a
// 32-bit n); returns the end. "0" for zero.
inline char* WriteWhole(char* out, std::uint64_t n) { return WriteDigits(out, n, n == 0 ? 1 : DigitCount(n)); }

}  // namespace cupolith::whole_chars
