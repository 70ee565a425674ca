#include "StlShell.h"

#include "AxisMirror.h"
#include "GrowingBox.h"
#include "ParallelLoop.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

struct ListSums
{
    double area = 0;
    double volume = 0;
};

bool isLive(const StlTriangle *t) { return t && !t->isDeleted(); }

// What one triangle adds to its list's sums: its area and area · ((vertex 0 − reference) ·
// unit normal); nothing when it is not live.
struct TriangleShare
{
    bool live = false;
    double area = 0;
    double volume = 0;
};

TriangleShare shareOf(const StlTriangle *t, const Point3d &reference)
{
    if (!isLive(t))
        return {};
    Point3d normal;
    t->getNormal(normal);
    const double a = t->area();
    return {true, a, a * (t->vertex(0)->position() - reference).dot(normal)};
}

void addShare(const TriangleShare &share, ListSums &sums, std::uint32_t &liveCount)
{
    if (!share.live)
        return;
    sums.area += share.area;
    sums.volume += share.volume;
    ++liveCount;
}

// A share costs about as much as this many light items: three corners read, a root.
constexpr std::size_t ShareWeight = 8;
// The shares of a long list are worked out on the cores this many at a time.
constexpr std::size_t ShareWindow = std::size_t(1) << 18;

// Area and volume figure of the live triangles of one list against the reference
// point: the sum of the shares, three times the enclosed volume of a closed list. A
// long list has its shares worked out on the cores a window at a time, then summed in
// list order, so that the sums are the same on any number of cores. A box given grows by
// the corners of every listed triangle while they are at hand.
ListSums sumList(const StlShell::TriangleList &list, const Point3d &reference, std::uint32_t &liveCount,
                 GrowingBox *box)
{
    ListSums sums;
    if (!Parallel::runsOnCores(list.size(), ShareWeight)) {
        for (const StlTriangle *t : list) {
            addShare(shareOf(t, reference), sums, liveCount);
            if (box && t)
                box->extend(*t);
        }
        return sums;
    }
    std::vector<TriangleShare> shares(std::min(list.size(), ShareWindow));
    for (std::size_t first = 0; first < list.size(); first += ShareWindow) {
        const std::size_t count = std::min(ShareWindow, list.size() - first);
        const std::vector<GrowingBox> parts = Parallel::eachBlockGives<GrowingBox>(
            Parallel::blocksFor(count, ShareWeight), [&](std::size_t begin, std::size_t end) {
                GrowingBox part;
                for (std::size_t i = begin; i < end; ++i) {
                    const StlTriangle *t = list[first + i];
                    shares[i] = shareOf(t, reference);
                    if (box && t)
                        part.extend(*t);
                }
                return part;
            });
        if (box)
            for (const GrowingBox &part : parts)
                box->join(part);
        for (std::size_t i = 0; i < count; ++i)
            addShare(shares[i], sums, liveCount);
    }
    return sums;
}

// The box starts at a vertex, so a value below the minimum cannot also be above the
// maximum.
void extendAxis(double v, double &lo, double &hi)
{
    if (v < lo)
        lo = v;
    else if (v > hi)
        hi = v;
}

constexpr double Infinity = std::numeric_limits<double>::infinity();

// A triangle's three corners widen a box: a few light items of a loop.
constexpr std::size_t BoxWeight = 8;

struct PointBox
{
    Point3d lo;
    Point3d hi;
};

void extendBox(const Point3d &p, PointBox &box)
{
    extendAxis(p.x, box.lo.x, box.hi.x);
    extendAxis(p.y, box.lo.y, box.hi.y);
    extendAxis(p.z, box.lo.z, box.hi.z);
}

} // namespace

const StlTriangle *StlShell::firstListedTriangle() const
{
    if (!m_triangles.empty())
        return m_triangles.front();
    return m_invertedTriangles.empty() ? nullptr : m_invertedTriangles.front();
}

void StlShell::updateStatistics() { sumLists(false); }

void StlShell::updateStatisticsAndBox() { sumLists(true); }

