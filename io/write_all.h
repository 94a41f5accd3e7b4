// The one loop that puts a buffer on the disk for the program's own files,
// with the full disk a test can put in its place (io_seams.h), and the
// buffer in front of it that the replaced file uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace cupolith {

// Writes every byte to fd, through short writes and interrupted calls.
// Returns 0, or the errno of the failed write (ENOSPC too when the seams
// in force say the disk is full).
int WriteAll(int fd, const char* data, std::size_t size);
// The same at `offset`, leaving the file's own offset where it is.
int WriteAllAt(int fd, const char* data, std::size_t size, std::uint64_t offset);
// Reads exactly `size` bytes at `offset`: 0, EIO where the file ends
// first, or the errno of the failed read.
int ReadAllAt(int fd, char* data, std::size_t size, std::uint64_t offset);

// Bytes gathered in memory and handed to WriteAll a buffer at a time.
class WriteBuffer {
public:
    explicit WriteBuffer(std::size_t capacity) : m_data(new char[capacity]), m_capacity(capacity) {}

    // Both return 0 or the errno of the write that failed.
    int Append(int fd, std::string_view bytes);
    int Flush(int fd);

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity;
    std::size_t m_used = 0;
};

}  // namespace cupolith
