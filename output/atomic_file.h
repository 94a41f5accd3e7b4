// A file that replaces its target only when it is complete: the bytes go to
// a temporary file in the same folder, renamed over the target on Commit().
// Until then the previous target is untouched; a failure or an early
// destruction removes the temporary file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace cupolith {

class AtomicFile {
public:
    // Creates the temporary file; throws FileError naming the target.
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Buffered; throws FileError (disk full, I/O error).
    void Write(std::string_view bytes);
    void Write(const char* data, std::size_t size) { Write(std::string_view(data, size)); }

    // Flushes, syncs and renames over the target; throws FileError.
    void Commit();

    const std::filesystem::path& target() const { return m_target; }

    // Tests make a write fail after this many more bytes reach the disk,
    // as a full disk would; negative (the default) never fails.
    static void InjectFailureAfter(long long bytes);

private:
    void Flush();
    [[noreturn]] void Fail(int error);
    void Discard() noexcept;

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    int m_fd = -1;
    char* m_buffer = nullptr;
    std::size_t m_used = 0;
};

}  // namespace cupolith
