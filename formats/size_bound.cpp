#include "formats/size_bound.h"

#include <algorithm>

namespace cupolith {

std::uint64_t DiskSpaceBound(const CDomeShape& shape, std::string_view name, FaceFormat format) {
    if (shape.m_Wire == 0 && shape.m_Face == 0) return 0;
    return FaceFormatOf(format).bound(shape, name);
}

std::uint64_t PngBound(int width, int height) {
    const std::uint64_t row = 1 + 8 * static_cast<std::uint64_t>(std::max(width, 0));
    const std::uint64_t raw = row * static_cast<std::uint64_t>(std::max(height, 0));
    // Stored deflate blocks of at most 65535 bytes, 5 bytes each, and the
    // chunks around them.
    return raw + 5 * (raw / 65535 + 1) + 4096;
}

}  // namespace cupolith
