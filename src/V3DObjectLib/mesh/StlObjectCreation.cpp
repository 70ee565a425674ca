/*
 * Adds triangles to the mesh and brings soft-deleted ones back. The fullest path looks up the
 * edges between the corners, lets the neighbours across them decide winding and shell, then links
 * the new triangle to vertices, edges, array, shell and octree. The other creators do only part of
 * this and leave the rest to their caller. Corners must belong to this object and lie apart;
 * otherwise a creator returns null before it changes anything. Edges are looked up before the new
 * triangle is linked, so that they show the neighbours alone.
 */
#include "StlObject.h"

#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <utility>

namespace {

// cos(20 degrees): the crease angle of every edge classification.
constexpr double CreaseCosine = 0.9396926;

// Chooses the position test for corners: Fuzzy asks isAt, Loose asks isAtLoose.
enum class Coincidence { Fuzzy, Loose };

bool atOnePlace(const StlVertex *v, const StlVertex *w, Coincidence test)
{
    return v == w || (test == Coincidence::Fuzzy ? v->isAt(*w) : v->isAtLoose(*w));
}

bool isDegenerate(const StlVertex *a, const StlVertex *b, const StlVertex *c, Coincidence test)
{
    return atOnePlace(a, b, test) || atOnePlace(b, c, test) || atOnePlace(c, a, test);
}

// n runs from `from` straight to `to` in its winding.
bool runsFromTo(const StlTriangle &n, const StlVertex *from, const StlVertex *to)
{
    // The modulo closes the ring: k = 2 tests the side from vertex 2 back to vertex 0.
    for (int k = 0; k < 3; ++k)
        if (n.vertex(k) == from && n.vertex((k + 1) % 3) == to)
            return true;
    return false;
}

// What buildTopology learns from the neighbours across the three sides.
struct NeighbourScan
{
    // Runs in step with triangles: triangles[i] is the neighbour through which shells[i] was
    // reached, so both are filled, swapped and shortened together.
    std::vector<StlShell *> shells;
    std::vector<StlTriangle *> triangles;
    // True once the given corner order is accepted; later neighbours then change neither it nor
    // inverted.
    bool settled = false;
    bool inverted = false;

    // The neighbour across the side whose consistent neighbour runs from → to. A side that
    // holds two triangles already turns NonManifold with the new one: shells do not reach
    // across such an edge, so its triangles neither join their shell nor set the winding.
    void visit(StlEdge *e, const StlVertex *from, const StlVertex *to, int side)
    {
        if (!e || e->triangleCount() >= 2)
            return;
        StlTriangle *n = e->otherTriangle(nullptr);
        if (!n)
            return;
        if (admitsShell(n->shell(), side)) {
            shells.push_back(n->shell());
            triangles.push_back(n);
        }
        // One agreeing neighbour is enough to keep the given order. Until one is found, each
        // neighbour overwrites inverted, so without agreement the last one visited decides it.
        if (!settled) {
            inverted = n->isInverted();
            settled = runsFromTo(*n, from, to);
        }
    }

    // The first side's shell always; the second's when it differs from the first entry;
    // the third's when it differs from every entry.
    bool admitsShell(const StlShell *s, int side) const
    {
        if (shells.empty() || side == 0)
            return true;
        if (side == 1)
            return shells.front() != s;
        return std::find(shells.begin(), shells.end(), s) == shells.end();
    }

    // A neighbour may have no shell, or one whose triangles are all gone; neither can take the new
    // triangle. Shells {A, null, B} with neighbours {n0, n1, n2} become {A, B} with {n0, n2}.
    void dropEmptyShells()
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < shells.size(); ++i)
            if (shells[i] && shells[i]->triangleCount() != 0) {
                shells[kept] = shells[i];
                triangles[kept] = triangles[i];
                ++kept;
            }
        shells.resize(kept);
        triangles.resize(kept);
    }
};

} // namespace

// The index alone proves nothing, since a vertex of another object can carry one in range; the
// slot must hold this very pointer. The sign is tested before the cast, which would turn -1 into a
// huge number.
bool StlObject::ownsVertex(const StlVertex *v) const
{
    return v && v->index() >= 0 && static_cast<std::size_t>(v->index()) < m_vertices.size() &&
           m_vertices[static_cast<std::size_t>(v->index())] == v;
}

