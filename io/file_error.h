// A file that could not be created, written or replaced, with the file's
// path and the system's reason in the message.
#pragma once

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace cupolith {

class FileError : public std::runtime_error {
public:
    FileError(std::filesystem::path path, std::string reason)
        : std::runtime_error("Cannot write \"" + path.string() + "\": " + reason),
          m_path(std::move(path)),
          m_reason(std::move(reason)) {}
    FileError(std::string verb, std::filesystem::path path, std::string reason)
        : std::runtime_error("Cannot " + verb + " \"" + path.string() + "\": " + reason),
          m_path(std::move(path)),
          m_reason(std::move(reason)) {}

    const std::filesystem::path& path() const { return m_path; }
    const std::string& reason() const { return m_reason; }

private:
    std::filesystem::path m_path;
    std::string m_reason;
};

// The system's words for an errno value, as a FileError's reason.
inline std::string ErrnoReason(int error) { return std::strerror(error); }

}  // namespace cupolith
