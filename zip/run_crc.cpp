#include "zip/run_crc.h"

#include <array>

#if CUPOLITH_HAVE_ISAL
#include <isa-l/crc.h>
#include <zlib.h>
#endif

namespace cupolith {

namespace {

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320;

// Eight tables, one a byte of a 64-bit word: the bytes are taken eight at
// a time ("slicing by eight").
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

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
    for (; size >= 8; bytes += 8, size -= 8) {
        const std::uint32_t low =
            c ^ (Byte(bytes, 0) | Byte(bytes, 1) << 8 | Byte(bytes, 2) << 16 | Byte(bytes, 3) << 24);
        c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
            t[3][Byte(bytes, 4)] ^ t[2][Byte(bytes, 5)] ^ t[1][Byte(bytes, 6)] ^ t[0][Byte(bytes, 7)];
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
