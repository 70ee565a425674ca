#pragma once

#include <vector>

class SlaVertex;
struct Point3d;

namespace SupportGen {

class SlaTriangle;

// The pillar of a scaffold node: a closed octagonal prism of 16 vertices and 28
// triangles around a vertical axis, solid as built, so the export writes it unchanged.
// It owns its vertices and triangles and shares none with a panel; its triangles carry
// no outline flags. Marking and hiding act on the pillar as a whole.
class NodeMesher
{
public:
    NodeMesher() = default;
    ~NodeMesher() { clear(); }
    NodeMesher(const NodeMesher &) = delete;
    NodeMesher &operator=(const NodeMesher &) = delete;

    // Replaces the prism by one of corner distance 0.98 x radius from the axis through
    // the centre's x and y, from bottom to top. With bottom below top every triangle
    // faces outward. Vertices: the eight bottom corners, then the eight top ones, corner
    // k at k x 45 degrees.
    void build(const Point3d &centre, const double &radius, const double &bottom, const double &top);

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    // The first triangle's mark; false without triangles.
    bool isMarked() const;
    void setMarked(bool marked);
    void toggleMarked();

    // Deletes every vertex and triangle.
    void clear();

    const std::vector<SlaVertex *> &vertices() const { return m_vertices; }
    const std::vector<SlaTriangle *> &triangles() const { return m_triangles; }

private:
    void addSides();
    void addCaps();
    void addTriangle(int a, int b, int c);

    bool m_hidden = false;
    std::vector<SlaVertex *> m_vertices;
    std::vector<SlaTriangle *> m_triangles;
};

} // namespace SupportGen
