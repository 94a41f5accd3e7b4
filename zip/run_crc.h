// The CRC-32 of a ZIP entry's bytes (the polynomial of ZIP, gzip and PNG),
// a run at a time, and the CRC of two runs joined from theirs. ISA-L's and
// zlib's where the build has them; OwnCrc and OwnJoinedCrc otherwise (the
// WebAssembly build), always built so that the tests hold them to zlib's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cupolith {

std::uint32_t RunCrc(const char* bytes, std::size_t size);
// The CRC of the bytes of `first` followed by the `secondBytes` bytes of
// `second`.
std::uint32_t JoinedCrc(std::uint32_t first, std::uint32_t second, std::uint64_t secondBytes);

std::uint32_t OwnCrc(const char* bytes, std::size_t size);
std::uint32_t OwnJoinedCrc(std::uint32_t first, std::uint32_t second, std::uint64_t secondBytes);

}  // namespace cupolith
