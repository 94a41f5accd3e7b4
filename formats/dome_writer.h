// The one call that writes a dome in the face format the user chose: the
// union of triangles of NAME.INC (the default, which every existing scene
// includes), the same file with the faces as a mesh2, NAME.obj, NAME.glb, or
// for printing NAME.stl and NAME.3mf.
#pragma once

#include <string_view>

#include "formats/face_format.h"
#include "formats/print_writer.h"
#include "formats/write_options.h"
#include "geometry/dome_shape.h"

namespace cupolith {

// Plans the dome's grids (mesh/grid_plan.h: GridTooLarge before any file
// is touched) and hands the plan to the format's writer from the table of
// formats, which takes its grids and its file's bound from it. Every
// format keeps the same rules: nothing written with Face and Wire both off,
// the previous file kept on any failure. The print formats take their wall
// and size from the shape's m_Thickness and m_SizeMm.
PrintReport WriteDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, FaceFormat format);

}  // namespace cupolith
