// Wall base lines and face emitters under a plate: a 100 mm straight and a 100 mm zigzag
// base line under a 100 x 3 mm support surface 100 mm up (the underside of a plate meshed as
// a 60 x 60 grid of squares).
//
// Targets:
// - the three base-line passes (resampling, side directions, heights) within 1.5 x their
//   height queries run alone on the same points (passes_over_queries);
// - the face-table interpreter within 1.1 x hand-written weld calls that emit the same
//   triangles with the same flags (table_over_hand);
// - at most 160 bytes per sheet triangle with its vertices (bytes_per_sheet_triangle: the
//   triangle and vertex records, the columns' vertex arrays and the triangle list).
// Ours and the floor run by turns in one benchmark, so that each meets the heap in the same
// state; the medians of the rounds and their ratio are reported.

#include "BaseLinePoint.h"
#include "BenchSupport.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportLine.h"
#include "WallPanel.h"
#include "WallPlate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using SupportGen::BaseLinePoint;
using SupportGen::SlaTriangle;
using SupportGen::SupportLine;
using SupportGen::WallPanel;

namespace {

constexpr int WallCount = 200;

WallPlate &plate()
{
    static WallPlate p;
    return p;
}

std::vector<Point2D> straightLine()
{
    return {{0, 0}, {100, 0}};
}

// Segments 2 mm along x and 1 mm across, alternately: 100 mm of path.
std::vector<Point2D> zigzagLine()
{
    std::vector<Point2D> line{{0, -0.5}};
    const double segment = std::hypot(2.0, 1.0);
    for (int i = 1; i * segment <= 100 + 1e-9; ++i)
        line.push_back({2.0 * i, i % 2 ? 0.5 : -0.5});
    return line;
}

std::vector<std::unique_ptr<SupportLine>> wallsOn(const std::vector<Point2D> &line)
{
    std::vector<std::unique_ptr<SupportLine>> walls;
    for (int i = 0; i < WallCount; ++i) {
        walls.push_back(std::make_unique<SupportLine>());
        walls.back()->setSurface(&plate().ground);
        walls.back()->validateParameters();
        walls.back()->addBaseLines(line);
    }
    return walls;
}

// The three base-line passes, the first steps of the build.
double timeBuilds(std::vector<std::unique_ptr<SupportLine>> &walls)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto &wall : walls) {
        wall->resampleBaseLines();
        wall->computeSideDirections();
        wall->computePointHeights();
    }
    return millisecondsSince(start);
}

std::vector<Point3d> pointsOf(const SupportLine &wall)
{
    std::vector<Point3d> points;
    for (const SupportLine::Node *node = wall.baseLines().front(); node; node = node->next())
        points.push_back({node->item()->position()->x, node->item()->position()->y, 0});
    return points;
}

// The questions the height pass asks at the points, as many times as there are walls.
double timeQueries(const std::vector<Point3d> &points, double thickness)
{
    const SupportGen::WallGround &ground = plate().ground;
    double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < WallCount; ++i)
        for (const Point3d &p : points) {
            const double top = ground.surfaceHeightAt(p);
            double foot = ground.objectHeightBelow(p, top, -1);
            if (foot < 0)
                foot = ground.objectHeightBelowAt(p, thickness, top);
            sum += top + foot;
        }
    benchmark::DoNotOptimize(sum);
    return millisecondsSince(start);
}

void passesAgainstQueries(benchmark::State &state, const std::vector<Point2D> &line)
{
    plate();
    std::vector<double> passes, queries;
    std::size_t pointCount = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<SupportLine>> walls = wallsOn(line);
        passes.push_back(timeBuilds(walls));
        const std::vector<Point3d> points = pointsOf(*walls.front());
        pointCount = points.size();
        queries.push_back(timeQueries(points, walls.front()->thickness()));
    }
    state.counters["passes_ms"] = median(passes);
    state.counters["queries_ms"] = median(queries);
    state.counters["passes_over_queries"] = median(passes) / median(queries);
    state.counters["points_per_line"] = double(pointCount);
}

void BM_WallPassesStraight(benchmark::State &state)
{
    passesAgainstQueries(state, straightLine());
}
BENCHMARK(BM_WallPassesStraight)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_WallPassesZigzag(benchmark::State &state)
{
    passesAgainstQueries(state, zigzagLine());
}
BENCHMARK(BM_WallPassesZigzag)->Unit(benchmark::kMillisecond)->Iterations(15);

// --- face emission ----------------------------------------------------------------------

// The heights of a panel's bottom beam and of a link crossing it.
struct PanelLevels
{
    double beam = 1, low = 1, bottom = 2, lower = 3, upper = 4, third = 2.9, twoThirds = 5.1;
};

// Per panel: the bottom beam quad (emitFaces25) and a link panel with its two openings
// (emitFaces11), through the table.
void emitThroughTable(WallPanel &panel, double top, const PanelLevels &h)
{
    panel.emitFaces<25>({panel.A(0), panel.B(0), panel.B(h.beam), panel.A(h.beam)});
    panel.emitFaces<11>({panel.A(h.low), panel.B(h.low), panel.B(h.bottom), panel.M(h.third), panel.B(h.lower),
                         panel.B(h.upper), panel.M(h.twoThirds), panel.B(top), panel.B(top + h.beam),
                         panel.A(top + h.beam)});
}

