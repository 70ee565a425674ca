#include "BasicCutter.h"

#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>

// The curtains of a toothed cut: each polygon is sampled along its edges and every sample
// is carried along the direction through a stack of layer planes that spans the object's
// box with a tenth to spare on both sides; neighbouring samples of neighbouring layers
// make a quad of two triangles. Layer 0 is the far plane, the last layer the near one, so
// that for a counter-clockwise profile (seen looking along the direction) every
// triangle faces into the polygon. The curtain is cut along its crossings with the object
// later (finishCurtains); its pieces outside the object reach the end layers and go.

namespace {

// The cell of the curtain grid, in mean edge lengths of the object.
constexpr double CellInEdges = 10;
// The box is pushed apart by this share of its span on both sides.
constexpr double BoxMargin = 0.1;
// The profile's edges are subdivided only into 2 to this many pieces.
constexpr double MaxProfilePieces = 63;
// Scratch value of the curtain's end vertices: a piece reaching one lies outside the object.
constexpr int EndVertexFlag = 1;

double largestAbsComponent(const Point3d &v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

} // namespace

struct BasicCutter::CurtainPlan
{
    double cell = 0;
    double farLevel = 0; // d · far, layer 0
    double step = 0;     // from one layer's level to the next
    double layers = 0;   // N; layers 0 … N
};

namespace {

// The number of pieces an edge of this span is cut into: m = floor(span / cell) when the
// rule allows it, else 1.
double edgePieces(double span, double cell, bool isProfile)
{
    const double m = std::floor(span / cell);
    if (isProfile)
        return m >= 2 && m <= MaxProfilePieces ? m : 1;
    return m > 1 ? m : 1;
}

double sampleCount(const BasicCutter::Polygon &polygon, double cell, bool isProfile)
{
    double samples = 0;
    for (std::size_t k = 0; k < polygon.size(); ++k)
        samples += edgePieces(largestAbsComponent(polygon[(k + 1) % polygon.size()] - polygon[k]), cell, isProfile);
    return samples;
}

} // namespace

BasicCutter::CurtainPlan BasicCutter::planCurtains() const
{
    CurtainPlan plan;
    plan.cell = CellInEdges * m_object->averageEdgeLength();
    Point3d low, high;
    m_object->getBoundingBox(low, high);
    Point3d nearCorner = low, farCorner = high;
    for (double Point3d::*axis : {&Point3d::x, &Point3d::y, &Point3d::z})
        if (m_direction.*axis < 0)
            std::swap(nearCorner.*axis, farCorner.*axis);
    const Point3d span = farCorner - nearCorner;
    farCorner += span * BoxMargin;
    nearCorner -= span * BoxMargin;
    // A box flat along an axis gets no tenth there: it is pushed apart by a cell instead, so
    // that the layers of a flat object across the direction do not all fall into its plane.
    for (double Point3d::*axis : {&Point3d::x, &Point3d::y, &Point3d::z})
        if (span.*axis == 0) {
            const double outward = m_direction.*axis < 0 ? -plan.cell : plan.cell;
            farCorner.*axis += outward;
            nearCorner.*axis -= outward;
        }
    if (plan.cell > 0)
        plan.layers = std::ceil(largestAbsComponent(farCorner - nearCorner) / plan.cell);
    plan.farLevel = m_direction.dot(farCorner);
    if (plan.layers >= 1)
        plan.step = (m_direction.dot(nearCorner) - plan.farLevel) / plan.layers;
    return plan;
}

std::string BasicCutter::curtainRefusal() const
{
    const CurtainPlan plan = planCurtains();
    if (!(plan.cell > 0) || !std::isfinite(plan.cell))
        return "the object has no mean edge length for the curtain's cell";
    if (!(plan.layers >= 1))
        return "the object's box is a point";
    if (plan.layers > MaxCurtainLayers)
        return "the curtain would have more than 100,000 layers";
    double samples = sampleCount(m_profile, plan.cell, true);
    for (const Polygon &polygon : m_clearancePolygons)
        samples += sampleCount(polygon, plan.cell, false);
    if (2 * plan.layers * samples > MaxCurtainTriangles)
        return "the curtain would have more than 20,000,000 triangles";
    return std::string();
}

StlShell *BasicCutter::buildCurtain(const Polygon &polygon, const CurtainPlan &plan, bool isProfile)
{
    const auto layers = static_cast<std::size_t>(plan.layers);
    const Point3d &d = m_direction;
    const double dd = d.dot(d);
    // column[k · (layers + 1) + j]: sample k carried into layer j.
    std::vector<StlVertex *> column;
    const int pointCount = static_cast<int>(polygon.size());
    for (int k = 0; k < pointCount; ++k) {
        const Point3d &p = polygon[static_cast<std::size_t>(k)];
        const Point3d edge = polygon[static_cast<std::size_t>((k + 1) % pointCount)] - p;
        const double pieces = edgePieces(largestAbsComponent(edge), plan.cell, isProfile);
        for (double i = 0; i < pieces; ++i) {
            const Point3d q = p + edge * (i / pieces);
            for (std::size_t j = 0; j <= layers; ++j) {
                const double level = plan.farLevel + static_cast<double>(j) * plan.step;
                column.push_back(m_object->findOrAddVertex(q + d * ((level - d.dot(q)) / dd)));
            }
            m_endVertices.push_back(column[column.size() - layers - 1]);
            m_endVertices.push_back(column.back());
        }
        if (isProfile)
            m_object->reportCutProgress(k + 1, pointCount, 1);
    }
    auto *shell = new StlShell(m_object);
    const std::size_t samples = column.size() / (layers + 1);
    const auto at = [&](std::size_t k, std::size_t j) { return column[(k % samples) * (layers + 1) + j]; };
    const std::size_t quads = layers * samples;
    for (std::size_t j = 0; j < layers; ++j)
        for (std::size_t k = 0; k < samples; ++k) {
            for (StlTriangle *t : {m_object->createTriangleInShell(at(k + 1, j), at(k, j), at(k, j + 1), shell),
                                   m_object->createTriangleInShell(at(k, j + 1), at(k + 1, j + 1), at(k + 1, j), shell)})
                if (t)
                    m_curtainTriangles.push_back(t);
            if (isProfile)
                m_object->reportCutProgress(static_cast<int>(j * samples + k + 1), static_cast<int>(quads), 2);
        }
    return shell;
}

std::vector<StlShell *> BasicCutter::buildCurtains()
{
    const CurtainPlan plan = planCurtains();
    std::vector<StlShell *> shells{buildCurtain(m_profile, plan, true)};
    if (!hasClearance())
        return shells;
    buildClearancePolygons();
    for (const Polygon &polygon : m_clearancePolygons)
        shells.push_back(buildCurtain(polygon, plan, false));
    return shells;
}

void BasicCutter::finishCurtains()
{
    const int total = static_cast<int>(m_curtainTriangles.size());
    for (int i = 0; i < total; ++i) {
        StlTriangle *t = m_curtainTriangles[static_cast<std::size_t>(i)];
        t->setPassState(0);
        t->splitByIntersections(false);
        m_object->reportCutProgress(i + 1, total, 5);
    }
    for (StlVertex *v : m_endVertices)
        v->setFlags(EndVertexFlag);
}

void BasicCutter::clearEndVertexFlags()
{
    for (StlVertex *v : m_endVertices)
        v->setFlags(0);
}
