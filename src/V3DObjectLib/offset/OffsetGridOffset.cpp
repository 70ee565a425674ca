#include "OffsetGrid.h"

#include "Capsule2D.h"
#include "GridAxes.h"
#include "OffsetProgress.h"
#include "Progress.h"

#include <algorithm>
#include <cmath>
#include <string>

// The offset pass subtracts, around every segment of every section contour, the ball of
// radius `offset` swept along the segment: exactly on the rays perpendicular to the plane
// (a tube), and through the ball's circular cross-sections on the in-plane rays of the
// planes k cells away (capsules of radius sqrt(offset² - (k · cell)²)). The union over the
// contours of all three plane families stands for the band within `offset` of the
// surface. The outward offset erodes the complement instead, which dilates the solid.

using GridAxes::after;
using GridAxes::component;
using GridAxes::next;

namespace {

// Range ends are pulled in by this much so that a ray exactly at the radius is left out.
constexpr double RangeMargin = 0.00001;

const wchar_t *stageText(int planeAxis)
{
    return planeAxis == 2 ? L"1/3" : (planeAxis == 0 ? L"2/3" : L"3/3");
}

} // namespace

void OffsetGrid::buildSurface()
{
    if (!isPrepared())
        return;
    traceContoursZ();
    clearMarksX();
    clearMarksY();
    traceContoursX();
    clearMarksY();
    clearMarksZ();
    traceContoursY();
    clearMarksZ();
    clearMarksX();
    if (m_inside) {
        offsetSectionsZ();
        offsetSectionsX();
        offsetSectionsY();
    } else {
        complementX();
        complementY();
        complementZ();
        offsetSectionsZ();
        offsetSectionsX();
        offsetSectionsY();
        restoreComplement();
    }
    linkSectionsZ();
    clearMarksX();
    clearMarksY();
    linkSectionsX();
    clearMarksY();
    clearMarksZ();
    linkSectionsY();
    clearMarksZ();
    clearMarksX();
    collectNodes();
    computeNormals();
    buildFaces(nullptr, 0);
}

void OffsetGrid::run(int &progress)
{
    if (!isPrepared())
        return;
    linkSectionsZ();
    clearMarksX();
    clearMarksY();
    callProgressSink(++progress, ShrinkWrapProgressTask);
    linkSectionsX();
    clearMarksY();
    clearMarksZ();
    callProgressSink(++progress, ShrinkWrapProgressTask);
    linkSectionsY();
    clearMarksZ();
    clearMarksX();
    callProgressSink(++progress, ShrinkWrapProgressTask);
    collectNodes();
    computeNormals();
    callProgressSink(++progress, ShrinkWrapProgressTask);
    buildFaces(&progress, 5);
}

void OffsetGrid::offsetSections(int planeAxis)
{
    if (!isPrepared())
        return;
    const int layers = int(std::trunc((m_offset - RangeMargin) / m_cellSize)) + 1;
    std::vector<double> radii(std::size_t(std::max(layers, 1)), m_offset);
    for (int k = 1; k < layers; ++k)
        radii[std::size_t(k)] = std::sqrt(m_offset * m_offset - (k * m_cellSize) * (k * m_cellSize));
    const std::wstring stage = stageText(planeAxis);
    callProgressSink(0, HollowingProgressTask, {}, {}, stage);
    const std::uint32_t planes = m_lines[planeAxis];
    std::vector<PlaneContours> &family = m_contours[planeAxis];
    for (std::uint32_t p = 0; p < planes && p < family.size(); ++p) {
        callProgressSink(int(std::uint64_t(p) * 100 / planes), HollowingProgressTask, {}, {}, stage);
        for (const Contour &contour : family[p])
            for (std::size_t i = 0; i + 1 < contour.size(); ++i)
                subtractAroundSegment(planeAxis, p, contour[i], contour[i + 1], radii);
        PlaneContours().swap(family[p]);
    }
    if (planeAxis != 1)
        callProgressSink(-1, HollowingProgressTask, blankProgressText, blankProgressText, blankProgressText);
}

namespace {

// The half-open range of lines within r of [low, high] along one plane axis, cut to the
// `lines` of the grid.
void linesNear(double low, double high, double r, double min, double cell, std::int64_t lines, std::int64_t &from,
               std::int64_t &to)
{
    const double first = std::floor((low - (r - RangeMargin) - min) / cell) + 1;
    const double last = std::max(std::floor((high + (r - RangeMargin) - min) / cell) + 1, first);
    const auto clampToGrid = [lines](double i) {
        return !(i > 0) ? std::int64_t(0) : (i < double(lines) ? std::int64_t(i) : lines);
    };
    from = clampToGrid(first);
    to = clampToGrid(last);
}

} // namespace

void OffsetGrid::subtractAroundSegment(int planeAxis, std::uint32_t plane, const Point2D &p, const Point2D &q,
                                       const std::vector<double> &radii)
{
    const int uAxis = next(planeAxis);
    const int vAxis = after(planeAxis);
    const std::int64_t planes = m_lines[planeAxis];
    Capsule2D capsule;
    capsule.setStart(p.x, p.y);
    capsule.setEnd(q.x, q.y);
    for (std::size_t k = 0; k < radii.size(); ++k) {
        const double r = radii[k];
        capsule.setRadius(r);
        capsule.prepare();
        std::int64_t uFrom, uTo, vFrom, vTo;
        linesNear(std::min(p.x, q.x), std::max(p.x, q.x), r, component(m_min, uAxis), m_cellSize, m_lines[uAxis],
                  uFrom, uTo);
        linesNear(std::min(p.y, q.y), std::max(p.y, q.y), r, component(m_min, vAxis), m_cellSize, m_lines[vAxis],
                  vFrom, vTo);
        const std::int64_t sides[2] = {std::int64_t(plane) + std::int64_t(k), std::int64_t(plane) - std::int64_t(k)};
        for (int side = 0; side < (k == 0 ? 1 : 2); ++side) {
            const std::int64_t w = sides[side];
            if (w < 0 || w >= planes)
                continue;
            for (std::int64_t a = uFrom; a < uTo; ++a)
                ray(vAxis, std::uint32_t(w), std::uint32_t(a)).subtractCapsuleAlongSecond(capsule, line(uAxis, a));
            for (std::int64_t b = vFrom; b < vTo; ++b)
                ray(uAxis, std::uint32_t(b), std::uint32_t(w)).subtractCapsuleAlongFirst(capsule, line(vAxis, b));
        }
        if (k == 0) {
            const double w = line(planeAxis, plane);
            for (std::int64_t a = uFrom; a < uTo; ++a)
                for (std::int64_t b = vFrom; b < vTo; ++b)
                    ray(planeAxis, std::uint32_t(a), std::uint32_t(b)).subtractTube(p, q, r, w);
        }
    }
}

void OffsetGrid::complement(int axis)
{
    if (!m_rays[axis])
        return;
    const double lo = component(m_min, axis);
    const double hi = component(m_max, axis);
    for (std::uint64_t i = 0; i < rayCount(axis); ++i)
        m_rays[axis][i].complement(lo, hi);
}

void OffsetGrid::restoreComplement()
{
    for (int a : GridAxes::FamilyOrder)
        if (m_rays[a])
            for (std::uint64_t i = 0; i < rayCount(a); ++i)
                m_rays[a][i].uncomplement();
}
