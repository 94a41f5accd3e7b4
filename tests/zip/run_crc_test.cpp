// The program's own CRC-32 (the web edition's) against zlib's, a run at a
// time and joined, on lengths around its sixteen-byte steps.
#include "zip/run_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace cupolith {
namespace {

// Reference value for both tests: zlib's CRC started from 0, the CRC of no bytes. The length must
// fit zlib's uInt.
std::uint32_t ZlibCrc(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Taking the generator by reference lets successive calls continue one sequence, so runs differ
// while the fixed seed keeps them repeatable.
std::string RandomBytes(std::size_t size, std::mt19937& random) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

TEST(RunCrcTest, OwnCrcIsZlibsForEveryLength) {
    std::mt19937 random(5);
    // Lengths fall on and beside multiples of 16: 33 is two steps and one byte over, 65537 is 4096
    // steps and one.
    for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 1000u, 65537u}) {
        const std::string bytes = RandomBytes(size, random);
        EXPECT_EQ(OwnCrc(bytes.data(), bytes.size()), ZlibCrc(bytes)) << size;
        EXPECT_EQ(RunCrc(bytes.data(), bytes.size()), ZlibCrc(bytes)) << size;
    }
    EXPECT_EQ(OwnCrc("123456789", 9), 0xCBF43926u);  // the check value of CRC-32
}

TEST(RunCrcTest, OwnJoinedCrcIsTheCrcOfBothRuns) {
    std::mt19937 random(6);
    // An empty first run has CRC 0, so the join must give the second's CRC; an empty second must
    // leave the first's unchanged.
    for (std::size_t first : {0u, 1u, 100u})
        for (std::size_t second : {0u, 1u, 9u, 4096u, 70000u}) {
            const std::string a = RandomBytes(first, random);
            const std::string b = RandomBytes(second, random);
            // Only the second run's length is passed: the first CRC has to be carried past that
            // many bytes.
            const std::uint32_t joined = OwnJoinedCrc(ZlibCrc(a), ZlibCrc(b), b.size());
            EXPECT_EQ(joined, ZlibCrc(a + b)) << first << " + " << second;
            EXPECT_EQ(JoinedCrc(ZlibCrc(a), ZlibCrc(b), b.size()), joined);
        }
}

}  // namespace
}  // namespace cupolith
