// How many threads the program's parallel work may use.
#pragma once

namespace cupolith {

// The cores this process may run on: fewer than the machine's under
// taskset or in a container limited to some of them.
unsigned UsableCores();

}  // namespace cupolith
