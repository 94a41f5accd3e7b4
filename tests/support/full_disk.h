// A disk that fills up after so many more bytes, for as long as the scope
// a test makes of it lives: `const ScopedIoSeams full(FullDiskAfter(n));`.
#pragma once

#include "io/io_seams.h"

namespace cupolith {

inline IoSeams FullDiskAfter(long long bytes) {
    IoSeams seams;
    seams.failAfterBytes = bytes;
    return seams;
}

}  // namespace cupolith
