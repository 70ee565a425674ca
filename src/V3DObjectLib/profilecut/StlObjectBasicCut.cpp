#include "StlObject.h"

#include "BasicCutter.h"
#include "MeshOctree.h"
#include "Progress.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "VLOG.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

// The toothed cut of one object. The cutter's curtains become triangles of the object; the
// octree finds where they cross it, and the crossed object triangles are split along the
// crossings, so that the object's shells fall into pieces along the curtains. A piece is
// inside the profile when the centroid of its first triangle is: those inside go to the
// export list (the part cut off) and, with the ones in the clearance strip, to the removal
// list. The curtains are split too and keep only their pieces inside the object: the caps
// of the object (and, reversed, of the part). What is removed stays in the arrays
// soft-deleted, so that an undo can restore it; a cut that classifies nothing undoes
// itself.

namespace {

constexpr unsigned BasicCutTask = 49;
constexpr int CutStartPercent = 0;
constexpr int CutEndPercent = 98;
// Progress stages of StlObject::reportCutProgress.
constexpr int SplitStage = 4;
constexpr int CapStage = 6;

struct ShellSorting
{
    std::vector<StlShell *> exported; // the part cut off
    std::vector<StlShell *> removed;  // leaves the object

    bool cutsNothing() const { return exported.empty() && removed.empty(); }
};

bool contains(const std::unordered_set<const StlShell *> &shells, const StlShell *shell)
{
    return shells.count(shell) != 0;
}

const StlTriangle *firstTriangle(const StlShell &shell)
{
    if (!shell.triangles().empty())
        return shell.triangles().front();
    return shell.invertedTriangles().empty() ? nullptr : shell.invertedTriangles().front();
}

// Each shell by the centroid of its first triangle; a shell with no triangle is left alone.
ShellSorting classifyShells(const std::deque<StlShell *> &shells, const BasicCutter &cutter)
{
    ShellSorting sorting;
    for (StlShell *shell : shells) {
        const StlTriangle *first = firstTriangle(*shell);
        if (!first)
            continue;
        Point3d c;
        first->centroid(c);
        const bool insideProfile = !cutter.isOutside(c);
        const bool inRegion = cutter.isInsideCutRegion(c);
        if (insideProfile || inRegion)
            sorting.removed.push_back(shell);
        if (insideProfile && inRegion)
            sorting.exported.push_back(shell);
    }
    if (sorting.removed.empty() || sorting.exported.size() == shells.size())
        return ShellSorting();
    return sorting;
}

// The shells of the list each replaced by their connected pieces, which the split cut apart.
void splitIntoPieces(const std::vector<StlShell *> &shells)
{
    for (StlShell *shell : shells) {
        shell->splitConnectedPieces(false);
        shell->replaceBySubShells();
    }
}

// Each curtain keeps its pieces inside the object as caps, listed as shells of the object.
// The profile's caps, reversed, close the part without a clearance; with one the part is
// closed by the clearance curtains' caps, which leave the object with it.
void listCaps(const std::vector<StlShell *> &curtains, BasicCutter &cutter, ShellSorting &sorting, StlObject &object)
{
    const int total = static_cast<int>(curtains.size());
    for (int i = 0; i < total; ++i) {
        StlShell *curtain = curtains[static_cast<std::size_t>(i)];
        curtain->splitKeepingInnerPieces();
        object.reportCutProgress(i + 1, total, CapStage);
    }
    cutter.clearEndVertexFlags();
    for (std::size_t i = 0; i < curtains.size(); ++i) {
        const std::vector<StlShell *> caps = curtains[i]->subShells();
        curtains[i]->replaceBySubShells();
        for (StlShell *cap : caps) {
            if (i > 0) {
                sorting.exported.push_back(cap);
                sorting.removed.push_back(cap);
            } else if (!cutter.hasClearance()) {
                cutter.collectReversedShellFacets(*cap);
            }
        }
    }
}

} // namespace

struct BasicCutNotes
{
    std::uint32_t triangles = 0;
    std::uint32_t edges = 0;
    std::unordered_set<const StlShell *> shells;
    std::vector<StlEdge *> borderEdges;
};

