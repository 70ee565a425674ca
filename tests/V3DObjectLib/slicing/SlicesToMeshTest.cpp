#include "SliceFixtures.h"

#include "MemoryCheckHook.h"
#include "MeshConsistency.h"
#include "Progress.h"
#include "StlEdge.h"
#include "VLOG.h"
#include "VLOGDestination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The log lines written while a test runs.
class CapturedLog : public VLOG::Destination
{
public:
    void write(const QString &line) override { text += line.toStdString() + "\n"; }
    std::string text;
};

// Every test runs with a memory check that allows everything unless it installs its own.
class SlicesToMesh : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setMemoryCheckHook([](std::uint64_t) { return true; });
        VLOG::Logger::instance().setLoggingLevel(VLOG::Info);
        VLOG::Logger::instance().addDestination(&log);
    }
    void TearDown() override
    {
        VLOG::Logger::instance().removeDestination(&log);
        setMemoryCheckHook({});
        installProgressSink({});
    }
    CapturedLog log;
};

struct MeshFigures
{
    int result = 0;
    std::int64_t borderEdges = 0;
    std::int64_t otherBadEdges = 0;
    std::size_t shells = 0;
    double lowestZ = std::numeric_limits<double>::infinity();
    double highestZ = -std::numeric_limits<double>::infinity();
    double volume = 0;
};

// Converts, builds edges and shells as the object's checks do, and measures.
MeshFigures convert(SliceStack &stack, StlObject &object, double cell)
{
    MeshFigures figures;
    figures.result = stack.toTriangleMesh(object, cell);
    if (object.triangleCount() == 0)
        return figures;
    object.buildEdges(false);
    object.buildShells(false);
    for (std::uint32_t i = 0; i < object.edgeCount(); ++i) {
        const EdgeKind kind = object.edgeArray()[i]->kind();
        figures.borderEdges += kind == EdgeKind::Border;
        figures.otherBadEdges += kind == EdgeKind::NonManifold;
    }
    figures.shells = object.shells().size();
    for (const StlVertex *v : object.vertices()) {
        figures.lowestZ = std::min(figures.lowestZ, v->z);
        figures.highestZ = std::max(figures.highestZ, v->z);
    }
    figures.volume = signedVolume(object);
    return figures;
}

// The layer with a square outer contour and a square hole, the hole listed first.
SliceLayer *ringLayer(float z, float thickness)
{
    return sliceLayer(z, thickness, {squareRing(3.2, 3.2, 6.8, 6.8, false), squareRing(0.2, 0.2, 9.8, 9.8, true)});
}

