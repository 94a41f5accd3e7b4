// NAME.INC with the face section as one POV-Ray mesh2 instead of a union of
// triangles: each grid node written once, with texture coordinates and, for
// smooth faces, a unit normal. The declarations keep their names (NAME_Face,
// FaceMaterial, NAME_Wire), so a scene switches format without a change; a
// mesh2 is also shared, not copied, by every object that uses it.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/write_options.h"
#include "geometry/dome_shape.h"

namespace cupolith {

// The mesh2's row of the table of formats (formats/face_format.h): its
// writer and the bound of the room NAME.INC takes, on the planned grids.
// As the union: same header, default material and wire union, same errors,
// and the previous file kept on any failure. The face count in the report
// leaves out the triangles without area, which POV-Ray would drop.
struct PrintReport;
struct GridPlan;
PrintReport WriteMesh2Dome(CDomeShape& shape, std::string_view name, const WriteOptions& options,
                           const GridPlan& grids);
std::uint64_t Mesh2SizeBound(const CDomeShape& shape, std::string_view name, const GridPlan& grids);

// A number as "%lf" rounds it, without the characters that add nothing
// (trailing zeros, a bare point, the zero before the point): POV-Ray reads
// the same value from fewer bytes. Returns the end; no terminating zero.
// Needs room for kFixed6MaxChars at `out`, and may write past the end it
// returns within that room (at most 17 bytes from `out` in all).
char* WriteShort6(char* out, double value);

// The value POV-Ray reads back from the six decimals written for `value`.
double AsWritten6(double value);

}  // namespace cupolith
