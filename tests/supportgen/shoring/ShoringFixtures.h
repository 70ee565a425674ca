#pragma once

#include "ColumnFixtures.h"
#include "OutlineNode.h"
#include "ShelledMesh.h"
#include "StlVertex.h"
#include "SupportFacet.h"

#include <map>
#include <memory>
#include <tuple>
#include <vector>

// What the shoring tests share: an overhang jutting out from a wall, made of open sheets,
// and wall chains laid by hand.

// One stretch of the shelf along x: the underside at the shelf's height reaches `depth`
// out from the wall (towards -y), and the wall drops `wallHeight` below it (the object
// behind it lies towards +y; a negative height makes a wall that climbs).
struct ShelfStrip
{
    double x0, x1, depth, wallHeight;
};

// Strips side by side along x, each an underside of two triangles (surface 1) and a wall
// of two plain triangles below the edge they share, the top edge, which runs along y = 0.
// The wall chain follows the top edges from the first strip's start to the last's end.
class Shelf
{
public:
    explicit Shelf(const std::vector<ShelfStrip> &strips, double height = 10)
    {
        MeshShape shape;
        for (const ShelfStrip &s : strips) {
            const int a = corner(shape, {s.x0, 0, height}), b = corner(shape, {s.x1, 0, height});
            const int c = corner(shape, {s.x1, -s.depth, height}), d = corner(shape, {s.x0, -s.depth, height});
            const int e = corner(shape, {s.x1, 0, height - s.wallHeight});
            const int f = corner(shape, {s.x0, 0, height - s.wallHeight});
            shape.faces.push_back({a, b, c});
            shape.faces.push_back({a, c, d});
            shape.faces.push_back({b, a, f});
            shape.faces.push_back({b, f, e});
        }
        mesh = std::make_unique<ShelledMesh>(shape, false);
        for (std::size_t s = 0; s < strips.size(); ++s) {
            mesh->triangle(int(4 * s))->setSurfaceNumber(1);
            mesh->triangle(int(4 * s + 1))->setSurfaceNumber(1);
        }
        layChain();
    }
    // The top edge of strip s: the edge its underside and wall share.
    StlEdge *topEdge(std::size_t s) const { return mesh->triangle(int(4 * s))->edge(0); }
    // The bottom edge of strip s's wall, with no surface beside it.
    StlEdge *wallFoot(std::size_t s) const { return mesh->triangle(int(4 * s + 3))->edge(1); }
    const std::vector<SupportGen::OutlineNode *> *chains() const { return &m_chains; }

    std::unique_ptr<ShelledMesh> mesh;

private:
    int corner(MeshShape &shape, const Point3d &p)
    {
        const auto key = std::make_tuple(p.x, p.y, p.z);
        const auto found = m_corners.find(key);
        if (found != m_corners.end())
            return found->second;
        shape.positions.push_back(p);
        return m_corners[key] = int(shape.positions.size()) - 1;
    }

    void layChain()
    {
        const std::size_t strips = mesh->triangleCount() / 4;
        for (std::size_t s = 0; s <= strips; ++s) {
            StlTriangle *underside = mesh->triangle(int(4 * std::min(s, strips - 1)));
            StlVertex *at = s < strips ? underside->vertex(0) : underside->vertex(1);
            m_nodes.push_back(std::make_unique<SupportGen::OutlineNode>(
                SupportGen::OutlineNode{at, s < strips ? topEdge(s) : nullptr, nullptr}));
            if (s > 0)
                m_nodes[s - 1]->next = m_nodes[s].get();
        }
        m_chains.push_back(m_nodes.front().get());
    }

    std::map<std::tuple<double, double, double>, int> m_corners;
    std::vector<std::unique_ptr<SupportGen::OutlineNode>> m_nodes;
    std::vector<SupportGen::OutlineNode *> m_chains;
};

// A chain through the points, with vertices of its own and no outline edges.
class HandChain
{
public:
    explicit HandChain(const std::vector<Point3d> &points)
    {
        for (const Point3d &p : points) {
            m_vertices.push_back(std::make_unique<StlVertex>(p));
            m_nodes.push_back(std::make_unique<SupportGen::OutlineNode>(
                SupportGen::OutlineNode{m_vertices.back().get(), nullptr, nullptr}));
            if (m_nodes.size() > 1)
                m_nodes[m_nodes.size() - 2]->next = m_nodes.back().get();
        }
    }
    const SupportGen::OutlineNode *head() const { return m_nodes.front().get(); }

private:
    std::vector<std::unique_ptr<StlVertex>> m_vertices;
    std::vector<std::unique_ptr<SupportGen::OutlineNode>> m_nodes;
};

// The volume the facets enclose (a sum of signed tetrahedra from the origin), read before
// the blocks are handed on.
inline double enclosedVolume(const std::vector<SupportFacet *> &facets)
{
    double volume = 0;
    for (const SupportFacet *f : facets) {
        const Point3d a(f->corners[0][0], f->corners[0][1], f->corners[0][2]);
        const Point3d b(f->corners[1][0], f->corners[1][1], f->corners[1][2]);
        const Point3d c(f->corners[2][0], f->corners[2][1], f->corners[2][2]);
        volume += a.dot(b.cross(c)) / 6;
    }
    return volume;
}
