// zlib's inflate, an independent reader of raw deflate, for the tests of
// the program's own deflate runs.
#pragma once

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace cupolith {

// The bytes a complete raw deflate stream inflates to; throws unless the
// stream is whole and ends with its final block.
inline std::string Inflated(std::string_view deflated) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) throw std::runtime_error("inflateInit2");
    std::string out;
    char buffer[1 << 16];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    int result = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (result == Z_OK);
    inflateEnd(&z);
    if (result != Z_STREAM_END) throw std::runtime_error("not a complete deflate stream");
    return out;
}

// zlib's CRC-32 of `bytes`.
inline std::uint32_t Crc32(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Deflate's final block, empty, fixed codes: what ends a stream of runs.
inline constexpr std::string_view kFinalBlock{"\x03\x00", 2};

}  // namespace cupolith
