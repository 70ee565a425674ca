/*
 * Exercises the splitting of a shell into pieces on small generated meshes: growing one piece from
 * a seed triangle, splitting into connected parts, marking pieces as reversed, and putting the
 * pieces in place of their shell. A piece hangs on its parent's subShells() list, and its
 * triangles go on naming the parent as their shell until replaceBySubShells() hands them over.
 * Growth is steered by state on triangles, edges and vertices, so the tests that set such state
 * take it back before the closing checkMeshConsistency(). markInnerSubShells() only flags a piece;
 * removeSubShells() then deletes the triangles of a reversed piece and leaves those of the others
 * alive.
 */
#include "../diagnostics/DiagnosticsFixtures.h"

#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "TriangleHeight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using DiagnosticsFixtures::imported;
using DiagnosticsFixtures::joined;

// Picks a shell by the minimum corner of its box, so the tests don't depend on the order of the
// object's shell list.
StlShell *shellNear(const StlObject &object, const Point3d &min)
{
    // The lookup hands out const shells, while the tests split and mark them; the meshes
    // themselves are created non-const, so casting the const away is legitimate.
    return const_cast<StlShell *>(DiagnosticsFixtures::shellAt(object, min));
}

// The neighbours of the given triangles across their edges, themselves excepted.
std::vector<StlTriangle *> neighboursOf(const std::vector<StlTriangle *> &inside)
{
    // A triangle that touches two of the given ones is listed twice, which does no harm as the
    // callers only set a flag on the result.
    std::vector<StlTriangle *> out;
    for (StlTriangle *t : inside)
        for (int k = 0; k < 3; ++k) {
            StlTriangle *n = t->edge(k)->neighbourInShell(t);
            if (n && std::find(inside.begin(), inside.end(), n) == inside.end())
                out.push_back(n);
        }
    return out;
}

