#include "MeshConsistency.h"
#include "ParallelLoop.h"
#include "RepairFixtures.h"
#include "ShelledMesh.h"
#include "SlaSupport.h"
#include "SupportSurface.h"
#include "SupportSurfaceDetector.h"
#include "SurfaceOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double Pi = 3.141592653;

// The n x n grid facing down at z = 10; square (i, j) holds triangles 2 (i + n j) and
// 2 (i + n j) + 1, corner (i, j) is vertex i + (n + 1) j.
MeshShape ceiling(int n)
{
    MeshShape shape = MeshShapes::reversed(MeshShapes::grid(n));
    for (Point3d &p : shape.positions)
        p.z = 10;
    return shape;
}

int triangleOf(int n, int i, int j, int k)
{
    return 2 * (i + n * j) + k;
}

// A normal of the given z, leaning towards +y.
Point3d normalWithZ(double z)
{
    return {0, std::sqrt(1 - z * z), z};
}

void setNormalZ(StlTriangle *t, double z)
{
    t->setNormal(normalWithZ(z));
}

void setAllNormalsZ(StlObject &mesh, double z)
{
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
        setNormalZ(mesh.triangleAt(i), z);
}

const SupportSurface &surface(const StlObject &mesh, int index)
{
    return *mesh.supportSet()->surfaceAt(index);
}

std::set<StlTriangle *> trianglesOf(const SupportSurface &s)
{
    return {s.triangles().begin(), s.triangles().end()};
}

// The outline's edges that belong to the mesh (closing edges left out).
std::vector<StlEdge *> meshEdgesOf(const SupportSurface &s)
{
    std::vector<StlEdge *> edges;
    for (StlEdge *e : s.outline()->edges())
        if (e->triangleCount() != 0)
            edges.push_back(e);
    return edges;
}

std::set<int> numbersOf(const StlObject &mesh)
{
    std::set<int> numbers;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
        numbers.insert(int(mesh.triangleAt(i)->surfaceNumber()));
    return numbers;
}

// Every outline's id, its edges' ids and its triangles' numbers are its index + 1.
void expectNumbersAgree(const StlObject &mesh)
{
    const SlaSupport &set = *mesh.supportSet();
    for (int i = 0; i < set.surfaceCount(); ++i) {
        SCOPED_TRACE("surface " + std::to_string(i));
        const SupportSurface &s = surface(mesh, i);
        const std::uint32_t number = std::uint32_t(i + 1);
        EXPECT_EQ(s.index(), i);
        ASSERT_NE(s.outline(), nullptr);
        EXPECT_EQ(s.outline()->id(), int(number));
        for (const StlTriangle *t : s.triangles())
            EXPECT_EQ(t->surfaceNumber(), number);
        for (const StlEdge *e : s.outline()->edges())
            EXPECT_EQ(e->index(), number);
    }
}

// Scratch bits are the running pass's: every one ends 0.
void expectScratchCleared(const StlObject &mesh)
{
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
        EXPECT_EQ(mesh.triangleAt(i)->passState(), 0) << "triangle " << i;
    for (std::uint32_t i = 0; i < mesh.edgeCount(); ++i)
        EXPECT_EQ(mesh.edgeArray()[i]->state(), 0) << "edge " << i;
}

// The edge's second triangle gets an edge record of its own: a slit of two border edges.
void unzip(StlObject &mesh, StlEdge *e)
{
    StlTriangle *t = e->secondTriangle();
    int slot = 0;
    while (t->edge(slot) != e)
        ++slot;
    e->removeTriangle(t);
    auto *twin = new StlEdge(e->vertex(0), e->vertex(1));
    mesh.addEdge(twin);
    twin->addTriangle(t);
    t->setEdge(slot, twin);
}

constexpr int N = 6;

// The N x N ceiling with its first and last columns facing straight down and the others
// facing down at 60 degrees from straight down: two surfaces at 30 degrees.
void faceEdgeColumnsDown(ShelledMesh &mesh)
{
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i)
            for (int k = 0; k < 2; ++k)
                setNormalZ(mesh.triangle(triangleOf(N, i, j, k)), i == 0 || i == N - 1 ? -1 : -0.5);
}

