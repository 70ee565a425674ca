#include "StlObject.h"

#include "MeshOctree.h"
#include "PerforatingCutter.h"
#include "Perforator.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <cmath>

// Drilling a hole is a boolean subtraction of the perforator's closed cutter from the
// object. The octree walk hands the triangles near the cutter to the perforator, which
// removes those inside and records the crossings of the others with its own triangles;
// both sides are then split along the crossings. The cutter's pieces fall into patches
// bounded by the intersection curve; a patch inside the object (an odd number of object
// triangles above it) turns inside out and joins the object as the hole's wall, the
// object's pieces inside the cutter leave it. Removed object triangles stay in the array
// as soft-deleted ones, so that an undo can restore them.

namespace {

// The octree walk's view of the perforator.
class PerforatorWalk : public PerforatingCutter
{
public:
    explicit PerforatorWalk(Perforator &perforator) : m_perforator(perforator) {}
    bool reachesCube(const Point3d &corner, double side) const override
    {
        return m_perforator.cellMayTouch(corner, side);
    }
    void hitTriangle(StlTriangle *triangle, std::vector<VertexPairRecord> &lonePoints) override
    {
        m_perforator.visitTriangle(triangle, lonePoints);
    }

private:
    Perforator &m_perforator;
};

void setDeletedBits(const Perforator::TriangleQueue &triangles, bool on)
{
    for (StlTriangle *t : triangles)
        t->setDeleted(on);
}

// The triangle across e from the wall triangle t: the first live one of the object's own
// surface.
StlTriangle *objectTriangleAcross(const StlEdge &e, const StlTriangle *t, const StlShell *cutterShell)
{
    for (std::uint32_t k = 0; k < e.triangleCount(); ++k) {
        StlTriangle *n = e.triangleAt(static_cast<int>(k));
        if (n && n != t && !n->isDeleted() && n->shell() && n->shell() != cutterShell)
            return n;
    }
    return nullptr;
}

const StlTriangle *firstMainTriangle(const StlShell &shell)
{
    return shell.triangles().empty() ? nullptr : shell.triangles().front();
}

// The wall and the shell's triangles agree when both or neither of these hold: they run
// the shared edge in opposite directions; the neighbour is of the shell's main class.
bool orientationVerdict(const StlTriangle &wall, const StlEdge &e, const StlTriangle &neighbour)
{
    const bool opposite = wall.isConsistentAcross(&e, neighbour);
    const StlTriangle *first = firstMainTriangle(*neighbour.shell());
    const bool mainClass = first && first->isInverted() == neighbour.isInverted();
    return opposite == mainClass;
}

} // namespace

int StlObject::drillHole(Perforator &perforator, std::vector<StlTriangle *> &removed,
                         std::vector<StlShell *> &mergedShells, std::vector<StlShell *> &absorbedShells)
{
    if (!m_octree || !perforator.hasCutter() || perforator.object() != this)
        return 1;
    // The drilling adds edges: a full array grows now, while the drilling holds nothing
    // else, so that the copy its move makes does not come on top of the drilling's memory.
    reserveEdges(m_edgeCount + 1);
    perforator.lendRingVerticesTo(*this);
    perforator.measureCutterTriangles();
    std::vector<VertexPairRecord> lonePoints;
    std::vector<StlTriangle *> hits;
    PerforatorWalk walk(perforator);
    m_octree->collectPerforated(walk, m_octreeOrigin, m_octreeSize, lonePoints, hits);
    if (hits.empty() && perforator.removedList().empty()) {
        perforator.takeBackRingVertices();
        return 2;
    }
    perforator.splitCutCutterTriangles();
    std::vector<StlTriangle *> pieces, splitHits;
    for (StlTriangle *t : hits)
        if (t->finishIntersections(*this, pieces))
            splitHits.push_back(t);
        else
            VLOG_AT(VLOG::Warn) << "Hole: triangle" << t->index() << "could not be divided along the cutter; kept";
    // What an undo restores: the split object triangles, then those wholly inside.
    removed.insert(removed.end(), splitHits.begin(), splitHits.end());
    removed.insert(removed.end(), perforator.removedList().begin(), perforator.removedList().end());

    // The removed triangles count as object surface for the patch tests.
    setDeletedBits(perforator.removedList(), false);
    perforator.groupPatches();
    perforator.keepPatchesInsideObject();
    perforator.mergePatchesIntoObject(mergedShells, absorbedShells);
    setDeletedBits(perforator.removedList(), true);

    sortHitPieces(pieces, perforator);
    for (StlTriangle *t : splitHits) {
        if (StlShell *shell = t->shell())
            shell->decreaseTriangleCount(1);
        discardTriangle(t);
    }
    perforator.handOverRingVertices();
    perforator.handOverEdges();
    // Touches that shrank to a point pair join their two vertices; the near-pair records of
    // the last diagnosis stay as they were, so that no near bad edge is stitched here.
    std::deque<NearPairRecord> diagnosed;
    diagnosed.swap(m_nearBadEdgeRecords);
    for (const VertexPairRecord &touch : lonePoints)
        if (touch.first && touch.second && touch.first != touch.second)
            m_nearBadEdgeRecords.push_back({touch.first, touch.second, nullptr, 0});
    connectAdjacentPairs();
    m_nearBadEdgeRecords.swap(diagnosed);
    m_modified = true;
    return 0;
}

