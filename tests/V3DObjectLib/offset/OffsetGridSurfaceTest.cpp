#include "GridAxes.h"
#include "MeshShapes.h"
#include "MeshTestSupport.h"
#include "OffsetGrid.h"
#include "OffsetTestSupport.h"
#include "Progress.h"
#include "fixtures/MeshOperationsFixtures.h"

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using GridAxes::after;
using GridAxes::next;
using OffsetTestSupport::prepareUnitGrid;

namespace {

// The extracted surface, its vertices at their indices.
struct Surface
{
    std::vector<Point3d> points;
    std::vector<TriangleIndices> faces;
};

Surface takeSurface(OffsetGrid &grid)
{
    std::vector<IntervalEnd *> ends;
    grid.vertices(ends);
    Surface s;
    s.points.resize(ends.size());
    for (const IntervalEnd *end : ends)
        s.points.at(std::size_t(end->index())) = grid.cellPoint(*end);
    grid.indices(s.faces);
    return s;
}

// "" when every directed edge of the faces is used once and its reverse once as well
// (closed and consistently wound), else the first fault.
std::string closedSurfaceFault(const Surface &s)
{
    std::map<std::pair<int, int>, int> uses;
    for (const TriangleIndices &f : s.faces) {
        const int c[3] = {f.a, f.b, f.c};
        for (int k = 0; k < 3; ++k)
            ++uses[{c[k], c[(k + 1) % 3]}];
    }
    for (const auto &use : uses) {
        if (use.second != 1)
            return "edge used " + std::to_string(use.second) + " times";
        if (!uses.count({use.first.second, use.first.first}))
            return "border edge";
    }
    return s.faces.empty() ? "no faces" : "";
}

double signedVolume(const Surface &s)
{
    double six = 0;
    for (const TriangleIndices &f : s.faces)
        six += s.points[std::size_t(f.a)].dot(s.points[std::size_t(f.b)].cross(s.points[std::size_t(f.c)]));
    return six / 6;
}

void boxOf(const Surface &s, Point3d &min, Point3d &max)
{
    min = {1e9, 1e9, 1e9};
    max = {-1e9, -1e9, -1e9};
    for (const TriangleIndices &f : s.faces)
        for (int i : {f.a, f.b, f.c}) {
            const Point3d &p = s.points[std::size_t(i)];
            min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
            max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
        }
}

// The cube [0, side]^3 cast into a grid of the cell given, with the offset and side chosen.
void castCube(OffsetGrid &grid, TestObject &object, double side, double cell, double offset, bool inside)
{
    StlShell *shell = buildMesh(object, MeshShapes::cube(side));
    grid.setCellSize(cell);
    grid.setOffset(offset);
    grid.setInside(inside);
    grid.setMin({0, 0, 0});
    grid.setMax({side, side, side});
    ASSERT_TRUE(grid.prepare());
    grid.setShell(shell);
    ASSERT_TRUE(grid.castCurrentShell());
    grid.mergeIntervals();
}

} // namespace

// The contour walk around the square (0.3, 2.7)² on unit grid lines records the octagon
// where the square's sides cross the lines, counter-clockwise, in planes of every family.
TEST(OffsetGridSurfaceTest, SquareSectionGivesTheOctagon)
{
    const OffsetGrid::Contour octagon = {{1, 0.3}, {2, 0.3}, {2.7, 1}, {2.7, 2}, {2, 2.7},
                                         {1, 2.7}, {0.3, 2}, {0.3, 1}, {1, 0.3}};
    for (int planeAxis = 0; planeAxis < 3; ++planeAxis) {
        SCOPED_TRACE("planes normal to axis " + std::to_string(planeAxis));
        OffsetGrid grid;
        prepareUnitGrid(grid);
        constexpr std::uint32_t Plane = 2;
        // V rays run along v through u = 1, 2; H rays along u through v = 1, 2.
        for (std::uint32_t i = 1; i <= 2; ++i) {
            grid.ray(after(planeAxis), Plane, i).addInterval(0.3, 2.7);
            grid.ray(next(planeAxis), i, Plane).addInterval(0.3, 2.7);
        }
        grid.traceContours(planeAxis);
        const auto &contours = grid.contours(planeAxis);
        ASSERT_EQ(contours.size(), grid.lineCount(planeAxis));
        for (std::uint32_t p = 0; p < contours.size(); ++p) {
            if (p != Plane) {
                EXPECT_TRUE(contours[p].empty()) << p;
                continue;
            }
            ASSERT_EQ(contours[p].size(), 1u);
            const OffsetGrid::Contour &contour = contours[p][0];
            ASSERT_EQ(contour.size(), octagon.size());
            for (std::size_t k = 0; k < octagon.size(); ++k) {
                EXPECT_DOUBLE_EQ(contour[k].x, octagon[k].x) << k;
                EXPECT_DOUBLE_EQ(contour[k].y, octagon[k].y) << k;
            }
        }
    }
}