// Returns the edge for one side of t, with t entered on it. A new edge goes either to the caller's
// list or to the object's edge array, not to both.
StlEdge *StlObject::linkEdge(StlEdge *existing, StlVertex *from, StlVertex *to, StlTriangle *t,
                             std::deque<StlEdge *> *edges)
{
    if (existing) {
        existing->addTriangle(t);
        return existing;
    }
    auto *e = new StlEdge(from, to);
    e->setFirstTriangle(t);
    if (edges)
        edges->push_back(e);
    else
        addEdge(e);
    return e;
}

// The report, if given, is cleared before any check, so it holds three nulls after a refusal.
// Afterwards slot 0 holds a newly made shell, and slots 1 and 2 hold shells that were absorbed,
// which the caller must then keep or release.
StlTriangle *StlObject::buildTopology(StlVertex *a, StlVertex *b, StlVertex *c, TopologyReport *report)
{
    if (report)
        std::fill(*report, *report + 3, nullptr);
    if (!ownsVertex(a) || !ownsVertex(b) || !ownsVertex(c) || isDegenerate(a, b, c, Coincidence::Fuzzy))
        return nullptr;
    StlEdge *eAB = a->edgeTo(b);
    StlEdge *eBC = b->edgeTo(c);
    StlEdge *eCA = c->edgeTo(a);

    NeighbourScan scan;
    // With no edge between the corners there is no neighbour to agree with, so the given order
    // stands.
    scan.settled = !eAB && !eBC && !eCA;
    // Neighbours with matching winding run along a shared side in opposite directions: across a →
    // b the neighbour should run b → a.
    scan.visit(eAB, b, a, 0);
    scan.visit(eBC, c, b, 1);
    scan.visit(eCA, a, c, 2);
    const bool flipped = !scan.settled;

    auto *t = new StlTriangle();
    t->setInverted(scan.inverted);
    // Flipping swaps b and c. The sides then run a-c, c-b, b-a, so the edges found for CA and AB
    // trade places while BC stays in the middle.
    StlVertex *corners[3] = {a, flipped ? c : b, flipped ? b : c};
    StlEdge *existing[3] = {flipped ? eCA : eAB, eBC, flipped ? eAB : eCA};
    for (int i = 0; i < 3; ++i) {
        t->setVertex(i, corners[i]);
        corners[i]->addTriangle(t);
    }
    for (int i = 0; i < 3; ++i)
        t->setEdge(i, linkEdge(existing[i], corners[i], corners[(i + 1) % 3], t, nullptr));
    appendToTriangleArray(t);
    t->computeNormal();
    m_area += t->area();
    for (int i = 0; i < 3; ++i)
        t->edge(i)->classifyCrease(CreaseCosine);

    // Must come before the join, which takes the number of shells left as the choice between
    // founding, entering and merging.
    scan.dropEmptyShells();
    joinNeighbourShells(t, scan.shells, scan.triangles, report);
    addTriangleToOctree(t);
    m_shellsChanged = true;
    m_modified = true;
    return t;
}