// The 4 x 4 ceiling facing straight down with its four edges on x = 2 made creases.
std::set<StlEdge *> creaseAtTwo(ShelledMesh &mesh)
{
    setAllNormalsZ(mesh, -1);
    std::set<StlEdge *> crease;
    for (std::uint32_t i = 0; i < mesh.edgeCount(); ++i) {
        StlEdge *e = mesh.edgeArray()[i];
        if (e->vertex(0)->x == 2 && e->vertex(1)->x == 2) {
            e->setKind(EdgeKind::Crease);
            crease.insert(e);
        }
    }
    return crease;
}

} // namespace

// At 30 degrees the threshold is -0.8660254: a lone triangle facing down less steeply
// seeds nothing, a steeper one becomes a surface of its three edges.
TEST(SupportDetection, SeedsOnlyBeyondTheSelectionAngle)
{
    const struct {
        double normalZ;
        int surfaces;
    } cases[] = {{-0.8, 0}, {-0.95, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.normalZ);
        ShelledMesh mesh(ceiling(3), false);
        setAllNormalsZ(mesh, 1);
        StlTriangle *lone = mesh.triangle(triangleOf(3, 1, 1, 0));
        setNormalZ(lone, c.normalZ);
        EXPECT_EQ(mesh.detectSupportSurfaces(), 0);
        ASSERT_EQ(mesh.supportSet()->surfaceCount(), c.surfaces);
        EXPECT_EQ(numbersOf(mesh), (c.surfaces ? std::set<int>{0, 1} : std::set<int>{0}));
        if (c.surfaces) {
            EXPECT_EQ(trianglesOf(surface(mesh, 0)), (std::set<StlTriangle *>{lone}));
            EXPECT_EQ(meshEdgesOf(surface(mesh, 0)).size(), 3u);
            EXPECT_EQ(surface(mesh, 0).selectionAngle(), 30.0);
            EXPECT_EQ(surface(mesh, 0).appliedSelectionAngle(), 30.0);
            expectNumbersAgree(mesh);
        }
        expectScratchCleared(mesh);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// A closed cube facing down all round bounds its region by no edge; with one edge
// unzipped, by the slit's two. Neither makes a surface, and the number goes back: the
// ceiling of the next shell is surface 1 alone.
TEST(SupportDetection, TwoBoundaryEdgesOrFewerMakeNoSurfaceAndNumberNothing)
{
    for (bool slit : {false, true}) {
        SCOPED_TRACE(slit ? "slit of two edges" : "closed");
        MeshFixtures::OctreeObject mesh;
        MeshShapes::addShape(mesh, MeshShapes::cube(), mesh.newShell());
        MeshShapes::addShape(mesh, ceiling(2), mesh.newShell());
        connectEdges(mesh);
        if (slit)
            unzip(mesh, mesh.triangleAt(0)->edge(0));
        setAllNormalsZ(mesh, -1);

        mesh.detectSupportSurfaces();
        ASSERT_EQ(mesh.supportSet()->surfaceCount(), 1);
        for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
            EXPECT_EQ(mesh.triangleAt(i)->surfaceNumber(), i < 12 ? 0u : 1u) << i;
        for (int t = 0; t < 12; ++t)
            for (int slot = 0; slot < 3; ++slot)
                EXPECT_EQ(mesh.triangleAt(std::uint32_t(t))->edge(slot)->index(), 0u);
        EXPECT_EQ(surface(mesh, 0).triangleCount(), 8);
        expectNumbersAgree(mesh);
        expectScratchCleared(mesh);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// An up-facing triangle with the region on its three sides fills the gap: the surface
// holds it and is bounded by the grid's rim alone.
TEST(SupportDetection, GapTriangleJoinsWithoutBoundaryEdges)
{
    ShelledMesh mesh(ceiling(4), false);
    setAllNormalsZ(mesh, -1);
    StlTriangle *up = mesh.triangle(triangleOf(4, 1, 2, 0));
    setNormalZ(up, 1);

    mesh.detectSupportSurfaces();
    ASSERT_EQ(mesh.supportSet()->surfaceCount(), 1);
    const SupportSurface &s = surface(mesh, 0);
    EXPECT_EQ(s.triangleCount(), 32);
    EXPECT_EQ(up->surfaceNumber(), 1u);
    EXPECT_EQ(s.outline()->edges().size(), 16u);
    EXPECT_TRUE(s.outline()->closingEdges().empty());
    for (const StlEdge *e : s.outline()->edges())
        EXPECT_EQ(e->kind(), EdgeKind::Border);
    expectNumbersAgree(mesh);
    expectScratchCleared(mesh);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// A crease splits the ceiling into two surfaces numbered one after the other; the
// crease bounds both and ends with the second one's number.
TEST(SupportDetection, CreaseSeparatesTwoSurfacesThatShareItsEdges)
{
    ShelledMesh mesh(ceiling(4), false);
    const std::set<StlEdge *> crease = creaseAtTwo(mesh);
    ASSERT_EQ(crease.size(), 4u);

    mesh.detectSupportSurfaces();
    ASSERT_EQ(mesh.supportSet()->surfaceCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const SupportSurface &s = surface(mesh, i);
        EXPECT_EQ(s.triangleCount(), 16);
        for (const StlTriangle *t : s.triangles())
            EXPECT_EQ(t->surfaceNumber(), std::uint32_t(i + 1));
        const std::vector<StlEdge *> &edges = s.outline()->edges();
        EXPECT_EQ(edges.size(), 12u);
        EXPECT_TRUE(s.outline()->closingEdges().empty());
        for (StlEdge *e : crease)
            EXPECT_EQ(std::count(edges.begin(), edges.end(), e), 1);
    }
    for (const StlEdge *e : crease)
        EXPECT_EQ(e->index(), 2u);
    expectScratchCleared(mesh);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// A crease inside the ceiling bounds the region from both sides as it grows around it;
// with the region on both sides it is inner, and the outline is the rim alone.
TEST(SupportDetection, InnerCreaseLeavesTheOutline)
{
    ShelledMesh mesh(ceiling(4), false);
    setAllNormalsZ(mesh, -1);
    StlEdge *crease = nullptr;
    for (std::uint32_t i = 0; i < mesh.edgeCount(); ++i) {
        StlEdge *e = mesh.edgeArray()[i];
        const StlVertex *a = e->vertex(0), *b = e->vertex(1);
        if (a->x == 2 && b->x == 2 && std::min(a->y, b->y) == 1 && std::max(a->y, b->y) == 2)
            crease = e;
    }
    ASSERT_NE(crease, nullptr);
    crease->setKind(EdgeKind::Crease);

    mesh.detectSupportSurfaces();
    ASSERT_EQ(mesh.supportSet()->surfaceCount(), 1);
    const SupportSurface &s = surface(mesh, 0);
    EXPECT_EQ(s.triangleCount(), 32);
    const std::vector<StlEdge *> &edges = s.outline()->edges();
    EXPECT_EQ(edges.size(), 16u);
    EXPECT_EQ(std::count(edges.begin(), edges.end(), crease), 0);
    EXPECT_EQ(crease->index(), 1u);
    expectNumbersAgree(mesh);
    expectScratchCleared(mesh);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Two detected surfaces and a third made from marked triangles: each outline's id, its
// edges' ids and its triangles' numbers are its position + 1.
TEST(SupportDetection, OutlineIdsAndEdgeIdsMatchTheTrianglesNumbers)
{
    ShelledMesh mesh(ceiling(N), false);
    faceEdgeColumnsDown(mesh);
    mesh.detectSupportSurfaces();
    mesh.supportSet()->prepareSurfaces();
    ASSERT_EQ(mesh.supportSet()->surfaceCount(), 2);
    EXPECT_EQ(surface(mesh, 0).triangleCount(), 2 * N);
    EXPECT_EQ(surface(mesh, 1).triangleCount(), 2 * N);
    expectNumbersAgree(mesh);

    std::set<StlTriangle *> marked;
    for (int j : {2, 3})
        for (int i : {2, 3})
            for (int k = 0; k < 2; ++k) {
                mesh.triangle(triangleOf(N, i, j, k))->setMarked(true);
                marked.insert(mesh.triangle(triangleOf(N, i, j, k)));
            }
    EXPECT_EQ(mesh.collectMarkedRegions(), 2);
    ASSERT_EQ(mesh.supportSet()->surfaceCount(), 3);
    EXPECT_EQ(trianglesOf(surface(mesh, 2)), marked);
    EXPECT_EQ(surface(mesh, 2).outline()->id(), 3);
    EXPECT_EQ(meshEdgesOf(surface(mesh, 2)).size(), 8u);
    EXPECT_NEAR(surface(mesh, 2).area(), 4, 1e-12);
    EXPECT_EQ(surface(mesh, 2).owner(), mesh.supportSet());
    expectNumbersAgree(mesh);
    expectScratchCleared(mesh);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// A new surface from marked triangles wants regions above the surface filter and
// triangles facing down past -0.08; the regrowth of a surface takes down to -0.018.
TEST(SupportDetection, MarkedRegionsNeedTheFilterAreaAndAFirmerDownwardFace)
{
    const struct {
        const char *name;
        double normalZ;
    } cases[] = {{"below the surface filter", -1}, {"normal z -0.05", -0.05}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool newSurface : {true, false}) {
            SCOPED_TRACE(newSurface ? "collectMarkedRegions" : "collectSurfaceTriangles");
            ShelledMesh mesh(ceiling(3), false);
            StlTriangle *t = mesh.triangle(triangleOf(3, 1, 1, 0));
            setNormalZ(t, c.normalZ);
            t->setMarked(true);
            if (newSurface) {
                EXPECT_EQ(mesh.collectMarkedRegions(), -1);
                EXPECT_EQ(mesh.supportSet()->surfaceCount(), 0);
                EXPECT_EQ(numbersOf(mesh), (std::set<int>{0}));
            } else {
                std::vector<std::vector<StlTriangle *>> regions;
                std::vector<std::vector<StlEdge *>> boundaries;
                mesh.collectSurfaceTriangles(regions, boundaries, 1);
                ASSERT_EQ(regions.size(), 1u);
                EXPECT_EQ(regions.front(), (std::vector<StlTriangle *>{t}));
            }
            EXPECT_FALSE(t->isMarked());
            EXPECT_EQ(mesh.shell()->markedCount(), 0);
            EXPECT_EQ(checkMeshConsistency(mesh), "");
        }
    }
}

// The surface made from marked regions gets the angle of its least steep triangle, the
// seed of a one-triangle region included.
TEST(SupportDetection, MarkedSurfaceTakesTheAngleOfItsLeastSteepTriangle)
{
    const struct {
        const char *name;
        std::vector<double> normalZ; // of square (1, 1)'s triangles, the first the seed
        double angle;
    } cases[] = {
        {"one triangle", {-0.9}, std::acos(0.9) * 180 / Pi},
        {"seed least steep", {-0.7, -0.95}, std::acos(0.7) * 180 / Pi},
        {"joiner least steep", {-0.95, -0.6}, std::acos(0.6) * 180 / Pi},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(ceiling(3), false);
        mesh.supportSet()->setSurfaceFilter(0.1);
        for (std::size_t k = 0; k < c.normalZ.size(); ++k) {
            StlTriangle *t = mesh.triangle(triangleOf(3, 1, 1, int(k)));
            setNormalZ(t, c.normalZ[k]);
            t->setMarked(true);
        }
        ASSERT_EQ(mesh.collectMarkedRegions(), 0);
        EXPECT_NEAR(surface(mesh, 0).selectionAngle(), c.angle, 1e-9);
        EXPECT_NEAR(surface(mesh, 0).appliedSelectionAngle(), c.angle, 1e-9);
        EXPECT_NEAR(mesh.supportSet()->selectionAngle(0), c.angle, 1e-9);
        expectNumbersAgree(mesh);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// On the sphere the surface is one cap: every triangle facing down past the angle, and
// every other one with two such neighbours, found here by a plain scan.
TEST(SupportDetection, SphereIsOneSurfaceOfThePlainScan)
{
    ShelledMesh mesh(MeshShapes::sphere({}, 50, 60, 120), false);
    const double limit = -std::cos(30 * Pi / 180);
    const auto steep = [limit](const StlTriangle *t) { return t->normal()->z < limit; };
    std::set<StlTriangle *> expected;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        StlTriangle *t = mesh.triangleAt(i);
        int steepNeighbours = 0;
        for (int slot = 0; slot < 3; ++slot)
            steepNeighbours += steep(t->edge(slot)->neighbourInShell(t)) ? 1 : 0;
        if (steep(t) || steepNeighbours >= 2)
            expected.insert(t);
    }

    mesh.detectSupportSurfaces();
    mesh.supportSet()->prepareSurfaces();
    ASSERT_EQ(mesh.supportSet()->surfaceCount(), 1);
    EXPECT_EQ(trianglesOf(surface(mesh, 0)), expected);
    double area = 0;
    for (const StlTriangle *t : expected)
        area += t->area();
    EXPECT_NEAR(mesh.supportSet()->surfaceValue1(0), area, 1e-9 * area);
    EXPECT_TRUE(surface(mesh, 0).outline()->closingEdges().empty());
    expectNumbersAgree(mesh);
    expectScratchCleared(mesh);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// The walk measures every surface on the way; the preparation then takes those measures,
// which must be what the surface's own scan of its triangles gives, to the last bit. A
// shaken ceiling built as an import (its creases part the regions) gives many small
// surfaces of every shape, the sphere one large one.
TEST(SupportDetection, DetectionMeasuresEverySurfaceAsItsOwnScan)
{
    MeshShape shaken = ceiling(24);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> shake(-0.25, 0.25);
    for (Point3d &p : shaken.positions)
        p.z += shake(random);
    const struct {
        const char *name;
        MeshShape shape;
        int leastSurfaces;
    } cases[] = {{"shaken ceiling", shaken, 10}, {"sphere", MeshShapes::sphere({}, 50, 60, 120), 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject mesh;
        MeshShapes::buildImported(mesh, c.shape);
        mesh.detectSupportSurfaces();
        mesh.supportSet()->prepareSurfaces();
        SlaSupport &set = *mesh.supportSet();
        EXPECT_GE(set.surfaceCount(), c.leastSurfaces);
        for (int i = 0; i < set.surfaceCount(); ++i) {
            SCOPED_TRACE("surface " + std::to_string(i));
            SupportSurface &s = *set.surfaceAt(i);
            const double area = s.area();
            const Point3d min = s.boundsMin(), max = s.boundsMax();
            s.computeBoundsAndArea();
            EXPECT_EQ(area, s.area());
            EXPECT_EQ(min, s.boundsMin());
            EXPECT_EQ(max, s.boundsMax());
        }
        expectScratchCleared(mesh);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// A one-triangle region under the minimum area beside a plain triangle reaching lower is
// a speck and is dropped; without a minimum area it stays a surface.
TEST(SupportDetection, SpecksDropOnlyUnderAMinimumArea)
{
    const struct {
        double minArea;
        bool kept;
    } cases[] = {{0.0, true}, {1.0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minArea);
        ShelledMesh mesh(ceiling(3), false);
        setAllNormalsZ(mesh, 1);
        StlTriangle *speck = mesh.triangle(triangleOf(3, 1, 1, 0));
        setNormalZ(speck, -1);
        mesh.vertex(1)->z = 9; // the far corner of the plain triangle below the speck's edge
        std::vector<std::unique_ptr<SupportSurface>> surfaces;
        int next = 1;
        EXPECT_EQ(mesh.shell()->detectSupportSurfaces(30, c.minArea, surfaces, next), 0);
        EXPECT_EQ(surfaces.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(next, c.kept ? 2 : 1);
        EXPECT_EQ(speck->surfaceNumber(), c.kept ? 1u : 0u);
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(speck->edge(slot)->index(), c.kept ? 1u : 0u);
        expectScratchCleared(mesh);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// Surface numbers have 20 bits: the last one is given, in triangles and edges alike,
// then detection stops and says so.
TEST(SupportDetection, StopsAtTheLastSurfaceNumber)
{
    ShelledMesh mesh(ceiling(3), false);
    setAllNormalsZ(mesh, 1);
    StlTriangle *first = mesh.triangle(triangleOf(3, 0, 0, 0));
    StlTriangle *second = mesh.triangle(triangleOf(3, 2, 2, 0));
    setNormalZ(first, -1);
    setNormalZ(second, -1);
    RepairFixtures::CapturedLog log;
    std::vector<std::unique_ptr<SupportSurface>> surfaces;
    int next = int(SupportSurfaceDetector::LastSurfaceNumber);
    mesh.shell()->detectSupportSurfaces(30, 0, surfaces, next);

    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(next, int(SupportSurfaceDetector::LastSurfaceNumber) + 1);
    EXPECT_EQ(first->surfaceNumber(), SupportSurfaceDetector::LastSurfaceNumber);
    EXPECT_EQ(surfaces.front()->outline()->id(), int(SupportSurfaceDetector::LastSurfaceNumber));
    for (const StlEdge *e : surfaces.front()->outline()->edges())
        EXPECT_EQ(e->index(), SupportSurfaceDetector::LastSurfaceNumber);
    EXPECT_EQ(second->surfaceNumber(), 0u);
    EXPECT_NE(log.text.find("no surface number left"), std::string::npos) << log.text;
    expectScratchCleared(mesh);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Meshes that are empty, unbuilt, without edges or non-manifold give what regions they
// can bound, or none, and never fail.
TEST(SupportDetection, BadMeshesGivePartialOrNoSurfaces)
{
    struct Case
    {
        const char *name;
        std::function<void(MeshFixtures::OctreeObject &)> build;
        int surfaces;
    };
    const std::vector<Case> cases = {
        {"empty", [](MeshFixtures::OctreeObject &) {}, 0},
        {"no shells", [](MeshFixtures::OctreeObject &m) { MeshShapes::addShape(m, ceiling(2)); }, 0},
        {"no edges", [](MeshFixtures::OctreeObject &m) { MeshShapes::addShape(m, ceiling(2), m.newShell()); }, 0},
        {"three triangles on one edge",
         [](MeshFixtures::OctreeObject &m) {
             StlShell *shell = m.newShell();
             StlVertex *a = m.addVertex({0, 0, 10});
             StlVertex *b = m.addVertex({1, 0, 10});
             for (double y : {1.0, 2.0, 3.0})
                 m.addTriangle(shell, b, a, m.addVertex({0.5, y, 10 + y}));
             connectEdges(m);
         },
         3},
        {"every triangle deleted",
         [](MeshFixtures::OctreeObject &m) {
             MeshShapes::addShape(m, ceiling(2), m.newShell());
             connectEdges(m);
             for (std::uint32_t i = 0; i < m.triangleCount(); ++i)
                 m.removeTriangle(m.triangleAt(i), false);
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MeshFixtures::OctreeObject mesh;
        c.build(mesh);
        setAllNormalsZ(mesh, -1);
        EXPECT_EQ(mesh.detectSupportSurfaces(), 0);
        mesh.supportSet()->prepareSurfaces();
        EXPECT_EQ(mesh.supportSet()->surfaceCount(), c.surfaces);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// A second detection replaces the surfaces: the old ones are deleted without clearing
// the numbers and edge ids the new ones gave the mesh.
TEST(SupportDetection, RedetectionKeepsTheNewNumbers)
{
    ShelledMesh mesh(ceiling(N), false);
    faceEdgeColumnsDown(mesh);
    mesh.detectSupportSurfaces();
    const SupportSurface *old = &surface(mesh, 0);
    mesh.clearSurfaceNumbers();
    mesh.resetEdgeStates();

    mesh.detectSupportSurfaces();
    ASSERT_EQ(mesh.supportSet()->surfaceCount(), 2);
    EXPECT_NE(&surface(mesh, 0), old);
    EXPECT_EQ(numbersOf(mesh), (std::set<int>{0, 1, 2}));
    expectNumbersAgree(mesh);
    expectScratchCleared(mesh);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Resetting the support parameters gives a new set with the defaults; the old one's
// surfaces leave the mesh as their teardown does.
TEST(SupportDetection, ResetSupportParametersMakesAFreshSet)
{
    ShelledMesh mesh(ceiling(2), false);
    setAllNormalsZ(mesh, -1);
    mesh.supportSet()->setSelectionAngle(-1, 45);
    mesh.detectSupportSurfaces();
    ASSERT_EQ(mesh.supportSet()->surfaceCount(), 1);
    EXPECT_EQ(surface(mesh, 0).selectionAngle(), 45.0);

    mesh.resetSupportParameters();
    ASSERT_NE(mesh.supportSet(), nullptr);
    EXPECT_EQ(mesh.supportSet()->owner(), &mesh);
    EXPECT_EQ(mesh.supportSet()->surfaceCount(), 0);
    EXPECT_EQ(mesh.supportSet()->selectionAngle(-1), 30.0);
    EXPECT_EQ(numbersOf(mesh), (std::set<int>{0}));
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

namespace {

std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A whole detection as the mesh and the set hold it afterwards: every surface's
// triangles, outline edges with their states and ids, id, area, perimeter and box to
// the bit, then every triangle's number and pass state and its edges' states and ids.
std::vector<std::string> detectionRecord(const StlObject &mesh)
{
    std::vector<std::string> record;
    const SlaSupport &set = *mesh.supportSet();
    for (int i = 0; i < set.surfaceCount(); ++i) {
        const SupportSurface &s = *set.surfaceAt(i);
        std::string line = std::to_string(s.outline() ? s.outline()->id() : -1);
        for (double value : {s.area(), s.perimeter(), s.boundsMin().x, s.boundsMin().y, s.boundsMin().z,
                             s.boundsMax().x, s.boundsMax().y, s.boundsMax().z})
            line += ' ' + std::to_string(bitsOf(value));
        for (const StlTriangle *t : s.triangles())
            line += " t" + std::to_string(t->index());
        if (s.outline())
            for (const StlEdge *e : s.outline()->edges())
                line += " e" + std::to_string(e->vertex(0)->index()) + '-' + std::to_string(e->vertex(1)->index()) + ':'
                        + std::to_string(e->state()) + ':' + std::to_string(e->index());
        record.push_back(line);
    }
    for (std::uint32_t k = 0; k < mesh.triangleCount(); ++k) {
        const StlTriangle *t = mesh.triangleAt(k);
        std::string line = std::to_string(t->surfaceNumber()) + ' ' + std::to_string(t->passState());
        for (int slot = 0; slot < 3; ++slot)
            line += ' ' + std::to_string(t->edge(slot)->state()) + ':' + std::to_string(t->edge(slot)->index());
        record.push_back(line);
    }
    return record;
}

// A detection and preparation, in order on one thread or on the cores.
std::vector<std::string> recordOfDetection(StlObject &mesh, bool serial)
{
    Parallel::forceSerial(serial);
    mesh.detectSupportSurfaces();
    mesh.supportSet()->prepareSurfaces();
    Parallel::forceSerial(false);
    return detectionRecord(mesh);
}

// The same from a fresh set, with the numbers and edge states cleared.
std::vector<std::string> recordOfFreshDetection(StlObject &mesh, bool serial)
{
    mesh.resetSupportParameters();
    mesh.clearSurfaceNumbers();
    mesh.resetEdgeStates();
    return recordOfDetection(mesh, serial);
}

// While the guard lives, walks go on the team once 96 triangles wait, and batches of 48
// or more are looked from on the cores: a ceiling of 60 squares is walked in tens of
// batches of about ten chunks each. Each batch is two rounds of a spinning team, which a
// loaded machine makes slow, so the batches are kept few.
struct ShortTeamQueues
{
    ShortTeamQueues() { SupportSurfaceDetector::setTeamQueueLengthsForTests(96, 48); }
    ~ShortTeamQueues() { SupportSurfaceDetector::restoreTeamQueueLengths(); }
    ShortTeamQueues(const ShortTeamQueues &) = delete;
    ShortTeamQueues &operator=(const ShortTeamQueues &) = delete;
};

std::size_t largestOutline(const StlObject &mesh)
{
    std::size_t largest = 0;
    const SlaSupport &set = *mesh.supportSet();
    for (int i = 0; i < set.surfaceCount(); ++i)
        if (const SupportGen::SurfaceOutline *outline = set.surfaceAt(i)->outline())
            largest = std::max(largest, outline->edges().size());
    return largest;
}

} // namespace

// A large surface's lists are measured, cleaned, checked for open chains and cleared on
// the cores: a plate facing down with shaken corners (one large surface with a long
// ragged outline and creases inside, many small ones beside it) must come out of the
// cores as out of one thread, to the last bit and in every order.
TEST(SupportDetection, OnTheCoresDetectionGivesWhatOneThreadGives)
{
    constexpr int Squares = 160;
    MeshShape plate = MeshShapes::reversed(MeshShapes::grid(Squares));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> shake(-0.025, 0.025);
    for (Point3d &p : plate.positions)
        p = {p.x * 0.1, p.y * 0.1, 10 + shake(random)};
    StlObject mesh;
    MeshShapes::buildImported(mesh, plate);
    const std::vector<std::string> inOrder = recordOfFreshDetection(mesh, true);
    const std::vector<std::string> onTheCores = recordOfFreshDetection(mesh, false);
    ASSERT_GT(largestOutline(mesh), std::size_t(Parallel::SerialBelow / 16)) << "the outline must reach the cores";
    EXPECT_GT(mesh.supportSet()->surfaceCount(), 10);
    EXPECT_EQ(inOrder, onTheCores);
    expectScratchCleared(mesh);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// A large region whose queue grows long is walked in batches on the cores; its gaps and
// rims must come out as one thread makes them, to the last bit and in every order. A
// ceiling facing straight down, walked from a corner, has a front wide enough; plain
// triangles scattered over it (single ones fill gaps, pairs may not) and creases between
// some of its triangles (rims, some beside plain triangles) give the batches every kind
// of look. Triangles that do not know their place in the mesh's list stop the batches
// that meet them, and the walk in order takes over.
TEST(SupportDetection, LongQueuesWalkedOnTheCoresGiveWhatOneThreadGives)
{
    constexpr int Squares = 60;
    const ShortTeamQueues shortQueues;
    ShelledMesh mesh(ceiling(Squares), false);
    setAllNormalsZ(mesh, -1);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> percent(0, 99);
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
        if (percent(random) < 3)
            setNormalZ(mesh.triangleAt(i), -0.5);
    for (std::uint32_t i = 0; i < mesh.edgeCount(); ++i)
        if (mesh.edgeArray()[i]->triangleCount() == 2 && percent(random) < 4)
            mesh.edgeArray()[i]->setKind(EdgeKind::Crease);
    // The far third of the ceiling, which the walk reaches in batches.
    const auto placeFarThird = [&](bool known) {
        for (int k = 2 * Squares * (2 * Squares / 3); k < 2 * Squares * Squares; ++k)
            mesh.triangle(k)->setIndex(known ? k : -1);
    };
    for (const bool placesKnown : {true, false}) {
        SCOPED_TRACE(placesKnown ? "every triangle knows its place" : "the far third does not");
        placeFarThird(placesKnown);
        const std::vector<std::string> inOrder = recordOfFreshDetection(mesh, true);
        const std::vector<std::string> onTheCores = recordOfFreshDetection(mesh, false);
        EXPECT_GT(surface(mesh, 0).triangleCount(), std::size_t(Squares * Squares));
        EXPECT_EQ(inOrder, onTheCores);
    }
    placeFarThird(true);
    expectScratchCleared(mesh);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Ceilings with plain triangles scattered ever more densely, walked on the cores in
// batches, must come out as one thread makes them: gap tests that depend on what earlier
// gaps numbered, gaps that one look refuses and a later one takes (in the same region or
// the next), regions that meet across creases, deleted triangles, and edge states and ids
// left over from other work, some of them the numbers the regions get.
TEST(SupportDetection, DenseGapsWalkedOnTheCoresGiveWhatOneThreadGives)
{
    struct Case
    {
        int plainPercent;
        int creasePercent;
        int deletedPercent;
    };
    const Case cases[] = {{25, 2, 0}, {45, 10, 2}, {40, 5, 1}};
    // Wide enough for the walk's front to reach the batches the guard allows.
    constexpr int Squares = 60;
    const ShortTeamQueues shortQueues;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.plainPercent << " % plain, " << c.creasePercent << " % creases, "
                                        << c.deletedPercent << " % deleted");
        ShelledMesh mesh(ceiling(Squares), false);
        setAllNormalsZ(mesh, -1);
        std::mt19937 random(c.plainPercent + 7 * c.creasePercent);
        std::uniform_int_distribution<int> percent(0, 99);
        for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
            if (percent(random) < c.plainPercent)
                setNormalZ(mesh.triangleAt(i), -0.5);
            if (percent(random) < c.deletedPercent)
                mesh.removeTriangle(mesh.triangleAt(i), false);
        }
        for (std::uint32_t i = 0; i < mesh.edgeCount(); ++i)
            if (mesh.edgeArray()[i]->triangleCount() == 2 && percent(random) < c.creasePercent)
                mesh.edgeArray()[i]->setKind(EdgeKind::Crease);
        const auto detectOverLeftMarks = [&](bool serial) {
            mesh.resetSupportParameters();
            mesh.clearSurfaceNumbers();
            std::mt19937 marks(3);
            for (std::uint32_t i = 0; i < mesh.edgeCount(); ++i) {
                mesh.edgeArray()[i]->setState(int(marks() % 4));
                mesh.edgeArray()[i]->setIndex(std::uint32_t(marks() % 40));
            }
            return recordOfDetection(mesh, serial);
        };
        EXPECT_EQ(recordOfFreshDetection(mesh, true), recordOfFreshDetection(mesh, false));
        EXPECT_GT(mesh.supportSet()->surfaceCount(), 0);
        EXPECT_EQ(detectOverLeftMarks(true), detectOverLeftMarks(false));
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}
