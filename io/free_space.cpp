/*
 * Asks statvfs how many bytes a file system can still take and turns a shortage into a
 * NoRoomError. FreeBytesIn and CheckRoom share one count of free bytes, so both judge room alike.
 * A failed query gives an empty result from the one and lets the other pass.
 */
#include "io/free_space.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>

namespace cupolith {

namespace {

std::uint64_t Available(const struct statvfs& disk) {
    const std::uint64_t blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    // The block counts are in units of f_frsize, not f_bsize.
    return blocks * disk.f_frsize;
}

}  // namespace

NoRoomError::NoRoomError(std::filesystem::path path, std::uint64_t needed, std::uint64_t available)
    : FileError(std::move(path), "it may take up to " + ByteCountText(needed) + " and its file system has " +
                                     ByteCountText(available) + " free"),
      m_needed(needed),
      m_available(available) {}

std::optional<std::uint64_t> FreeBytesIn(const std::filesystem::path& folder) {
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0) return std::nullopt;
    return Available(disk);
}

void CheckRoom(int folder, std::uint64_t needed, const std::filesystem::path& target) {
    if (needed == 0) return;
    struct statvfs disk {};
    if (::fstatvfs(folder, &disk) == 0 && needed > Available(disk)) throw NoRoomError(target, needed, Available(disk));
}

std::string ByteCountText(std::uint64_t bytes) {
    std::string text = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static constexpr const char* kUnits[] = {"MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1'000'000) return text;
    double value = static_cast<double>(bytes) / 1e6;
    std::size_t unit = 0;
    // 2'500'000'000 bytes start as 2500.0 MB and become 2.5 GB. The largest 64-bit count ends at
    // about 18.4 EB.
    while (value >= 1000 && unit + 1 < std::size(kUnits)) {
        value /= 1000;
        ++unit;
    }
    char rounded[32];
    std::snprintf(rounded, sizeof rounded, " (%.1f %s)", value, kUnits[unit]);
    return text + rounded;
}

}  // namespace cupolith
