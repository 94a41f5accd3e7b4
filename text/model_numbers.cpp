#include "text/model_numbers.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "text/number_format.h"

namespace cupolith {

namespace {

// A float's value as digits · 10^exponent, the digits without a trailing
// zero (or 0 alone).
struct Decimal {
    std::uint32_t digits;
    int exponent;
};

// ⌊log10 2^e⌋, ⌊log10 (3/4 · 2^e)⌋ and ⌊log2 10^e⌋, exact over the
// exponents a float has (and far beyond).
int FloorLog10Pow2(int e) { return (e * 1262611) >> 22; }
int FloorLog10ThreeQuartersPow2(int e) { return (e * 1262611 - 524031) >> 22; }
int FloorLog2Pow10(int e) { return (e * 1741647) >> 19; }

// 10^e for e from -31 to 45, scaled by a power of two into [2^63, 2^64),
// rounded down and plus one: always a little above the exact value, as the
// method asks.
constexpr int kLeastPower = -31;
constexpr std::array<std::uint64_t, 77> kPowersOfTen = {
    0x81CEB32C4B43FCF5, 0xA2425FF75E14FC32, 0xCAD2F7F5359A3B3F, 0xFD87B5F28300CA0E, 0x9E74D1B791E07E49,
    0xC612062576589DDB, 0xF79687AED3EEC552, 0x9ABE14CD44753B53, 0xC16D9A0095928A28, 0xF1C90080BAF72CB2,
    0x971DA05074DA7BEF, 0xBCE5086492111AEB, 0xEC1E4A7DB69561A6, 0x9392EE8E921D5D08, 0xB877AA3236A4B44A,
    0xE69594BEC44DE15C, 0x901D7CF73AB0ACDA, 0xB424DC35095CD810, 0xE12E13424BB40E14, 0x8CBCCC096F5088CC,
    0xAFEBFF0BCB24AAFF, 0xDBE6FECEBDEDD5BF, 0x89705F4136B4A598, 0xABCC77118461CEFD, 0xD6BF94D5E57A42BD,
    0x8637BD05AF6C69B6, 0xA7C5AC471B478424, 0xD1B71758E219652C, 0x83126E978D4FDF3C, 0xA3D70A3D70A3D70B,
    0xCCCCCCCCCCCCCCCD, 0x8000000000000001, 0xA000000000000001, 0xC800000000000001, 0xFA00000000000001,
    0x9C40000000000001, 0xC350000000000001, 0xF424000000000001, 0x9896800000000001, 0xBEBC200000000001,
    0xEE6B280000000001, 0x9502F90000000001, 0xBA43B74000000001, 0xE8D4A51000000001, 0x9184E72A00000001,
    0xB5E620F480000001, 0xE35FA931A0000001, 0x8E1BC9BF04000001, 0xB1A2BC2EC5000001, 0xDE0B6B3A76400001,
    0x8AC7230489E80001, 0xAD78EBC5AC620001, 0xD8D726B7177A8001, 0x878678326EAC9001, 0xA968163F0A57B401,
    0xD3C21BCECCEDA101, 0x84595161401484A1, 0xA56FA5B99019A5C9, 0xCECB8F27F4200F3B, 0x813F3978F8940985,
    0xA18F07D736B90BE6, 0xC9F2C9CD04674EDF, 0xFC6F7C4045812297, 0x9DC5ADA82B70B59E, 0xC5371912364CE306,
    0xF684DF56C3E01BC7, 0x9A130B963A6C115D, 0xC097CE7BC90715B4, 0xF0BDC21ABB48DB21, 0x96769950B50D88F5,
    0xBC143FA4E250EB32, 0xEB194F8E1AE525FE, 0x92EFD1B8D0CF37BF, 0xB7ABC627050305AE, 0xE596B7B0C643C71A,
    0x8F7E32CE7BEA5C70, 0xB35DBF821AE4F38C,
};

// ⌊g · x / 2^64⌋, its last bit set when the product has more below it:
// rounding to odd keeps what the comparisons need to know.
std::uint32_t RoundToOdd(std::uint64_t g, std::uint32_t x) {
    const unsigned __int128 product = static_cast<unsigned __int128>(g) * x;
    const auto high = static_cast<std::uint32_t>(product >> 64);
    const auto middle = static_cast<std::uint32_t>(product >> 32);
    return high | (middle > 1 ? 1u : 0u);
}

std::uint32_t RemoveTrailingZeros(std::uint32_t digits, int& exponent) {
    while (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    return digits;
}

// The shortest decimal in the rounding interval of the positive float
// 2^23 + fraction (or fraction alone, when biasedExponent is 0) times
// 2^(biasedExponent - 150), the nearest of two; precondition: not zero.
Decimal ToDecimal(std::uint32_t fraction, std::uint32_t biasedExponent) {
    std::uint32_t c;
    int q;
    if (biasedExponent != 0) {
        c = fraction | (1u << 23);
        q = static_cast<int>(biasedExponent) - 150;
        // A whole number below 2^24 is its own shortest decimal.
        if (q <= 0 && q > -24 && (c & ((1u << -q) - 1)) == 0) {
            int exponent = 0;
            const std::uint32_t digits = RemoveTrailingZeros(c >> -q, exponent);
            return {digits, exponent};
        }
    } else {
        c = fraction;
        q = -149;
    }
    const bool even = c % 2 == 0;
    // Past a power of two, the float below is half as far as the one above.
    const bool nearerBelow = fraction == 0 && biasedExponent > 1;
    const int k = nearerBelow ? FloorLog10ThreeQuartersPow2(q) : FloorLog10Pow2(q);
    const int h = q + FloorLog2Pow10(-k) + 1;
    const std::uint64_t g = kPowersOfTen[static_cast<std::size_t>(-k - kLeastPower)];
    // The interval's ends and the float itself, in quarters of 10^k.
    const std::uint32_t below = RoundToOdd(g, (4 * c - 2 + (nearerBelow ? 1 : 0)) << h);
    const std::uint32_t value = RoundToOdd(g, (4 * c) << h);
    const std::uint32_t above = RoundToOdd(g, (4 * c + 2) << h);
    // An even float's interval takes its ends (they read back as it).
    const std::uint32_t lower = below + (even ? 0 : 1);
    const std::uint32_t upper = above - (even ? 0 : 1);
    const std::uint32_t s = value / 4;
    // The interval is narrower than 10^(k+1): at most one of the two
    // decimals of a digit fewer around the float lies in it.
    const std::uint32_t shorter = s / 10;
    const bool shorterBelowInside = s >= 10 && lower <= 40 * shorter;
    const bool shorterAboveInside = s >= 10 && 40 * shorter + 40 <= upper;
    const bool belowInside = lower <= 4 * s;
    const bool aboveInside = 4 * s + 4 <= upper;
    // Both of this length read back: the nearer, the even one at a tie.
    const std::uint32_t middle = 4 * s + 2;
    const bool nearerAbove = value > middle || (value == middle && (s & 1) != 0);
    const bool up = belowInside != aboveInside ? aboveInside : nearerAbove;
    const bool useShorter = shorterBelowInside != shorterAboveInside;
    std::uint32_t digits = useShorter ? shorter + (shorterAboveInside ? 1 : 0) : s + (up ? 1 : 0);
    int exponent = k + (useShorter ? 1 : 0);
    digits = RemoveTrailingZeros(digits, exponent);
    return {digits, exponent};
}

// The `count` digits of n (at most nine) as text, the first in the lowest
// byte.
unsigned __int128 DigitText(std::uint32_t n, int count) {
    if (count <= 8) return number_text::EightDigits(n) >> 8 * (8 - count);
    const std::uint32_t first = n / 100000000;
    return ('0' + first) | static_cast<unsigned __int128>(number_text::EightDigits(n - first * 100000000)) << 8;
}

// Stores of fixed length, which the compiler makes single moves; the bytes
// past the text are scratch.
using number_text::Store;
void Store(char* out, unsigned __int128 text) {
    Store(out, static_cast<std::uint64_t>(text));
    out[8] = static_cast<char>(text >> 64);
    out[9] = static_cast<char>(text >> 72);
}

char* Library(char* out, float value) {
    char text[32];
    const char* const end = std::to_chars(text, text + sizeof text, value).ptr;
    std::memcpy(out, text, static_cast<std::size_t>(end - text));
    return out + (end - text);
}

}  // namespace

char* WriteShortestFloat(char* out, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t fraction = bits & 0x7FFFFF;
    const std::uint32_t biasedExponent = bits >> 23 & 0xFF;
    if (biasedExponent == 0xFF) [[unlikely]]
        return Library(out, value);
    char* p = out;
    *p = '-';
    p += bits >> 31;
    if (fraction == 0 && biasedExponent == 0) {
        *p = '0';
        return p + 1;
    }
    const Decimal decimal = ToDecimal(fraction, biasedExponent);
    const int count = fixed6::DigitCount(decimal.digits);
    const int e = decimal.exponent;
    // Both notations' lengths; a float's scientific exponent has two
    // digits. Fixed notation wins a tie.
    const int scientific = count + (count > 1 ? 1 : 0) + 4;
    const int whole = count + e;  // digits before the point
    const int fixed = e >= 0 ? whole : whole > 0 ? count + 1 : 2 - e;
    const unsigned __int128 digits = DigitText(decimal.digits, count);
    if (fixed > scientific) {
        const int x = whole - 1;
        p[0] = static_cast<char>(digits);
        p[1] = '.';
        Store(p + 2, static_cast<std::uint64_t>(digits >> 8));
        p += count > 1 ? count + 1 : 1;
        p[0] = 'e';
        p[1] = x < 0 ? '-' : '+';
        std::memcpy(p + 2, fixed6::kDigitPairs + 2 * (x < 0 ? -x : x), 2);
        return p + 4;
    }
    if (e > 0) [[unlikely]]
        // A whole number past 2^24: fixed notation takes as many characters
        // for the float's own digits as for the shortest decimal's, and
        // std::to_chars then writes the float's own, being exact.
        return Library(out, value);
    if (e == 0) {
        Store(p, digits);
        return p + count;
    }
    if (whole > 0) {
        Store(p, digits);
        p[whole] = '.';
        Store(p + whole + 1, static_cast<std::uint64_t>(digits >> 8 * whole));
        return p + count + 1;
    }
    Store(p, std::uint64_t{0x3030303030302E30});  // "0.000000"
    Store(p + 2 - whole, digits);
    return p + 2 - e;
}

}  // namespace cupolith