// No shell left: t founds one. One shell: t enters it. Two or three: t bridges them and they merge
// into the largest. The scan admits a shell only once, so shells[0] is not asked to absorb itself.
void StlObject::joinNeighbourShells(StlTriangle *t, std::vector<StlShell *> &shells,
                                    std::vector<StlTriangle *> &neighbours, TopologyReport *report)
{
    if (shells.empty()) {
        auto *shell = new StlShell(this);
        // The first triangle of a shell sets its orientation, whatever the scan found.
        t->setInverted(false);
        shell->addTriangle(t, false);
        shell->setMainMisoriented(false);
        shell->setArea(t->area());
        m_shells.push_back(shell);
        if (report)
            (*report)[0] = shell;
        return;
    }
    if (shells.size() == 1) {
        shells[0]->addTriangle(t, false);
        return;
    }
    // The two swaps bring the largest shell to the front, so that the smaller ones are absorbed.
    // Counts 10, 40, 25 become 40, 10, 25, and the second test, 25 > 40, changes nothing. On a tie
    // the earlier shell stays in front.
    if (shells[1]->triangleCount() > shells[0]->triangleCount()) {
        std::swap(shells[0], shells[1]);
        std::swap(neighbours[0], neighbours[1]);
    }
    if (shells.size() == 3 && shells[2]->triangleCount() > shells[0]->triangleCount()) {
        std::swap(shells[0], shells[2]);
        std::swap(neighbours[0], neighbours[2]);
    }
    for (std::size_t i = 1; i < shells.size(); ++i) {
        shells[0]->absorbAcrossTriangle(shells[i], t, neighbours[0], neighbours[i]);
        const auto listed = std::find(m_shells.begin(), m_shells.end(), shells[i]);
        if (listed != m_shells.end())
            m_shells.erase(listed);
        // An absorbed shell has left m_shells by now, so the report is the caller's only way to
        // reach it.
        if (report)
            (*report)[i] = shells[i];
        else
            releaseShellLists(shells[i], false);
    }
}

// Appends the outcome of buildTopology to whichever lists the caller passes; a refused triangle
// appends nothing.
StlTriangle *StlObject::addTriangleWithResult(StlVertex *a, StlVertex *b, StlVertex *c,
                                              std::vector<StlTriangle *> *triangles,
                                              std::vector<StlShell *> *newShells,
                                              std::vector<StlShell *> *removedShells)
{
    TopologyReport report = {};
    StlTriangle *t = buildTopology(a, b, c, &report);
    if (!t)
        return nullptr;
    if (triangles)
        triangles->push_back(t);
    if (newShells && report[0])
        newShells->push_back(report[0]);
    for (int slot = 1; slot < 3; ++slot)
        if (report[slot]) {
            // buildTopology was given a report and so left these shells unreleased; without a list
            // to take them, that falls to this method.
            if (removedShells)
                removedShells->push_back(report[slot]);
            else
                releaseShellLists(report[slot], false);
        }
    return t;
}

// Checks nothing: callers must have tested the corners. The winding is kept as given, and shell,
// octree and m_modified are left alone.
StlTriangle *StlObject::appendTriangleOnEdges(StlVertex *a, StlVertex *b, StlVertex *c)
{
    StlEdge *eAB = a->edgeTo(b);
    StlEdge *eBC = b->edgeTo(c);
    StlEdge *eCA = c->edgeTo(a);
    auto *t = new StlTriangle(nullptr, a, b, c);
    t->setPassState(0);
    appendToTriangleArray(t);
    StlEdge *existing[3] = {eAB, eBC, eCA};
    StlVertex *corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        StlEdge *e = linkEdge(existing[i], corners[i], corners[(i + 1) % 3], t, nullptr);
        // Only an edge that was already there gains a second side to compare; a new one holds t
        // alone.
        if (existing[i])
            e->classifyCrease(CreaseCosine);
        t->setEdge(i, e);
    }
    m_shellsChanged = true;
    return t;
}

// The neighbours are not consulted: t enters the shell passed in, or none if that is null.
StlTriangle *StlObject::createTriangleInShell(StlVertex *a, StlVertex *b, StlVertex *c, StlShell *shell)
{
    if (!ownsVertex(a) || !ownsVertex(b) || !ownsVertex(c) || isDegenerate(a, b, c, Coincidence::Loose))
        return nullptr;
    StlTriangle *t = appendTriangleOnEdges(a, b, c);
    if (shell)
        shell->addTriangle(t, false);
    return t;
}

