#include "DiagnosticsFixtures.h"
#include "HoleLoop.h"
#include "MeshConsistency.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

using namespace DiagnosticsFixtures;

namespace {

// The shape without the faces at the given positions.
MeshShape without(MeshShape shape, std::vector<int> faces)
{
    std::sort(faces.rbegin(), faces.rend());
    for (int f : faces)
        shape.faces.erase(shape.faces.begin() + f);
    return shape;
}

// Border edges still flagged as walked: a check leaves none.
int walkedBorderEdges(const StlObject &o)
{
    int n = 0;
    for (std::uint32_t i = 0; i < o.edgeCount(); ++i)
        n += o.edgeArray()[i]->kind() == EdgeKind::Border && o.edgeArray()[i]->flag(1);
    return n;
}

std::vector<Point3d> ringPositions(const HoleLoop &loop)
{
    std::vector<StlVertex *> ring;
    loop.collectPoints(ring);
    std::vector<Point3d> positions;
    for (const StlVertex *v : ring)
        positions.push_back(v->position());
    return positions;
}

// The hole check finds that many border edges and loops of those node counts, in order.
void expectHoleCheck(StlObject &o, int borderEdges, const std::vector<std::uint32_t> &nodes)
{
    EXPECT_EQ(o.checkBadContours(), static_cast<int>(nodes.size()));
    EXPECT_EQ(o.badEdgeCount(), borderEdges);
    ASSERT_EQ(o.holeCount(), static_cast<int>(nodes.size()));
    for (std::size_t k = 0; k < nodes.size(); ++k)
        EXPECT_EQ(o.holes()[k]->nodeCount(), nodes[k]);
}

// The ring is the face's corners in the face's own winding, from any start.
bool runsAsFace(const std::vector<Point3d> &ring, const MeshShape &shape, const std::array<int, 3> &face)
{
    if (ring.size() != 3)
        return false;
    for (int start = 0; start < 3; ++start) {
        bool same = true;
        for (int k = 0; k < 3; ++k)
            same = same && ring[k].squaredDistance(shape.positions[face[(start + k) % 3]]) < 1e-12;
        if (same)
            return true;
    }
    return false;
}

// Answers from poll `from` of `task` on that the task is to start again, as a scene
// object's restart request stays until the task starts over; counts the polls of each.
class RestartingObject : public DiagnosedObject
{
public:
    void arm(int task, int from)
    {
        m_task = task;
        m_from = from;
        m_polls.clear();
    }
    int polls(int task) const { return m_polls.count(task) ? m_polls.at(task) : 0; }
    bool isCalcTaskRestarting(int task) const override
    {
        const int poll = m_polls[task]++;
        return task == m_task && poll >= m_from;
    }

private:
    int m_task = -1;
    int m_from = 0;
    mutable std::map<int, int> m_polls;
};

} // namespace