TEST(ShellPiecesTest, PieceGrowsUpToItsBarriers)
{
    enum class Barrier { None, OverlapNeighbours, NonManifoldEdges, EmptySlot };
    struct Case
    {
        const char *name;
        Barrier barrier;
        // Expected size of the grown piece: 12 is the whole cube, 1 the seed alone.
        std::uint32_t triangles;
    };
    const Case cases[] = {
        {"no barrier: the whole cube", Barrier::None, 12},
        {"every neighbour lies on another shell", Barrier::OverlapNeighbours, 1},
        {"every edge is an intersection line", Barrier::NonManifoldEdges, 1},
        // The emptied slot is passed over; the two other edges still lead on.
        {"an empty edge slot", Barrier::EmptySlot, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(MeshShapes::cube(1));
        StlShell *shell = o->shells().front();
        StlTriangle *seed = shell->triangles().front();
        // Kept so that the slot can be filled again before the consistency check.
        StlEdge *emptied = seed->edge(0);
        // Flagging the three neighbours shuts the seed in: growth does not enter a triangle marked
        // as lying on another shell, so the piece stays at 1.
        for (StlTriangle *n : neighboursOf({seed}))
            if (c.barrier == Barrier::OverlapNeighbours)
                n->setShellOverlap(true);
        for (int k = 0; k < 3 && c.barrier == Barrier::NonManifoldEdges; ++k)
            seed->edge(k)->setKind(EdgeKind::NonManifold);
        if (c.barrier == Barrier::EmptySlot)
            seed->setEdge(0, nullptr);

        StlShell *piece = shell->addSubShellFrom(seed);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->triangleCount(), c.triangles);
        EXPECT_EQ(piece->triangles().size(), c.triangles);
        EXPECT_EQ(piece->triangles().front(), seed);
        ASSERT_EQ(shell->subShells().size(), 1u);
        EXPECT_EQ(shell->subShells().front(), piece);
        for (StlTriangle *t : piece->triangles()) {
            // Growth leaves pass state 1 on the triangles it took, but they still belong to the
            // parent: the piece only lists them.
            EXPECT_EQ(t->passState(), 1);
            EXPECT_EQ(t->shell(), shell);
        }
        // The unit cube's box can only be expected where the piece took in all 12 triangles.
        if (c.triangles == 12) {
            EXPECT_EQ(piece->boxMin(), Point3d(0, 0, 0));
            EXPECT_EQ(piece->boxMax(), Point3d(1, 1, 1));
        }

        // The barriers are undone in the mesh itself, as the emptied slot and the altered edge
        // kinds would otherwise still be there when the consistency is checked.
        if (c.barrier == Barrier::EmptySlot)
            seed->setEdge(0, emptied);
        for (int k = 0; k < 3 && c.barrier == Barrier::NonManifoldEdges; ++k)
            seed->edge(k)->setKind(EdgeKind::Regular);
        for (std::uint32_t i = 0; i < o->triangleCount(); ++i)
            o->triangleAt(i)->setShellOverlap(false);
        o->clearTriangleStateBits();
        shell->removeSubShells();
        EXPECT_TRUE(shell->subShells().empty());
        // The piece was not reversed, so dropping it from the list deletes no triangle.
        EXPECT_EQ(o->liveTriangleCount(), 12u);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(ShellPiecesTest, ToothedCutGrowthDropsPiecesOnTheRemovedSide)
{
    // A fin on the cube's bottom front edge makes that edge NonManifold; the cube's front
    // triangle there has its far corner on the side the fin's normal points away from: an
    // outward edge.
    const MeshShape fin{{{0, 0, 0}, {1, 0, 0}, {0.5, -1, -1}}, {{{0, 1, 2}}}};
    struct Case
    {
        const char *name;
        bool withFin;
        // Sets flag 1 on the cube's corner (1, 1, 1), which is enough to drop the piece although
        // the outward edge is there.
        bool removedSideVertex;
        bool kept;
    };
    const Case cases[] = {
        {"an outward edge: kept", true, false, true},
        {"a vertex on the removed side: dropped", true, true, false},
        {"no outward edge: dropped", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(c.withFin ? joined({MeshShapes::cube(1), fin}) : MeshShapes::cube(1));
        // The fin's box starts at (0, -1, -1), so the corner (0, 0, 0) singles out the cube.
        StlShell *cube = shellNear(*o, {0, 0, 0});
        ASSERT_EQ(cube->triangleCount(), 12u);
        if (c.removedSideVertex)
            o->findVertex({1, 1, 1})->setFlags(1);
        const std::uint32_t before = o->liveTriangleCount();
        // Unlike addSubShellFrom(), this can return null: a dropped piece is not entered in the
        // parent's list and its triangles are deleted at once.
        StlShell *piece = cube->addSubShellOrDiscard(cube->triangles().front());
        EXPECT_EQ(piece != nullptr, c.kept);
        EXPECT_EQ(cube->subShells().size(), c.kept ? 1u : 0u);
        if (piece) {
            EXPECT_EQ(piece->triangleCount(), 12u);
        }
        // With the fin there are 13 triangles before, so a drop leaves 1; without it 12 become 0.
        EXPECT_EQ(o->liveTriangleCount(), before - (c.kept ? 0 : 12));
        o->clearVertexScratch();
        o->clearTriangleStateBits();
        cube->removeSubShells();
        // The shells are built anew because a dropped piece took all of the cube's triangles with
        // it.
        o->buildShells(false);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(ShellPiecesTest, SplitGivesOnePiecePerConnectedPart)
{
    auto o = imported(MeshShapes::cube(1));
    StlShell *shell = o->shells().front();
    // The four triangles of the bottom and top lie on another shell: the four sides
    // remain, one band.
    for (StlTriangle *t : shell->triangles())
        if (std::fabs(t->normal()->z) > 0.5)
            t->setShellOverlap(true);
    // The result is a status, not the number of pieces; those are read from subShells().
    EXPECT_EQ(shell->splitConnectedPieces(false), 0);
    ASSERT_EQ(shell->subShells().size(), 1u);
    // 12 triangles less the 4 flagged ones; the sides join round the cube, so they make one piece
    // and not four.
    EXPECT_EQ(shell->subShells().front()->triangleCount(), 8u);
    // The split clears the pass state behind itself, whereas after addSubShellFrom() the caller
    // has to do it.
    for (std::uint32_t i = 0; i < o->triangleCount(); ++i)
        EXPECT_EQ(o->triangleAt(i)->passState(), 0);
    shell->removeSubShells();

    // Only a shell whose lists start with a marked triangle is split when asked so.
    EXPECT_EQ(shell->splitConnectedPieces(true), 0);
    // An unmarked shell is passed over without an error: the status is 0 as well, so only the
    // empty list tells the difference.
    EXPECT_TRUE(shell->subShells().empty());
    // The same call now splits. The overlap flags are still set, so again the band of sides is the
    // single piece.
    shell->setMarked(true);
    shell->splitConnectedPieces(true);
    EXPECT_EQ(shell->subShells().size(), 1u);
    shell->removeSubShells();
    shell->setMarked(false);
    for (std::uint32_t i = 0; i < o->triangleCount(); ++i)
        o->triangleAt(i)->setShellOverlap(false);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

TEST(ShellPiecesTest, SmallTwoTrianglePieceIsReversedWithoutARay)
{
    struct Case
    {
        const char *name;
        // A sphere has 2 · segments · (rings - 1) triangles: 2 · 48 · 23 = 2208 and 2 · 8 · 2 =
        // 32.
        int rings, segments;
        bool reversed;
    };
    const Case cases[] = {
        // Two of 2208 triangles: far below a thousandth of the area and volume.
        {"fine sphere", 24, 48, true},
        // Two of 32 triangles are about a sixteenth of the area.
        {"coarse sphere", 3, 8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(MeshShapes::sphere({}, 10, c.rings, c.segments));
        const std::uint32_t before = o->liveTriangleCount();
        StlShell *shell = o->shells().front();
        StlTriangle *seed = shell->triangles().front();
        StlTriangle *partner = seed->edge(0)->neighbourInShell(seed);
        // Flags the triangles around the pair, so that growth from the seed reaches the partner
        // and stops there.
        for (StlTriangle *n : neighboursOf({seed, partner}))
            n->setShellOverlap(true);
        StlShell *piece = shell->addSubShellFrom(seed);
        ASSERT_EQ(piece->triangleCount(), 2u);
        // No shell crosses this one: only the size can reverse the piece.
        shell->markInnerSubShells();
        EXPECT_EQ(piece->isReversed(), c.reversed);
        for (std::uint32_t i = 0; i < o->triangleCount(); ++i)
            o->triangleAt(i)->setShellOverlap(false);
        o->clearTriangleStateBits();
        shell->removeSubShells();
        // The reversed pair is deleted with its piece; in the coarse sphere both triangles
        // survive.
        EXPECT_EQ(o->liveTriangleCount(), before - (c.reversed ? 2 : 0));
        o->buildShells(false);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(ShellPiecesTest, PieceInsideACrossingClosedShellIsReversed)
{
    struct Case
    {
        const char *name;
        // The cube reaches one unit from here along each axis: from x = 4.5 it ends at 5.5 and so
        // straddles the large box's wall at x = 5.
        Point3d corner; // of the unit cube
        bool largeOpen;
        bool inside;
    };
    const Case cases[] = {
        {"inside the large cube", {0, 0, 0}, false, true},
        {"beside it", {10, 0, 0}, false, false},
        {"through its wall (boxes not nested)", {4.5, 0, 0}, false, false},
        {"inside, but the large shell is open", {0, 0, 0}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Point3d lo(-5, -5, -5), hi(5, 5, 5);
        const MeshShape large = c.largeOpen ? DiagnosticsFixtures::openCup(lo, hi) : MeshShapes::box(lo, hi);
        auto o = imported(joined({MeshShapes::cube(1, c.corner), large}));
        o->collectBorderEdges();
        StlShell *small = shellNear(*o, c.corner);
        StlShell *big = shellNear(*o, lo);
        ASSERT_NE(small, big);
        // The link is entered by hand, since in the nested and the separate cases the surfaces
        // don't touch. It makes the large shell one that the piece is tested against.
        small->addIntersectingShell(big);
        // No triangle carries an overlap flag, so the whole small cube becomes one piece.
        small->splitConnectedPieces(false);
        ASSERT_EQ(small->subShells().size(), 1u);
        StlShell *piece = small->subShells().front();
        small->markInnerSubShells();
        EXPECT_EQ(piece->isReversed(), c.inside);
        // Counted after the marking, so the difference below is the work of removeSubShells()
        // alone.
        const std::uint32_t before = o->liveTriangleCount();
        small->removeSubShells();
        EXPECT_EQ(o->liveTriangleCount(), before - (c.inside ? 12 : 0));
        o->buildShells(false);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(ShellPiecesTest, TwoCrossingsAtOneHeightOnNeighboursCountOnce)
{
    // The piece's representative point, the centroid (1, 2, 0) of the 3 mm cube's first
    // triangle, lies under the diagonal of the large box's top (coordinates that survive
    // the file's single precision): the ray meets both top triangles there, at one height.
    // Counted twice, the piece would seem outside.
    const Point3d r(1, 2, 0);
    // The box is centred on r in x and y: it runs from (-4, -3, -5) to (6, 7, 5), and the middle
    // of its top lies on the diagonal whichever way the top is cut.
    const Point3d lo(r.x - 5, r.y - 5, -5), hi(r.x + 5, r.y + 5, 5);
    auto o = imported(joined({MeshShapes::cube(3), MeshShapes::box(lo, hi)}));
    StlShell *small = shellNear(*o, {0, 0, 0});
    StlShell *big = shellNear(*o, lo);
    std::vector<TriangleHeight> crossings;
    o->collectTrianglesAbove(big, r, crossings);
    // Makes sure that the raw crossings really come in twos; with a single one the test would pass
    // without trying the case.
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_EQ(crossings[0].height, crossings[1].height);

    small->addIntersectingShell(big);
    small->splitConnectedPieces(false);
    ASSERT_EQ(small->subShells().size(), 1u);
    Point3d representative;
    small->subShells().front()->representativePoint(representative, nullptr);
    // Ties the hand-picked r to the point the piece itself reports, as the box was laid out around
    // r.
    ASSERT_EQ(representative, r);
    small->markInnerSubShells();
    // The two crossings at height 5 count as one, an odd number, hence inside; two would be even
    // and mean outside.
    EXPECT_TRUE(small->subShells().front()->isReversed());
    small->removeSubShells();
    o->buildShells(false);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

TEST(ShellPiecesTest, ReplacingByPieces)
{
    auto o = imported(joined({MeshShapes::cube(1), MeshShapes::cube(1, {3, 0, 0})}));
    StlShell *shell = shellNear(*o, {0, 0, 0});
    ASSERT_EQ(o->shells().size(), 2u);
    // Without pieces nothing changes.
    EXPECT_FALSE(shell->replaceBySubShells());
    EXPECT_EQ(o->shells().size(), 2u);
    EXPECT_NE(std::find(o->shells().begin(), o->shells().end(), shell), o->shells().end());

    // Marked before the split, so that the marks can be looked for on the piece at the end.
    shell->setMarked(true);
    shell->splitConnectedPieces(false);
    ASSERT_EQ(shell->subShells().size(), 1u);
    StlShell *piece = shell->subShells().front();
    EXPECT_TRUE(shell->replaceBySubShells());
    EXPECT_TRUE(shell->subShells().empty());
    // Still two: the shell left the list and its one piece was appended at the back.
    ASSERT_EQ(o->shells().size(), 2u);
    EXPECT_EQ(o->shells().back(), piece);
    EXPECT_EQ(std::find(o->shells().begin(), o->shells().end(), shell), o->shells().end());
    // The piece owns its triangles: the old shell can go.
    delete shell;
    EXPECT_EQ(piece->triangleCount(), 12u);
    // The marks came along with the triangles, and the piece's own count agrees with them.
    EXPECT_EQ(piece->markedCount(), 12);
    // From here on the triangles name the piece as their shell; had they kept the old pointer, it
    // would dangle after the delete.
    for (StlTriangle *t : piece->triangles())
        EXPECT_EQ(t->shell(), piece);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

} // namespace
