// Where the printable meshes go: vertices and triangles, each triangle
// turning counter-clockwise seen from outside its shell. The builders work
// in dome space; PrintSpace puts the result in the frame slicers read.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/dome_shape.h"

namespace cupolith {

struct PrintVertex {
    std::uint32_t index;  // in the mesh's order, from 0
    Point3 position;      // in the print frame
};

class MeshSink {
public:
    virtual ~MeshSink() = default;
    virtual PrintVertex Vertex(const Point3& position) = 0;
    virtual void Triangle(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) = 0;
};

// Millimetres, z up, the lowest node on z = 0, and the dome as the POV-Ray
// picture shows it: POV-Ray's space is left-handed and slicers' right-handed,
// so dome y is turned round (a mirror, which turns every triangle round too).
struct PrintSpace {
    double scale = 1;  // millimetres per dome unit
    double floor = 0;  // the dome z put on z = 0

    Point3 ToFrame(const Point3& p) const { return {p.x * scale, -(p.y * scale), (p.z - floor) * scale}; }
};

// A stretch of a mesh, in the mesh's order: a builder fills it on a worker
// thread, then the writing thread takes it. The vertices come numbered
// from 0 in the order of the whole mesh, in the print frame; a triangle may
// use vertices of earlier pieces.
class MeshPiece {
public:
    virtual ~MeshPiece() = default;
    virtual void Vertex(const PrintVertex& vertex) = 0;
    virtual void Triangle(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) = 0;
    // True once the piece holds as much as it should: the builder hands it
    // on and goes on in another.
    virtual bool Full() const = 0;
};

// What a format gives a parallel build: pieces to fill, and what it does
// with each full one. Both are called from one thread at a time: the
// caller's, or the build's writing thread, never two at once.
class PieceConsumer {
public:
    virtual ~PieceConsumer() = default;
    // A new empty piece; asked for a few per thread, before the build.
    virtual std::unique_ptr<MeshPiece> MakePiece() = 0;
    // Every piece of the mesh, in the mesh's order; Take leaves the piece
    // empty, to be filled again.
    virtual void Take(MeshPiece& piece) = 0;
};

}  // namespace cupolith
