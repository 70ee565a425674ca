#include "StlObject.h"

#include "HoleLoop.h"
#include "MeshCopyStore.h"
#include "ParallelLoop.h"
#include "RepairInput.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <utility>
#include <vector>

// A needle is a triangle with one vertex very close to the line through the other two.
// Where that vertex sits near one end of the long side, the short edge beside it
// collapses; where it sits in the middle, no edge is short, and the long side is swapped
// for the other diagonal of the quadrilateral the needle forms with its neighbour. Spikes,
// thin triangles standing out of the surface, are treated the same way at their lowest
// vertex.

namespace {

// cos(5 degrees): the spike angle when the caller gives none.
constexpr double DefaultSpikeCosine = 0.9961946;
constexpr double Pi = 3.141592653;
// A short edge at the lowest vertex is one side more than this many times (squared: 4,
// so twice as long) shorter than the other.
constexpr double SideRatio = 4;
// Finding a triangle's cap vertex costs about this many light items.
constexpr std::size_t CapWeight = 32;

// Copies of the triangles around t's corners, each once (their pass state says so).
void saveAround(MeshCopyStore &snapshot, const StlTriangle &t)
{
    for (int i = 0; i < 3; ++i)
        t.vertex(i)->saveTrianglesTo(snapshot);
}

// The triangles, by array position, at the vertices the fixes so far touched: the only
// ones whose cap vertex may differ from the one they had when the pass started (a fix
// moves, re-points or gives new triangles to its vertices alone).
class TouchedTriangles
{
public:
    explicit TouchedTriangles(std::uint32_t count) : m_marks(count, 0) {}

    bool has(std::uint32_t i) const { return m_marks[i] != 0; }
    // The vertices the fix at t's cap vertex a may touch: a collapse moves one of t's own
    // and hands it another's triangles; a diagonal swap fills the quadrilateral of t's
    // vertices and the far vertex of the neighbour across the side opposite a.
    static std::vector<StlVertex *> fixedAround(const StlTriangle &t, int a)
    {
        std::vector<StlVertex *> vertices{t.vertex(0), t.vertex(1), t.vertex(2)};
        const StlEdge *side = t.edge((a + 1) % 3);
        if (const StlTriangle *neighbour = side ? side->neighbourInShell(&t) : nullptr)
            vertices.push_back(neighbour->otherVertex(t.vertex((a + 1) % 3), t.vertex((a + 2) % 3)));
        return vertices;
    }
    // After the fix: every triangle now at those vertices.
    void markAt(const std::vector<StlVertex *> &vertices)
    {
        for (const StlVertex *v : vertices)
            for (std::uint32_t k = 0; v && k < v->triangleCount(); ++k) {
                const int i = v->triangleAt(k)->index();
                if (i >= 0 && std::size_t(i) < m_marks.size())
                    m_marks[std::size_t(i)] = 1;
            }
    }

private:
    std::vector<char> m_marks;
};

// Every live triangle's cap vertex below `count` (-1 for none), on the cores.
std::vector<signed char> capVertices(StlTriangle *const *triangles, std::uint32_t count, double tolerance)
{
    std::vector<signed char> caps(count, -1);
    Parallel::forEach(
        count,
        [&](std::size_t i) {
            if (!triangles[i]->isDeleted())
                caps[i] = static_cast<signed char>(triangles[i]->capVertex(tolerance));
        },
        CapWeight);
    return caps;
}

} // namespace

int StlObject::collapseNeedleTriangles(const double *tolerance)
{
    if (!tolerance || RepairInput::refuses("Needle collapse", "tolerance", *tolerance))
        return 0;
    // The triangles in order, each fixed at its cap vertex; a fix changes only triangles at
    // the vertices it touches, so the others' cap vertices are found beforehand on the cores.
    const std::uint32_t count = m_triangleCount;
    const std::vector<signed char> caps = capVertices(m_triangles, count, *tolerance);
    TouchedTriangles touched(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Untouched triangles that were no needles (or deleted) stay so, unread.
        if (!touched.has(i) && caps[i] < 0)
            continue;
        StlTriangle *t = m_triangles[i];
        if (t->isDeleted())
            continue;
        const int a = touched.has(i) ? t->capVertex(*tolerance) : caps[i];
        if (a < 0)
            continue;
        const std::vector<StlVertex *> around = TouchedTriangles::fixedAround(*t, a);
        collapseNeedleAt(a, t);
        touched.markAt(around);
    }
    return 1;
}

