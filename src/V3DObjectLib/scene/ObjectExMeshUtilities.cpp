#include "ObjectEx.h"

#include "HoleLoop.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>

// Small operations on an object's mesh for the commands, the object table and the repair
// panels: holes filled where the user picks them or where the diagnostics flagged them,
// the points of a new triangle, the border vertices that editing tools highlight, shell
// visibility and marks, and a window query through a copy's transform.

// --- hole filling ------------------------------------------------------------------------

int ObjectEx::fillFlaggedHoles(std::vector<StlTriangle *> *newTriangles, std::vector<StlShell *> *newShells,
                               std::vector<StlShell *> *removedShells)
{
    if (!isHolesChecked())
        checkBadContours();
    m_holeFillResult.clear();
    return StlObject::fillFlaggedHoles(&m_holeFillResult, newTriangles, newShells, removedShells);
}

HoleLoop *ObjectEx::holeAtPick(ObjectView &view, const QPoint &mouse)
{
    const int index = pickHoleEdge(view, mouse);
    if (index < 0 || index >= static_cast<int>(m_holes.size()))
        return nullptr;
    return m_holes[static_cast<std::size_t>(index)];
}

void ObjectEx::finishPickedFill()
{
    // The fill soft-deleted what it replaced; those records leave the array.
    compactTriangles();
    setHolesChecked(false);
    setBadEdgesChecked(false);
    setModified(true);
}

int ObjectEx::fillHoleAtPick(ObjectView &view, const QPoint &mouse, std::vector<StlTriangle *> *newTriangles,
                             std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells)
{
    HoleLoop *hole = holeAtPick(view, mouse);
    if (!hole)
        return 0;
    m_holeFillResult.clear();
    m_holeFillResult.push_back(nullptr);
    // The fill takes the loop out of the hole list and destroys it.
    fillHoleLoop(hole, &m_holeFillResult, newTriangles, newShells, removedShells);
    flagShellsWithBadEdges();
    finishPickedFill();
    return 1;
}

int ObjectEx::fillHoleAtPick2(ObjectView &view, const QPoint &mouse, std::vector<StlTriangle *> *newTriangles,
                              std::vector<StlTriangle *> *removedTriangles, std::vector<StlShell *> *newShells,
                              std::vector<StlShell *> *removedShells)
{
    if (m_holes.empty())
        checkBadContours();
    HoleLoop *hole = holeAtPick(view, mouse);
    if (!hole)
        return 0;
    m_holeFillResult.clear();
    m_holeFillResult.push_back(nullptr);
    fillHole(hole, &m_holeFillResult, newTriangles, removedTriangles, newShells, removedShells);
    finishPickedFill();
    return 1;
}

// --- picked and highlighted points --------------------------------------------------------

bool ObjectEx::addPickedPoint(bool force, std::vector<StlVertex *> &points)
{
    if (!m_hoverPoint)
        return m_pickedPointCount > 0;
    if (!force && m_pickedPointCount == 0)
        return false;
    StlVertex *picked = m_hoverPoint;
    m_hoverPoint = nullptr;
    StlVertex **held = m_pickedPoints + m_pickedPointCount;
    if (std::find(m_pickedPoints, held, picked) == held)
        m_pickedPoints[m_pickedPointCount++] = picked;
    if (m_pickedPointCount == 3) {
        points.insert(points.end(), m_pickedPoints, m_pickedPoints + 3);
        m_pickedPointCount = 0;
    }
    return true;
}

void ObjectEx::collectBorderVertices()
{
    ObjectEx &actual = *actualObject();
    std::vector<StlVertex *> &points = actual.m_highlightPoints;
    points.clear();
    actual.collectBorderEdges();
    // The low flag bits mark a vertex listed already, and are cleared again at the end.
    for (const StlEdge *e : actual.borderEdges())
        for (int k = 0; k < 2; ++k) {
            StlVertex *v = e->vertex(k);
            if (v && (v->flags() & 3) == 0) {
                points.push_back(v);
                v->setFlags(1);
            }
        }
    for (StlVertex *v : points)
        v->setFlags(0);
}

// --- shells ---------------------------------------------------------------------------------

void ObjectEx::setVisible(bool visible, bool alsoShells)
{
    m_visible = visible;
    if (alsoShells)
        for (StlShell *shell : m_shells)
            shell->setVisible(visible);
}

int ObjectEx::showAllShells()
{
    for (StlShell *shell : shells())
        if (!shell->isVisible())
            shell->setVisible(true);
    return 0;
}

int ObjectEx::shellCount() const { return static_cast<int>(shells().size()); }

bool ObjectEx::allShellsMarked() const
{
    const std::deque<StlShell *> &list = actualObject()->m_shells;
    return !list.empty() && std::all_of(list.begin(), list.end(), [](const StlShell *s) { return s->allMarked(); });
}

bool ObjectEx::collectShellsByMark(std::vector<StlShell *> &shellsOut, std::vector<StlTriangle *> &trianglesOut)
{
    if (allShellsMarked())
        return true;
    for (StlShell *shell : actualObject()->m_shells) {
        if (shell->allMarked()) {
            shellsOut.push_back(shell);
            continue;
        }
        for (const StlShell::TriangleList *list : {&shell->triangles(), &shell->invertedTriangles()})
            for (StlTriangle *t : *list)
                if (!t->isDeleted())
                    trianglesOut.push_back(t);
    }
    return false;
}

// --- the mesh as a whole ----------------------------------------------------------------------

void ObjectEx::clearMesh()
{
    // Edges and shells go too: left behind they would point at the freed records. So do
    // the vertex lists the tools keep.
    StlObject::clearMesh();
    m_liveTriangles = 0;
    clearPickedPoint();
    m_pickedPoints[0] = m_pickedPoints[1] = m_pickedPoints[2] = nullptr;
    m_highlightPoints.clear();
    m_borderPolylines.clear();
    m_holeFillResult.clear();
}

bool ObjectEx::intersectBox(const Point3d corners[4], const Point3d &direction) const
{
    if (!m_isVirtual)
        return octreeWindowQuery(corners, direction);
    Matrix4d inverse;
    if (!m_sourceObject || !inverseTransform(inverse))
        return false;
    Point3d mapped[4];
    for (int i = 0; i < 4; ++i)
        mapped[i] = inverse.map(corners[i]);
    return m_sourceObject->intersectBox(mapped, inverse.mapVector(direction));
}
