// The sorting of a planar cut's pieces once both meshes are split along their
// intersection (StlObject::planarCut). The cut edges are NonManifold, so a flood fill
// divides each shell into the pieces between the cut lines, and every piece is judged by
// one point: the centroid of its largest triangle. A sliver of the split may lie on the
// plane or against the other mesh, where its centroid says nothing of the piece.
//
// Without a clearance surface the pieces of the cutting surface inside the source cap both
// parts: the new object keeps them as built and the source gets inverted copies. With one,
// the first surface caps the new part and the clearance surface the source's, and the
// source material between the two surfaces goes to neither part. The clearance surface is
// the shell on the clearance plane; the first surface is divided into its pieces before
// they are judged, as the clearance surface is, so that no whole surface is kept or
// dropped on the word of one piece.
//
// Shells that leave an object's list here are destroyed here; the others stay listed
// until the final regrouping (StlObject::buildShells) frees them.

#include "PlanarCutter.h"

#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double SideTolerance = 1e-6;
constexpr double OnPlaneTolerance = 1e-6;
// The rays of the tests lean off the normal by these tiny amounts, as the inside test's
// ray does, so that a ray along a cut line still meets one of the triangles beside it.
constexpr double LeanAlongX = 1.3e-5;
constexpr double LeanAlongY = 0.7e-5;
// Copied triangles handed to the octree at a time: enough for the cores to share out.
constexpr std::size_t OctreeBatch = 65536;

// The centroid of the shell's largest live triangle, the first of equal ones (main list,
// then inverted list); false for a shell without live triangles.
bool pieceCentroid(const StlShell &shell, Point3d &out)
{
    std::vector<StlTriangle *> triangles;
    shell.gatherTriangles(false, triangles);
    const StlTriangle *largest = nullptr;
    double largestArea = -1;
    for (const StlTriangle *t : triangles)
        if (!t->isDeleted() && t->area() > largestArea) {
            largest = t;
            largestArea = t->area();
        }
    if (!largest)
        return false;
    largest->centroid(out);
    return true;
}

// Moves the shells that pass the test from `from` to `to`, both in list order.
template <typename Test>
void moveShellsWhere(std::vector<StlShell *> &from, std::vector<StlShell *> &to, Test test)
{
    std::vector<StlShell *> kept;
    for (StlShell *shell : from)
        (test(shell) ? to : kept).push_back(shell);
    from.swap(kept);
}

void setDeletedBits(const std::vector<StlTriangle *> &triangles, bool on)
{
    for (StlTriangle *t : triangles)
        t->setDeleted(on);
}

std::vector<StlTriangle *> hideLiveTriangles(const std::vector<StlShell *> &shells)
{
    std::vector<StlTriangle *> hidden;
    for (const StlShell *shell : shells) {
        std::vector<StlTriangle *> triangles;
        shell->gatherTriangles(false, triangles);
        for (StlTriangle *t : triangles)
            if (!t->isDeleted())
                hidden.push_back(t);
    }
    setDeletedBits(hidden, true);
    return hidden;
}

// Records and array entries for the copies of `triangles` triangles of closed shells (half
// as many vertices, half as many again edges), taken before the copy: the fresh pages are
// then cleared on the cores, and the arrays grow once rather than a quarter at a time.
void reserveForCopies(StlObject &part, std::size_t triangles)
{
    const std::size_t edges = triangles + triangles / 2;
    StlTriangle::reserveRecords(triangles);
    StlEdge::reserveRecords(edges);
    StlVertex::reserveRecords(triangles / 2);
    part.reserveArraysFor(static_cast<std::uint32_t>(triangles), static_cast<std::uint32_t>(edges));
}

void append(std::vector<StlShell *> &to, const std::vector<StlShell *> &shells)
{
    to.insert(to.end(), shells.begin(), shells.end());
}

} // namespace