// An end without links gets the ray's axis as its normal (+1 on an upper end, -1 on a
// lower one); a lone interval's ends become vertices but give no face.
TEST(OffsetGridSurfaceTest, EndWithoutLinksIsAVertexWithoutFace)
{
    OffsetGrid grid;
    prepareUnitGrid(grid);
    OffsetRay &ray = grid.ray(1, 2, 3); // along y
    RayInterval *interval = ray.addInterval(1.5, 2.5);
    interval->start.computeNormal();
    interval->end.computeNormal();
    EXPECT_EQ(interval->start.normal(), Point3d(0, -1, 0));
    EXPECT_EQ(interval->end.normal(), Point3d(0, 1, 0));

    grid.setNextIndex(10);
    int progress = 0;
    grid.run(progress);
    EXPECT_EQ(progress, 4);
    ASSERT_EQ(grid.nodes().size(), 2u);
    EXPECT_EQ(grid.nodes()[0], &interval->start);
    EXPECT_EQ(interval->start.index(), 10);
    EXPECT_EQ(interval->end.index(), 11);
    EXPECT_EQ(grid.nextIndex(), 12);
    EXPECT_EQ(interval->end.normal(), Point3d(0, 1, 0));
    EXPECT_TRUE(grid.faces().empty());
}

// A z-plane walk that links exactly two ends stores no loop and clears both links.
TEST(OffsetGridSurfaceTest, ChainOfTwoEndsIsDropped)
{
    OffsetGrid grid;
    prepareUnitGrid(grid);
    // A V ray of z-plane 2 (a y-ray through x = 1) alone holds an interval.
    RayInterval *interval = grid.ray(1, 2, 1).addInterval(0.5, 2.5);
    grid.linkSectionsZ();
    EXPECT_TRUE(grid.loops(2).empty());
    EXPECT_TRUE(interval->start.isVisited());
    EXPECT_TRUE(interval->end.isVisited());
    for (const IntervalEnd *end : {&interval->start, &interval->end})
        for (int d = 0; d < IntervalEnd::LinkCount; ++d)
            EXPECT_EQ(end->link(d), nullptr) << d;
    grid.clearMarksY();
    EXPECT_FALSE(interval->start.isVisited());
}

