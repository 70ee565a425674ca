#include "NodeMesher.h"

#include "OwnedRecords.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"

#include <cmath>

namespace SupportGen {

namespace {

constexpr int Corners = 8;
constexpr double EighthTurn = 0.78539816325;
// The corners stand a little inside the radius, so that a pillar stays within the
// column it closes.
constexpr double CornerShrink = 0.98;

// Caps as strips from corner 1 inward; the bottom runs clockwise seen from above, so it
// faces down, the top counter-clockwise.
constexpr int BottomCap[6][3] = {{1, 0, 7}, {1, 7, 2}, {2, 7, 6}, {2, 6, 3}, {3, 6, 5}, {3, 5, 4}};
constexpr int TopCap[6][3] = {{1, 2, 0}, {2, 7, 0}, {2, 3, 7}, {3, 6, 7}, {3, 4, 6}, {4, 5, 6}};

} // namespace

void NodeMesher::build(const Point3d &centre, const double &radius, const double &bottom, const double &top)
{
    clear();
    const double r = CornerShrink * radius;
    m_vertices.reserve(2 * Corners);
    m_triangles.reserve(4 * Corners - 4);
    for (const double z : {bottom, top})
        for (int k = 0; k < Corners; ++k) {
            const double a = k * EighthTurn;
            m_vertices.push_back(new SlaVertex({centre.x + r * std::cos(a), centre.y + r * std::sin(a), z}));
        }
    addSides();
    addCaps();
}

void NodeMesher::addSides()
{
    for (int k = 0; k < Corners; ++k) {
        const int n = (k + 1) % Corners;
        addTriangle(k, n, Corners + k);
        addTriangle(n, Corners + n, Corners + k);
    }
}

void NodeMesher::addCaps()
{
    for (const auto &t : BottomCap)
        addTriangle(t[0], t[1], t[2]);
    for (const auto &t : TopCap)
        addTriangle(Corners + t[0], Corners + t[1], Corners + t[2]);
}

void NodeMesher::addTriangle(int a, int b, int c)
{
    m_triangles.push_back(new SlaTriangle(m_vertices[a], m_vertices[b], m_vertices[c]));
}

bool NodeMesher::isMarked() const
{
    return !m_triangles.empty() && m_triangles.front()->isMarked();
}

void NodeMesher::setMarked(bool marked)
{
    for (SlaTriangle *t : m_triangles)
        t->setMarked(marked);
}

void NodeMesher::toggleMarked()
{
    for (SlaTriangle *t : m_triangles)
        t->toggleMarked();
}

void NodeMesher::clear()
{
    deleteRecords(m_triangles);
    deleteRecords(m_vertices);
}

} // namespace SupportGen