// Triangle for triangle and vertex for vertex as StlObject::copyShellInto copies one shell:
// the upper half of a large mesh passes through here, so each source vertex is found or
// added once, at its first corner, rather than once per corner, and the copies enter the
// octree in batches, in the order they were made, filled on the cores.
void PlanarCutter::copyShellsInto(StlObject &part, const StlObject &source, const std::vector<StlShell *> &shells,
                                  bool inverted)
{
    // Without the octree every corner would become a vertex of its own.
    if (!part.hasOctree())
        return;
    std::size_t listed = 0;
    for (const StlShell *shell : shells)
        listed += shell ? shell->triangleCount() : 0;
    reserveForCopies(part, listed);
    std::vector<StlTriangle *> triangles, made;
    triangles.reserve(listed);
    made.reserve(std::min(listed, OctreeBatch));
    for (const StlShell *shell : shells)
        if (shell && shell->triangleCount() != 0)
            shell->gatherTriangles(false, triangles);
    std::vector<StlVertex *> copies(source.vertices().size(), nullptr);
    const auto copyOf = [&](StlVertex *v) {
        const auto index = static_cast<std::uint32_t>(v->index());
        if (source.vertexAt(index) != v)
            return part.findOrAddVertex(v->position());
        if (!copies[index])
            copies[index] = part.findOrAddVertex(v->position());
        return copies[index];
    };
    for (StlTriangle *t : triangles) {
        if (t->isDeleted())
            continue;
        // Turned there and back, as copyShellInto turns it: its edges are classed again.
        if (inverted)
            t->flipOrientation();
        StlVertex *corners[3];
        for (int i = 0; i < 3; ++i)
            corners[i] = copyOf(t->vertex(i));
        if (StlTriangle *copy = part.createTriangleInShell(corners[0], corners[1], corners[2], nullptr))
            made.push_back(copy);
        if (inverted)
            t->flipOrientation();
        if (made.size() == OctreeBatch) {
            part.insertTriangleRangeOnCores(made);
            made.clear();
        }
    }
    part.insertTriangleRangeOnCores(made);
}

void PlanarCutter::splitSurfaceTriangles()
{
    const std::uint32_t count = newObject->triangleCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        StlTriangle *t = newObject->triangleAt(i);
        if (!t->isDeleted() && t->hasIntersectionRecord())
            t->splitByIntersections(true);
    }
}

void PlanarCutter::separateParts(std::vector<StlShell *> &sourceShells, std::vector<StlShell *> &newShells,
                                 std::vector<StlShell *> &caps, std::vector<StlShell *> &moved)
{
    if (clearanceSurfaceBuilt())
        separatePartsWithClearance(sourceShells, newShells, caps, moved);
    else
        separatePartsSimple(sourceShells, newShells, caps, moved);
}

void PlanarCutter::separatePartsSimple(std::vector<StlShell *> &sourceShells, std::vector<StlShell *> &newShells,
                                       std::vector<StlShell *> &caps, std::vector<StlShell *> &moved)
{
    newObject->buildShells(false);
    newShells.assign(newObject->shells().begin(), newObject->shells().end());
    report(81, false);
    keepShellsInsideSource(newShells);
    std::vector<StlShell *> kept;
    moveLowerAndTongueShells(sourceShells, kept);
    report(83, false);
    append(caps, newShells);
    append(moved, sourceShells);
    copyShellsInto(*newObject, *source, sourceShells, false);
    report(84, false);
}

void PlanarCutter::separatePartsWithClearance(std::vector<StlShell *> &sourceShells,
                                              std::vector<StlShell *> &newShells, std::vector<StlShell *> &caps,
                                              std::vector<StlShell *> &moved)
{
    if (newShells.empty())
        return separatePartsSimple(sourceShells, newShells, caps, moved);
    if (isFirstShellOffClearancePlane(newShells) == 1)
        std::reverse(newShells.begin(), newShells.end());
    StlShell *clearanceSurface = newShells.front();
    std::vector<StlShell *> firstSurface(newShells.begin() + 1, newShells.end());

    // The tongue test asks whether a shell lies inside the clearance surface's tongue.
    const std::vector<StlTriangle *> hidden = hideLiveTriangles(firstSurface);
    report(82, false);
    std::vector<StlShell *> kept;
    moveLowerAndTongueShells(sourceShells, kept);
    report(83, false);
    setDeletedBits(hidden, false);

    std::vector<StlShell *> firstPieces;
    for (StlShell *shell : firstSurface)
        append(firstPieces, dividedIntoPieces(shell));
    keepShellsInsideSource(firstPieces);

    std::vector<StlShell *> clearancePieces = dividedIntoPieces(clearanceSurface);
    keepShellsInsideSource(clearancePieces);
    // The source's caps leave the new object once copied (discardOutsidePieces).
    append(caps, clearancePieces);
    append(m_discard, clearancePieces);

    append(moved, sourceShells);
    // Between the two surfaces: out of the source, and copied nowhere.
    std::vector<StlShell *> between;
    moveShellsWhere(sourceShells, between, [this](StlShell *shell) { return isShellUnderSurface(shell); });
    report(83, false);
    copyShellsInto(*newObject, *source, sourceShells, false);
    newShells = firstPieces;
    report(84, false);
}

