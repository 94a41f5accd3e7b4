// An independent reading of a binary STL file and the checks a printable
// solid must pass, written apart from the builders: every edge used by
// exactly two triangles, running it in opposite directions, and the volume
// the triangles enclose. Corners are told apart by their exact bits, as a
// slicer welds them.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace cupolith {

using StlPoint = std::array<float, 3>;
using StlTriangle = std::array<StlPoint, 3>;

struct StlFile {
    std::string header;
    std::uint32_t stated = 0;  // the count in the header
    std::vector<StlPoint> normals;
    std::vector<StlTriangle> triangles;
};

inline std::uint32_t ReadLe32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Throws when the size does not match the stated count.
inline StlFile ReadStl(const std::filesystem::path& path) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 84) throw std::runtime_error("shorter than an STL header");
    StlFile file;
    file.header = bytes.substr(0, 80);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    file.stated = ReadLe32(data + 80);
    if (bytes.size() != 84 + 50 * std::uint64_t{file.stated})
        throw std::runtime_error("the size is not 84 + 50 x the stated count");
    for (std::uint32_t t = 0; t < file.stated; ++t) {
        const unsigned char* record = data + 84 + 50 * std::size_t{t};
        auto point = [&](int k) {
            StlPoint p;
            for (int c = 0; c < 3; ++c) p[c] = std::bit_cast<float>(ReadLe32(record + 12 * k + 4 * c));
            return p;
        };
        file.normals.push_back(point(0));
        file.triangles.push_back({point(1), point(2), point(3)});
    }
    return file;
}

struct ClosedCheck {
    std::size_t corners = 0;     // distinct corners
    std::size_t edges = 0;       // distinct undirected edges
    std::size_t badEdges = 0;    // not exactly once each way
    std::size_t degenerate = 0;  // triangles with a corner twice
    double volume = 0;           // enclosed, by the divergence theorem
    bool Closed() const { return badEdges == 0 && degenerate == 0 && edges > 0; }
};

using CornerIndices = std::array<std::size_t, 3>;

// By the corners' numbers: each triangle's three corners and their places.
inline ClosedCheck CheckClosedIndexed(const std::vector<CornerIndices>& triangles,
                                      const std::vector<StlPoint>& places) {
    ClosedCheck check;
    std::map<std::pair<std::size_t, std::size_t>, int> directed;
    for (const CornerIndices& id : triangles) {
        if (id[0] == id[1] || id[1] == id[2] || id[0] == id[2]) {
            ++check.degenerate;
            continue;
        }
        for (int k = 0; k < 3; ++k) ++directed[{id[k], id[(k + 1) % 3]}];
        const StlPoint& a = places[id[0]];
        const StlPoint& b = places[id[1]];
        const StlPoint& c = places[id[2]];
        const double ax = a[0], ay = a[1], az = a[2], bx = b[0], by = b[1], bz = b[2], cx = c[0], cy = c[1], cz = c[2];
        check.volume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6;
    }
    check.corners = places.size();
    for (const auto& [edge, uses] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        const int backUses = back == directed.end() ? 0 : back->second;
        if (edge.first < edge.second || backUses == 0) ++check.edges;
        if (uses != 1 || backUses != 1) ++check.badEdges;
    }
    return check;
}

// By the corners' bits, as a slicer welds an STL file: triangles first ..
// first + count - 1.
inline ClosedCheck CheckClosed(const std::vector<StlTriangle>& triangles, std::size_t first = 0,
                               std::size_t count = SIZE_MAX) {
    std::map<StlPoint, std::size_t> index;
    std::vector<StlPoint> places;
    std::vector<CornerIndices> indexed;
    const std::size_t end = count == SIZE_MAX ? triangles.size() : first + count;
    for (std::size_t t = first; t < end; ++t) {
        CornerIndices id;
        for (int k = 0; k < 3; ++k) {
            const auto [at, added] = index.emplace(triangles[t][k], places.size());
            if (added) places.push_back(triangles[t][k]);
            id[k] = at->second;
        }
        indexed.push_back(id);
    }
    return CheckClosedIndexed(indexed, places);
}

}  // namespace cupolith
