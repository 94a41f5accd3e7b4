// NAME.3mf: the dome as a 3D Manufacturing Format package for slicers: the
// solid as the object NAME_Face and the lattice as the object NAME_Wire (as
// Face and Wire ask), each with one build item, in millimetres.
//
// The package is written here, streamed through a ZIP writer of the
// program's own (zip/zip_stream.h), not through lib3mf: lib3mf keeps the
// whole model in memory and writes only to a seekable path of its own, and
// no Debian library streams 3MF. 3MF lists a mesh's vertices before its
// triangles while the builders give them mixed: the vertices go straight
// into the file, the triangles deflated into the same file further on,
// moved down after the vertices once those are done (the room between
// collapsed out where the file system can, else copied over). The XML is
// formatted and deflated in runs on helper threads; the bytes never depend
// on their number.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/print_writer.h"
#include "formats/write_options.h"
#include "geometry/dome_shape.h"

namespace cupolith {

// The 3MF's row of the table of formats (formats/face_format.h): its writer,
// the wall and size from the shape's m_Thickness and m_SizeMm, and the
// bound of the room NAME.3mf takes, the triangles' second copy included,
// on the planned grids. Same rules as the STL's.
PrintReport Write3mfDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, const GridPlan& grids);
std::uint64_t ThreeMfSizeBound(const CDomeShape& shape, std::string_view name, const GridPlan& grids);

// The most room a package of meshes with these many vertices and triangles
// in all takes, for an identifier of `idBytes` bytes: the file, and the
// triangles' second copy while they are copied down on a file system that
// cannot collapse a file. Saturates instead of wrapping.
struct ThreeMfRoom {
    std::uint64_t package = 0;
    std::uint64_t scratch = 0;
};
ThreeMfRoom ThreeMfRoomBound(std::uint64_t vertices, std::uint64_t triangles, std::uint64_t idBytes);

}  // namespace cupolith
