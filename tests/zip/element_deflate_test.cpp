// The deflater of runs of elements, read back by zlib's inflate: every kind
// of run inflates to its text within its bound, whatever its marks; its
// runs and igzip's join into one stream; on the 3MF's elements it deflates
// smaller than igzip's level 1.
#include "zip/element_deflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/inflate.h"
#include "zip/zip_stream.h"

using namespace cupolith;

namespace {

struct MarkedText {
    std::string name;
    std::string text;
    std::vector<std::uint32_t> marks;
    std::size_t stride = 1;
    bool elements = false;  // the 3MF's own kind of run
};

// Elements as the 3MF lists them: four fixed parts around three numbers,
// each part's start marked.
template <class Number>
MarkedText Elements(std::string name, const std::string (&parts)[4], const std::vector<Number>& numbers) {
    MarkedText run{std::move(name), {}, {}, 4, true};
    for (std::size_t k = 0; k + 2 < numbers.size(); k += 3) {
        for (int c = 0; c < 3; ++c) {
            run.marks.push_back(static_cast<std::uint32_t>(run.text.size()));
            run.text += parts[c];
            char number[32];
            run.text.append(number, std::to_chars(number, number + sizeof number, numbers[k + c]).ptr);
        }
        run.marks.push_back(static_cast<std::uint32_t>(run.text.size()));
        run.text += parts[3];
    }
    return run;
}

const std::string kVertex[4] = {"<vertex x=\"", "\" y=\"", "\" z=\"", "\"/>\n"};
const std::string kTriangle[4] = {"<triangle v1=\"", "\" v2=\"", "\" v3=\"", "\"/>\n"};

// Two skins of a dome's columns, in millimetres, as floats.
MarkedText Vertices() {
    std::vector<float> xyz;
    for (int column = 0; column < 40; ++column)
        for (int row = 0; row <= 100; ++row)
            for (double radius : {50.0, 49.0}) {
                const double azimuth = column * 0.05, elevation = row * 0.0157;
                xyz.push_back(static_cast<float>(radius * std::cos(elevation) * std::cos(azimuth)));
                xyz.push_back(static_cast<float>(radius * std::cos(elevation) * std::sin(azimuth)));
                xyz.push_back(static_cast<float>(radius * std::sin(elevation)));
            }
    return Elements("vertices", kVertex, xyz);
}

// A strip of two triangles a cell between neighbouring columns.
MarkedText Triangles() {
    const std::uint32_t rows = 1000;
    std::vector<std::uint32_t> corners;
    for (std::uint32_t column = 48; column < 56; ++column)
        for (std::uint32_t row = 0; row < rows; ++row) {
            const std::uint32_t a = column * (rows + 1) + row, b = a + rows + 1;
            corners.insert(corners.end(), {b, a + 1, a, a + 1, b, b + 1});
        }
    return Elements("triangles", kTriangle, corners);
}

std::string RandomBytes(std::size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    std::string data(bytes, '\0');
    for (char& c : data) c = static_cast<char>(random() & 0xFF);
    return data;
}

std::vector<MarkedText> Runs() {
    std::vector<MarkedText> runs = {Vertices(), Triangles()};

    MarkedText same = Elements("the same element again and again", kTriangle, std::vector<std::uint32_t>(3 * 6000, 7));
    same.elements = false;
    runs.push_back(same);

    MarkedText bytes{"one byte again and again, a mark at every byte", std::string(70'000, 'a'), {}, 1};
    for (std::uint32_t k = 0; k < bytes.text.size(); ++k) bytes.marks.push_back(k);
    runs.push_back(bytes);

    MarkedText noise{"random bytes with rising marks", RandomBytes(100'000, 1), {}, 4};
    for (std::uint32_t k = 0; k < noise.text.size(); k += 7) noise.marks.push_back(k);
    runs.push_back(noise);

    // Marks are hints: falling, repeated and past the end ones included,
    // and repeated where nothing matches (a match of itself would be one at
    // no distance). Bytes that the first elements, which set the codes,
    // never had come last.
    MarkedText wild = Triangles();
    wild.name = "marks that fall, repeat and run past the end";
    wild.elements = false;
    std::mt19937 random(2);
    std::shuffle(wild.marks.begin() + 400, wild.marks.begin() + 800, random);
    wild.marks.insert(wild.marks.begin() + 1000, 50, wild.marks[1000]);
    const auto tail = static_cast<std::uint32_t>(wild.text.size());
    wild.text += RandomBytes(1000, 3);
    wild.marks.insert(wild.marks.end(), 3 * wild.stride, tail + 100);
    wild.marks.push_back(static_cast<std::uint32_t>(wild.text.size() + 5));
    runs.push_back(wild);

    MarkedText unmarked = Vertices();
    unmarked.name = "elements without marks";
    unmarked.marks.clear();
    unmarked.elements = false;
    runs.push_back(unmarked);

    runs.push_back({"nothing", "", {}, 1});

    // Byte k as often as the k-th Fibonacci number: a Huffman tree 24
    // deep, which the codes' 15 bits must flatten.
    MarkedText skewed{"bytes as skewed as Fibonacci's numbers", "", {}, 1};
    for (std::uint32_t k = 0, a = 1, b = 1; k < 25; ++k, b = a + b, a = b - a)
        skewed.text += std::string(a, static_cast<char>('A' + k));
    runs.push_back(skewed);
    return runs;
}

class ElementDeflaterRun : public ::testing::TestWithParam<MarkedText> {};

// Each run inflates to its text within its bound, with its CRC; one of
// the 3MF's elements deflates smaller than igzip's level 1 makes it.
TEST_P(ElementDeflaterRun, InflatesToItsTextWithinItsBound) {
    const MarkedText& run = GetParam();
    ElementDeflater deflater;
    const RunDeflater::Deflated deflated = deflater.Deflate(run.text, run.marks, run.stride);
    EXPECT_LE(deflated.bytes.size(), DeflatedBound(run.text.size(), 1));
    EXPECT_EQ(deflated.run.rawBytes, run.text.size());
    EXPECT_EQ(deflated.run.deflatedBytes, deflated.bytes.size());
    EXPECT_EQ(deflated.run.crc, Crc32(run.text));
    EXPECT_TRUE(Inflated(std::string(deflated.bytes) + std::string(kFinalBlock)) == run.text);
    if (run.elements) {
        RunDeflater igzip(1);
        EXPECT_LT(deflated.bytes.size(), igzip.Deflate(run.text).bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, ElementDeflaterRun, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<MarkedText>& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// Its runs and igzip's, one after the other, are one stream once the
// final block follows: as the 3MF's model part joins them.
TEST(ElementDeflater, ItsRunsAndIgzipsJoinIntoOneStream) {
    ElementDeflater elements;
    RunDeflater igzip(1);
    std::string stream, raw;
    for (const MarkedText& run : Runs()) {
        stream += elements.Deflate(run.text, run.marks, run.stride).bytes;
        const std::string between = "</vertices>\n<triangles>\n" + run.name;
        stream += igzip.Deflate(between).bytes;
        raw += run.text + between;
    }
    stream += kFinalBlock;
    EXPECT_TRUE(Inflated(stream) == raw);
}

// Elements alike but for their byte `split`, which none of the three before
// has: each element's match then runs from its mark to that byte, and the
// rest of it is literals. Each byte more of the match is one literal less,
// so the run shrinks with every step of `split` up to the longest match
// (258). A match cut short anywhere (at the halves the search compares at
// once, or where it goes on byte by byte) shows as a step that does not
// shrink; a match too long, as a run that does not inflate to its text.
TEST(ElementDeflater, FindsEveryMatchAtItsFullLength) {
    constexpr std::size_t kElementBytes = 262, kElements = 200;
    const std::string base = RandomBytes(kElementBytes, 4);
    const auto deflatedSize = [&](std::size_t split) {
        MarkedText run{"", "", {}, 1};
        for (std::size_t k = 0; k < kElements; ++k) {
            run.marks.push_back(static_cast<std::uint32_t>(run.text.size()));
            run.text += base;
            run.text[run.text.size() - kElementBytes + split] = static_cast<char>(base[split] ^ (1 + k % 4));
        }
        ElementDeflater deflater;
        const RunDeflater::Deflated deflated = deflater.Deflate(run.text, run.marks, run.stride);
        EXPECT_TRUE(Inflated(std::string(deflated.bytes) + std::string(kFinalBlock)) == run.text) << split;
        return deflated.bytes.size();
    };
    std::vector<std::size_t> sizes;
    for (std::size_t split = 0; split < kElementBytes; ++split) sizes.push_back(deflatedSize(split));
    for (std::size_t split = 3; split < 258; ++split) EXPECT_LT(sizes[split + 1], sizes[split]) << split + 1;
}

// A run that ends a few bytes past its last mark, where the elements before
// match all but the run's last byte: the match stops at the end however
// near it lies. (The third element's last byte differs, so that its own
// match stops at the last mark.)
TEST(ElementDeflater, MatchesStopAtTheRunsEnd) {
    const std::string base = RandomBytes(64, 5);
    std::string third = base;
    third.back() = static_cast<char>(third.back() ^ 1);
    for (std::size_t tail = 3; tail <= 40; ++tail) {
        MarkedText run{"", base + base + third + base.substr(0, tail), {0, 64, 128, 192}, 1};
        run.text.back() = static_cast<char>(run.text.back() ^ 1);
        ElementDeflater deflater;
        const RunDeflater::Deflated deflated = deflater.Deflate(run.text, run.marks, run.stride);
        EXPECT_TRUE(Inflated(std::string(deflated.bytes) + std::string(kFinalBlock)) == run.text) << tail;
    }
}

TEST(ElementDeflater, MarksWithoutAStrideAreRefused) {
    ElementDeflater deflater;
    const std::vector<std::uint32_t> marks = {0, 3};
    EXPECT_THROW(deflater.Deflate("abcdef", marks, 0), std::logic_error);
}

}  // namespace