// Faces of 3, 4 and 6 ends give the triangulation table's triangles; the inward side
// gives each of them reversed.
TEST(OffsetGridSurfaceTest, FacesFanIntoTheTablesTriangles)
{
    using Triangles = std::vector<std::array<int, 3>>;
    struct Case
    {
        std::string name;
        std::vector<std::int32_t> face;
        Triangles outward, inward;
    };
    const std::vector<Case> cases = {
        {"three ends", {10, 11, 12}, {{10, 11, 12}}, {{10, 12, 11}}},
        {"four ends", {10, 11, 12, 13}, {{10, 11, 12}, {10, 12, 13}}, {{10, 12, 11}, {10, 13, 12}}},
        {"six ends",
         {10, 11, 12, 13, 14, 15},
         {{15, 10, 11}, {15, 11, 12}, {15, 12, 13}, {15, 13, 14}},
         {{10, 15, 11}, {11, 15, 12}, {12, 15, 13}, {13, 15, 14}}},
    };
    const auto fan = [](const std::vector<std::int32_t> &face, bool inside) {
        std::vector<TriangleIndices> out;
        appendFaceTriangles(face.data(), face.size(), inside, out);
        Triangles triangles;
        for (const TriangleIndices &t : out)
            triangles.push_back({t.a, t.b, t.c});
        return triangles;
    };
    // The same corners wound the other way: some rotation of (a, c, b).
    const auto isReversal = [](const std::array<int, 3> &t, const std::array<int, 3> &u) {
        for (int k = 0; k < 3; ++k)
            if (u[0] == t[k] && u[1] == t[(k + 2) % 3] && u[2] == t[(k + 1) % 3])
                return true;
        return false;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Triangles outward = fan(c.face, false);
        const Triangles inward = fan(c.face, true);
        EXPECT_EQ(outward, c.outward);
        EXPECT_EQ(inward, c.inward);
        ASSERT_EQ(inward.size(), outward.size());
        for (std::size_t i = 0; i < inward.size(); ++i)
            EXPECT_TRUE(isReversal(outward[i], inward[i])) << i;
    }
}

// Shrink wrap of a closed cube: a closed, consistently wound surface, each directed link
// used by exactly one face, and the volume close to the cube's. Its grid keeps the inward
// side, so the triples face in; the mesh built from them swaps two corners of each.
TEST(OffsetGridSurfaceTest, CubeThroughRunGivesAClosedSurface)
{
    TestObject object;
    OffsetGrid grid;
    castCube(grid, object, 2.0, 0.25, 0.125, true);
    int progress = 0;
    grid.run(progress);
    EXPECT_EQ(progress, 4);
    for (const IntervalEnd *end : grid.nodes())
        for (int d = 0; d < IntervalEnd::LinkCount; ++d)
            if (end->link(d)) {
                EXPECT_TRUE(end->isUsed(d)) << "unused link " << d;
            }
    const Surface s = takeSurface(grid);
    EXPECT_EQ(closedSurfaceFault(s), "");
    EXPECT_NEAR(signedVolume(s), -8.0, 0.8);
    EXPECT_TRUE(grid.faces().empty()); // handed over
}

// Hollowing a cube: the inward offset gives the surface of the core one thickness in, the
// outward one the surface one thickness out; both closed.
TEST(OffsetGridSurfaceTest, HollowOffsetsTheSurface)
{
    struct Case
    {
        std::string name;
        bool inside;
        double low, high; // the expected box of the new surface
        double volumeSign;
    };
    const std::vector<Case> cases = {
        {"inward", true, 0.45, 3.55, -1},
        {"outward", false, -0.45, 4.45, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject object;
        OffsetGrid grid;
        // The margin of 2.5 thicknesses keeps the cube's sides off the grid lines.
        castCube(grid, object, 4.0, 0.25, 0.45, c.inside);
        grid.buildSurface();
        const Surface s = takeSurface(grid);
        EXPECT_EQ(closedSurfaceFault(s), "");
        Point3d min, max;
        boxOf(s, min, max);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(GridAxes::component(min, k), c.low, 0.05) << k;
            EXPECT_NEAR(GridAxes::component(max, k), c.high, 0.05) << k;
        }
        // The inner wall of a hollow faces into the cavity.
        EXPECT_GT(c.volumeSign * signedVolume(s), 0);
    }
}

