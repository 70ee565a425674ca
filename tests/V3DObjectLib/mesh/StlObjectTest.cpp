/*
 * Checks the mesh object as a whole: its arrays and counts, validity tests, area and volume,
 * ownership of the elements, and the soft deletion used while a mesh is reduced. Most tests fill
 * an object with buildCube(), which gives 8 vertices, 12 triangles and 18 edges, change it through
 * its methods or members, and compare the counts. The ownership tests count live pool records
 * before and after, and the reduction tests end with a consistency check of the links between
 * elements.
 */
#include "MeshConsistency.h"
#include "MeshTestSupport.h"
#include "PointerList.h"
#include "RecordPool.h"
#include "StlShell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The pools belong to the classes and not to one object, so the total covers every object alive. A
// test must take the total first and compare differences.
std::size_t liveRecords()
{
    return StlTriangle::recordPool().liveBlocks() + StlEdge::recordPool().liveBlocks()
           + StlVertex::recordPool().liveBlocks();
}

TEST(StlObjectTest, FreshObjectHasTheDocumentedDefaults)
{
    TestObject o;
    EXPECT_TRUE(o.isNormalsChecked());
    EXPECT_FALSE(o.isBadEdgesChecked());
    EXPECT_FALSE(o.isHolesChecked());
    EXPECT_FALSE(o.isShellsChecked());
    EXPECT_FALSE(o.isIntersectionsChecked());
    EXPECT_FALSE(o.isDiagnosticsComplete());
    EXPECT_FALSE(o.hasProblems());
    EXPECT_FALSE(o.isModified());
    // The box starts inverted, so the first point taken in replaces both limits.
    EXPECT_EQ(o.boundingBoxMin()->x, 1e29);
    EXPECT_EQ(o.boundingBoxMax()->z, -1e29);
    EXPECT_LT(o.extent(1), 0); // an empty object's box is inverted
    EXPECT_EQ(o.stitchTolerance(), 0.005);
    EXPECT_EQ(o.m_octreeCellSize, 3.0);
    EXPECT_EQ(o.triangleCount(), 0u);
    EXPECT_EQ(o.triangleArray(), nullptr);
    EXPECT_EQ(o.edgeCount(), 0u);
    EXPECT_EQ(o.liveTriangleCount(), 0u);
    EXPECT_EQ(o.area(), 0);
    EXPECT_TRUE(o.nameW().empty());
    EXPECT_TRUE(o.filePath().empty());
    EXPECT_TRUE(o.sourcePath().empty());
    EXPECT_FALSE(o.isCalcTaskRestarting(0));
    EXPECT_FALSE(o.isOctreeBusy());

    o.setNormalsChecked(true);
    o.setShellsChecked(true);
    // Sets the remaining check flags but not the shell flag, which is why the shells are marked by
    // hand first.
    o.setDiagnosticFlags(true);
    EXPECT_TRUE(o.isDiagnosticsComplete());
    o.setShellsChecked(false);
    o.setDiagnosticFlags(true);
    EXPECT_FALSE(o.isShellsChecked()); // the shell flag keeps its value
}

TEST(StlObjectTest, IndexAccessorsReturnNullOutOfRange)
{
    StlObject o;
    buildCube(o);
    EXPECT_EQ(o.triangleAt(-1), nullptr);
    // The count, 12, is the first index past the end.
    EXPECT_EQ(o.triangleAt(o.triangleCount()), nullptr);
    EXPECT_EQ(o.triangleAt(11)->index(), 11);
    EXPECT_EQ(o.vertexAt(-1), nullptr);
    EXPECT_EQ(o.vertexAt(8), nullptr);
    EXPECT_EQ(o.vertexAt(7)->index(), 7);
}

TEST(StlObjectTest, UnitCubeHasAreaSixAndVolumeOne)
{
    StlObject o;
    buildCube(o);
    o.computeAreaAndVolume();
    EXPECT_NEAR(o.area(), 6, 1e-12);
    EXPECT_NEAR(o.volume(), 1, 1e-12);

    StlObject big;
    // Side 2 gives 6 × 4 = 24 and 2 × 2 × 2 = 8, so a mix-up of the powers would show here, where
    // the unit cube might hide it.
    buildCube(big, 2);
    big.computeAreaAndVolume();
    EXPECT_NEAR(big.area(), 24, 1e-12);
    EXPECT_NEAR(big.volume(), 8, 1e-12);
}

