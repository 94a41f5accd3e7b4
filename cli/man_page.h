// The manual page cupolith-cli(1), made from the option table at build time.
#pragma once

#include <string>

namespace cupolith {

// roff with the man macros.
std::string ManPage();

}  // namespace cupolith