// Makes a triangle that stands in for part of the template: pass state, normal, inversion, shell,
// overlap flag and mark are carried over, and a null template is refused like a bad corner.
StlTriangle *StlObject::createTriangleLike(StlVertex *a, StlVertex *b, StlVertex *c,
                                           const StlTriangle *templateTriangle)
{
    if (!templateTriangle || !ownsVertex(a) || !ownsVertex(b) || !ownsVertex(c) ||
        isDegenerate(a, b, c, Coincidence::Loose))
        return nullptr;
    StlTriangle *t = appendTriangleOnEdges(a, b, c);
    t->setPassState(templateTriangle->passState());
    // The template's normal is copied rather than worked out from the new corners.
    Point3d normal;
    templateTriangle->getNormal(normal);
    t->setNormal(normal);
    t->setInverted(templateTriangle->isInverted());
    if (StlShell *shell = templateTriangle->shell())
        shell->addTriangle(t, false);
    if (templateTriangle->isShellOverlap())
        t->setShellOverlap(true);
    t->setMarked(templateTriangle->isMarked());
    addTriangleToOctree(t);
    return t;
}

// Acts as a toggle: asking for a triangle that is already there discards it and returns null, so
// null does not mean that nothing changed. A new triangle gets its edges, but the caller must
// still enter it in the triangle array.
StlTriangle *StlObject::createTriangle(StlVertex *a, StlVertex *b, StlVertex *c, std::deque<StlEdge *> *edges)
{
    if (!ownsVertex(a) || !ownsVertex(b) || !ownsVertex(c) || isDegenerate(a, b, c, Coincidence::Fuzzy))
        return nullptr;
    StlEdge *eAB = a->edgeTo(b);
    StlEdge *eBC = b->edgeTo(c);
    StlEdge *eCA = c->edgeTo(a);
    if (eAB && eBC) {
        StlTriangle *present = eAB->otherTriangle(nullptr);
        // A triangle on both AB and BC holds all three corners, so CA need not be compared.
        if (present && present == eBC->otherTriangle(nullptr)) {
            // Its shell loses it from the counts as well, so that they keep matching the
            // shell's live triangles.
            if (StlShell *shell = present->shell()) {
                // A marked triangle counts in two totals: a shell with 10 triangles, 3 of them
                // marked, goes to 9 and 2.
                if (present->isMarked())
                    shell->addToMarkedCount(-1);
                shell->decreaseTriangleCount(1);
                shell->setDirty();
            }
            discardTriangle(present);
            return nullptr;
        }
    }
    auto *t = new StlTriangle(nullptr, a, b, c);
    StlEdge *existing[3] = {eAB, eBC, eCA};
    StlVertex *corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        t->setEdge(i, linkEdge(existing[i], corners[i], corners[(i + 1) % 3], t, edges));
    return t;
}

// Enters the triangle in the array without looking up or linking any edge.
StlTriangle *StlObject::createTriangleFromPoints(StlVertex *a, StlVertex *b, StlVertex *c)
{
    if (!ownsVertex(a) || !ownsVertex(b) || !ownsVertex(c) || isDegenerate(a, b, c, Coincidence::Loose))
        return nullptr;
    auto *t = new StlTriangle(nullptr, a, b, c);
    t->setPassState(0);
    appendToTriangleArray(t);
    m_shellsChanged = true;
    return t;
}

// Takes back what removeTriangle did, shell counts included. Returns 1 on success, 0 if t is null,
// live or cannot be attached.
int StlObject::restoreTriangle(StlTriangle *t)
{
    if (!t || !t->isDeleted())
        return 0;
    // Comes first, so that a failure leaves the array, the flags and the counts as they were.
    if (!t->attachToEdges())
        return 0;
    returnCompactedTriangle(t);
    StlShell *shell = t->shell();
    if (shell && !shell->addTriangle(t, true)) {
        // Still listed: it only counts again.
        shell->setTriangleCount(shell->triangleCount() + 1);
        shell->setDirty();
    }
    t->setDeleted(false);
    t->setUnlisted(false);
    if (t->isMarked() && shell)
        shell->addToMarkedCount(1);
    ++m_liveTriangles;
    return 1;
}

// Differs from restoreTriangle in two ways: t comes back to life even if attachToEdges gives 0,
// and the shell's triangle and marked counts are left to the caller.
int StlObject::undeleteTriangle(StlTriangle *t)
{
    if (!t || !t->isDeleted())
        return 0;
    const int attached = t->attachToEdges();
    returnCompactedTriangle(t);
    t->setDeleted(false);
    ++m_liveTriangles;
    return attached;
}
