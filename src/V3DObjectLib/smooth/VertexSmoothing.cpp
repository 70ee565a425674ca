#include "VertexSmoothing.h"

#include "SmoothingNeighbourhood.h"
#include "SmoothingProgress.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <optional>
#include <vector>

// Uniform smoothing is the plain Laplacian step, damped to 0.6. Cotangent smoothing is
// the discrete Laplace-Beltrami step with the cotangent weights of Pinkall and Polthier
// (1993), as Meyer, Desbrun, Schröder and Barr (2002) use it, scaled by the vertex's
// share of its fan's area.

namespace {

constexpr double UniformStep = 0.6;
// Neighbour lists grow beyond this only at unusually crowded vertices.
constexpr std::size_t TypicalFan = 32;

Point3d meanPosition(const std::vector<StlVertex *> &vertices)
{
    Point3d sum;
    for (const StlVertex *w : vertices)
        sum += w->position();
    return sum / static_cast<double>(vertices.size());
}

void smoothUniformly(StlVertex &v, std::vector<StlVertex *> &neighbours)
{
    collectLiveNeighbourVertices(v, neighbours);
    if (neighbours.empty())
        return;
    const Point3d p = v.position();
    moveVertexTo(v, p + (meanPosition(neighbours) - p) * UniformStep);
}

double liveFanArea(const StlVertex &v)
{
    double area = 0;
    for (std::uint32_t i = 0; i < v.triangleCount(); ++i) {
        const StlTriangle *t = v.triangleAt(i);
        if (!t->isDeleted())
            area += std::fabs(t->area());
    }
    return area;
}

// The first two live triangles of e; the second is null when there is only one.
void firstLiveTriangles(const StlEdge &e, const StlTriangle *pair[2])
{
    pair[0] = pair[1] = nullptr;
    int found = 0;
    for (std::uint32_t i = 0; i < e.triangleCount() && found < 2; ++i) {
        const StlTriangle *t = e.triangleAt(static_cast<int>(i));
        if (t && !t->isDeleted())
            pair[found++] = t;
    }
}

// cot of the angle at a between a-v and a-w; none for a sliver (no finite value).
std::optional<double> cotangentAt(const Point3d &a, const Point3d &v, const Point3d &w)
{
    const Point3d toW = w - a;
    const Point3d toV = v - a;
    const double sine = toW.cross(toV).length();
    if (!(sine > 0))
        return std::nullopt;
    const double cotangent = toW.dot(toV) / sine;
    if (!std::isfinite(cotangent))
        return std::nullopt;
    return cotangent;
}

// (cot α + cot β)(w − v) for the edge from v to w; none when it adds nothing.
std::optional<Point3d> cotangentTerm(const StlVertex &v, const StlVertex &w)
{
    const StlEdge *e = v.edgeTo(&w);
    if (!e)
        return std::nullopt;
    const StlTriangle *sides[2];
    firstLiveTriangles(*e, sides);
    if (!sides[1])
        return std::nullopt;
    const StlVertex *a = sides[0]->otherVertex(&v, &w);
    const StlVertex *b = sides[1]->otherVertex(&v, &w);
    if (!a || !b)
        return std::nullopt;
    const std::optional<double> alpha = cotangentAt(a->position(), v.position(), w.position());
    const std::optional<double> beta = cotangentAt(b->position(), v.position(), w.position());
    if (!alpha || !beta)
        return std::nullopt;
    return (w.position() - v.position()) * (*alpha + *beta);
}

void smoothByCotangents(StlVertex &v, std::vector<StlVertex *> &neighbours)
{
    const double area = liveFanArea(v);
    if (!(area > 0))
        return;
    collectLiveNeighbourVertices(v, neighbours);
    Point3d sum;
    for (const StlVertex *w : neighbours)
        if (const std::optional<Point3d> term = cotangentTerm(v, *w))
            sum += *term;
    moveVertexTo(v, v.position() + sum * (3 / (4 * area)));
}

template <typename Smooth>
void smoothEachVertex(StlObject &object, bool markedOnly, bool validOnly, Smooth smooth)
{
    const std::uint32_t count = object.vertexCount();
    SmoothingProgress progress(count);
    std::vector<StlVertex *> neighbours;
    neighbours.reserve(TypicalFan);
    for (std::uint32_t i = 0; i < count; ++i) {
        StlVertex *v = object.vertexAt(i);
        if (!v || (validOnly && !object.isValidVertex(v)) || !isVertexSelected(*v, markedOnly))
            continue;
        smooth(*v, neighbours);
        progress.itemDone(i);
    }
}

} // namespace

void smoothVerticesUniform(StlObject &object, bool markedOnly)
{
    smoothEachVertex(object, markedOnly, true, smoothUniformly);
}

void smoothVerticesCotangent(StlObject &object, bool markedOnly)
{
    smoothEachVertex(object, markedOnly, false, smoothByCotangents);
}
