// A sync that fails as a disk with an I/O error does, for the seams'
// syncs (io/io_seams.h).
#pragma once

#include <cerrno>

namespace cupolith {

inline int FailingSync(int) {
    errno = EIO;
    return -1;
}

}  // namespace cupolith
