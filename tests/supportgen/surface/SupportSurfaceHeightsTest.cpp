/*
 * Checks the height queries of a support surface on a mesh with a ceiling at z = 10 over a floor
 * at z = 2, so the expected numbers follow from two planes. The first three tests take the ceiling
 * as the surface, set m_baseHeight and query the surface height, the object below a limit and the
 * hit of a vertical segment. The last test repeats the queries while the surface reaches its
 * object through a triangle's shell, through the owning set, or not at all. A miss is reported as
 * -1e5 for the surface and -1 for the object below.
 */
#include "SurfaceFixtures.h"

#include "SlaSupport.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// A ceiling facing down at z = 10 over [0, 4]^2 and a floor facing up at z = 2 under it.
MeshShape ceilingAndFloor()
{
    MeshShape shape = downwardBowl(4, 0, 10);
    MeshShape floor = MeshShapes::grid(4);
    for (Point3d &p : floor.positions)
        p.z = 2;
    // The ceiling goes first, so it holds triangles 0 to 31; the cases without shells pick it out
    // by these indices.
    MeshShapes::append(shape, floor);
    return shape;
}

// The same two pieces in an object without shells.
class ShellessMesh : public MeshFixtures::OctreeObject
{
public:
    ShellessMesh()
    {
        MeshShapes::addShape(*this, ceilingAndFloor());
        connectEdges(*this);
        buildOctree();
    }
};

// The expected answers on the vertical line through (2, 2). hitZ is read only when hit is true.
struct Answers {
    double surface;
    double below;
    double belowNear;
    bool hit;
    double hitZ;
};

void expectAnswers(const SupportSurface &surface, const Answers &expected)
{
    const Point3d centre(2, 2, 0);
    EXPECT_EQ(surface.surfaceHeightAt(centre), expected.surface);
    EXPECT_EQ(surface.objectHeightBelow(centre, 10, -1), expected.below);
    EXPECT_EQ(surface.objectHeightBelowAt(centre, 0.5, 10), expected.belowNear);
    Point3d hit(-7, -7, -7);
    EXPECT_EQ(surface.intersectObject({2, 2, 0}, {2, 2, 20}, hit), expected.hit);
    if (expected.hit) {
        EXPECT_NEAR(hit.z, expected.hitZ, 1e-9);
    }
}

} // namespace