std::vector<StlShell *> PlanarCutter::dividedIntoPieces(StlShell *shell)
{
    shell->splitConnectedPieces(false);
    std::vector<StlShell *> pieces(shell->subShells().begin(), shell->subShells().end());
    if (shell->replaceBySubShells())
        newObject->releaseShellLists(shell, false);
    else
        pieces.push_back(shell);
    return pieces;
}

void PlanarCutter::keepShellsInsideSource(std::vector<StlShell *> &shells)
{
    moveShellsWhere(shells, m_discard, [this](StlShell *shell) { return !isShellInsideSource(shell); });
}

void PlanarCutter::moveLowerAndTongueShells(std::vector<StlShell *> &sourceShells, std::vector<StlShell *> &kept) const
{
    moveShellsWhere(sourceShells, kept, [this](StlShell *shell) { return isShellBelowPlane(shell); });
    moveShellsWhere(sourceShells, kept, [this](StlShell *shell) { return isShellInTongue(shell); });
}

double PlanarCutter::builtClearance() const { return clearanceSurfaceBuilt() ? lengthIfSet(clearance) : 0; }

bool PlanarCutter::isShellBelowPlane(const StlShell *shell) const
{
    Point3d c;
    if (!pieceCentroid(*shell, c))
        return false;
    Point3d towards = c - (m_planePoint - m_planeNormal * builtClearance());
    towards.normalize();
    return m_planeNormal.dot(towards) < -SideTolerance;
}

bool PlanarCutter::isShellInTongue(const StlShell *shell) const
{
    Point3d c;
    if (!pieceCentroid(*shell, c))
        return false;
    const Point3d top = m_planePoint + m_planeNormal * (lengthIfSet(height) - builtClearance());
    const Point3d bottom = m_planePoint - m_planeNormal * builtClearance();
    return m_planeNormal.dot(c - top) <= -SideTolerance && m_planeNormal.dot(c - bottom) >= -SideTolerance &&
           newObject->isPointInside(c) == 1;
}

bool PlanarCutter::isShellInsideSource(const StlShell *shell) const
{
    Point3d c;
    return pieceCentroid(*shell, c) && source->isPointInside(c) == 1;
}

bool PlanarCutter::isShellUnderSurface(const StlShell *shell) const
{
    Point3d c;
    if (!pieceCentroid(*shell, c))
        return false;
    Quaterniond back;
    m_rotation.inverse(back);
    Point3d lean;
    back.rotate(lean, {LeanAlongX, LeanAlongY, 0});
    std::vector<Point3d> hits;
    return newObject->rayHitPoints(c, m_planeNormal + lean, hits) == 1;
}

int PlanarCutter::isFirstShellOffClearancePlane(const std::vector<StlShell *> &newShells) const
{
    if (newShells.empty())
        return 1;
    std::vector<StlTriangle *> triangles;
    newShells.front()->gatherTriangles(false, triangles);
    const std::size_t n = triangles.size();
    for (std::size_t i = 0; i < n; ++i) {
        Point3d c;
        triangles[i]->centroid(c);
        if (std::fabs(m_planeNormal.dot(c - clearancePlanePoint())) < OnPlaneTolerance)
            return 0;
        report(static_cast<int>(80 + (3 * i) / n), false);
    }
    return 1;
}

void PlanarCutter::discardOutsidePieces()
{
    for (StlShell *shell : m_discard) {
        std::vector<StlTriangle *> triangles;
        shell->gatherTriangles(false, triangles);
        for (StlTriangle *t : triangles)
            if (!t->isDeleted())
                newObject->removeTriangle(t, true);
        newObject->releaseShellLists(shell, true);
    }
    m_discard.clear();
}
