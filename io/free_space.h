// The room a file system has left, and the refusal of a file that may not
// fit, told before anything is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "io/file_error.h"

namespace cupolith {

// The file system has less room than the file may take; nothing was written.
class NoRoomError : public FileError {
public:
    NoRoomError(std::filesystem::path path, std::uint64_t needed, std::uint64_t available);
    std::uint64_t needed() const { return m_needed; }
    std::uint64_t available() const { return m_available; }

private:
    std::uint64_t m_needed;
    std::uint64_t m_available;
};

// The bytes this process may still write on the file system of a folder
// (root may use the blocks kept back from others); nothing when unknown.
std::optional<std::uint64_t> FreeBytesIn(const std::filesystem::path& folder);

// Throws NoRoomError naming `target` when `needed` bytes do not fit on the
// file system of the open folder `folder`; nothing when its room is unknown.
void CheckRoom(int folder, std::uint64_t needed, const std::filesystem::path& target);

// "1234 bytes", with a rounded figure after it from a megabyte on.
std::string ByteCountText(std::uint64_t bytes);

}  // namespace cupolith
