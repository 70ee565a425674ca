#include "StlObject.h"

#include "AxisMirror.h"
#include "Matrix3d.h"
#include "Matrix4d.h"
#include "ParallelLoop.h"
#include "SliceStack.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>

// Whole-mesh transforms act in place on every vertex and stored normal, then on the
// boxes. They allocate nothing, so a transform of a mesh that fills memory still runs.
// Bad arguments are refused before anything moves: a half-applied transform would
// leave vertices, normals and boxes disagreeing. Each vertex and normal moves on its own,
// so a large mesh moves on the cores; the sums of area and volume stay in one order.

namespace {

// Angle conversions of the mesh core use this rounded value, so that rotations repeat
// the figures users and files already hold.
constexpr double Pi = 3.141592653;

// The work of moving one vertex or turning one normal, in light items.
constexpr std::size_t ElementWeight = 8;

template <typename Body>
void forEachVertex(std::deque<StlVertex *> &vertices, Body body)
{
    Parallel::forEach(vertices.size(), [&](std::size_t i) { body(*vertices[i]); }, ElementWeight);
}

template <typename Body>
void forEachTriangle(StlTriangle *const *triangles, std::uint32_t count, Body body)
{
    Parallel::forEach(count, [&](std::size_t i) { body(*triangles[i]); }, ElementWeight);
}


bool arePositive(const Point3d &f) { return isFinite(f) && f.x > 0 && f.y > 0 && f.z > 0; }

// M = Rx(ax) · Ry(ay) · Rz(az) for column vectors, row by row; its transpose turns back.
Matrix3d rotationMatrix(const Point3d &degrees, bool inverse)
{
    const double ax = degrees.x * Pi / 180, ay = degrees.y * Pi / 180, az = degrees.z * Pi / 180;
    const double cx = std::cos(ax), sx = std::sin(ax);
    const double cy = std::cos(ay), sy = std::sin(ay);
    const double cz = std::cos(az), sz = std::sin(az);
    Matrix3d m;
    m.m[0] = cz * cy;
    m.m[1] = -sz * cy;
    m.m[2] = sy;
    m.m[3] = cz * sy * sx + sz * cx;
    m.m[4] = cz * cx - sz * sy * sx;
    m.m[5] = -cy * sx;
    m.m[6] = sz * sx - sy * cz * cx;
    m.m[7] = sz * sy * cx + cz * sx;
    m.m[8] = cy * cx;
    if (inverse) {
        Matrix3d t;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                t(r, c) = m(c, r);
        return t;
    }
    return m;
}

} // namespace

int StlObject::translate(const Point3d &offset)
{
    if (!isFinite(offset))
        return -1;
    m_octreeOrigin += offset;
    m_centre += offset;
    m_boundingBoxMin += offset;
    m_boundingBoxMax += offset;
    forEachVertex(m_vertices, [&](StlVertex &v) { v.translate(offset); });
    for (StlShell *shell : m_shells)
        shell->translateBox(offset);
    m_modified = true;
    return 0;
}

int StlObject::rotate(const Point3d &degrees, const Point3d *centre, bool inverse)
{
    const Point3d c = centre ? *centre : m_centre;
    if (!isFinite(degrees) || !isFinite(c))
        return -1;
    if (m_triangles) {
        const Matrix3d m = rotationMatrix(degrees, inverse);
        forEachVertex(m_vertices, [&](StlVertex &v) {
            v.translate(c.negated());
            v.rotateBy(m);
            v.translate(c);
        });
        forEachTriangle(m_triangles, m_triangleCount, [&](StlTriangle &t) {
            if (Point3d *n = t.normal())
                n->multiplyMatrix3(m);
        });
    }
    m_modified = true;
    return 0;
}

void StlObject::mapThroughMatrix(const Matrix4d &pointMatrix, const Matrix4d &normalMatrix, bool normaliseNormals)
{
    forEachVertex(m_vertices, [&](StlVertex &v) {
        const Point3d p = pointMatrix.map(v.position());
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
    });
    forEachTriangle(m_triangles, m_triangleCount, [&](StlTriangle &t) {
        if (Point3d *n = t.normal()) {
            *n = normalMatrix.mapVector(*n);
            if (normaliseNormals)
                n->normalize();
        }
    });
}

