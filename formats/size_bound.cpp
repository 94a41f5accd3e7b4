#include "formats/size_bound.h"

#include <algorithm>

#include "mesh/grid_plan.h"

namespace cupolith {

std::uint64_t DiskSpaceBound(const CDomeShape& shape, std::string_view name, FaceFormat format) {
    return DiskSpaceBound(shape, name, format, PlanGrids(shape));
}

std::uint64_t DiskSpaceBound(const CDomeShape& shape, std::string_view name, FaceFormat format, const GridPlan& grids) {
    if (grids.empty()) return 0;
    return FaceFormatOf(format).bound(shape, name, grids);
}

std::uint64_t PngBound(int width, int height) {
    const std::uint64_t row = 1 + 8 * static_cast<std::uint64_t>(std::max(width, 0));
    const std::uint64_t raw = row * static_cast<std::uint64_t>(std::max(height, 0));
    // Stored deflate blocks of at most 65535 bytes, 5 bytes each, and the
    // chunks around them.
    return raw + 5 * (raw / 65535 + 1) + 4096;
}

}  // namespace cupolith