void StlObject::collapseNeedleAt(int a, StlTriangle *t)
{
    const int next = (a + 1) % 3;
    const int previous = (a + 2) % 3;
    const Point3d p = t->vertex(a)->position();
    const double b = p.squaredDistance(t->vertex(next)->position());
    const double c = p.squaredDistance(t->vertex(previous)->position());
    // b / c against 4 and 1/4, without dividing by a zero side.
    if (b > SideRatio * c)
        collapseTriangleEdge(previous, a, t);
    else if (SideRatio * b < c)
        collapseTriangleEdge(a, next, t);
    else
        swapNeedleDiagonal(a, t);
}

void StlObject::collapseTriangleEdge(int k, int m, StlTriangle *t)
{
    StlVertex *gone = t->vertex(k);
    StlVertex *kept = t->vertex(m);
    // A triangle the merge flattens is deleted without its neighbours being joined, which
    // leaves a hole: beside needles in a row on one line the needle stays instead.
    if (gone->mergeFlattensATriangle(kept))
        return;
    StlEdge *e = t->edge(k);
    if (StlTriangle *neighbour = e ? e->neighbourInShell(t) : nullptr)
        removeTriangle(neighbour, true);
    removeTriangle(t, true);
    const Point3d midpoint = (gone->position() + kept->position()) * 0.5;
    gone->mergeInto(kept);
    kept->x = midpoint.x;
    kept->y = midpoint.y;
    kept->z = midpoint.z;
    kept->recomputeNormals();
}

void StlObject::swapNeedleDiagonal(int a, StlTriangle *t)
{
    StlVertex *apex = t->vertex(a);
    StlVertex *next = t->vertex((a + 1) % 3);
    StlVertex *previous = t->vertex((a + 2) % 3);
    StlEdge *side = t->edge((a + 1) % 3);
    StlTriangle *neighbour = side ? side->neighbourInShell(t) : nullptr;
    StlVertex *far = neighbour ? neighbour->otherVertex(next, previous) : nullptr;
    if (!apex || !next || !previous || !far)
        return;
    removeTriangle(neighbour, true);
    removeTriangle(t, true);
    // The quadrilateral keeps the needle's winding: along its side, round the far vertex.
    // Left to the smallest angle, the fill may cut the same two triangles again; ears at
    // the ends of the long side give the other diagonal.
    auto *quad = new HoleLoop(this);
    quad->buildFromPoints(std::vector<StlVertex *>{apex, next, far, previous});
    quad->addShell(t->shell());
    quad->computeCenterAndNormal();
    quad->setPreferMarked(true);
    next->setFlags(1);
    previous->setFlags(1);
    std::vector<HoleLoop *> loops{quad};
    fillHoleLoops(loops);
    next->setFlags(0);
    previous->setFlags(0);
}

int StlObject::removeSharpTriangles(double angle, double distance, MeshCopyStore *snapshot)
{
    if (RepairInput::refuses("Sharp triangle removal", "angle", angle)
        || RepairInput::refuses("Sharp triangle removal", "distance", distance))
        return 0;
    const double cosLimit = angle < 0 ? DefaultSpikeCosine : std::cos(angle * Pi / 180);

    // collectSharpTriangles: degenerate triangles go at once, spikes are listed by
    // triangle with their lowest vertex.
    if (snapshot) {
        snapshot->triangleCountBefore = static_cast<std::int32_t>(m_triangleCount);
        snapshot->edgeCountBefore = static_cast<std::int32_t>(m_edgeCount);
        snapshot->liveTrianglesBefore = static_cast<std::int32_t>(m_liveTriangles);
    }
    bool removedAny = false;
    std::vector<std::pair<StlTriangle *, int>> spikes;
    {
        MeshCopyStore::PassScope scope;
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = m_triangles[i];
            if (t->isDeleted())
                continue;
            const bool degenerate = t->hasCoincidentVertices();
            const int lowest = degenerate ? -1 : t->sliverVertex(cosLimit, distance);
            if (!degenerate && lowest < 0)
                continue;
            if (snapshot)
                saveAround(*snapshot, *t);
            if (degenerate) {
                removeTriangle(t, true);
                removedAny = true;
            } else {
                spikes.emplace_back(t, lowest);
            }
        }
        if (snapshot)
            snapshot->clearSavedMarks();
    }
    if (!removedAny && spikes.empty())
        return 0;

    for (const auto &[t, lowest] : spikes)
        if (!t->isDeleted())
            collapseNeedleAt(lowest, t);
    if (snapshot)
        recordNewElements(*snapshot);
    m_intersectionsChecked = false;
    return 1;
}
