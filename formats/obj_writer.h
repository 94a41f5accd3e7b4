// NAME.obj: the dome as a Wavefront OBJ file for modelling programs. The
// faces are the object NAME_Face: each distinct grid node once as "v" (the
// apex once, the seam shared), "vt" per grid node (split at the seam, as
// OBJ allows), "vn" per vertex for smooth faces, the cells' triangles as
// "f". The wire frame is the object NAME_Wire, its grid lines as "l".
//
// The picture is POV-Ray's: POV-Ray's coordinates with z turned round, that
// is (x, z, y) of dome space, right-handed with Y up, so a twist curls the
// same way as in the POV-Ray render. The mirror turns the union's triangles
// counter-clockwise seen from outside, as OBJ's front faces are.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/write_options.h"
#include "geometry/dome_shape.h"

namespace cupolith {

// The OBJ's row of the table of formats (formats/face_format.h): its writer
// and the bound of the room NAME.obj takes, on the planned grids. Same
// rules as the union: nothing written with Face and Wire both off, the
// previous NAME.obj kept on any failure. A node that cannot be written (not
// finite, or too large for POV-Ray) is left out; the triangles and lines at
// it are counted as left out. Triangles without area and lines whose ends
// lie within 0.00001 of each other are left out without a count.
struct PrintReport;
struct GridPlan;
PrintReport WriteObjDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, const GridPlan& grids);
std::uint64_t ObjSizeBound(const CDomeShape& shape, std::string_view name, const GridPlan& grids);

// A point or direction of dome space in the OBJ frame (and glTF's).
Point3 ToObjFrame(const Point3& p);

// The shortest decimal that reads back as exactly `value`, in fixed
// notation (no exponent, which not every OBJ reader takes). Returns the end.
char* WriteExact(char* out, double value);

}  // namespace cupolith
