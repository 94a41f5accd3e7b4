// The test's own picture of the parameter file: a little-endian byte
// builder and the 24 fields with their offsets, written out independently
// of the program's table so that a slip in either shows.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "geometry/dome_shape.h"

namespace cupolith {

// Builds expected file bytes by appending and keeps, next to them, a table of the fields with
// their offsets and access to their bits. Each append returns the list itself, so a whole file is
// written as one chain in file order. DefaultFileBytes uses that chain, while SentinelShape fills
// a shape through the table.
class ByteList {
public:
    ByteList& Text(const std::string& text) {
        m_bytes += text;
        return *this;
    }
    // Appends the lowest byte first by shifting, so the result does not depend on the byte order
    // of the machine: 360 in 4 bytes becomes 68 01 00 00 in hex. The size may be at most 8, as a
    // shift by 64 or more is undefined.
    ByteList& Le(std::uint64_t bits, int size) {
        for (int i = 0; i < size; ++i) m_bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    ByteList& U32(std::uint32_t value) { return Le(value, 4); }
    ByteList& I32(std::int32_t value) { return Le(static_cast<std::uint32_t>(value), 4); }
    ByteList& F64Bits(std::uint64_t bits) { return Le(bits, 8); }
    const std::string& str() const { return m_bytes; }

private:
    std::string m_bytes;
};

inline std::uint64_t BitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }
inline std::uint64_t BitsOf(std::uint32_t value) { return value; }
// Going through the unsigned type keeps the upper 32 bits zero: -1 gives 0xFFFFFFFF, not 64 set
// bits.
inline std::uint64_t BitsOf(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// The offset counts from the start of the fields in the file, after the name line, and not within
// CDomeShape. The file packs its fields without padding, so an 8-byte number may start at 116.
struct TestField {
    int offset;
    int size;
    std::uint64_t (*bits)(const CDomeShape&);
    void (*setBits)(CDomeShape&, std::uint64_t);
};

// Takes the size from the member's type and makes the two accessors from lambdas without captures,
// which convert to plain function pointers. These lambdas are not templates, so both branches of
// the if constexpr must compile for every member. The memcpy serves signed and unsigned 4-byte
// members alike.
#define CUPOLITH_TEST_FIELD(offset, member)                                                                         \
    TestField {                                                                                                     \
        offset, static_cast<int>(sizeof(CDomeShape::member)), [](const CDomeShape& s) { return BitsOf(s.member); }, \
            [](CDomeShape& s, std::uint64_t b) {                                                                    \
                if constexpr (sizeof(s.member) == 8) {                                                              \
                    s.member = std::bit_cast<double>(b);                                                            \
                } else {                                                                                            \
                    std::uint32_t low = static_cast<std::uint32_t>(b);                                              \
                    std::memcpy(&s.member, &low, 4);                                                                \
                }                                                                                                   \
            }                                                                                                       \
    }

// Offsets as the file format fixes them.
inline const TestField kTestFields[] = {
    CUPOLITH_TEST_FIELD(0, m_BaseIndex),      CUPOLITH_TEST_FIELD(4, m_SlopeIndex),
    CUPOLITH_TEST_FIELD(8, m_WindowIndex),    CUPOLITH_TEST_FIELD(12, m_Sides),
    CUPOLITH_TEST_FIELD(16, m_Parameter),     CUPOLITH_TEST_FIELD(24, m_Twist),
    CUPOLITH_TEST_FIELD(32, m_Height),        CUPOLITH_TEST_FIELD(40, m_PerSide),
    CUPOLITH_TEST_FIELD(48, m_Inverse),       CUPOLITH_TEST_FIELD(52, m_Wire),
    CUPOLITH_TEST_FIELD(56, m_MainMeridian),  CUPOLITH_TEST_FIELD(60, m_SecondaryMeridian),
    CUPOLITH_TEST_FIELD(64, m_MainParallel),  CUPOLITH_TEST_FIELD(68, m_SecondaryParallel),
    CUPOLITH_TEST_FIELD(72, m_MainDiagonal),  CUPOLITH_TEST_FIELD(80, m_SecondaryDiagonal),
    CUPOLITH_TEST_FIELD(88, m_Face),          CUPOLITH_TEST_FIELD(92, m_Smooth),
    CUPOLITH_TEST_FIELD(96, m_MeridianStart), CUPOLITH_TEST_FIELD(104, m_MeridianEnd),
    CUPOLITH_TEST_FIELD(112, m_Meridian),     CUPOLITH_TEST_FIELD(116, m_ParallelStart),
    CUPOLITH_TEST_FIELD(124, m_ParallelEnd),  CUPOLITH_TEST_FIELD(132, m_Parallel),
};

#undef CUPOLITH_TEST_FIELD

// A record in which every byte of every field differs from the bytes of
// the default file (which holds no byte in 0xA0..0xAF), so that each byte
// a load overwrites is visible.
inline CDomeShape SentinelShape() {
    CDomeShape shape;
    // Byte i of field k is 0xA0 + (k + i) % 16, so field 0 holds 0xA3A2A1A0 and field 1 holds
    // 0xA4A3A2A1. Neighbours differ, but the pattern repeats after 16 fields: m_BaseIndex and
    // m_Face hold the same bits.
    int k = 0;
    for (const TestField& field : kTestFields) {
        std::uint64_t bits = 0;
        for (int i = 0; i < field.size; ++i)
            bits |= std::uint64_t{0xA0u + static_cast<unsigned>((k + i) % 16)} << (8 * i);
        field.setBits(shape, bits);
        ++k;
    }
    return shape;
}

// The 137-byte file of the default dome with an empty name, from the values
// the window starts with.
inline std::string DefaultFileBytes(const std::string& name = "") {
    // The doubles are given as their IEEE 754 bits. For example, 360 is 1.40625 * 2^8: the
    // exponent 1023 + 8 gives 0x407 and the fraction begins with 0x68.
    constexpr std::uint64_t kZero = 0, kOne = 0x3FF0000000000000, kHalf = 0x3FE0000000000000, k360 = 0x4076800000000000;
    // The order and widths must match kTestFields, since one wrong width shifts all that follows.
    // Ten 8-byte and fourteen 4-byte fields make 136 bytes, and the line feed makes 137.
    return ByteList()
        .Text(name + "\n")
        .I32(4)
        .I32(0)
        .I32(6)
        .U32(5)
        .F64Bits(kOne)
        .F64Bits(kZero)
        .F64Bits(kHalf)
        .F64Bits(kOne)
        .I32(0)
        .I32(1)
        .U32(4)
        .U32(4)
        .U32(20)
        .U32(1)
        .F64Bits(kZero)
        .F64Bits(kZero)
        .I32(1)
        .I32(0)
        .F64Bits(kZero)
        .F64Bits(k360)
        .U32(20)
        .F64Bits(kZero)
        .F64Bits(kOne)
        .U32(40)
        .str();
}

}  // namespace cupolith