TEST(HoleDiagnosisTest, EveryClosedBorderLoopBecomesOneHole)
{
    struct Case
    {
        const char *name;
        MeshShape shape;
        int borderEdges;
        std::vector<std::uint32_t> nodes; // per loop, in list order
        int valid;
        bool problems;
    };
    const Case cases[] = {
        {"closed cube", MeshShapes::cube(), 0, {}, 0, false},
        {"cube less one triangle", MeshShapes::cubeWithHole(1), 3, {3}, 1, true},
        {"cube less its bottom", MeshShapes::cubeWithHole(2), 4, {4}, 1, true},
        {"two holes apart", without(MeshShapes::cube(), {0, 2}), 6, {3, 3}, 2, true},
        {"two holes touching at a corner", without(MeshShapes::cube(), {0, 8}), 6, {3, 3}, 2, true},
        // The outline of an open sheet bounds more than the sheet itself: not a valid hole.
        {"open grid", MeshShapes::grid(4), 16, {16}, 0, true},
        // Until the shell check runs, the cavity's faces count as inverted.
        {"nested cubes", MeshShapes::nestedCubes(), 0, {}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(c.shape);
        expectHoleCheck(*o, c.borderEdges, c.nodes);
        for (std::size_t k = 0; k < c.nodes.size() && k < o->holes().size(); ++k) {
            const HoleLoop &loop = *o->holes()[k];
            EXPECT_EQ(loop.owner(), o.get());
            EXPECT_EQ(loop.shells(), std::vector<StlShell *>{o->shells().front()});
        }
        EXPECT_EQ(o->validHoleCount(), c.valid);
        EXPECT_EQ(o->hasProblems(), c.problems);
        EXPECT_TRUE(o->isHolesChecked());
        EXPECT_TRUE(o->isBadEdgesChecked());
        EXPECT_EQ(walkedBorderEdges(*o), 0);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

// The winding walk stops at a rim triangle wound against its neighbours and at an edge
// that another surface shares; such rims are traced in their shell and filled. A rim that
// even the shell cannot follow is counted as untraceable, so border edges never go
// without either holes or that count.
TEST(HoleDiagnosisTest, RimsTheWindingWalkCannotFollowAreTracedInTheirShell)
{
    MeshShape fin = MeshShapes::cube();
    fin.positions.push_back({0.5, 0.5, 3});
    fin.faces.push_back({0, 1, static_cast<int>(fin.positions.size()) - 1});
    MeshShape flippedGrid = MeshShapes::grid(3);
    std::swap(flippedGrid.faces[4][1], flippedGrid.faces[4][2]); // on the grid's bottom side
    struct Case
    {
        const char *name;
        MeshShape shape;
        int borderEdges;
        std::vector<std::uint32_t> nodes; // per loop
        std::size_t untraceable;
        int filledBorderEdges; // border edges after the valid holes are filled
    };
    const Case cases[] = {
        {"hemisphere with a flipped rim triangle", MeshShapes::hemisphere(true), 12, {12}, 0, 0},
        {"hemisphere", MeshShapes::hemisphere(false), 12, {12}, 0, 0},
        // The base's fourth side is the cube's edge: three border edges, a loop of four.
        {"cube with an open pyramid on an edge", MeshShapes::cubeWithOpenPyramid(), 3, {4}, 0, 0},
        // As large as its shell: traced, but no valid hole.
        {"fin on a cube edge", fin, 2, {3}, 0, 2},
        {"grid with a flipped border triangle", flippedGrid, 12, {12}, 0, 12},
        {"walled box", MeshShapes::walledBox(), 0, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(c.shape);
        expectHoleCheck(*o, c.borderEdges, c.nodes);
        EXPECT_EQ(o->untraceableEdgeCount(), c.untraceable);
        EXPECT_EQ(walkedBorderEdges(*o), 0);
        for (std::uint32_t i = 0; i < o->edgeCount(); ++i)
            EXPECT_FALSE(o->edgeArray()[i]->flag(1));
        o->fillFlaggedHoles(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(o->collectBorderEdges(), c.filledBorderEdges);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

// A band with a half twist has one rim, and no winding of its own that a walk along it
// could keep: its border edges lie on no loop and are said to.
TEST(HoleDiagnosisTest, TheRimOfATwistedBandIsUntraceable)
{
    constexpr int Steps = 12;
    MeshShape band;
    const double pi = std::acos(-1.0);
    for (int k = 0; k < Steps; ++k) {
        const double a = 2 * pi * k / Steps, twist = a / 2;
        const Point3d centre(10 * std::cos(a), 10 * std::sin(a), 0);
        const Point3d across(std::cos(twist) * std::cos(a), std::cos(twist) * std::sin(a), std::sin(twist));
        band.positions.push_back(centre - across);
        band.positions.push_back(centre + across);
    }
    for (int k = 0; k < Steps; ++k) {
        const int lo = 2 * k, hi = 2 * k + 1;
        // Past the last step the band comes back turned over: its sides swap.
        const int nextLo = k + 1 < Steps ? lo + 2 : 1, nextHi = k + 1 < Steps ? hi + 2 : 0;
        band.faces.push_back({lo, nextLo, nextHi});
        band.faces.push_back({lo, nextHi, hi});
    }
    auto o = imported(band);
    EXPECT_EQ(o->checkBadContours(), 0);
    EXPECT_EQ(o->badEdgeCount(), 2 * Steps);
    EXPECT_EQ(o->untraceableEdgeCount(), std::size_t(2 * Steps));
    EXPECT_TRUE(o->isHolesChecked());
    EXPECT_EQ(walkedBorderEdges(*o), 0);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

TEST(HoleDiagnosisTest, AHoleRunsAsTheMissingTriangleWasWound)
{
    // Counter-clockwise about the outward normal of the surface around it.
    const MeshShape cube = MeshShapes::cube();
    struct Case
    {
        const char *name;
        std::vector<int> missing;
    };
    const Case cases[] = {{"bottom", {0}}, {"top", {2}}, {"front", {4}}, {"left and right", {8, 10}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(without(cube, c.missing));
        ASSERT_EQ(o->checkBadContours(), static_cast<int>(c.missing.size()));
        for (const HoleLoop *loop : o->holes()) {
            const auto face = std::find_if(c.missing.begin(), c.missing.end(), [&](int f) {
                return runsAsFace(ringPositions(*loop), cube, cube.faces[std::size_t(f)]);
            });
            ASSERT_NE(face, c.missing.end());
            const std::array<int, 3> &corners = cube.faces[std::size_t(*face)];
            const Point3d outward = (cube.positions[corners[1]] - cube.positions[corners[0]])
                                        .cross(cube.positions[corners[2]] - cube.positions[corners[0]]);
            ASSERT_NE(loop->normal(), nullptr);
            EXPECT_GT(loop->normal()->dot(outward), 0);
        }
    }
}

TEST(HoleDiagnosisTest, ARepeatedCheckReplacesItsLoopsAndFollowsTheMesh)
{
    auto o = imported(MeshShapes::cubeWithHole(1));
    ASSERT_EQ(o->checkBadContours(), 1);
    ASSERT_EQ(o->checkBadContours(), 1);
    EXPECT_EQ(o->holeCount(), 1);
    EXPECT_EQ(walkedBorderEdges(*o), 0);

    // Filling the hole leaves nothing to list.
    const HoleLoop &loop = *o->holes().front();
    std::vector<StlVertex *> ring;
    loop.collectPoints(ring);
    ASSERT_NE(o->addTriangleWithResult(ring[0], ring[1], ring[2], nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(o->checkBadContours(), 0);
    EXPECT_EQ(o->holeCount(), 0);
    EXPECT_EQ(o->badEdgeCount(), 0);
    EXPECT_TRUE(o->isHolesChecked());
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

TEST(HoleDiagnosisTest, UpdatingTheContoursRunsTheHoleCheck)
{
    auto o = imported(without(MeshShapes::cube(), {0, 2}));
    o->setDiagnosticFlags(false);
    EXPECT_EQ(o->updateBadContours(), 0);
    EXPECT_EQ(o->holeCount(), 2);
    EXPECT_EQ(o->validHoleCount(), 2);
    EXPECT_TRUE(o->isHolesChecked());
    EXPECT_TRUE(o->isBadEdgesChecked());
}

TEST(HoleDiagnosisTest, TracingNeedsAnEdgeWhoseTriangleNamesBothEnds)
{
    auto closed = imported(MeshShapes::cube());
    EXPECT_EQ(closed->traceBorderLoop(nullptr), nullptr);
    // A walk from an edge of a closed surface finds no border edge to go on with.
    StlEdge *regular = closed->edgeArray()[0];
    EXPECT_EQ(closed->traceBorderLoop(regular), nullptr);
    regular->setFlag(1, false);

    auto o = imported(MeshShapes::cubeWithHole(1));
    o->collectBorderEdges();
    ASSERT_EQ(o->badEdgeCount(), 3);
    // A traced loop belongs to the caller until it is listed.
    StlEdge *border = o->borderEdges().front();
    HoleLoop *loop = o->traceBorderLoop(border);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->nodeCount(), 3u);
    EXPECT_TRUE(loop->isValid());
    EXPECT_EQ(o->holeCount(), 0);
    EXPECT_EQ(walkedBorderEdges(*o), 3); // taken: the caller clears them
    // With its edges taken, a walk from the start edge again does not close.
    border->setFlag(1, false);
    EXPECT_EQ(o->traceBorderLoop(border), nullptr);
    for (StlEdge *e : o->borderEdges())
        e->setFlag(1, false);
    delete loop;
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

// A restart used to leave holesChecked set over an empty hole list, so a holed mesh
// showed as checked without holes. Now a stopped check leaves it clear, wherever the
// request comes: before an edge, inside a trace, or during the last one.
TEST(HoleDiagnosisTest, ARestartEmptiesTheHoleListAndLeavesTheHolesUnchecked)
{
    RestartingObject o;
    const MeshShape twoHoles = without(MeshShapes::cube(), {0, 2});
    importInto(o, twoHoles);
    o.arm(-1, 0); // count only the check's own polls
    ASSERT_EQ(o.checkBadContours(), 2);
    const std::map<int, int> polls = {{0, o.polls(0)}, {3, o.polls(3)}};
    ASSERT_GT(polls.at(0), 2);
    ASSERT_GT(polls.at(3), 2);
    for (const auto &[task, count] : polls)
        for (int from = 0; from <= count; ++from) {
            SCOPED_TRACE("task " + std::to_string(task) + " from poll " + std::to_string(from));
            o.arm(-1, 0);
            ASSERT_EQ(o.checkBadContours(), 2);
            o.arm(task, from);
            const bool stops = from < count;
            EXPECT_EQ(o.checkBadContours(), stops ? 0 : 2);
            EXPECT_EQ(o.holeCount(), stops ? 0 : 2);
            EXPECT_EQ(o.isHolesChecked(), !stops);
            EXPECT_EQ(o.badEdgeCount(), 6);
            EXPECT_EQ(walkedBorderEdges(o), 0);
        }
    o.arm(-1, 0);
    EXPECT_EQ(o.checkBadContours(), 2);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(HoleDiagnosisTest, OddMeshesTraceWithoutHangingAndLeaveNoEdgeWalked)
{
    MeshShape fin = MeshShapes::cube();
    fin.positions.push_back({0.5, 0.5, 3});
    fin.faces.push_back({0, 1, static_cast<int>(fin.positions.size()) - 1});
    MeshShape flipped = MeshShapes::grid(3);
    std::swap(flipped.faces[4][1], flipped.faces[4][2]); // a triangle against its neighbours
    struct Case
    {
        const char *name;
        MeshShape shape;
    };
    const Case cases[] = {
        {"empty", MeshShape{}},
        {"fin on an edge", fin},
        {"grid with a flipped triangle", flipped},
        {"loose triangle", without(MeshShapes::cube(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
        {"cubes sharing an edge", joined({MeshShapes::cube(), MeshShapes::cube(1, {1, 1, 0})})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(c.shape);
        const int loops = o->checkBadContours();
        EXPECT_EQ(loops, o->holeCount());
        EXPECT_LE(o->validHoleCount(), o->holeCount());
        EXPECT_LE(o->holeCount(), o->badEdgeCount());
        EXPECT_TRUE(o->isHolesChecked());
        EXPECT_EQ(walkedBorderEdges(*o), 0);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}