TEST(StlObjectTest, FlippedCubeHasVolumeMinusOne)
{
    StlObject o;
    buildCube(o);
    // Reversing the winding turns every face inward. The volume is signed and changes to −1, while
    // the area does not depend on direction.
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
        o.triangleAt(i)->reverseWinding();
    o.computeAreaAndVolume();
    EXPECT_NEAR(o.area(), 6, 1e-12);
    EXPECT_NEAR(o.volume(), -1, 1e-12);
}

TEST(StlObjectTest, DeletedTrianglesDoNotCount)
{
    StlObject o;
    buildCube(o);
    o.triangleAt(0)->setDeleted(true); // also the reference triangle: still the reference point
    o.triangleAt(5)->setDeleted(true);
    o.computeAreaAndVolume();
    // Each triangle of the unit cube has area 0.5, so the ten that are left give 5.
    EXPECT_NEAR(o.area(), 5, 1e-12);

    StlObject empty;
    // Starts from values other than 0 to show that an empty mesh resets both results rather than
    // leaving them alone.
    empty.setArea(3);
    empty.setVolume(4);
    empty.computeAreaAndVolume();
    EXPECT_EQ(empty.area(), 0);
    EXPECT_EQ(empty.volume(), 0);
}

TEST(StlObjectTest, AppendingKeepsIndexEqualToPosition)
{
    StlObject o;
    StlVertex *a = new StlVertex(0, 0, 0), *b = new StlVertex(1, 0, 0), *c = new StlVertex(0, 1, 0);
    // The object takes over the vertices here, so the test does not delete them.
    o.setVertices({a, b, c});
    const std::uint32_t n = 2500;
    // Enough triangles to make the array grow, all on the same three vertices. Index and position
    // must still agree after every growth.
    for (std::uint32_t i = 0; i < n; ++i)
        o.appendTriangle(new StlTriangle(nullptr, a, b, c));
    EXPECT_EQ(o.triangleCount(), n);
    EXPECT_EQ(o.liveTriangleCount(), n);
    EXPECT_GE(o.triangleCapacity(), n);
    for (std::uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(o.triangleAt(i)->index(), static_cast<int>(i));
    EXPECT_EQ(o.triangleArray()[n - 1], o.triangleAt(n - 1));
    // A triangle is also entered in its vertices' lists, so vertex a knows all 2500.
    EXPECT_EQ(a->triangleCount(), n);
}

TEST(StlObjectTest, ArraysAppendAndNumberAsDocumented)
{
    TestObject o;
    StlVertex *a = new StlVertex(0, 0, 0), *b = new StlVertex(1, 0, 0), *c = new StlVertex(0, 1, 0);
    o.setVertices({a, b, c});
    EXPECT_EQ(o.vertexCount(), 3u);
    EXPECT_EQ(c->index(), 2);

    StlTriangle *first[] = {new StlTriangle(nullptr, a, b, c), new StlTriangle(nullptr, a, c, b)};
    // The local array is only read for its pointers. The object keeps the triangles in an array of
    // its own and frees them later.
    o.appendTriangleArray(2, first);
    EXPECT_EQ(o.triangleCapacity(), 2u); // exactly n for a new array
    StlTriangle *more[] = {new StlTriangle(nullptr, b, c, a)};
    o.appendTriangleArray(1, more);
    EXPECT_EQ(o.triangleCount(), 3u);
    // Numbering goes on from the two triangles already there, so the new one gets 2.
    EXPECT_EQ(more[0]->index(), 2);
    EXPECT_EQ(o.liveTriangleCount(), 0u); // left to the caller
    o.setLiveTriangleCount(3);
    // Takes a signed change, so a negative number lowers the count: 3 − 1 = 2.
    o.addLiveTriangles(-1);
    EXPECT_EQ(o.liveTriangleCount(), 2u);

    StlEdge *edges[] = {new StlEdge(a, b), new StlEdge(b, c), new StlEdge(c, a)};
    o.appendEdgeArray(3, edges);
    EXPECT_EQ(o.edgeCount(), 3u);
    EXPECT_EQ(o.edgeArray()[1], edges[1]);
    // An undo that owns the last edges takes them back.
    EXPECT_EQ(o.dropLastEdges(2), 2u);
    EXPECT_EQ(o.edgeCount(), 1u);
    // The dropped edges belong to the caller again. Without these deletes they would leak, while
    // edges[0] stays with the object.
    delete edges[1];
    delete edges[2];

    // Spoils two indices on purpose. Renumbering must restore them from the positions in the
    // arrays.
    first[1]->setIndex(99);
    a->setIndex(-5);
    o.renumberTriangles();
    o.renumberVertices();
    EXPECT_EQ(first[1]->index(), 1);
    EXPECT_EQ(a->index(), 0);

    o.setTriangleCount(1000); // never beyond the array
    EXPECT_EQ(o.triangleCount(), o.triangleCapacity());
    // Goes back to the three real triangles before the object is destroyed, so nothing walks slots
    // that were never filled.
    o.setTriangleCount(3);
}

TEST(StlObjectTest, AverageEdgeLengthSkipsTheFirstAndRetiredEdges)
{
    TestObject o;
    StlVertex *a = new StlVertex(0, 0, 0), *b = new StlVertex(3, 0, 0), *c = new StlVertex(3, 4, 0);
    o.setVertices({a, b, c});
    // The first edge, of length 3, is left out of the average, so with nothing else to count the
    // result is 0.
    o.addEdge(new StlEdge(a, b));
    EXPECT_EQ(o.averageEdgeLength(), 0);
    o.addEdge(new StlEdge(a, c));
    EXPECT_DOUBLE_EQ(o.averageEdgeLength(), 5);
    StlEdge *retired = new StlEdge(b, c);
    retired->setKind(EdgeKind::Retired);
    o.addEdge(retired);
    o.addEdge(new StlEdge(b, c));
    // The lengths are 3 (first, skipped), 5, 4 (Retired, skipped) and 4, so the average is (5 + 4)
    // / 2 = 4.5.
    EXPECT_DOUBLE_EQ(o.averageEdgeLength(), 4.5);
}

TEST(StlObjectTest, ValidityTests)
{
    TestObject o;
    buildCube(o);
    StlTriangle *t = o.triangleAt(0);
    EXPECT_TRUE(o.isValidTriangle(t));
    EXPECT_TRUE(o.isValidVertex(o.vertexAt(0)));
    EXPECT_TRUE(o.isValidEdge(t->edge(0)));

    // A vertex outside the object, without triangles or at a non-finite place is not valid.
    StlVertex loose(0, 0, 0);
    EXPECT_FALSE(o.isValidVertex(&loose)); // index -1
    // Index 3 is in range although the object holds another vertex there. The test looks at the
    // range and not at identity, so this loose vertex passes once it has a triangle.
    loose.setIndex(3);
    EXPECT_FALSE(o.isValidVertex(&loose)); // no triangle list
    loose.addTriangle(t);
    EXPECT_TRUE(o.isValidVertex(&loose));
    loose.y = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(o.isValidVertex(&loose));
    loose.y = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(o.isValidVertex(&loose));
    loose.y = 0;
    // The cube's vertices are 0 to 7, so 8 is the first index out of range.
    loose.setIndex(8);
    EXPECT_FALSE(o.isValidVertex(&loose));
    EXPECT_FALSE(o.isValidVertex(nullptr));

    // A triangle with a zero normal, a tiny area or without a normal is not valid.
    StlTriangle copy;
    // The snapshot takes over the valid corners, so the normal set next is the one thing wrong
    // with the copy.
    copy.snapshotFrom(*t);
    // A normal of length 1e-7 already counts as zero.
    copy.setNormal(Point3d(0, 0, 1e-7));
    EXPECT_FALSE(o.isValidTriangle(&copy));
    StlTriangle noNormal;
    for (int i = 0; i < 3; ++i)
        noNormal.setVertex(i, t->vertex(i));
    EXPECT_FALSE(o.isValidTriangle(&noNormal));
    StlVertex *v0 = o.vertexAt(0);
    StlVertex *v1 = o.vertexAt(1);
    StlTriangle tiny;
    // Two corners are the same vertex, which leaves no area. The good normal set below makes sure
    // that the area alone is what fails.
    tiny.setVertex(0, v0);
    tiny.setVertex(1, v1);
    tiny.setVertex(2, v0); // area 0
    tiny.setNormal(Point3d(0, 0, 1));
    EXPECT_FALSE(o.isValidTriangle(&tiny));
    t->setDeleted(true);
    EXPECT_FALSE(o.isValidTriangle(t));

    // An edge is valid between two distinct valid vertices and when not Retired.
    StlEdge loop(v0, v0);
    EXPECT_FALSE(o.isValidEdge(&loop));
    StlEdge *e = o.triangleAt(1)->edge(0);
    e->setKind(EdgeKind::Retired);
    EXPECT_FALSE(o.isValidEdge(e));
}

TEST(StlObjectTest, CountsWalkTheElements)
{
    TestObject o;
    buildCube(o);
    EXPECT_EQ(o.vertexCount(), 8u);
    EXPECT_EQ(o.validVertexCount(), 8);
    EXPECT_EQ(o.usedVertexCount(), 8);
    // Each of the 12 triangles has three sides and each edge is shared by two: 12 × 3 / 2 = 18.
    EXPECT_EQ(o.edgeCount(), 18u);
    EXPECT_EQ(o.validEdgeCount(), 18);
    EXPECT_EQ(o.badEdgeCount(), 0);
    EXPECT_EQ(o.holeCount(), 0);

    // Vertex 0 carries triangles 0, 1, 4, 5, 8 and 9.
    for (std::uint32_t i : {0u, 1u, 4u, 5u, 8u, 9u})
        o.triangleAt(i)->setDeleted(true);
    // Every triangle at vertex 0 is deleted now, so it no longer counts as used. The other seven
    // each keep at least one live triangle.
    EXPECT_EQ(o.usedVertexCount(), 7);
    // The bad edges are counted from this list and not by a walk over the mesh, and one entry is
    // enough for hasProblems().
    o.m_borderEdges.push_back(o.triangleAt(2)->edge(0));
    EXPECT_EQ(o.badEdgeCount(), 1);
    EXPECT_TRUE(o.hasProblems());
}

TEST(StlObjectTest, ShellCountsFeedHasProblems)
{
    TestObject o;
    buildCube(o);
    o.computeAreaAndVolume();
    auto *shell = new StlShell(&o);
    o.m_shells.push_back(shell);
    EXPECT_EQ(o.noiseShellCount(), 1); // fewer than four triangles
    EXPECT_TRUE(o.hasProblems());

    // Twelve triangles with this area and volume lift the shell out of the noise, so hasProblems()
    // has nothing left to report.
    shell->setTriangleCount(12);
    shell->setArea(6);
    shell->setVolume(3);
    EXPECT_EQ(o.noiseShellCount(), 0);
    EXPECT_FALSE(o.hasProblems());
    // The object's count of inverted triangles is gathered from the lists of its shells.
    shell->invertedTriangles().push_back(o.triangleAt(3));
    EXPECT_EQ(o.invertedTriangleCount(), 1);
    EXPECT_TRUE(o.hasProblems());
    // The flag swaps the roles of the two lists: triangles in the main list now count as inverted,
    // and that list is empty.
    shell->setMainMisoriented(true); // the main list is the wrong one now (empty)
    EXPECT_EQ(o.invertedTriangleCount(), 0);

    // The other counts are 0 at this point, so it is the near-bad edges alone that bring the
    // problem back.
    o.m_nearBadEdges = 2;
    EXPECT_EQ(o.nearBadEdgeCount(), 2);
    EXPECT_TRUE(o.hasProblems());
}

TEST(StlObjectTest, ScratchStateIsClearedAsDocumented)
{
    StlObject o;
    buildCube(o);
    StlTriangle *t = o.triangleAt(4);
    t->setMarked(true);
    t->setInverted(true);
    t->setPassState(5);
    t->setSurfaceNumber(7);
    // Clears the pass state and leaves the surface number, so it can run between passes that still
    // need the surfaces.
    o.clearTriangleStateBits();
    EXPECT_EQ(t->passState(), 0);
    EXPECT_EQ(t->surfaceNumber(), 7u);
    // Sets the pass state again to show that clearing the surface numbers wipes it too. Of the
    // flags, the marked and inverted bits are what remains.
    t->setPassState(5);
    o.clearSurfaceNumbers();
    EXPECT_EQ(t->flags(), StlTriangle::MarkedBit | StlTriangle::InvertedBit);

    StlEdge *live = t->edge(0);
    StlEdge *retired = t->edge(1);
    live->setState(2);
    retired->setState(2);
    retired->setKind(EdgeKind::Retired);
    // Retired edges are skipped and keep their old state, so code that reuses such an edge cannot
    // count on finding 0.
    o.resetEdgeStates();
    EXPECT_EQ(live->state(), 0);
    EXPECT_EQ(retired->state(), 2);
}

TEST(StlObjectTest, FindTriangleByVerticesFollowsTheFirstVertexList)
{
    StlObject o;
    buildCube(o);
    StlVertex *v0 = o.vertexAt(0), *v3 = o.vertexAt(3), *v1 = o.vertexAt(1), *v2 = o.vertexAt(2);
    EXPECT_EQ(o.findTriangleByVertices(v0, v3, v1), o.triangleAt(1));
    // The same three vertices from another starting corner find the same triangle.
    EXPECT_EQ(o.findTriangleByVertices(v1, v0, v3), o.triangleAt(1));
    // Triangle 0 runs 0, 2, 3 but is found as 0, 3, 2, so the winding does not matter either.
    EXPECT_EQ(o.findTriangleByVertices(v0, v3, v2), o.triangleAt(0));
    EXPECT_EQ(o.findTriangleByVertices(v0, v3, o.vertexAt(7)), nullptr);
    o.triangleAt(1)->setDeleted(true); // deleted triangles still count
    EXPECT_EQ(o.findTriangleByVertices(v0, v3, v1), o.triangleAt(1));
    EXPECT_EQ(o.findTriangleByVertices(nullptr, v3, v1), nullptr);
}

TEST(StlObjectTest, DestroyingAnObjectFreesEveryRecordAndList)
{
    // Both totals are taken before the object exists, so records and lists held elsewhere cancel
    // out.
    const std::size_t records = liveRecords();
    const std::size_t listBytes = PointerListHeap::bytesInUse();
    {
        StlObject o;
        buildCube(o);
        StlEdge *e = o.triangleAt(0)->edge(0);
        // The list does not refuse a triangle it already holds, so one triangle added ten times is
        // enough to outgrow the inline slots.
        for (int i = 0; i < 10; ++i) // push the edge's list onto the heap
            e->addTriangle(o.triangleAt(3));
        EXPECT_GT(PointerListHeap::bytesInUse(), listBytes);
        EXPECT_EQ(liveRecords(), records + 8 + 12 + 18);
    }
    EXPECT_EQ(liveRecords(), records);
    EXPECT_EQ(PointerListHeap::bytesInUse(), listBytes);
}

TEST(StlObjectTest, SharedMeshOutlivesTheObjectsThatShareIt)
{
    const std::size_t records = liveRecords();
    // Held by pointer so that the test can destroy the owner at a chosen moment and count the
    // records after it.
    auto owner = std::make_unique<TestObject>();
    buildCube(*owner);
    owner->m_shells.push_back(new StlShell(owner.get()));
    {
        TestObject borrower;
        // Tells the borrower that the elements belong to another object. Without it both
        // destructors would free the same records.
        borrower.m_meshShared = true;
        borrower.setVertices(std::vector<StlVertex *>(owner->vertices().begin(), owner->vertices().end()));
        borrower.appendTriangleArray(owner->triangleCount(), owner->triangleArray());
        borrower.appendEdgeArray(owner->edgeCount(), owner->edgeArray());
        // The shells are shared as well, so the borrower's destructor must leave these alone too.
        borrower.m_shells = owner->m_shells;
    }
    // The cube's 8 + 12 + 18 = 38 records have survived the borrower.
    EXPECT_EQ(liveRecords(), records + 38);
    // Walks the mesh through the owner, which would go wrong if the borrower had freed any part of
    // it.
    owner->computeAreaAndVolume();
    EXPECT_NEAR(owner->volume(), 1, 1e-12);
    EXPECT_EQ(owner->m_shells.front()->object(), owner.get());
    owner.reset();
    EXPECT_EQ(liveRecords(), records);
}

TEST(StlObjectTest, ClearMeshEmptiesTheObjectAndKeepsItUsable)
{
    const std::size_t records = liveRecords();
    TestObject o;
    buildCube(o);
    o.computeAreaAndVolume();
    // Gives the box a value other than its starting one, so the check further down can tell
    // whether clearMesh() touched it.
    o.m_boundingBoxMin = Point3d(0, 0, 0);
    o.m_borderEdges.push_back(o.triangleAt(0)->edge(0));
    o.m_shells.push_back(new StlShell(&o));
    o.setModified(true);

    o.clearMesh();
    // The elements are freed at once, not when the object is destroyed.
    EXPECT_EQ(liveRecords(), records);
    EXPECT_EQ(o.triangleCount(), 0u);
    EXPECT_EQ(o.triangleArray(), nullptr);
    EXPECT_EQ(o.edgeCount(), 0u);
    EXPECT_EQ(o.edgeArray(), nullptr);
    EXPECT_EQ(o.vertexCount(), 0u);
    EXPECT_TRUE(o.vertices().empty());
    EXPECT_TRUE(o.m_shells.empty());
    EXPECT_TRUE(o.m_borderEdges.empty());
    // What clearMesh does not name keeps its value.
    EXPECT_EQ(o.liveTriangleCount(), 12u);
    EXPECT_NEAR(o.area(), 6, 1e-12);
    // Area, box and live count still describe the old mesh after a clear. Whoever reuses the
    // object has to bring them up to date.
    EXPECT_EQ(o.boundingBoxMin()->x, 0);
    EXPECT_TRUE(o.isModified());

    // The freed arrays take their capacity with them, so the object can be filled again.
    EXPECT_EQ(o.triangleCapacity(), 0u);
    buildCube(o);
    EXPECT_EQ(o.triangleCount(), 12u);
    EXPECT_EQ(o.edgeCount(), 18u);
}

TEST(StlObjectTest, ClearMeshOfASharedMeshLeavesNoVertexCount)
{
    TestObject owner;
    buildCube(owner);
    {
        TestObject borrower;
        borrower.m_meshShared = true;
        borrower.setVertices(std::vector<StlVertex *>(owner.vertices().begin(), owner.vertices().end()));
        borrower.appendTriangleArray(owner.triangleCount(), owner.triangleArray());
        // Clearing a borrower drops its lists and counts but must not free what they point to.
        borrower.clearMesh();
        // A count above an empty vertex list would send later passes past its end.
        EXPECT_EQ(borrower.vertexCount(), 0u);
        EXPECT_TRUE(borrower.vertices().empty());
        EXPECT_EQ(borrower.triangleCount(), 0u);
    }
    // The owner's elements are untouched.
    EXPECT_EQ(owner.vertexCount(), 8u);
    owner.computeAreaAndVolume();
    EXPECT_NEAR(owner.volume(), 1, 1e-12);
}

TEST(StlObjectTest, AttachEdgesToTrianglesLinksEdgesThatNameOnlyTheirEnds)
{
    TestObject o;
    buildCube(o);
    // As a mesh read from a file with its edges leaves it: the edges know their ends
    // only, the triangles know no edge.
    std::vector<StlEdge *> expected;
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        // Records which edge sat in which slot before cutting both links, so side s of triangle i
        // is entry 3 × i + s.
        StlTriangle *t = o.triangleAt(i);
        for (int slot = 0; slot < 3; ++slot) {
            expected.push_back(t->edge(slot));
            // Losing its last triangle makes an edge Retired, so attachEdgesToTriangles() meets
            // edges of that kind here and must still link them.
            t->edge(slot)->removeTriangle(t);
            t->setEdge(slot, nullptr);
        }
    }
    // A deleted triangle must come out with no edges, and no edge may list it.
    StlTriangle *deleted = o.triangleAt(5);
    deleted->setDeleted(true);

    o.attachEdgesToTriangles();
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        SCOPED_TRACE(i);
        const StlTriangle *t = o.triangleAt(i);
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(t->edge(slot), t == deleted ? nullptr : expected[3 * i + slot]) << slot;
    }
    // Counts the links from the edges' side as well, since a triangle could know its edge without
    // the edge listing the triangle.
    std::uint32_t links = 0;
    for (std::uint32_t i = 0; i < o.edgeCount(); ++i) {
        const StlEdge *e = o.edgeArray()[i];
        links += e->triangleCount();
        for (std::uint32_t k = 0; k < e->triangleCount(); ++k)
            EXPECT_NE(e->triangleAt(k), deleted);
    }
    EXPECT_EQ(links, 2u * 18 - 3); // the deleted triangle's three sides lack it
}