void StlShell::sumLists(bool withBox)
{
    GrowingBox box;
    GrowingBox *growing = withBox ? &box : nullptr;
    const auto takeBox = [&] {
        if (withBox) {
            m_boxMin = box.min;
            m_boxMax = box.max;
        }
    };
    if (m_triangles.empty() && m_invertedTriangles.empty()) {
        takeBox();
        return;
    }
    m_triangleCount = 0;
    ListSums main;
    ListSums inverted;
    if (!m_triangles.empty()) {
        const Point3d reference = m_triangles.front()->vertex(0)->position();
        main = sumList(m_triangles, reference, m_triangleCount, growing);
        inverted = sumList(m_invertedTriangles, reference, m_triangleCount, growing);
    } else {
        // Without a main list the inverted list stands alone and counts negatively.
        const Point3d reference = m_invertedTriangles.front()->vertex(0)->position();
        inverted = sumList(m_invertedTriangles, reference, m_triangleCount, growing);
        inverted.volume = -inverted.volume;
    }
    takeBox();
    // The larger of the two classes decides: an outward-facing class has a positive
    // volume figure.
    m_mainMisoriented = std::fabs(inverted.volume) >= std::fabs(main.volume) ? inverted.volume > 0
                                                                              : main.volume <= 0;
    if (m_reversed)
        m_mainMisoriented = !m_mainMisoriented;
    m_area = main.area + inverted.area;
    m_volume = main.volume + inverted.volume;
}

void StlShell::computeExactAreaVolume()
{
    const StlTriangle *first = firstListedTriangle();
    if (!first)
        throw std::out_of_range("StlShell::computeExactAreaVolume: the shell holds no triangle");
    const Point3d reference = first->vertex(0)->position();
    double doubleArea = 0;
    double sixVolume = 0;
    for (const StlShell::TriangleList *list : {&m_triangles, &m_invertedTriangles})
        for (const StlTriangle *t : *list) {
            const Point3d p0 = t->vertex(0)->position();
            const Point3d c = (t->vertex(1)->position() - p0).cross(t->vertex(2)->position() - p0);
            doubleArea += c.length();
            sixVolume += (p0 - reference).dot(c);
        }
    m_area = doubleArea / 2;
    m_volume = sixVolume / 6;
}

void StlShell::updateBoundingBox()
{
    m_boxMin = Point3d(Infinity, Infinity, Infinity);
    m_boxMax = Point3d(-Infinity, -Infinity, -Infinity);
    const StlTriangle *first = firstListedTriangle();
    if (!first)
        return;
    const Point3d start = first->vertex(0)->position();
    m_boxMin = m_boxMax = start;
    // A large list's blocks on the cores, each started from the first vertex as one pass
    // over the list starts: their boxes joined in block order are that pass's box to the
    // bit, signed zeros and values that are not numbers included.
    for (const StlShell::TriangleList *list : {&m_triangles, &m_invertedTriangles}) {
        const std::vector<PointBox> boxes = Parallel::eachBlockGives<PointBox>(
            Parallel::blocksFor(list->size(), BoxWeight), [&](std::size_t begin, std::size_t end) {
                PointBox box{start, start};
                for (std::size_t k = begin; k < end; ++k)
                    if (isLive((*list)[k]))
                        for (int i = 0; i < 3; ++i)
                            extendBox((*list)[k]->vertex(i)->position(), box);
                return box;
            });
        PointBox joined{m_boxMin, m_boxMax};
        for (const PointBox &box : boxes) {
            extendBox(box.lo, joined);
            extendBox(box.hi, joined);
        }
        m_boxMin = joined.lo;
        m_boxMax = joined.hi;
    }
}

void StlShell::translateBox(const Point3d &offset)
{
    m_boxMin += offset;
    m_boxMax += offset;
}

void StlShell::scaleBox(const Point3d &factors)
{
    m_boxMin = Point3d(m_boxMin.x * factors.x, m_boxMin.y * factors.y, m_boxMin.z * factors.z);
    m_boxMax = Point3d(m_boxMax.x * factors.x, m_boxMax.y * factors.y, m_boxMax.z * factors.z);
}

void StlShell::mirrorBox(int axis, double a) { mirrorBoxOnAxis(m_boxMin, m_boxMax, axis, a); }
