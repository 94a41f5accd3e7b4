// Helpers of the include file tests: a private temporary folder per test,
// whole-file reads, lines split exactly at "\n", and the default dome.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/include_writer.h"
#include "geometry/dome_shape.h"
#include "io/memory_sink.h"
#include "tests/support/temp_folder.h"
#include "text/dome_identifier.h"
#include "text/ordered_sink.h"

namespace cupolith {

// The lines without their "\n"; a final piece after the last "\n" is kept
// as a line of its own only when it is not empty.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines strictly between the line `opening` and the next line that
// equals `closing` (or the end).
inline std::vector<std::string> LinesBetween(const std::vector<std::string>& lines, std::string_view opening,
                                             std::string_view closing) {
    auto begin = std::find(lines.begin(), lines.end(), opening);
    if (begin == lines.end()) return {};
    ++begin;
    auto end = std::find(begin, lines.end(), closing);
    return {begin, end};
}

inline std::size_t CountStartingWith(const std::vector<std::string>& lines, std::string_view prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

inline std::size_t CountContaining(const std::vector<std::string>& lines, std::string_view part) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// Writes the shape as `name` into `folder` and returns the file's text.
inline std::string WriteAndRead(CDomeShape& shape, const TempFolder& folder, std::string_view name = "") {
    WriteOptions options;
    options.folder = folder.path();
    const WriteReport report = WriteIncludeFile(shape, name, options);
    return ReadFile(report.path);
}

// Sets the four wire factors and keeps the totals in step, as the window does.
inline void SetGrid(CDomeShape& shape, std::uint32_t sides, std::uint32_t mainMeridian, std::uint32_t secondaryMeridian,
                    std::uint32_t mainParallel, std::uint32_t secondaryParallel) {
    shape.m_Sides = sides;
    shape.m_MainMeridian = mainMeridian;
    shape.m_SecondaryMeridian = secondaryMeridian;
    shape.m_MainParallel = mainParallel;
    shape.m_SecondaryParallel = secondaryParallel;
    shape.m_Meridian = mainMeridian * (secondaryMeridian + 1);
    shape.m_Parallel = mainParallel * (secondaryParallel + 1);
}

// What a writer function puts into a sink, with the sink's counts.
struct Captured {
    std::string text;
    std::uint64_t elements;
    std::uint64_t leftOut;
};

template <typename Write>
Captured Capture(Write&& write) {
    MemorySink memory;
    OrderedSink sink(memory, {}, 0);
    write(sink);
    return {memory.Take(), sink.elements(), sink.leftOut()};
}

}  // namespace cupolith