TEST(StlObjectTest, OctreeQueriesAnswerNothingWithoutAnOctree)
{
    StlObject o;
    buildCube(o);
    const Point3d p(0.5, 0.5, 0.5), q(0.5, 0.5, 2);
    // The outputs start at recognisable values, 7 and 9, so a query that writes to them without
    // finding anything is caught below.
    double distance = 7;
    Point3d point = p, direction(0, 0, 1), hit(9, 9, 9);
    std::vector<StlVertex *> near;
    std::vector<TriangleHeight> heights;
    std::vector<StlTriangle *> found;
    std::set<StlTriangle *> hits;
    StlVertex *closest = nullptr;
    bool flag = false;

    // The answer for nothing found differs between the queries: null, false, 0 or −1. A caller has
    // to test for the one that belongs to its query.
    EXPECT_EQ(o.insertVertexIntoOctree(o.vertexAt(0)), 0);
    EXPECT_EQ(o.findVertex(p), nullptr);
    EXPECT_EQ(o.nearestTriangle(p, q, distance), nullptr);
    EXPECT_FALSE(o.segmentHit(p, q, distance));
    EXPECT_FALSE(o.collectNear(near, p));
    EXPECT_FALSE(o.steppedSegmentHit(p, direction, distance));
    EXPECT_EQ(o.collectTrianglesAbove(nullptr, p, heights), 0);
    EXPECT_EQ(o.verticalHitInShell(p, nullptr), -1);
    EXPECT_EQ(o.downFacingHitAbove(p), -1);
    EXPECT_EQ(o.distanceToSurface(p, 5), -1);
    EXPECT_EQ(o.hitsWithinRadius(1, p, 1, 5), -1);
    EXPECT_FALSE(o.segmentHitInShell(nullptr, p, q, 1, hit));
    EXPECT_FALSE(o.triangleNearSegment(o.triangleAt(0), p, found, hit, flag));
    o.closestVertexToLine(p, q, distance, closest);
    EXPECT_EQ(o.hitsAbove(p, hits), 0);
    EXPECT_EQ(o.nearestSurfacePoint(point, direction, 1), -1);
    // These calls give no result to compare. They have to return and leave the mesh as it is.
    o.purgeOctree();
    o.deleteOctree();
    StlObject other;
    o.cloneOctreeInto(other);

    // Nothing was touched.
    EXPECT_EQ(distance, 7);
    EXPECT_EQ(closest, nullptr);
    EXPECT_TRUE(near.empty() && heights.empty() && found.empty() && hits.empty());
    EXPECT_EQ(point.z, 0.5);
    EXPECT_EQ(direction.z, 1);
    EXPECT_EQ(hit.x, 9);
    EXPECT_EQ(o.triangleCount(), 12u);
}

