#pragma once

#include "MeshShapes.h"

#include "SliceContour.h"
#include "SliceLayer.h"
#include "SliceSampleEntry.h"
#include "SliceStack.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

constexpr double SlicePi = 3.141592653589793;

// A contour of the given points in order (nothing appended).
inline SliceContour *makeContour(std::initializer_list<Point2D> points, bool counterClockwise = true)
{
    auto contour = std::make_unique<SliceContour>();
    std::vector<Point2D> list(points);
    contour->appendPoints(list.data(), list.size());
    contour->counterClockwise = counterClockwise;
    return contour.release();
}

// The closed ring of the axis-aligned square from (x0, y0) to (x1, y1), counter-clockwise
// or clockwise, its first point repeated at the end.
inline SliceContour *squareRing(double x0, double y0, double x1, double y1, bool counterClockwise)
{
    if (counterClockwise)
        return makeContour({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, true);
    return makeContour({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}, false);
}

// A closed star ring about (cx, cy): `points` corners alternating between the two radii,
// the first repeated at the end unless open.
inline SliceContour *starRing(double cx, double cy, double outer, double inner, int points, bool counterClockwise,
                               bool open = false)
{
    auto contour = std::make_unique<SliceContour>();
    std::vector<Point2D> ring;
    for (int i = 0; i < 2 * points; ++i) {
        const double angle = (counterClockwise ? 1 : -1) * SlicePi * i / points;
        const double radius = i % 2 == 0 ? outer : inner;
        ring.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    if (!open)
        ring.push_back(ring.front());
    contour->appendPoints(ring.data(), ring.size());
    contour->counterClockwise = counterClockwise;
    return contour.release();
}

// Ring height and radius of the UV sphere below, ring i of `stacks`.
inline float sphereRingZ(int i, int stacks)
{
    return float(i == 0 ? 50.0 : (i == stacks ? -50.0 : 50 * std::cos(SlicePi * i / stacks)));
}

inline double sphereRingRadius(int i, int stacks)
{
    return (i == 0 || i == stacks) ? 0.0 : 50 * std::sin(SlicePi * i / stacks);
}

// The closed UV sphere of radius 50 of the import benchmarks (coordinates rounded to single
// precision, wound counter-clockwise seen from outside), welded: `slices` around the axis,
// `stacks` from pole to pole.
inline void buildUvSphere(StlObject &object, int slices, int stacks)
{
    std::vector<StlFacetRecord> facets = MeshShapes::uvSphereFacets(slices, stacks);
    std::vector<float *> records;
    for (StlFacetRecord &facet : facets)
        records.push_back(facet.data());
    object.loadTriangles(records, true);
}

// A torus lying flat around the z axis (tube radius 20 about a circle of radius 50),
// wound counter-clockwise seen from outside: a cut at z = 0 is a ring with a hole.
inline void buildFlatTorus(StlObject &object, int rings, int segments)
{
    std::vector<StlVertex *> vertices;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double u = 2 * SlicePi * i / rings, v = 2 * SlicePi * (j + 0.5) / segments;
            const double radius = 50 + 20 * std::cos(v);
            vertices.push_back(new StlVertex(radius * std::cos(u), radius * std::sin(u), 20 * std::sin(v)));
        }
    object.setVertices(vertices);
    auto at = [&](int i, int j) { return vertices[std::size_t((i % rings) * segments + (j % segments))]; };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            object.appendTriangle(new StlTriangle(nullptr, at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            object.appendTriangle(new StlTriangle(nullptr, at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
}

// Σ det(v0, v1, v2) / 6 over the live triangles: positive for a closed mesh wound
// counter-clockwise seen from outside.
inline double signedVolume(const StlObject &object)
{
    double sum = 0;
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        const StlTriangle *t = object.triangleAt(i);
        if (t->isDeleted())
            continue;
        const StlVertex &a = *t->vertex(0), &b = *t->vertex(1), &c = *t->vertex(2);
        sum += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
    }
    return sum / 6;
}

// A layer at height z of the given thickness holding the contours.
inline SliceLayer *sliceLayer(float z, float thickness, std::initializer_list<SliceContour *> contours)
{
    auto layer = std::make_unique<SliceLayer>();
    layer->z = z;
    layer->thickness = thickness;
    layer->contours.assign(contours);
    return layer.release();
}

// count layers, layer i at z0 + i · thickness, each holding the counter-clockwise square
// (x0, y0)–(x1, y1); bounds updated.
inline std::unique_ptr<SliceStack> squareStack(int count, float z0, float thickness, double x0, double y0, double x1,
                                               double y1)
{
    auto stack = std::make_unique<SliceStack>();
    for (int i = 0; i < count; ++i)
        stack->layers.push_back(sliceLayer(z0 + float(i) * thickness, thickness, {squareRing(x0, y0, x1, y1, true)}));
    stack->updateBounds();
    return stack;
}

inline SliceSampleEntry *sampleRow(float minZ, float thickness)
{
    auto row = std::make_unique<SliceSampleEntry>();
    row->minZ = minZ;
    row->layerThickness = thickness;
    return row.release();
}
