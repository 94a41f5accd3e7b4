// Feeds arbitrary text and marks to the model lists' own deflater, which is
// written by hand (element_deflate.cpp says why), and reads every run back
// with zlib's inflate, an independent reader: the run must inflate to the
// text exactly, with its CRC, within DeflatedBound, whatever the marks.
//
// The input: one byte of stride (1 to 256), one byte of repeats (the text
// is the rest of the input that many times, 1 to 8, so that the matches
// across elements are exercised), one byte of mark spacing (0: marks taken
// from the input's bytes instead, so that they may fall, repeat and run
// past the end), then the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/inflate.h"
#include "zip/element_deflate.h"
#include "zip/zip_stream.h"

using namespace cupolith;

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "element deflater: %s\n", what);
        std::abort();
    }
}

std::vector<std::uint32_t> Marks(std::string_view text, unsigned spacing, std::string_view payload) {
    std::vector<std::uint32_t> marks;
    if (spacing > 0) {
        for (std::size_t at = 0; at < text.size(); at += spacing) marks.push_back(static_cast<std::uint32_t>(at));
        return marks;
    }
    // Two bytes a mark, wherever they point.
    for (std::size_t k = 0; k + 1 < payload.size(); k += 2)
        marks.push_back(static_cast<std::uint32_t>(static_cast<unsigned char>(payload[k])) << 8 |
                        static_cast<unsigned char>(payload[k + 1]));
    return marks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t stride = std::size_t{data[0]} + 1;
    const unsigned repeats = data[1] % 8 + 1;
    const unsigned spacing = data[2];
    const std::string_view payload(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::string text;
    for (unsigned k = 0; k < repeats; ++k) text += payload;
    const std::vector<std::uint32_t> marks = Marks(text, spacing, payload);

    ElementDeflater deflater;
    // Twice on one deflater: a run must not depend on the one before it.
    for (int pass = 0; pass < 2; ++pass) {
        const RunDeflater::Deflated deflated = deflater.Deflate(text, marks, stride);
        Require(deflated.bytes.size() <= DeflatedBound(text.size(), 1), "a run past its bound");
        Require(deflated.run.rawBytes == text.size(), "wrong raw size");
        Require(deflated.run.deflatedBytes == deflated.bytes.size(), "wrong deflated size");
        Require(deflated.run.crc == Crc32(text), "wrong CRC");
        Require(Inflated(std::string(deflated.bytes) + std::string(kFinalBlock)) == text,
                "does not inflate to its text");
    }
    return 0;
}
