// The forms a number may take in the window's fields and in cupolith-cli's
// options alike, both read by params/field_numbers: the tests of the window
// and of the command line run the same table.
#pragma once

#include <optional>

namespace cupolith {

struct NumberForm {
    const char* text;
    std::optional<double> value;  // none: refused
};

// Typed into Height (-5 to 5) or given to --height.
inline constexpr NumberForm kHeightForms[] = {
    {"+0.5", 0.5}, {" 3", 3.0},   {"0.25 ", 0.25}, {"\t-2", -2.0}, {".5", 0.5}, {"5.", 5.0},       {"1e-1", 0.1},
    {"-0", -0.0},  {"+1E0", 1.0}, {"0,5", {}},     {"abc", {}},    {"inf", {}}, {"--1", {}},       {"+-1", {}},
    {"", {}},      {"1 2", {}},   {"0x1p1", {}},   {"nan", {}},    {"5.5", {}}, {"+5.000001", {}},
};

struct CountForm {
    const char* text;
    std::optional<unsigned> value;  // none: refused
};

// Typed into Sides (3 to 150) or given to --sides.
inline constexpr CountForm kSidesForms[] = {
    {" 7", 7u},  {"8 ", 8u}, {"\t9\t", 9u}, {"007", 7u}, {"150", 150u}, {"+3", {}},
    {"3.0", {}}, {"-4", {}}, {"", {}},      {"1 2", {}}, {"2", {}},     {"4294967299", {}},
};

}  // namespace cupolith
