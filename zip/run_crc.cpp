#include "zip/run_crc.h"

#include <array>

#if CUPOLITH_HAVE_ISAL
#include <isa-l/crc.h>
#include <zlib.h>
#endif

namespace cupolith {

namespace {

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320;

// Sixteen tables, one a byte of a 16-byte step: the bytes are taken
// sixteen at a time ("slicing by sixteen"), each table a look-up that
// depends on no other, in 16 KiB that stay in the first-level cache.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 16>;

constexpr CrcTables MakeCrcTables() {
    CrcTables tables{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? kReflectedPolynomial ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    for (std::size_t t = 1; t < tables.size(); ++t)
        for (std::uint32_t n = 0; n < 256; ++n)
            tables[t][n] = (tables[t - 1][n] >> 8) ^ tables[0][tables[t - 1][n] & 0xFF];
    return tables;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

std::uint32_t Byte(const char* p, int k) { return static_cast<unsigned char>(p[k]); }

// The four bytes at p as a little-endian word (one load where the machine
// is little-endian).
std::uint32_t Word(const char* p) { return Byte(p, 0) | Byte(p, 1) << 8 | Byte(p, 2) << 16 | Byte(p, 3) << 24; }

// Multiplication of polynomials modulo the CRC's, in the reflected order
// the CRC keeps its bits in.
std::uint32_t MultiplyModulo(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t bit = 0x80000000u; bit != 0; bit >>= 1) {
        if (a & bit) product ^= b;
        b = (b & 1) ? (b >> 1) ^ kReflectedPolynomial : b >> 1;
    }
    return product;
}

// x^(8·bytes) modulo the CRC's polynomial, by squaring.
std::uint32_t ShiftByBytes(std::uint64_t bytes) {
    std::uint32_t result = 0x80000000u;  // 1
    std::uint32_t power = 0x00800000u;   // x^8
    for (; bytes != 0; bytes >>= 1) {
        if (bytes & 1) result = MultiplyModulo(result, power);
        power = MultiplyModulo(power, power);
    }
    return result;
}

}  // namespace

std::uint32_t OwnCrc(const char* bytes, std::size_t size) {
    const auto& t = kCrcTables;
    std::uint32_t c = 0xFFFFFFFFu;
    for (; size >= 16; bytes += 16, size -= 16) {
        const std::uint32_t w0 = c ^ Word(bytes);
        const std::uint32_t w1 = Word(bytes + 4);
        const std::uint32_t w2 = Word(bytes + 8);
        const std::uint32_t w3 = Word(bytes + 12);
        c = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24] ^ t[11][w1 & 0xFF] ^
            t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^ t[7][w2 & 0xFF] ^
            t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^ t[3][w3 & 0xFF] ^
            t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
    }
    for (; size > 0; ++bytes, --size) c = t[0][(c ^ Byte(bytes, 0)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t OwnJoinedCrc(std::uint32_t first, std::uint32_t second, std::uint64_t secondBytes) {
    return MultiplyModulo(ShiftByBytes(secondBytes), first) ^ second;
}

#if CUPOLITH_HAVE_ISAL
std::uint32_t RunCrc(const char* bytes, std::size_t size) {
    return crc32_gzip_refl(0, reinterpret_cast<const std::uint8_t*>(bytes), size);
}

std::uint32_t JoinedCrc(std::uint32_t first, std::uint32_t second, std::uint64_t secondBytes) {
    return static_cast<std::uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(secondBytes)));
}
#else
std::uint32_t RunCrc(const char* bytes, std::size_t size) { return OwnCrc(bytes, size); }

std::uint32_t JoinedCrc(std::uint32_t first, std::uint32_t second, std::uint64_t secondBytes) {
    return OwnJoinedCrc(first, second, secondBytes);
}
#endif

}  // namespace cupolith