// --- scratch stacks of the triangle reduction -------------------------------------

TEST(StlObjectTest, RetireTriangleSoftDeletesAndStacksWhatItRetires)
{
    StlObject o;
    buildCube(o);
    StlTriangle *t0 = o.triangleAt(0); // (0, 2, 3); its edge 2-3 is shared only with triangle 7
    StlTriangle *t7 = o.triangleAt(7); // (2, 7, 3)
    StlEdge *shared = t0->edge(1);
    ASSERT_TRUE(shared->holdsTriangle(t7));

    // The triangle stays in the array, marked as deleted, and is taken off the lists of its
    // vertices and edges. The live count drops from 12 to 11.
    EXPECT_EQ(o.retireTriangle(t0), 0);
    EXPECT_TRUE(t0->isDeleted());
    EXPECT_EQ(o.liveTriangleCount(), 11u);
    EXPECT_EQ(o.vertexAt(2)->triangleCount(), 3u); // was 4
    // Triangle 7 still holds the edge, so it turns Border and is not stacked yet.
    EXPECT_EQ(shared->kind(), EdgeKind::Border);
    EXPECT_TRUE(o.retiredEdges().empty());
    ASSERT_EQ(o.retiredTriangles().size(), 1u);

    EXPECT_EQ(o.retireTriangle(t7), 0);
    // With its second triangle gone the edge holds none. It becomes Retired and goes on the stack
    // at that moment, once.
    EXPECT_EQ(shared->kind(), EdgeKind::Retired);
    ASSERT_EQ(o.retiredEdges().size(), 1u);
    EXPECT_EQ(o.retiredEdges()[0], shared);

    EXPECT_EQ(o.retireTriangle(t7), 1); // already deleted: nothing changes
    EXPECT_EQ(o.liveTriangleCount(), 10u);
    EXPECT_EQ(o.retiredTriangles().size(), 2u);
    // An empty text means that no broken link was found.
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(StlObjectTest, PopRetiredEdgeReturnsTheNextRetiredEdgeBelowTheTop)
{
    StlObject o;
    EXPECT_EQ(o.popRetiredEdge(), nullptr);
    EXPECT_TRUE(o.retiredEdges().empty());

    StlEdge lone;
    lone.setKind(EdgeKind::Retired);
    o.retiredEdges().push_back(&lone);
    // The top entry is removed without being returned, and with nothing below it the answer is
    // null. A single retired edge is thus dropped and not handed out.
    EXPECT_EQ(o.popRetiredEdge(), nullptr);
    EXPECT_TRUE(o.retiredEdges().empty());

    StlEdge bottom, reused, top;
    bottom.setKind(EdgeKind::Retired);
    top.setKind(EdgeKind::Retired);
    reused.setKind(EdgeKind::Regular); // taken again for a new triangle
    o.retiredEdges() = {&bottom, &reused, &top, &lone};
    // Removes lone from the top and returns the next Retired edge below it. That edge stays on the
    // stack, so the size goes from 4 to 3.
    EXPECT_EQ(o.popRetiredEdge(), &top);
    EXPECT_EQ(o.retiredEdges().size(), 3u);
    top.setKind(EdgeKind::Border); // the caller reuses it
    // Now top is removed, reused is passed over because it is Regular, and bottom is returned.
    // Passing over does not remove, so two entries are left.
    EXPECT_EQ(o.popRetiredEdge(), &bottom);
    EXPECT_EQ(o.retiredEdges().size(), 2u);
}

// The stacks were plain arrays of fixed room, pushed without a check.
TEST(StlObjectTest, RetiredStacksGrowWithTheFan)
{
    StlObject o;
    StlVertex *centre = new StlVertex(0, 0, 0);
    std::vector<StlVertex *> vertices{centre};
    const int n = 2000;
    // Makes 2001 rim points, 0.003 radians apart. The last lies at 6.0, short of a full turn of
    // about 6.28, so the fan stays open and no two points coincide.
    for (int i = 0; i <= n; ++i)
        vertices.push_back(new StlVertex(std::cos(i * 0.003), std::sin(i * 0.003), 0));
    o.setVertices(vertices);
    // The centre is vertex 0, so triangle i joins rim points i and i + 1, and the last one uses
    // vertex 2001.
    for (int i = 1; i <= n; ++i)
        o.appendTriangle(new StlTriangle(nullptr, centre, vertices[i], vertices[i + 1]));
    // The edges are made from the finished triangles: 2001 spokes and 2000 rim edges.
    connectEdges(o);
    // Retiring leaves triangles in the array, so the count stays put and the loop reaches each of
    // them.
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
        o.retireTriangle(o.triangleAt(i));
    EXPECT_EQ(o.retiredTriangles().size(), std::size_t(n));
    EXPECT_EQ(o.retiredEdges().size(), o.edgeCount()); // every edge of the fan retired
    EXPECT_EQ(o.liveTriangleCount(), 0u);
    EXPECT_EQ(centre->triangleCount(), 0u);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(StlObjectTest, DiscardTriangleCountsATriangleOnce)
{
    StlObject o;
    buildCube(o);
    StlTriangle *t = o.triangleAt(2);
    StlEdge *e = t->edge(0);
    // Unlinks the triangle from its edges and vertices as retireTriangle() does, but puts nothing
    // on the retired stack.
    EXPECT_EQ(o.discardTriangle(t), 0);
    EXPECT_TRUE(t->isDeleted());
    EXPECT_FALSE(e->holdsTriangle(t));
    EXPECT_EQ(t->vertex(0)->triangleCount(), 3u); // was 4
    EXPECT_EQ(o.liveTriangleCount(), 11u);
    // A second call finds the triangle already deleted. Counting it again would make the live
    // count too low.
    o.discardTriangle(t);
    EXPECT_EQ(o.liveTriangleCount(), 11u);
    EXPECT_TRUE(o.retiredTriangles().empty());
    EXPECT_EQ(checkMeshConsistency(o), "");
}

} // namespace
