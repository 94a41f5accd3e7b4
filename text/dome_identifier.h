// The dome's name as the files use it: in the file name, the header line
// and the names of the declarations.
#pragma once

#include <string>
#include <string_view>

namespace cupolith {

// Replaces every blank by an underscore, in place.
void ReplaceSpaces(std::string& name);

// The identifier for the file name, the header and the declarations: every
// character but an ASCII letter, digit or underscore becomes one underscore,
// a leading digit gets an underscore in front, and an empty name is "Dome".
std::string DomeIdentifier(std::string_view name);

}  // namespace cupolith
