// The one loop that puts a buffer on the disk for the program's own files,
// with the fault a test can inject in place of a full disk.
#pragma once

#include <atomic>
#include <cstddef>

namespace cupolith {

// Writes every byte to fd, through short writes and interrupted calls.
// When failAfter is not negative, it is the number of bytes still allowed
// before the write fails with ENOSPC, as a full disk would. Returns 0, or
// the errno of the failed write.
int WriteAll(int fd, const char* data, std::size_t size, std::atomic<long long>& failAfter);

}  // namespace cupolith
