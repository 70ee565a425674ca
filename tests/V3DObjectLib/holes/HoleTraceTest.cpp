/*
 * Checks how the holes of a mesh are traced into loops. A mesh is built with edges and shells,
 * traceShellHoles walks the border edges of the shells, and the loops found are read from the
 * shells' lists. Edges taken by a trace are flagged: traceShellHoles leaves none flagged, while a
 * direct traceHoleLoop leaves that to its caller. The shells do not free their loops, so a test
 * either deletes them or hands them to the object's hole list.
 */
#include "HoleLoopFixtures.h"
#include "MeshConsistency.h"
#include "MeshTestSupport.h"
#include "StlShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Makes the hole list public, so that a test can hand traced loops over to the object.
class HoleObject : public TestObject
{
public:
    using StlObject::m_holes;
};

// The shape with its edges and shells, as the importer leaves a mesh.
void buildMesh(StlObject &object, const MeshShape &shape)
{
    MeshShapes::addShape(object, shape);
    connectEdges(object);
    object.buildShells(false);
}

// The loops in the order of the shells. The pointers are borrowed: the shells still list them, and
// the caller must not free them without clearing those lists.
std::vector<HoleLoop *> tracedLoops(const StlObject &object)
{
    std::vector<HoleLoop *> loops;
    for (StlShell *s : object.shells())
        loops.insert(loops.end(), s->holeLoops().begin(), s->holeLoops().end());
    return loops;
}

// Deletes before clearing, because the shells' lists are the way to reach the loops; clearHoleWork
// then drops the dangling pointers without freeing anything.
void destroyTracedLoops(StlObject &object)
{
    for (StlShell *s : object.shells()) {
        for (HoleLoop *loop : s->holeLoops())
            delete loop;
        s->clearHoleWork();
    }
}

// Flag 1 marks an edge that a trace has already taken.
bool anyEdgeFlagged(const StlObject &object)
{
    for (std::uint32_t i = 0; i < object.edgeCount(); ++i)
        if (object.edgeArray()[i]->flag(1))
            return true;
    return false;
}

TEST(HoleTraceTest, AnOpenCubeTracesOneCounterClockwiseLoopAboutTheOutwardNormal)
{
    struct Case
    {
        const char *name;
        int missing; // bottom triangles left out of the unit cube
        std::size_t nodes;
        double area;
    };
    // The bottom face is two triangles. Without both, the rim has 4 nodes around area 1; without
    // one, 3 nodes around 0.5.
    const std::vector<Case> cases = {
        {"square hole", 2, 4, 1.0},
        {"triangular hole", 1, 3, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject object;
        buildMesh(object, MeshShapes::cubeWithHole(c.missing));
        ASSERT_EQ(object.shells().size(), 1u);
        object.traceShellHoles();
        const std::vector<HoleLoop *> loops = tracedLoops(object);
        ASSERT_EQ(loops.size(), 1u);
        const HoleLoop &loop = *loops[0];
        EXPECT_EQ(checkLoopConsistency(loop), "");
        EXPECT_EQ(loop.nodeCount(), c.nodes);
        for (StlVertex *v : ringOf(loop))
            EXPECT_EQ(v->z, 0.0);
        // The bottom's outward normal is -z; the loop turns counter-clockwise about it.
        ASSERT_NE(loop.normal(), nullptr);
        EXPECT_NEAR(loop.normal()->z, -1.0, 1e-12);
        EXPECT_NEAR(loop.area(), c.area, 1e-12);
        Point3d turn;
        ASSERT_TRUE(loop.normalFromEdges(turn));
        EXPECT_NEAR(turn.z, -1.0, 1e-12);
        EXPECT_EQ(loop.shells(), std::vector<StlShell *>{object.shells().front()});
        // The square hole passes the area rule easily: 1.5 * 1 against the 5 faces that are left.
        EXPECT_TRUE(loop.isValid());
        EXPECT_FALSE(anyEdgeFlagged(object));
        EXPECT_EQ(checkMeshConsistency(object), "");
        destroyTracedLoops(object);
    }
}

TEST(HoleTraceTest, AClosedMeshHasNoHoleLoops)
{
    StlObject object;
    buildMesh(object, MeshShapes::cube());
    object.traceShellHoles();
    EXPECT_TRUE(tracedLoops(object).empty());
    EXPECT_EQ(checkMeshConsistency(object), "");
}

TEST(HoleTraceTest, TrianglesWithoutShellsTraceNothing)
{
    StlObject object;
    // Like buildMesh but without buildShells: the border edges exist, yet there is no shell to
    // trace them.
    MeshShapes::addShape(object, MeshShapes::cubeWithHole(2));
    connectEdges(object);
    object.traceShellHoles();
    EXPECT_TRUE(object.shells().empty());
    EXPECT_FALSE(anyEdgeFlagged(object));
    EXPECT_EQ(checkMeshConsistency(object), "");
}

TEST(HoleTraceTest, EveryShellAtANonManifoldEdgeTracesItsOwnLoopOnce)
{
    // Three single-triangle fins on the edge (0,0,0)-(1,0,0), each a shell of its own.
    MeshShape fins;
    fins.positions = {{0, 0, 0}, {1, 0, 0}, {0.5, 0, 1}, {0.5, 1, 0}, {0.5, -1, -0.5}};
    // The first edge is used by three triangles, so it joins none of them into a common shell. It
    // still belongs to the rim of each fin, which gives every loop 3 nodes.
    fins.faces = {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}};
    StlObject object;
    buildMesh(object, fins);
    ASSERT_EQ(object.shells().size(), 3u);
    object.traceShellHoles();
    for (StlShell *s : object.shells()) {
        ASSERT_EQ(s->holeLoops().size(), 1u);
        const HoleLoop &loop = *s->holeLoops()[0];
        EXPECT_EQ(loop.nodeCount(), 3u);
        EXPECT_EQ(checkLoopConsistency(loop), "");
        // The loop runs against the fin's winding, so it faces away from the fin.
        const StlTriangle *t = s->triangles().front();
        ASSERT_NE(loop.normal(), nullptr);
        EXPECT_NEAR(loop.normal()->dot(*t->normal()), -1.0, 1e-9);
    }
    EXPECT_FALSE(anyEdgeFlagged(object));
    destroyTracedLoops(object);
}