namespace {

// The classified cut carried out: caps made, the part's facets collected, the removal
// list's triangles soft-deleted (the ones from before the cut also into removed) and its
// shells out of the list, those the cut made destroyed. The removed triangles leave their
// edges, so that the edges along the cut, marked NonManifold for the pieces, count two
// triangles again and the caps join the object's surface in one shell.
void cutOff(BasicCutter &cutter, const std::vector<StlShell *> &curtains, ShellSorting &sorting,
            const BasicCutNotes &notes, std::vector<StlTriangle *> &newTriangles, std::vector<StlTriangle *> &removed)
{
    StlObject &object = *cutter.object();
    cutter.finishCurtains();
    listCaps(curtains, cutter, sorting, object);
    cutter.collectShellFacets(sorting.exported);
    for (StlShell *shell : sorting.removed) {
        for (const StlShell::TriangleList *list : {&shell->triangles(), &shell->invertedTriangles()})
            for (StlTriangle *t : *list)
                if (object.removeTriangle(t, true) == 0 && static_cast<std::uint32_t>(t->index()) < notes.triangles)
                    removed.push_back(t);
        object.removeShell(shell);
    }
    for (std::uint32_t i = notes.triangles; i < object.triangleCount(); ++i)
        if (!object.triangleAt(i)->isDeleted())
            newTriangles.push_back(object.triangleAt(i));
    for (StlShell *shell : sorting.removed)
        if (!contains(notes.shells, shell))
            object.releaseShellLists(shell, false);
}

} // namespace

void StlObject::splitAlongCurtains(BasicCutter &cutter, std::uint32_t notedTriangles,
                                   std::vector<StlTriangle *> &removed)
{
    const std::vector<StlTriangle *> curtain = cutter.curtainTriangles();
    std::vector<VertexPairRecord> lonePoints;
    std::vector<std::uint32_t> crossed;
    m_octree->insertAll(m_octreeOrigin, *this, m_octreeSize, std::deque<StlTriangle *>(curtain.begin(), curtain.end()),
                        lonePoints, crossed);
    const std::uint32_t reportEvery = std::max<std::uint32_t>(1, notedTriangles / 80);
    for (std::uint32_t i = 0; i < notedTriangles; ++i) {
        StlTriangle *t = m_triangles[i];
        if (!t->isDeleted() && t->hasIntersectionRecord()) {
            t->splitByIntersections(false);
            if (t->isDeleted())
                removed.push_back(t);
        }
        if (i % reportEvery == 0)
            reportCutProgress(static_cast<int>(i), static_cast<int>(notedTriangles), SplitStage);
    }
}

void StlObject::undoCutElements(const BasicCutNotes &notes, std::vector<StlTriangle *> &removed)
{
    for (std::uint32_t i = notes.triangles; i < m_triangleCount; ++i)
        discardTriangle(m_triangles[i]);
    for (StlTriangle *t : removed)
        restoreTriangle(t);
    removed.clear();
    purgeOctree();
    for (std::uint32_t i = notes.triangles; i < m_triangleCount; ++i)
        delete m_triangles[i];
    m_triangleCount = notes.triangles;
    for (std::uint32_t i = notes.edges; i < m_edgeCount; ++i)
        delete m_edges[i];
    m_edgeCount = notes.edges;
    m_borderEdges = notes.borderEdges;
}

BasicCutResult StlObject::basicCut(BasicCutter &cutter, std::vector<StlTriangle *> &newTriangles,
                                   std::vector<StlTriangle *> &removedTriangles)
{
    callProgressSink(CutStartPercent, BasicCutTask, nameW());
    cutter.setObject(this);
    std::string refusal = cutter.refusal();
    if (refusal.empty() && !m_octree)
        rebuildOctree();
    if (refusal.empty() && !m_octree)
        refusal = "the object has no octree";
    if (!refusal.empty()) {
        VLOG_AT(VLOG::Warn) << "Toothed cut refused:" << refusal.c_str();
        reportProgressDone();
        return BasicCutResult::Refused;
    }
    const std::vector<StlShell *> shellsBefore(m_shells.begin(), m_shells.end());
    const BasicCutNotes notes{m_triangleCount, m_edgeCount, {shellsBefore.begin(), shellsBefore.end()}, m_borderEdges};

    const std::vector<StlShell *> curtains = cutter.buildCurtains();
    splitAlongCurtains(cutter, notes.triangles, removedTriangles);
    if (!removedTriangles.empty())
        splitIntoPieces(shellsBefore);
    ShellSorting sorting = classifyShells(m_shells, cutter);
    const bool cutsNothing = sorting.cutsNothing();
    if (cutsNothing)
        undoCutElements(notes, removedTriangles);
    else
        cutOff(cutter, curtains, sorting, notes, newTriangles, removedTriangles);
    for (StlShell *curtain : curtains)
        releaseShellLists(curtain, false);

    m_shells.erase(std::remove_if(m_shells.begin(), m_shells.end(),
                                  [&notes](const StlShell *s) { return contains(notes.shells, s); }),
                   m_shells.end());
    buildShells(false);
    callProgressSink(CutEndPercent, BasicCutTask, nameW());
    reportProgressDone();
    return cutsNothing ? BasicCutResult::Nothing : BasicCutResult::Cut;
}
