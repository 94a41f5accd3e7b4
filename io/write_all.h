// The one loop that puts a buffer on the disk for the program's own files,
// with the fault a test can inject in place of a full disk, and the buffer
// in front of it that the replaced file uses.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace cupolith {

// Writes every byte to fd, through short writes and interrupted calls.
// When failAfter is not negative, it is the number of bytes still allowed
// before the write fails with ENOSPC, as a full disk would. Returns 0, or
// the errno of the failed write.
int WriteAll(int fd, const char* data, std::size_t size, std::atomic<long long>& failAfter);
// The same at `offset`, leaving the file's own offset where it is.
int WriteAllAt(int fd, const char* data, std::size_t size, std::uint64_t offset, std::atomic<long long>& failAfter);

// Bytes gathered in memory and handed to WriteAll a buffer at a time.
class WriteBuffer {
public:
    WriteBuffer(std::size_t capacity, std::atomic<long long>& failAfter)
        : m_data(new char[capacity]), m_capacity(capacity), m_failAfter(failAfter) {}

    // Both return 0 or the errno of the write that failed.
    int Append(int fd, std::string_view bytes);
    int Flush(int fd);

    // Its memory, to copy through once flushed (AtomicFile::TakeAhead).
    char* data() { return m_data.get(); }
    std::size_t capacity() const { return m_capacity; }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity;
    std::size_t m_used = 0;
    std::atomic<long long>& m_failAfter;
};

}  // namespace cupolith