int StlObject::scale(const Point3d &factors)
{
    if (!arePositive(factors))
        return -1;
    // An object made from slices holds its stack alone.
    if (!m_triangles)
        return m_sliceStack ? scaleSliceStack(factors) : 0;
    forEachVertex(m_vertices, [&](StlVertex &v) { v.scaleBy(factors); });
    if (factors.x == factors.y && factors.y == factors.z) {
        sumAreaAndVolumeOnStoredNormals();
    } else {
        // Normals do not follow an unequal scale: each is recomputed from its corners.
        forEachTriangle(m_triangles, m_triangleCount, [](StlTriangle &t) { t.computeNormal(); });
        computeAreaAndVolume();
    }
    for (StlShell *shell : m_shells)
        shell->scaleBox(factors);
    const auto scaled = [&factors](const Point3d &p) { return Point3d(p.x * factors.x, p.y * factors.y, p.z * factors.z); };
    m_boundingBoxMin = scaled(m_boundingBoxMin);
    m_boundingBoxMax = scaled(m_boundingBoxMax);
    m_centre = scaled(m_centre);
    m_octreeOrigin = scaled(m_octreeOrigin);
    m_octreeCellSize *= factors.x;
    m_octreeSize = (m_boundingBoxMax - m_boundingBoxMin).length();
    return 0;
}

void StlObject::sumAreaAndVolumeOnStoredNormals()
{
    m_area = 0;
    m_volume = 0;
    if (!m_triangleCount || !m_triangles[0]->vertex(0))
        return;
    // Live triangles only, as the load sums them; the reference point cancels out for a
    // closed mesh and keeps the terms small.
    const Point3d reference = m_triangles[0]->vertex(0)->position();
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        const StlTriangle *t = m_triangles[i];
        if (t->isDeleted() || !t->vertex(0) || !t->vertex(1) || !t->vertex(2))
            continue;
        const Point3d v0 = t->vertex(0)->position();
        const double length = (t->vertex(1)->position() - v0).cross(t->vertex(2)->position() - v0).length();
        Point3d n;
        t->getNormal(n);
        m_area += length;
        m_volume += (v0 - reference).dot(n) * length;
    }
    m_area *= 0.5;
    m_volume /= 6;
}

int StlObject::rescale(const Point3d &factors, bool keepMinimum)
{
    if (!arePositive(factors))
        return -1;
    if (m_triangles || m_sliceStack) {
        const Point3d minimum = m_boundingBoxMin;
        const Point3d centre = m_centre;
        scale(factors);
        translate(keepMinimum ? minimum - m_boundingBoxMin : centre - m_centre);
    }
    m_modified = true;
    return 0;
}

int StlObject::mirror(int axis, double coordinateOfPlane)
{
    if (axis < 0 || axis > 2 || !std::isfinite(coordinateOfPlane))
        return -1;
    const double a = 2 * coordinateOfPlane;
    axisCoordinate(m_centre, axis) = a - axisCoordinate(m_centre, axis);
    mirrorBoxOnAxis(m_boundingBoxMin, m_boundingBoxMax, axis, a);
    axisCoordinate(m_octreeOrigin, axis) = axisCoordinate(m_centre, axis) - m_octreeSize / 2;
    if (m_sliceStack)
        m_sliceStack->mirror(axis, coordinateOfPlane);
    if (!m_triangles)
        return 0;
    forEachVertex(m_vertices, [&](StlVertex &v) {
        double &k = axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
        k = a - k;
    });
    forEachTriangle(m_triangles, m_triangleCount, [&](StlTriangle &t) {
        t.reverseWinding();
        if (Point3d *n = t.normal())
            axisCoordinate(*n, axis) = -axisCoordinate(*n, axis);
    });
    for (StlShell *shell : m_shells)
        shell->mirrorBox(axis, a);
    return 0;
}

int StlObject::setBoundingBox(const Point3d &min, const Point3d &max)
{
    m_boundingBoxMin = min;
    m_boundingBoxMax = max;
    m_centre = (min + max) * 0.5;
    m_octreeSize = (max - min).length();
    m_octreeOrigin = m_centre.minusScalar(m_octreeSize / 2);
    return 0;
}

void StlObject::growBoundingBox(double dMin, double dMax)
{
    m_boundingBoxMin.addScalar(dMin);
    m_boundingBoxMax.addScalar(dMax);
    m_octreeSize = (m_boundingBoxMax - m_boundingBoxMin).length();
    m_octreeOrigin = m_centre.minusScalar(m_octreeSize / 2);
}