void handTriangle(std::vector<SlaTriangle *> &out, const Point3d &p, const Point3d &q, const Point3d &r,
                  BaseLinePoint *cp, BaseLinePoint *cq, BaseLinePoint *cr, bool e0, bool e1, bool e2)
{
    SlaTriangle *t = SupportLine::weldTriangle(p, q, r, cp, cq, cr);
    if (!t)
        return;
    t->setFlag0(e0);
    t->setFlag1(e1);
    t->setFlag2(e2);
    out.push_back(t);
}

// The same triangles and flags written out by hand.
void emitByHand(std::vector<SlaTriangle *> &out, const WallPanel &panel, double top, const PanelLevels &h)
{
    BaseLinePoint *a = panel.columnA(), *b = panel.columnB();
    const bool opens = panel.opensRun(), closes = panel.closesRun();
    const Point3d a0 = panel.A(0), b0 = panel.B(0), b1 = panel.B(h.beam), a1 = panel.A(h.beam);
    handTriangle(out, a0, b1, a1, a, b, a, false, true, opens);
    handTriangle(out, a0, b0, b1, a, b, b, true, closes, false);
    const Point3d p0 = panel.A(h.low), p1 = panel.B(h.low), p2 = panel.B(h.bottom), p3 = panel.M(h.third),
                  p4 = panel.B(h.lower), p5 = panel.B(h.upper), p6 = panel.M(h.twoThirds), p7 = panel.B(top),
                  p8 = panel.B(top + h.beam), p9 = panel.A(top + h.beam);
    handTriangle(out, p0, p1, p3, a, b, a, true, false, false);
    handTriangle(out, p3, p1, p2, a, b, b, false, closes, true);
    handTriangle(out, p0, p3, p6, a, a, a, false, false, false);
    handTriangle(out, p0, p6, p9, a, a, a, false, false, opens);
    handTriangle(out, p3, p4, p6, a, b, a, true, false, false);
    handTriangle(out, p6, p4, p5, a, b, b, false, closes, true);
    handTriangle(out, p6, p7, p8, a, b, b, true, closes, false);
    handTriangle(out, p6, p8, p9, a, b, a, false, true, false);
}

template <typename Emit>
double timeEmission(std::vector<std::unique_ptr<SupportLine>> &walls, Emit emitPanel)
{
    const PanelLevels levels;
    const auto start = std::chrono::steady_clock::now();
    for (auto &wall : walls) {
        const SupportLine::Node *first = wall->baseLines().front();
        for (const SupportLine::Node *node = first; node->next(); node = node->next()) {
            WallPanel panel(*wall->triangles(), node->item(), node->next()->item());
            panel.setRunBytes(node == first, !node->next()->next());
            emitPanel(panel, *wall->triangles(), node->item()->topZ(), levels);
        }
    }
    return millisecondsSince(start);
}

std::vector<std::unique_ptr<SupportLine>> builtWalls(const std::vector<Point2D> &line)
{
    std::vector<std::unique_ptr<SupportLine>> walls = wallsOn(line);
    timeBuilds(walls);
    return walls;
}

void tableAgainstHand(benchmark::State &state, const std::vector<Point2D> &line)
{
    plate();
    std::vector<double> table, hand;
    double bytes = 0;
    std::size_t tableTriangles = 0, handTriangles = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<SupportLine>> walls = builtWalls(line);
        table.push_back(timeEmission(walls, [](WallPanel &panel, std::vector<SlaTriangle *> &, double top,
                                               const PanelLevels &h) { emitThroughTable(panel, top, h); }));
        tableTriangles = walls.front()->triangles()->size();
        bytes = bytesPerSheetTriangle(*walls.front());
        walls = builtWalls(line);
        hand.push_back(timeEmission(walls, [](WallPanel &panel, std::vector<SlaTriangle *> &out, double top,
                                              const PanelLevels &h) { emitByHand(out, panel, top, h); }));
        handTriangles = walls.front()->triangles()->size();
    }
    state.counters["table_ms"] = median(table);
    state.counters["hand_ms"] = median(hand);
    state.counters["table_over_hand"] = median(table) / median(hand);
    state.counters["triangles_per_wall"] = double(tableTriangles);
    state.counters["same_triangles"] = tableTriangles == handTriangles ? 1 : 0;
    state.counters["bytes_per_sheet_triangle"] = bytes;
}

void BM_WallFaceTableStraight(benchmark::State &state)
{
    tableAgainstHand(state, straightLine());
}
BENCHMARK(BM_WallFaceTableStraight)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_WallFaceTableZigzag(benchmark::State &state)
{
    tableAgainstHand(state, zigzagLine());
}
BENCHMARK(BM_WallFaceTableZigzag)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
