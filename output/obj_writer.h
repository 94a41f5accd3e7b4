// NAME.obj: the dome as a Wavefront OBJ file for modelling programs. Grid
// nodes as "v" (each once, the seam's second copy kept apart so that the
// texture does not wrap), "vt" per node, "vn" per node for smooth faces,
// the cells' triangles as "f" in the group NAME_Face and, with the wire
// frame on, its grid lines as "l" in the group NAME_Wire.
//
// OBJ tools expect Y up in a right-handed frame: dome space (z up) turns by
// a quarter turn about x, (x, y, z) -> (x, z, -y), a rotation and not a
// mirror, so a twist keeps its sense. The triangles turn counter-clockwise
// seen from outside the dome, as OBJ's front faces do.
#pragma once

#include <string_view>

#include "geometry/dome_shape.h"
#include "output/write_options.h"

namespace cupolith {

// Same rules as WriteIncludeFile: nothing written with Face and Wire both
// off, GridTooLarge before any file is touched, the previous NAME.obj kept
// on any failure, and an element with a coordinate that is not finite left
// out and counted. Triangles without area and lines whose ends lie within
// 0.00001 of each other are left out without a count.
WriteReport WriteObjFile(CDomeShape& shape, std::string_view name, const WriteOptions& options = {});

// A point or direction of dome space in the OBJ frame.
Point3 ToObjFrame(const Point3& p);

// The shortest decimal that reads back as exactly `value`, in fixed
// notation (no exponent, which not every OBJ reader takes). Returns the end.
char* WriteExact(char* out, double value);

}  // namespace cupolith