// The same square ring as an open contour: the first point not repeated.
SliceContour *openSquare(double x0, double y0, double x1, double y1)
{
    SliceContour *contour = makeContour({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    contour->closed = false;
    return contour;
}

} // namespace

TEST_F(SlicesToMesh, CellSizeFollowsTheDetail)
{
    struct Case
    {
        const char *name;
        float firstThickness;
        float extent; // of each of the ten layers' one contour, in x and in y
        int detail;
        double cell;
    };
    // Ten contours of extents e + e: S = 20 e; the term S · 5 / 15e6 passes 0.1 at e = 15000.
    const Case cases[] = {
        {"detail 100 gives the first thickness", 0.1f, 10, 100, 0.1},
        {"detail 1 gives 9.91 times it", 0.1f, 10, 1, 0.991},
        {"detail 50", 0.1f, 10, 50, 0.55},
        {"detail 0 counts as 1", 0.1f, 10, 0, 0.991},
        {"detail 150 counts as 100", 0.1f, 10, 150, 0.1},
        {"large contours raise the cell", 0.1f, 30000, 100, 0.2},
        {"a first layer thinner than 1e-6", 1e-7f, 10, 50, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SliceStack> stack = squareStack(10, 0, c.firstThickness, 0, 0, 1, 1);
        for (SliceLayer *l : stack->layers) {
            l->contours[0]->extentX = c.extent;
            l->contours[0]->extentY = c.extent;
        }
        EXPECT_NEAR(stack->meshCellSize(c.detail), c.cell, 1e-6);
    }
    EXPECT_EQ(SliceStack().meshCellSize(50), 0);
}

TEST_F(SlicesToMesh, TenLayersOfOneSquareCloseIntoABox)
{
    std::unique_ptr<SliceStack> stack = squareStack(10, 0.5f, 0.5f, 0.2, 0.2, 9.8, 9.8);
    std::vector<std::pair<int, std::wstring>> reports;
    installProgressSink([&](int value, unsigned task, const std::wstring &text, const std::wstring &, const std::wstring &) {
        EXPECT_EQ(task, 47u);
        reports.emplace_back(value, text);
    });
    StlObject object;
    const MeshFigures mesh = convert(*stack, object, 1);
    EXPECT_EQ(mesh.result, 1);
    EXPECT_EQ(mesh.borderEdges, 0);
    EXPECT_EQ(mesh.otherBadEdges, 0);
    EXPECT_EQ(mesh.shells, 1u);
    EXPECT_GE(mesh.lowestZ, 0.5 - 0.25);
    EXPECT_LE(mesh.lowestZ, 0.5);
    EXPECT_GE(mesh.highestZ, 5.0);
    EXPECT_LE(mesh.highestZ, 5.0 + 0.25);
    // Outward and about the box the layers span: the cut corners take a little.
    const double box = 9.6 * 9.6 * (mesh.highestZ - mesh.lowestZ);
    EXPECT_GT(mesh.volume, 0.9 * box);
    EXPECT_LT(mesh.volume, box);
    EXPECT_EQ(checkMeshConsistency(object), "");
    EXPECT_EQ(object.vertexCount(), object.vertices().size());
    for (std::size_t i = 0; i < object.vertices().size(); ++i)
        ASSERT_EQ(object.vertices()[i]->index(), int(i));
    // Progress: 1 with "0" first, then per layer the triangles so far.
    ASSERT_EQ(reports.size(), 12u);
    EXPECT_EQ(reports.front(), std::make_pair(1, std::wstring(L"0")));
    EXPECT_EQ(reports.back().second, std::to_wstring(object.triangleCount()));
    EXPECT_EQ(reports.back().first, 10 * 98 / 11);
    // The stack keeps its layers.
    EXPECT_EQ(stack->layers.size(), 10u);
}

TEST_F(SlicesToMesh, HoleGivesAnInnerWallAndOpenContoursCloseAsClosedOnes)
{
    struct Case
    {
        const char *name;
        SliceLayer *(*layer)(float z, float thickness);
    };
    const Case cases[] = {
        {"ring of closed contours", ringLayer},
        {"ring of open contours",
         [](float z, float thickness) {
             SliceContour *hole = openSquare(3.2, 3.2, 6.8, 6.8);
             std::reverse(hole->points.begin(), hole->points.end());
             hole->counterClockwise = false;
             return sliceLayer(z, thickness, {hole, openSquare(0.2, 0.2, 9.8, 9.8)});
         }},
    };
    double closedVolume = 0;
    std::uint32_t closedTriangles = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SliceStack stack;
        for (int i = 0; i < 8; ++i)
            stack.layers.push_back(c.layer(1 + 0.5f * float(i), 0.5f));
        StlObject object;
        const MeshFigures mesh = convert(stack, object, 1);
        EXPECT_EQ(mesh.result, 1);
        EXPECT_EQ(mesh.borderEdges, 0);
        EXPECT_EQ(mesh.shells, 1u);
        EXPECT_EQ(checkMeshConsistency(object), "");
        // The inner wall: vertices on the hole's sides halfway up.
        int onHoleWall = 0;
        for (const StlVertex *v : object.vertices())
            onHoleWall += std::fabs(v->z - 3) < 1e-6 && std::fabs(v->x - 3.2) < 1e-5 && v->y > 3.2 && v->y < 6.8;
        EXPECT_GT(onHoleWall, 0);
        const double solid = (9.6 * 9.6 - 3.6 * 3.6) * (mesh.highestZ - mesh.lowestZ);
        EXPECT_GT(mesh.volume, 0.85 * solid);
        EXPECT_LT(mesh.volume, 1.05 * solid);
        if (closedTriangles == 0) {
            closedTriangles = object.triangleCount();
            closedVolume = mesh.volume;
        } else {
            EXPECT_EQ(object.triangleCount(), closedTriangles);
            EXPECT_NEAR(mesh.volume, closedVolume, 1e-9);
        }
        // Open contours are rasterised closed and left as they were.
        EXPECT_EQ(stack.layer(0)->contourAt(0)->points.size(), c.layer == ringLayer ? 5u : 4u);
    }
}

TEST_F(SlicesToMesh, SliceObjectWithAStaleBoxConvertsItself)
{
    StlObject object;
    object.setSliceStack(squareStack(6, 1, 0.5f, 0.2, 0.2, 4.8, 4.8).release());
    object.updateBoundingBox(false);
    // The layers move on; the object's box is not told.
    object.sliceStack()->translate({20, -7, 0});
    const MeshFigures mesh = convert(*object.sliceStack(), object, 0.5);
    EXPECT_EQ(mesh.result, 1);
    EXPECT_EQ(mesh.borderEdges, 0);
    for (const StlVertex *v : object.vertices())
        ASSERT_TRUE(v->x > 20 && v->x < 25 && v->y > -7 && v->y < -2) << v->x << ", " << v->y;
    EXPECT_NEAR(object.sliceStack()->min.x, 0.2, 1e-6); // the grid spans both boxes
    EXPECT_NEAR(object.sliceStack()->max.x, 24.8, 1e-5);
}

TEST_F(SlicesToMesh, BadInputIsRefusedAndBuildsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        double cell;
        void (*spoil)(SliceStack &, StlObject &);
    };
    const Case cases[] = {
        {"cell 0", 0, nullptr},
        {"negative cell", -1, nullptr},
        {"cell not a number", nan, nullptr},
        {"infinite cell", inf, nullptr},
        {"layers out of height order", 1, [](SliceStack &s, StlObject &) { std::swap(s.layers[2], s.layers[4]); }},
        {"a height not a number", 1, [](SliceStack &s, StlObject &) { s.layers[3]->z = std::nanf(""); }},
        {"a target holding triangles", 1, [](SliceStack &, StlObject &o) { buildUvSphere(o, 8, 4); }},
        {"no layers", 1, [](SliceStack &s, StlObject &) { s.clear(); }},
        {"only null layers", 1,
         [](SliceStack &s, StlObject &) {
             s.clear();
             s.layers.assign(3, nullptr);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.text.clear();
        std::unique_ptr<SliceStack> stack = squareStack(6, 1, 0.5f, 0.2, 0.2, 4.8, 4.8);
        StlObject object;
        if (c.spoil)
            c.spoil(*stack, object);
        const std::uint32_t triangles = object.triangleCount();
        const std::size_t vertices = object.vertices().size();
        EXPECT_EQ(stack->toTriangleMesh(object, c.cell), 0);
        EXPECT_EQ(object.triangleCount(), triangles);
        EXPECT_EQ(object.vertices().size(), vertices);
        EXPECT_NE(log.text.find("nothing built"), std::string::npos) << log.text;
    }
    // Null layers among real ones are passed over.
    std::unique_ptr<SliceStack> stack = squareStack(6, 1, 0.5f, 0.2, 0.2, 4.8, 4.8);
    stack->layers.insert(stack->layers.begin() + 3, nullptr);
    stack->layers.push_back(nullptr);
    stack->layer(1)->contours.push_back(nullptr);
    StlObject object;
    EXPECT_EQ(convert(*stack, object, 0.5).borderEdges, 0);
}

TEST_F(SlicesToMesh, MemoryRefusalKeepsWhatWasMade)
{
    struct Case
    {
        const char *name;
        int allowedAsks; // -1: no check installed
        int result;
    };
    // The first ask covers the grids, then one ask per layer.
    const Case cases[] = {
        {"no check installed", -1, 0},
        {"refused before the grids", 0, 0},
        {"refused at the first layer", 1, 0},
        {"refused at the fourth layer", 4, -1},
        {"never refused", 1000, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int asks = 0;
        if (c.allowedAsks < 0)
            setMemoryCheckHook({});
        else
            setMemoryCheckHook([&asks, &c](std::uint64_t) { return asks++ < c.allowedAsks; });
        std::unique_ptr<SliceStack> stack = squareStack(6, 1, 0.5f, 0.2, 0.2, 4.8, 4.8);
        StlObject object;
        EXPECT_EQ(stack->toTriangleMesh(object, 0.5), c.result);
        EXPECT_EQ(object.triangleCount() > 0, c.result != 0);
        EXPECT_EQ(object.liveTriangleCount(), object.triangleCount());
        EXPECT_EQ(object.vertexCount(), object.vertices().size());
    }
}

// The layers' squares about (10, 10) grow by 0.27 mm a layer on every side (no side on a
// node), the first five 0.05 mm apart and the rest 0.1 (or the other way round): a node
// first inside layer k gets its vertical vertex between layers k − 1 and k, whatever their
// spacing, and the vertices of the 0.1 pairs spread over their whole height.
TEST_F(SlicesToMesh, VerticalVerticesLieBetweenTheirTwoLayers)
{
    struct Case
    {
        const char *name;
        float lowerThickness, upperThickness;
    };
    const Case cases[] = {{"0.05 then 0.1", 0.05f, 0.1f}, {"0.1 then 0.05", 0.1f, 0.05f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SliceStack stack;
        std::vector<double> heights;
        std::vector<double> halfSides;
        float z = 1;
        for (int i = 0; i < 10; ++i) {
            const float t = i < 5 ? c.lowerThickness : c.upperThickness;
            if (i > 0)
                z += t;
            const double half = 1.12 + 0.27 * i;
            stack.layers.push_back(sliceLayer(z, t, {squareRing(10 - half, 10 - half, 10 + half, 10 + half, true)}));
            heights.push_back(z);
            halfSides.push_back(half);
        }
        StlObject object;
        const MeshFigures mesh = convert(stack, object, 1);
        ASSERT_EQ(mesh.result, 1);
        EXPECT_EQ(mesh.borderEdges, 0);
        int checked = 0, upperHalf = 0;
        for (const StlVertex *v : object.vertices()) {
            const bool onLayer = std::any_of(heights.begin(), heights.end(), [&](double h) { return std::fabs(v->z - h) < 1e-6; });
            if (onLayer || v->z > heights.back() - 1e-6)
                continue; // crossing vertices, and the top's
            const double off = std::max(std::fabs(v->x - 10), std::fabs(v->y - 10));
            const auto first = std::find_if(halfSides.begin(), halfSides.end(), [&](double h) { return off < h; });
            ASSERT_NE(first, halfSides.end());
            const std::size_t k = std::size_t(first - halfSides.begin());
            const double below = k == 0 ? heights[0] - stack.layer(0)->thickness : heights[k - 1];
            EXPECT_GE(v->z, below - 1e-6) << v->x << ", " << v->y << " layer " << k;
            EXPECT_LE(v->z, heights[k] + 1e-6) << v->x << ", " << v->y << " layer " << k;
            ++checked;
            if (heights[k] - below > 0.075)
                upperHalf += v->z > (below + heights[k]) / 2;
        }
        EXPECT_GT(checked, 20);
        EXPECT_GT(upperHalf, 0);
    }
}

// Layers whose contours drift, grow, split and gain holes, on a grid whose cells are not
// aligned to anything: a cube or vertical vertex missed by the passes that skip uniform
// runs of nodes would leave a hole in the surface.
TEST_F(SlicesToMesh, ChangingLayersCloseIntoSolidsOfTheStacksVolume)
{
    struct Case
    {
        const char *name;
        double cell;
        SliceLayer *(*layer)(int i, float z, float thickness);
        std::size_t shells;
    };
    const Case cases[] = {
        {"a drifting star that grows", 0.37,
         [](int i, float z, float t) {
             const double r = 3 + 0.15 * i;
             return sliceLayer(z, t, {starRing(10 + 0.2 * i, 9 - 0.1 * i, r, 0.7 * r, 7, true)});
         },
         1},
        // The hole is a cavity closed above and below: a shell of its own.
        {"a star with a hole, then a second star beside it", 0.29,
         [](int i, float z, float t) {
             auto *layer = sliceLayer(z, t, {starRing(9, 9, 7.5, 5.5, 9, true)});
             if (i >= 8 && i < 32)
                 layer->contours.push_back(starRing(9.3, 8.8, 3.3, 2.4, 6, false));
             if (i >= 14 && i < 26)
                 layer->contours.push_back(starRing(25, 9, 3.1, 2.2, 5, true));
             return layer;
         },
         3},
        {"a large square, wider than the rows' word runs", 0.113,
         [](int, float z, float t) { return sliceLayer(z, t, {squareRing(0.31, 0.47, 12.77, 9.93, true)}); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SliceStack stack;
        for (int i = 0; i < 40; ++i)
            stack.layers.push_back(c.layer(i, 1 + 0.1f * float(i), 0.1f));
        stack.updateBounds();
        StlObject object;
        const MeshFigures mesh = convert(stack, object, c.cell);
        EXPECT_EQ(mesh.result, 1);
        EXPECT_EQ(mesh.borderEdges, 0);
        EXPECT_EQ(mesh.otherBadEdges, 0);
        EXPECT_EQ(mesh.shells, c.shells);
        double stackVolume = 0, stackArea = 0;
        stack.areaAndVolume(stackVolume, stackArea);
        EXPECT_NEAR(mesh.volume, stackVolume, 0.05 * stackVolume);
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
}
