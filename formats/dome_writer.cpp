/*
 * Plans the grids once and hands that plan to the chosen format's writer; an empty plan calls no
 * writer.
 */
#include "formats/dome_writer.h"

#include "mesh/grid_plan.h"

namespace cupolith {

PrintReport WriteDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, FaceFormat format) {
    const GridPlan grids = PlanGrids(shape);
    if (grids.empty()) return {};
    return FaceFormatOf(format).write(shape, name, options, grids);
}

}  // namespace cupolith