// Inconsistent intervals can send a walk round four inside nodes without recording
// anything; both variants end such a walk on its fifth idle step.
TEST(OffsetGridSurfaceTest, IdleWalkEndsOnItsFifthStep)
{
    for (bool links : {false, true}) {
        SCOPED_TRACE(links ? "loops" : "contours");
        OffsetGrid grid;
        prepareUnitGrid(grid);
        constexpr std::uint32_t Plane = 2;
        // z-plane 2: V rays are y-rays (2, a), H rays x-rays (b, 2). Long intervals around
        // the nodes (0 … 1, 1 … 2) and, on V ray 1, an end at 1.4 from which the walk starts.
        OffsetRay &v1 = grid.ray(1, Plane, 1);
        RayInterval *first = v1.addInterval(-0.5, 1.4);
        v1.addInterval(-0.5, 6.5);
        first->start.setVisited(true);
        grid.ray(1, Plane, 0).addInterval(-0.5, 6.5);
        for (std::uint32_t b = 1; b <= 2; ++b)
            grid.ray(0, b, Plane).addInterval(-0.5, 6.5);
        if (links) {
            grid.linkSectionsZ();
            EXPECT_EQ(first->end.link(0), &first->end); // a chain of one end, closed onto itself
        } else {
            grid.traceContoursZ();
            EXPECT_TRUE(grid.contours(2)[Plane].empty());
        }
        EXPECT_TRUE(first->end.isVisited());
    }
}

// Walks, offsets and faces over arbitrary (inconsistent) intervals end, and every face
// names vertices of the grid.
TEST(OffsetGridSurfaceTest, ArbitraryIntervalsEndEveryWalk)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        OffsetGrid grid;
        prepareUnitGrid(grid);
        grid.setInside(round % 2 == 0);
        for (int a = 0; a < 3; ++a)
            for (std::uint32_t r = 0; r < 7; ++r)
                for (std::uint32_t c = 0; c < 7; ++c) {
                    double at = 0;
                    while (random() % 3 != 0) {
                        const double from = at + (random() % 200) / 100.0;
                        const double to = from + (random() % 300 + 1) / 100.0;
                        grid.ray(a, r, c).addInterval(from, to);
                        at = to + 0.01;
                    }
                }
        grid.buildSurface();
        const Surface s = takeSurface(grid);
        for (const TriangleIndices &f : s.faces)
            for (std::int32_t i : {f.a, f.b, f.c})
                ASSERT_TRUE(i >= 0 && std::size_t(i) < s.points.size());
    }
}

namespace {

struct Report
{
    int value;
    unsigned task;
    std::wstring stage;
};

class ProgressCapture
{
public:
    ProgressCapture()
    {
        installProgressSink([this](int value, unsigned task, const std::wstring &, const std::wstring &,
                                   const std::wstring &stage) { reports.push_back({value, task, stage}); });
    }
    ~ProgressCapture() { installProgressSink({}); }
    std::vector<Report> reports;
};

} // namespace

// Hollowing reports each offset pass under text id 46 with its stage text, closing the
// display after the z and x passes; shrink wrap raises its value by 4 under id 48 and
// buildFaces reports up to 5 more steps without changing it.
TEST(OffsetGridSurfaceTest, DriversReportProgress)
{
    {
        TestObject object;
        OffsetGrid grid;
        castCube(grid, object, 2.0, 0.25, 0.3, true);
        ProgressCapture capture;
        grid.buildSurface();
        std::vector<std::wstring> stages;
        int closes = 0;
        for (const Report &r : capture.reports) {
            EXPECT_EQ(r.task, 46u);
            if (r.value == -1) {
                ++closes;
                EXPECT_EQ(stages.size(), closes == 1 ? 1u : 2u);
            } else if (r.value == 0 && (stages.empty() || stages.back() != r.stage)) {
                stages.push_back(r.stage);
            }
        }
        EXPECT_EQ(stages, (std::vector<std::wstring>{L"1/3", L"2/3", L"3/3"}));
        EXPECT_EQ(closes, 2);
    }
    {
        TestObject object;
        OffsetGrid grid;
        castCube(grid, object, 2.0, 0.25, 0.125, true);
        ProgressCapture capture;
        int progress = 10;
        grid.run(progress);
        EXPECT_EQ(progress, 14);
        std::vector<int> values;
        for (const Report &r : capture.reports) {
            EXPECT_EQ(r.task, 48u);
            values.push_back(r.value);
        }
        EXPECT_EQ(values, (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18}));
    }
}
