// Feeds arbitrary bytes to the number text of the window's fields and the
// command line's options, both ways. The first eight bytes, as a double:
// a finite one is shown as a text that reads back as that very double,
// its sign included. The whole input, as text: a number it reads shows as
// a text that reads back as the same number.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "params/field_numbers.h"

using namespace cupolith;

namespace {

void Require(bool condition, const char* what, const std::string& text) {
    if (!condition) {
        std::fprintf(stderr, "number text: %s: \"%s\"\n", what, text.c_str());
        std::abort();
    }
}

void CheckReadsBack(double value) {
    const std::string text = FormatNumber(value);
    const std::optional<double> back = ParseNumber(text);
    Require(back.has_value(), "the text of a finite number is refused", text);
    Require(std::bit_cast<std::uint64_t>(*back) == std::bit_cast<std::uint64_t>(value),
            "the text reads back as another double", text);
    // The general format's longest: a sign, 17 digits, a point, e-308.
    Require(text.size() <= 24, "the text is longer than any double needs", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        if (std::isfinite(value)) CheckReadsBack(value);
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<double> read = ParseNumber(text)) {
        Require(std::isfinite(*read), "a number read is not finite", std::string(text));
        CheckReadsBack(*read);
    }
    return 0;
}
