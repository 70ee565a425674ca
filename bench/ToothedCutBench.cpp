#include "BasicCutter.h"
#include "BenchSupport.h"
#include "PreparedSphere.h"
#include "StlObject.h"
#include "StlShell.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Counter-clockwise seen looking down (along -z), the turn the cut needs.
std::vector<Point3d> centredSquare(double side)
{
    const double h = side / 2;
    return {{-h, -h, 60}, {h, -h, 60}, {h, h, 60}, {-h, h, 60}};
}

std::vector<Point3d> centredCircle(double radius, int points)
{
    std::vector<Point3d> circle;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * 3.141592653589793 * i / points;
        circle.push_back({radius * std::cos(a), radius * std::sin(a), 60});
    }
    return circle;
}

struct CutFigures
{
    double borderEdges = 0;
    double volume = 0;
};

CutFigures measure(StlObject &mesh)
{
    mesh.computeAreaAndVolume();
    return {double(mesh.collectBorderEdges()), mesh.volume()};
}

// The cut along (0, 0, -1) as the stage times it: the cutter set up and basicCut. The
// part is built from the facets by the import road afterwards, untimed, as both parts are
// measured. The memory ratios are the cut's resident peak over the prepared sphere's
// resident set and over the peak of its preparation (the load's peak).
void runToothedCut(benchmark::State &state, const std::vector<Point3d> &profile, double clearance)
{
    CutFigures object, part;
    double peakRatio = 0, loadPeakRatio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResident();
        std::unique_ptr<StlObject> sphere = preparedMillionTriangleSphere();
        const std::int64_t loadPeak = statusKilobytes("VmHWM:");
        const std::vector<StlShell *> before(sphere->shells().begin(), sphere->shells().end());
        resetPeakResident();
        const std::int64_t residentBefore = statusKilobytes("VmRSS:");
        state.ResumeTiming();
        BasicCutter cutter;
        cutter.setClearance(clearance);
        cutter.setProfile(profile);
        cutter.setDirection({0, 0, -1});
        std::vector<StlTriangle *> added, removed;
        sphere->basicCut(cutter, added, removed);
        state.PauseTiming();
        const std::int64_t cutPeak = statusKilobytes("VmHWM:");
        for (StlShell *shell : before)
            if (std::find(sphere->shells().begin(), sphere->shells().end(), shell) == sphere->shells().end())
                sphere->releaseShellLists(shell, false);
        StlObject cutOff;
        cutOff.loadTriangles(cutter.resultFacets(), true);
        cutOff.buildEdges(false);
        cutOff.buildShells(false);
        peakRatio = double(cutPeak) / double(residentBefore);
        loadPeakRatio = double(cutPeak) / double(loadPeak);
        object = measure(*sphere);
        part = measure(cutOff);
        cutter.release();
        sphere.reset();
        state.ResumeTiming();
    }
    state.counters["object_border_edges"] = object.borderEdges;
    state.counters["object_volume"] = object.volume;
    state.counters["part_border_edges"] = part.borderEdges;
    state.counters["part_volume"] = part.volume;
    state.counters["peak_over_resident"] = peakRatio;
    state.counters["peak_over_load_peak"] = loadPeakRatio;
}

void BM_ToothedCutSquare(benchmark::State &state) { runToothedCut(state, centredSquare(40), 0); }
void BM_ToothedCutSquareClearance(benchmark::State &state) { runToothedCut(state, centredSquare(40), 0.2); }
void BM_ToothedCutCircle(benchmark::State &state) { runToothedCut(state, centredCircle(30, 60), 0); }

BENCHMARK(BM_ToothedCutSquare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ToothedCutSquareClearance)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ToothedCutCircle)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

namespace {

// Clearance polygons of a profile at the point limit: a 50,000 mm bar whose lower side is a
// line of 49,998 right-angled teeth 1 mm wide (100,000 points), offset by 0.2 mm. The
// self-crossing search runs over every edge of the offset.
void BM_ClearanceOfALongToothedProfile(benchmark::State &state)
{
    std::vector<Point3d> profile;
    const int teeth = 49998;
    for (int i = 0; i < teeth; ++i) {
        profile.push_back({double(i), 0, 0});
        profile.push_back({i + 0.5, -0.5, 0});
    }
    profile.push_back({double(teeth), 0, 0});
    profile.push_back({double(teeth), 10, 0});
    profile.push_back({0, 10, 0});
    std::size_t polygons = 0, points = 0;
    for (auto _ : state) {
        BasicCutter cutter;
        cutter.setDirection({0, 0, -1});
        cutter.setClearance(0.2);
        cutter.setProfile(profile);
        cutter.buildClearancePolygons();
        polygons = cutter.clearancePolygons().size();
        points = polygons ? cutter.clearancePolygons().front().size() : 0;
    }
    state.counters["profile_points"] = double(profile.size());
    state.counters["polygons"] = double(polygons);
    state.counters["points"] = double(points);
}
BENCHMARK(BM_ClearanceOfALongToothedProfile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
