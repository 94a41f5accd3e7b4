// Feeds arbitrary bytes to the hand-written number text of the writers,
// each against the C library's own: the first eight bytes as a double, in
// the include files' six decimals against printf's "%f", and as a whole
// number (also cut to 32 bits), in decimal digits against std::to_chars.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "compat/whole_chars.h"
#include "text/number_format.h"

using namespace cupolith;

namespace {

void RequireSame(std::string_view ours, std::string_view theirs, const char* what) {
    if (ours == theirs) return;
    std::fprintf(stderr, "%s: \"%.*s\" where the C library writes \"%.*s\"\n", what, static_cast<int>(ours.size()),
                 ours.data(), static_cast<int>(theirs.size()), theirs.data());
    std::abort();
}

void CheckSixDecimals(double value) {
    char ours[kFixed6MaxChars];
    char theirs[kFixed6MaxChars + 1];
    const char* end = WriteFixed6(ours, value);
    const int length = std::snprintf(theirs, sizeof theirs, "%f", value);
    RequireSame({ours, static_cast<std::size_t>(end - ours)}, {theirs, static_cast<std::size_t>(length)},
                "six decimals");
}

template <class Unsigned>
void CheckWhole(Unsigned n) {
    char ours[20];
    char theirs[20];
    const char* end = whole_chars::WriteWhole(ours, n);
    const std::to_chars_result result = std::to_chars(theirs, theirs + sizeof theirs, n);
    RequireSame({ours, static_cast<std::size_t>(end - ours)}, {theirs, static_cast<std::size_t>(result.ptr - theirs)},
                "whole number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    double value = 0;
    std::uint64_t whole = 0;
    std::memcpy(&value, data, sizeof value);
    std::memcpy(&whole, data, sizeof whole);
    if (std::isfinite(value)) CheckSixDecimals(value);
    CheckWhole(whole);
    CheckWhole(static_cast<std::uint32_t>(whole));
    return 0;
}