bool StlObject::borderCrossesCutter(const Perforator &perforator) const
{
    for (const StlEdge *e : m_borderEdges) {
        const Point3d a = e->vertex(0)->position(), b = e->vertex(1)->position();
        if (perforator.segmentBoxMeetsCutter(a, b) && perforator.segmentCrossesCutter(a, b))
            return true;
    }
    return false;
}

StlShell *StlObject::appendWallPatch(const std::deque<StlTriangle *> &patch, std::vector<StlShell *> &shells)
{
    std::vector<StlTriangle *> whole, alreadyListed;
    for (StlTriangle *t : patch) {
        t->flipOrientation();
        t->setPassState(0);
        // Pieces of cut cutter triangles were made in the array; whole ones join it now.
        if (triangleAt(static_cast<std::uint32_t>(t->index())) == t) {
            alreadyListed.push_back(t);
        } else {
            appendToTriangleArray(t);
            whole.push_back(t);
        }
    }
    insertTriangleRangeIntoOctree(whole);
    insertTriangleRangeIntoOctree(alreadyListed);

    const StlShell *cutterShell = patch.front()->shell();
    std::vector<bool> verdicts;
    for (const StlTriangle *t : patch)
        for (int slot = 0; slot < 3; ++slot) {
            const StlEdge *e = t->edge(slot);
            if (!e || e->kind() != EdgeKind::NonManifold)
                continue;
            StlTriangle *n = objectTriangleAcross(*e, t, cutterShell);
            StlShell *s = n ? n->shell() : nullptr;
            if (!s || s->triangleCount() <= 2 || s->removedByte() != 0)
                continue;
            s->setRemovedByte(1);
            shells.push_back(s);
            verdicts.push_back(orientationVerdict(*t, *e, *n));
        }
    if (shells.empty())
        return nullptr;
    std::size_t receiving = 0;
    for (std::size_t i = 1; i < shells.size(); ++i)
        if (shells[i]->triangleCount() > shells[receiving]->triangleCount())
            receiving = i;
    StlShell *receiver = shells[receiving];
    receiver->appendTriangles(patch, verdicts[receiving]);
    for (std::size_t i = 0; i < shells.size(); ++i)
        if (i != receiving) {
            shells[i]->absorbInto(receiver, verdicts[i] == verdicts[receiving]);
            shells[i]->setMergedInto(receiver);
        }
    receiver->setRemovedByte(0);
    removeFlaggedShells();
    receiver->setReversed(false);
    return receiver;
}

void StlObject::sortHitPieces(const std::vector<StlTriangle *> &pieces, Perforator &perforator)
{
    std::vector<StlTriangle *> staying;
    Perforator::CornerVerdicts corners;
    for (StlTriangle *p : pieces) {
        if (perforator.triangleInside(*p, corners)) {
            perforator.appendToRemovedList(p);
            if (StlShell *shell = p->shell())
                shell->decreaseTriangleCount(1);
            discardTriangle(p);
        } else {
            // A piece of an absorbed shell moved with its lists into the receiving shell.
            p->setPassState(0);
            staying.push_back(p);
        }
    }
    insertTriangleRangeIntoOctree(staying);
}

int StlObject::shrinkTowardAxis(double offset, double radius, const Point3d &axisPoint, const Point3d &axis)
{
    Point3d unit = axis;
    if (!std::isfinite(offset) || !std::isfinite(radius) || !(radius > 0) || !(offset < radius) ||
        unit.normalize() == 0) {
        VLOG_AT(VLOG::Warn) << "Hole: a part offset of" << offset << "mm is not below the radius" << radius
                            << "mm; the removed part is kept unshrunk";
        return -1;
    }
    const double k = offset / radius;
    for (StlVertex *v : m_vertices) {
        const Point3d d = v->position() - axisPoint;
        const Point3d radial = d - unit * d.dot(unit);
        const Point3d p = v->position() - radial * k;
        v->x = p.x;
        v->y = p.y;
        v->z = p.z;
    }
    updateBoundingBox(false);
    recomputeNormals();
    return 0;
}
