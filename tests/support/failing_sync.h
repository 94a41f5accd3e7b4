// A sync that fails as a disk with an I/O error does, for AtomicFile's
// injected sync.
#pragma once

#include <cerrno>

namespace cupolith {

inline int FailingSync(int) {
    errno = EIO;
    return -1;
}

}  // namespace cupolith