// The queries measure against baseHeight; outside the footprint the surface is not above
// the point, and without an octree nothing is found.
TEST(SupportSurfaceHeightsTest, AnswersHeightsUnderTheSurface)
{
    struct Case {
        std::string name;
        bool octree;
        double baseHeight;
        Point3d point;
        double surface;
    };
    // The base height is taken off the surface height: 10 - 1.5 = 8.5. The point at x = 4 lies on
    // the rim of [0, 4] and still counts as under the surface.
    const Case cases[] = {
        {"plain height with base height 0", true, 0, {2, 2, 0}, 10},
        {"base height subtracted", true, 1.5, {2, 2, 0}, 8.5},
        {"on the outline", true, 0, {4, 1, 0}, 10},
        {"outside the footprint", true, 0, {6, 2, 0}, -1e5},
        {"no octree", false, 0, {2, 2, 0}, -1e5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(ceilingAndFloor(), c.octree);
        auto surface = surfaceOf(mesh, 0, 30);
        surface->m_baseHeight = c.baseHeight;
        EXPECT_EQ(surface->surfaceHeightAt(c.point), c.surface);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// The floor below: the limit is reference + offset, or reference + baseHeight when no
// offset is given; only faces strictly below it count.
TEST(SupportSurfaceHeightsTest, FindsTheObjectBelow)
{
    struct Case {
        std::string name;
        bool octree;
        double baseHeight;
        double reference;
        double offset;
        double radius;
        double below;
        double belowNear;
    };
    // objectHeightBelowAt takes no offset, so the last two numbers of a row can differ. Reference
    // 1.5 with offset 1 gives the limit 2.5 and finds the floor at 2; without the offset the limit
    // is 1.5 and the answer is -1. Offset 0.5 puts the limit at exactly 2, which is not enough.
    const Case cases[] = {
        {"floor below the surface", true, 0, 10, -1, 0.5, 2, 2},
        {"offset raises the limit", true, 0, 1.5, 1, 0.5, 2, -1},
        {"limit at the floor", true, 0, 1.5, 0.5, 0.5, -1, -1},
        {"base height raises the limit", true, 1, 1.5, -1, 0.4, 2, 2},
        {"no octree", false, 0, 10, -1, 0.5, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(ceilingAndFloor(), c.octree);
        auto surface = surfaceOf(mesh, 0, 30);
        surface->m_baseHeight = c.baseHeight;
        // The point lies strictly inside one triangle of each plane, so no shared edge or vertex
        // has a say in the answer.
        const Point3d p(2.2, 2.1, 0);
        EXPECT_EQ(surface->objectHeightBelow(p, c.reference, c.offset), c.below);
        EXPECT_EQ(surface->objectHeightBelowAt(p, c.radius, c.reference), c.belowNear);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

TEST(SupportSurfaceHeightsTest, MeetsTheLoweredSurface)
{
    for (bool octree : {true, false}) {
        SCOPED_TRACE(octree ? "octree" : "no octree");
        ShelledMesh mesh(ceilingAndFloor(), octree);
        auto surface = surfaceOf(mesh, 0, 30);
        surface->m_baseHeight = 1.5;
        Point3d hit;
        // The segment passes the floor at z = 2 first, yet the hit must be on the ceiling, lowered
        // to 10 - 1.5 = 8.5.
        EXPECT_EQ(surface->intersectObject({2, 2, 0}, {2, 2, 20}, hit), octree);
        if (octree) {
            EXPECT_NEAR(hit.z, 8.5, 1e-9);
        }
        EXPECT_FALSE(surface->intersectObject({6, 2, 0}, {6, 2, 20}, hit));
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// The object is reached through the first triangle that has a shell, else through the
// set; a surface that reaches none answers as one without triangles.
TEST(SupportSurfaceHeightsTest, AnswersWhenTheFirstTriangleHasNoShell)
{
    const Answers found{10, 2, 2, true, 10};
    const Answers none{-1e5, -1, -1, false, 0};
    {
        SCOPED_TRACE("first triangle outside any shell");
        ShelledMesh mesh(ceilingAndFloor());
        auto tagged = surfaceOf(mesh, 0, 30);
        // The loose triangle and its vertices are declared before the surface so that they outlive
        // it, because a surface still writes to its triangles while it is destroyed.
        StlVertex a(Point3d(0, 0, 10)), b(Point3d(0, 1, 10)), c(Point3d(1, 0, 10));
        StlTriangle loose(nullptr, &a, &b, &c);
        TestSurface surface;
        surface.addTriangles({&loose});
        surface.addTriangles(tagged->triangles());
        surface.computeBoundsAndArea();
        expectAnswers(surface, found);
        surface.markTriangles();
        EXPECT_EQ(mesh.shell()->markedCount(), 32);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
    {
        SCOPED_TRACE("no shells, in the object's set");
        ShellessMesh mesh;
        for (std::uint32_t i = 0; i < 32; ++i)
            mesh.triangleAt(i)->setSurfaceNumber(1);
        TestSurface surface;
        // With no shells, the set is this surface's only way to the object; the next block omits
        // this call and finds nothing.
        surface.setOwner(mesh.supportSet());
        std::vector<StlTriangle *> ceiling;
        for (std::uint32_t i = 0; i < 32; ++i)
            ceiling.push_back(mesh.triangleAt(i));
        surface.addTriangles(ceiling);
        surface.computeBoundsAndArea();
        expectAnswers(surface, found);
        surface.markTriangles();
        EXPECT_TRUE(mesh.triangleAt(0)->isMarked());
        surface.unmarkMeshShells();
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
    {
        SCOPED_TRACE("no shells, no set");
        ShellessMesh mesh;
        TestSurface surface;
        surface.addTriangles({mesh.triangleAt(0), mesh.triangleAt(1)});
        surface.computeBoundsAndArea();
        expectAnswers(surface, none);
        surface.markTriangles();
        EXPECT_FALSE(mesh.triangleAt(0)->isMarked());
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
    {
        SCOPED_TRACE("no triangles");
        ShelledMesh mesh(ceilingAndFloor());
        TestSurface surface;
        // The set alone is not enough: without a triangle the queries miss, although the object
        // has both planes.
        surface.setOwner(mesh.supportSet());
        expectAnswers(surface, none);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}
