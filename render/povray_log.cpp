/*
 * Picks out of POV-Ray's output what a caller can show: the latest progress percentage, and the
 * lines that explain a failure. Progress is searched from the end of the text backwards, errors
 * from the start of the log.
 */
#include "render/povray_log.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace cupolith {

namespace {

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // The extra round at i == size closes a last line that has no line end. "\r\n" yields an
        // empty piece between its two characters, which the length test drops.
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            if (i > start) {
                lines.push_back(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return lines;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// POV-Ray's error lines: "... Parse Error: ...", "Fatal error in parser:
// ...", "... error: ...". Its banner lists its streams ("Fatal Stream to
// console") and is no error.
bool IsErrorLine(std::string_view line) {
    for (std::string_view mark : {"Error:", "error:", "Fatal error"}) {
        if (line.find(mark) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

std::string Join(const std::vector<std::string_view>& lines, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        if (!text.empty()) {
            text += '\n';
        }
        text += lines[i];
    }
    return text;
}

// The number at the start of text, and the rest after it.
std::optional<std::uint64_t> LeadingCount(std::string_view& text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // On failure, a missing digit or a number beyond 64 bits, `text` is left as it was.
    if (error != std::errc{}) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

}  // namespace

std::optional<int> RenderedPercent(std::string_view text) {
    // "Rendered 1024 of 76800 pixels (1%)", many to a line, \r between them.
    constexpr std::string_view kRendered = "Rendered ";
    // Falls back to an earlier count when the last one is incomplete, as in a log read while it is
    // being written: "Rendered 10" has no " of " yet. The test for 0 matters because at - 1 would
    // wrap round to npos and start the search again from the end, forever.
    for (std::size_t at = text.rfind(kRendered); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : text.rfind(kRendered, at - 1)) {
        std::string_view rest = text.substr(at + kRendered.size());
        const auto done = LeadingCount(rest);
        if (!done || !rest.starts_with(" of ")) {
            continue;
        }
        rest.remove_prefix(4);
        const auto total = LeadingCount(rest);
        if (!total || *total == 0 || !rest.starts_with(" pixels")) {
            continue;
        }
        // 1024 of 76800 is 1.33 percent and gives 1. The min keeps the result from going above
        // 100.
        return static_cast<int>(100.0 * static_cast<double>(std::min(*done, *total)) / static_cast<double>(*total));
    }
    return std::nullopt;
}

std::string LastErrorLines(std::string_view log) {
    std::vector<std::string_view> lines;
    for (std::string_view line : SplitLines(log)) {
        // Blank and progress lines are dropped first, so that they do not use up the few lines
        // shown.
        if (!IsBlank(line) && line.rfind("Rendered ", 0) != 0) {
            lines.push_back(line);
        }
    }
    constexpr std::size_t kMostLines = 8;
    const auto first = std::find_if(lines.begin(), lines.end(), IsErrorLine);
    if (first != lines.end()) {
        const auto from = static_cast<std::size_t>(first - lines.begin());
        return Join(lines, from, std::min(lines.size(), from + kMostLines));
    }
    // Without an error line the last 4 are taken: with 10 lines, `from` is 6.
    const std::size_t from = lines.size() > kMostLines / 2 ? lines.size() - kMostLines / 2 : 0;
    return Join(lines, from, lines.size());
}

}  // namespace cupolith