TEST(HoleTraceTest, TheStartEdgeMustBorderTheTracingShell)
{
    StlObject object;
    buildMesh(object, MeshShapes::cubeWithHole(2));
    StlShell *shell = object.shells().front();
    StlEdge *regular = nullptr;
    StlEdge *border = nullptr;
    for (std::uint32_t i = 0; i < object.edgeCount(); ++i) {
        StlEdge *e = object.edgeArray()[i];
        if (e->kind() == EdgeKind::Border)
            border = e;
        else if (!regular)
            regular = e;
    }
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(shell->traceHoleLoop(nullptr), nullptr);
    // A regular edge has a triangle on both sides and so borders no hole.
    EXPECT_EQ(shell->traceHoleLoop(regular), nullptr);
    // The stranger has no triangles, so even a true border edge is not its own.
    StlShell stranger(&object);
    EXPECT_EQ(stranger.traceHoleLoop(border), nullptr);
    HoleLoop *loop = shell->traceHoleLoop(border);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->nodeCount(), 4u);
    // Taken edges stay flagged until the caller clears them: a second trace finds nothing.
    EXPECT_EQ(shell->traceHoleLoop(border), nullptr);
    EXPECT_EQ(shell->holeLoops().size(), 1u);
    destroyTracedLoops(object);
    // The direct traces above left their edges flagged; this clears them.
    object.resetEdgeStates();
}

TEST(HoleTraceTest, TheObjectDestroysTheLoopsOfItsHoleList)
{
    const std::size_t before = liveNodes();
    {
        HoleObject object;
        buildMesh(object, MeshShapes::cubeWithHole(2));
        object.traceShellHoles();
        // From here the object owns the loops. The shells' lists are cleared next, so that no
        // shell keeps a pointer to a loop the object will destroy.
        for (HoleLoop *loop : tracedLoops(object))
            object.m_holes.push_back(loop);
        for (StlShell *s : object.shells())
            s->clearHoleWork();
        // The four nodes of the square hole are still alive, which shows that clearHoleWork frees
        // nothing.
        EXPECT_EQ(liveNodes(), before + 4);
        object.clearMesh();
        EXPECT_EQ(liveNodes(), before);
        EXPECT_TRUE(object.m_holes.empty());
        // A second mesh with a hole of three nodes, this time left in place when the scope ends,
        // so that the destructor has a loop to free.
        buildMesh(object, MeshShapes::cubeWithHole(1));
        object.traceShellHoles();
        for (HoleLoop *loop : tracedLoops(object))
            object.m_holes.push_back(loop);
        for (StlShell *s : object.shells())
            s->clearHoleWork();
    }
    EXPECT_EQ(liveNodes(), before); // and so does its destructor
}

} // namespace
