// Where the printable meshes go: vertices and triangles, each triangle
// turning counter-clockwise seen from outside its shell. The builders work
// in dome space; PrintFrame puts the result in the frame slicers read.
#pragma once

#include <cstdint>

#include "geometry/dome_shape.h"

namespace cupolith {

struct PrintVertex {
    std::uint32_t index;  // in the order the sink took the vertices
    Point3 position;      // in the sink's own frame
};

class MeshSink {
public:
    virtual ~MeshSink() = default;
    virtual PrintVertex Vertex(const Point3& position) = 0;
    virtual void Triangle(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) = 0;
};

// Counts what a builder would give, and forgets it.
class CountingSink : public MeshSink {
public:
    PrintVertex Vertex(const Point3& position) override { return {static_cast<std::uint32_t>(m_vertices++), position}; }
    void Triangle(const PrintVertex&, const PrintVertex&, const PrintVertex&) override { ++m_triangles; }
    std::uint64_t vertices() const { return m_vertices; }
    std::uint64_t triangles() const { return m_triangles; }

private:
    std::uint64_t m_vertices = 0;
    std::uint64_t m_triangles = 0;
};

// Millimetres, z up, the lowest node on z = 0, and the dome as the POV-Ray
// picture shows it: POV-Ray's space is left-handed and slicers' right-handed,
// so dome y is turned round (a mirror, which turns every triangle round too).
class PrintFrame : public MeshSink {
public:
    // `scale` millimetres per dome unit; `floor` the dome z put on z = 0.
    PrintFrame(MeshSink& target, double scale, double floor) : m_target(target), m_scale(scale), m_floor(floor) {}

    PrintVertex Vertex(const Point3& p) override { return m_target.Vertex(ToFrame(p)); }
    void Triangle(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) override {
        m_target.Triangle(a, c, b);
    }
    Point3 ToFrame(const Point3& p) const { return {p.x * m_scale, -(p.y * m_scale), (p.z - m_floor) * m_scale}; }

private:
    MeshSink& m_target;
    double m_scale;
    double m_floor;
};

}  // namespace cupolith
