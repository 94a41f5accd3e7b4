// Reading what POV-Ray writes while it works: its progress and, after a
// failure, the lines worth showing a user.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cupolith {

// The share of the picture done, 0 to 100, by the last "Rendered N of M
// pixels" count in the text; nothing when there is none.
std::optional<int> RenderedPercent(std::string_view text);

// The lines of a POV-Ray log worth showing a user after a failure: the
// parse or render errors, or the last lines when there is no error line.
std::string LastErrorLines(std::string_view log);

}  // namespace cupolith
