// The wire frame: the twenty guarded defaults and the NAME_Wire union of
// cylinders along the grid lines and spheres at the grid nodes.
#pragma once

#include <string_view>

#include "geometry/dome_shape.h"
#include "mesh/grid_counts.h"
#include "text/ordered_sink.h"

namespace cupolith {

// Segment kinds of WriteCylinder.
inline constexpr int kMeridianSegment = 0;
inline constexpr int kParallelSegment = 1;
inline constexpr int kMainDiagonalSegment = 2;
inline constexpr int kSecondaryDiagonalSegment = 3;

// The cylinder from m_Corner[a] to m_Corner[b]. Writes nothing when not
// enabled or when the ends lie within 0.00001 of each other in every
// coordinate; an end that is not finite leaves the cylinder out, counted.
// `secondary` picks the secondary identifiers of meridians and parallels.
void WriteCylinder(const CDomeShape& shape, OrderedSink& file, int a, int b, int kind, int enabled, int secondary);

// The sphere at m_Corner[corner]; nodeClass is 2 x (parallel secondary) +
// (meridian secondary). A corner that is not finite is left out, counted.
void WriteSphere(const CDomeShape& shape, OrderedSink& file, int corner, int nodeClass);

// The whole wire section for the identifier `id`: defaults, then the union,
// its cells formatted by `threads` threads (as WriteOptions). Leaves the
// last cell's corners in m_Corner.
void WriteWireSection(CDomeShape& shape, OrderedSink& file, std::string_view id, const WireGrid& grid,
                      unsigned threads = 0);

}  // namespace cupolith
