/*
 * Generates triangle meshes with a known order of corners and faces, then turns them into facet
 * records or into vertices and triangles of a mesh object. Corners are numbered as they are
 * created and faces hold those numbers, so two triangles are joined only where they use the same
 * indices. Compound shapes start from a simpler one and cut, flip, re-index or extend it, which
 * makes the order of its corners and faces something other code here depends on. facetsOf drops
 * the indices and repeats corners for each triangle, while addShape keeps the sharing through
 * pointers to the new vertices.
 */
#include "MeshShapes.h"

#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

namespace MeshShapes {

namespace {

// The rounded pi of the benchmark meshes: their figures were measured with it.
constexpr double BenchPi = 3.141592653;

// The box's sides as corner triples, two triangles a side (see box()).
constexpr int BoxFaces[12][3] = {
    {0, 2, 3}, {0, 3, 1}, // bottom, z = min
    {4, 5, 7}, {4, 7, 6}, // top, z = max
    {0, 1, 5}, {0, 5, 4}, // front, y = min
    {2, 6, 7}, {2, 7, 3}, // back, y = max
    {0, 4, 6}, {0, 6, 2}, // left, x = min
    {1, 3, 7}, {1, 7, 5}, // right, x = max
};

// Does not look for an equal position: a corner meant to be shared has to be used again through
// the index returned here.
int addCorner(MeshShape &shape, const Point3d &p)
{
    shape.positions.push_back(p);
    return static_cast<int>(shape.positions.size()) - 1;
}

} // namespace

MeshShape box(const Point3d &min, const Point3d &max)
{
    MeshShape shape;
    // The bits of i pick the side on each axis: 5 is 101 in binary, so corner 5 is (max.x, min.y,
    // max.z). BoxFaces counts on this numbering.
    for (int i = 0; i < 8; ++i)
        addCorner(shape, {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z});
    for (const auto &f : BoxFaces)
        shape.faces.push_back({f[0], f[1], f[2]});
    return shape;
}

MeshShape cube(double side, const Point3d &corner)
{
    return box(corner, corner.plusScalar(side));
}

// Walks the faces square by square and asks for corners by their integer place in a lattice, so
// faces meeting along an edge find the same corner by exact comparison, with no rounding involved.
// For n = 2 the 24 squares use 26 corners.
MeshShape subdividedCube(double side, int n)
{
    // Written as !(side > 0), the test turns away NaN as well as zero and negative sides.
    if (n < 1 || !(side > 0))
        throw std::invalid_argument("a subdivided cube needs a side and one square a face");
    MeshShape shape;
    std::map<std::array<int, 3>, int> corners;
    const auto cornerAt = [&](const std::array<int, 3> &lattice) {
        const auto found = corners.find(lattice);
        if (found != corners.end())
            return found->second;
        // Lattice steps become lengths only here: with side 1 and n = 2, (2, 0, 1) becomes (1, 0,
        // 0.5).
        const int index = addCorner(shape, Point3d(lattice[0], lattice[1], lattice[2]) * (side / n));
        corners.emplace(lattice, index);
        return index;
    };
    // Axis a with the two after it, u and v, turning as x, y, z do: u × v points along a, so
    // corners taken counter-clockwise in (u, v) face out on the face at the top of a.
    for (int a = 0; a < 3; ++a) {
        // For a = 1 this gives u = 2 and v = 0, and z × x does point along y.
        const int u = (a + 1) % 3, v = (a + 2) % 3;
        for (int level : {0, n})
            for (int s = 0; s < n; ++s)
                for (int t = 0; t < n; ++t) {
                    const auto corner = [&](int du, int dv) {
                        std::array<int, 3> lattice{};
                        lattice[a] = level;
                        lattice[u] = s + du;
                        lattice[v] = t + dv;
                        return cornerAt(lattice);
                    };
                    // Evaluated from left to right, so corners met for the first time are numbered
                    // in this fixed order.
                    const int c00 = corner(0, 0), c10 = corner(1, 0), c11 = corner(1, 1), c01 = corner(0, 1);
                    // At level 0 the outside lies towards -a, so the last two corners change
                    // places. Both cases split the square from c00 to c11.
                    if (level == n) {
                        shape.faces.push_back({c00, c10, c11});
                        shape.faces.push_back({c00, c11, c01});
                    } else {
                        shape.faces.push_back({c00, c11, c10});
                        shape.faces.push_back({c00, c01, c11});
                    }
                }
    }
    return shape;
}

// Relies on BoxFaces listing the bottom first. Without {0, 2, 3} the edges 0-2, 2-3 and 3-0 are
// left open; without {0, 3, 1} as well, the diagonal is gone and the four sides of the square
// remain. The corners all stay in use by the other sides.
MeshShape cubeWithHole(int missing)
{
    if (missing < 1 || missing > 2)
        throw std::invalid_argument("a cube with a hole lacks one or two triangles");
    MeshShape shape = cube();
    shape.faces.erase(shape.faces.begin(), shape.faces.begin() + missing);
    return shape;
}

MeshShape nestedCubes(double outer, double inner, bool innerInverted)
{
    MeshShape shape = cube(outer);
    // Half the difference on each axis centres the inner cube: sides 3 and 1 put its corner at (1,
    // 1, 1), so it spans 1 to 2.
    const MeshShape cavity = cube(inner, Point3d(outer - inner, outer - inner, outer - inner) / 2);
    append(shape, innerInverted ? reversed(cavity) : cavity);
    return shape;
}

// Numbers the north pole 0, then the circles southwards, and the south pole last at 1 + (rings -
// 1) · segments, which is 19 for four bands and six slices. seamedSphere depends on this numbering
// and on the faces coming slice by slice.
MeshShape sphere(const Point3d &centre, double radius, int rings, int segments)
{
    if (rings < 2 || segments < 3)
        throw std::invalid_argument("a sphere needs two bands and three slices");
    MeshShape shape;
    const int north = addCorner(shape, centre + Point3d(0, 0, radius));
    // The poles are single corners, so i covers just the circles between them. It is one more than
    // the circle number the faces below use.
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // BenchPi * i is already a double when it is divided, so no integer division cuts the
            // angle short.
            const double polar = BenchPi * i / rings, around = 2 * BenchPi * j / segments;
            addCorner(shape, centre + Point3d(radius * std::sin(polar) * std::cos(around),
                                              radius * std::sin(polar) * std::sin(around), radius * std::cos(polar)));
        }
    const int south = addCorner(shape, centre - Point3d(0, 0, radius));

    // Corner j of circle i, counted from the north.
    const auto circle = [&](int i, int j) { return north + 1 + i * segments + j % segments; };
    // A slice is one north triangle, two triangles between each pair of neighbouring circles, and
    // one south triangle. The last slice closes on the first because circle() wraps j + 1 back to
    // 0. With two bands there is a single circle and the inner loop does not run.
    for (int j = 0; j < segments; ++j) {
        shape.faces.push_back({north, circle(0, j), circle(0, j + 1)});
        for (int i = 0; i + 2 < rings; ++i) {
            shape.faces.push_back({circle(i, j), circle(i + 1, j), circle(i + 1, j + 1)});
            shape.faces.push_back({circle(i, j), circle(i + 1, j + 1), circle(i, j + 1)});
        }
        // Seen from below the turn is reversed, hence j + 1 before j.
        shape.faces.push_back({south, circle(rings - 2, j + 1), circle(rings - 2, j)});
    }
    return shape;
}

// Gives the first slice its own copies of the meridian corners strictly between the two end
// circles, whose corners stay shared and close the slit at its ends. With firstCircle 1 and
// lastCircle 4, circles 2 and 3 are copied and each side of the slit has three edges. The copied
// circles must exist, so lastCircle may be at most rings - 1.
MeshShape seamedSphere(double radius, int rings, int segments, int firstCircle, int lastCircle, double gap)
{
    MeshShape shape = sphere({}, radius, rings, segments);
    // Corner j of circle i sits at 1 + i · segments + j; the first slice's triangles are
    // the first 2 · (rings - 1) faces.
    std::vector<int> copyOf(shape.positions.size(), -1);
    // Corner 0 of a circle is the one on the meridian. Copies go to the end of positions, so the
    // indices already in the faces stay valid.
    for (int i = firstCircle + 1; i < lastCircle; ++i) {
        const int corner = 1 + i * segments;
        copyOf[std::size_t(corner)] = addCorner(shape, shape.positions[std::size_t(corner)] + Point3d(0, gap, 0));
    }
    // The last slice touches the same meridian from the other side and keeps the original corners.
    // Each entry is looked up before it is replaced, so copyOf needs to cover the old corners
    // only.
    for (std::size_t f = 0; f < 2 * std::size_t(rings - 1); ++f)
        for (int &corner : shape.faces[f])
            if (copyOf[std::size_t(corner)] >= 0)
                corner = copyOf[std::size_t(corner)];
    return shape;
}

// append gives the second sphere corners of its own, so the two share no edge even where their
// surfaces cross.
MeshShape overlappingSpheres(double radius, double distance, int rings, int segments)
{
    MeshShape shape = sphere({}, radius, rings, segments);
    append(shape, sphere({distance, 0, 0}, radius, rings, segments));
    return shape;
}

namespace {

// Corner m of the zig-zag order 0, 1, -1, 2, -2, ... over a polygon of n corners.
int zigZagCorner(int m, int n)
{
    // For n = 6 the order is 0, 1, 5, 2, 4, 3. The remainder matters at m = 0, where n would be
    // one past the last corner.
    return m % 2 == 1 ? (m + 1) / 2 : (n - m / 2) % n;
}

// The polygon of corners first .. first + n - 1 as a zig-zag strip, facing +z when up.
void addZigZagCap(MeshShape &shape, int first, int n, bool up)
{
    // Each step takes three neighbours in the zig-zag order, so n corners give n - 2 triangles.
    // With n = 6 and first = 0 the strip starts (1, 5, 0), (2, 5, 1), both counter-clockwise from
    // above.
    for (int m = 0; m + 2 < n; ++m) {
        const int a = first + zigZagCorner(m, n), b = first + zigZagCorner(m + 1, n),
                  c = first + zigZagCorner(m + 2, n);
        // Alternate triangles of a strip turn the other way round.
        std::array<int, 3> face = m % 2 == 0 ? std::array<int, 3>{b, c, a} : std::array<int, 3>{c, b, a};
        if (!up)
            std::swap(face[1], face[2]);
        shape.faces.push_back(face);
    }
}

} // namespace

// Lays out the circles, joins neighbours with bands of split quads, then closes both ends with
// flat caps over corners that already exist. With the minimum of four slices each cap has two
// triangles.
MeshShape zigZagPoleSphere(double radius, int rings, int segments, double poleAngle)
{
    if (rings < 2 || segments < 4)
        throw std::invalid_argument("a zig-zag sphere needs two circles and four slices");
    const double pi = std::acos(-1.0);
    MeshShape shape;
    for (int i = 0; i < rings; ++i) {
        // The half step keeps the circles off the poles: four rings lie at 22.5, 67.5, 112.5 and
        // 157.5 degrees. A poleAngle of 5 moves only the outer two, to 5 and 175.
        double polarDegrees = (i + 0.5) * 180 / rings;
        if (poleAngle > 0 && i == 0)
            polarDegrees = poleAngle;
        else if (poleAngle > 0 && i == rings - 1)
            polarDegrees = 180 - poleAngle;
        const double polar = polarDegrees * pi / 180;
        for (int j = 0; j < segments; ++j) {
            const double around = 2 * pi * j / segments;
            addCorner(shape, Point3d(radius * std::sin(polar) * std::cos(around),
                                     radius * std::sin(polar) * std::sin(around), radius * std::cos(polar)));
        }
    }
    const auto corner = [&](int i, int j) { return i * segments + j % segments; };
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            shape.faces.push_back({corner(i, j), corner(i + 1, j), corner(i + 1, j + 1)});
            shape.faces.push_back({corner(i, j), corner(i + 1, j + 1), corner(i, j + 1)});
        }
    // A cap takes the index of its circle's corner 0 and wraps within that circle by itself.
    addZigZagCap(shape, 0, segments, true);
    addZigZagCap(shape, (rings - 1) * segments, segments, false);
    return shape;
}

MeshShape sliverTetrahedron()
{
    MeshShape shape;
    shape.positions = {{0, 0, 0}, {0.01, 0, 0}, {0.005, 0.000002, 0}, {0.005, 0.001, 0.005}};
    // The first face runs clockwise seen from above, so it faces -z, away from corner 3.
    shape.faces = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    return shape;
}

// The circles climb from the rim to the pole, the reverse of sphere(), so the quads list their
// corners the other way round to keep facing out. The pole comes last, as corner 36.
MeshShape hemisphere(bool flipRimTriangle)
{
    constexpr int Segments = 12;
    const double pi = std::acos(-1.0);
    MeshShape shape;
    // Circle 0 is the rim, circle 2 the one next to the pole.
    for (double polarDegrees : {90.0, 60.0, 30.0})
        for (int j = 0; j < Segments; ++j) {
            const double polar = polarDegrees * pi / 180, around = 2 * pi * j / Segments;
            addCorner(shape, Point3d(std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around),
                                     std::cos(polar)));
        }
    const int pole = addCorner(shape, {0, 0, 1});
    const auto corner = [](int i, int j) { return i * Segments + j % Segments; };
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < Segments; ++j) {
            shape.faces.push_back({corner(i, j), corner(i + 1, j + 1), corner(i + 1, j)});
            shape.faces.push_back({corner(i, j), corner(i, j + 1), corner(i + 1, j + 1)});
        }
    for (int j = 0; j < Segments; ++j)
        shape.faces.push_back({pole, corner(2, j), corner(2, j + 1)});
    // Face 1 stands on the rim edge between corners 0 and 1, while face 0 meets the rim only in
    // corner 0.
    if (flipRimTriangle)
        std::swap(shape.faces[1][1], shape.faces[1][2]);
    return shape;
}

MeshShape cubeWithOpenPyramid()
{
    MeshShape shape = cube();
    const int base = static_cast<int>(shape.positions.size());
    // These become corners 8 to 11. The first and last lie where cube corners 5 and 7 are, so the
    // common edge is shared by position, not by index.
    for (const Point3d &p : {Point3d(1, 0, 1), Point3d(2, 0, 1), Point3d(2, 1, 1), Point3d(1, 1, 1)})
        addCorner(shape, p);
    const int apex = addCorner(shape, {1.5, 0.5, 2});
    // k = 3 wraps round to {11, 8, 12}, the side standing on the common edge.
    for (int k = 0; k < 4; ++k)
        shape.faces.push_back({base + k, base + (k + 1) % 4, apex});
    return shape;
}

MeshShape walledBox()
{
    MeshShape shape;
    // Corner (i, j, k) at x = i, y = j, z = k, index i + 3 · (j + 2 · k).
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i)
                addCorner(shape, Point3d(i, j, k));
    const auto c = [](int i, int j, int k) { return i + 3 * (j + 2 * k); };
    // The square a, b, d, e turning counter-clockwise seen from outside.
    const auto square = [&shape](int a, int b, int d, int e) {
        shape.faces.push_back({a, b, d});
        shape.faces.push_back({a, d, e});
    };
    for (int i = 0; i < 2; ++i) {
        square(c(i, 0, 0), c(i, 1, 0), c(i + 1, 1, 0), c(i + 1, 0, 0)); // bottom
        square(c(i, 0, 1), c(i + 1, 0, 1), c(i + 1, 1, 1), c(i, 1, 1)); // top
        square(c(i, 0, 0), c(i + 1, 0, 0), c(i + 1, 0, 1), c(i, 0, 1)); // front
        square(c(i, 1, 0), c(i, 1, 1), c(i + 1, 1, 1), c(i + 1, 1, 0)); // back
    }
    square(c(0, 0, 0), c(0, 0, 1), c(0, 1, 1), c(0, 1, 0)); // left
    square(c(2, 0, 0), c(2, 1, 0), c(2, 1, 1), c(2, 0, 1)); // right
    // Reuses corners 1, 4, 10 and 7, where the squares of the two rooms already meet, so no new
    // corners are needed and each side gains its third triangle.
    square(c(1, 0, 0), c(1, 1, 0), c(1, 1, 1), c(1, 0, 1)); // the wall, facing +x
    return shape;
}

MeshShape moved(MeshShape shape, const Point3d &offset)
{
    for (Point3d &p : shape.positions)
        p += offset;
    return shape;
}

// The distance from the z axis swings between 70 at j = 0 and about 30 half-way round the tube.
Point3d torusPoint(int rings, int segments, int i, int j)
{
    const double u = 2 * BenchPi * i / rings, v = 2 * BenchPi * j / segments;
    const double radius = 50 + 20 * std::cos(v);
    return {radius * std::cos(u), radius * std::sin(u), 20 * std::sin(v)};
}

MeshShape torus(int rings, int segments)
{
    if (rings < 3 || segments < 3)
        throw std::invalid_argument("a torus needs three rings and three segments");
    MeshShape shape;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j)
            addCorner(shape, torusPoint(rings, segments, i, j));
    // Both directions are closed, so i + 1 = rings leads back to ring 0. With only two steps
    // either way, the next and the previous corner would be the same one.
    const auto corner = [&](int i, int j) { return (i % rings) * segments + j % segments; };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            shape.faces.push_back({corner(i, j), corner(i + 1, j), corner(i, j + 1)});
            shape.faces.push_back({corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)});
        }
    return shape;
}

MeshShape grid(int n)
{
    if (n < 1)
        throw std::invalid_argument("a grid needs one square");
    MeshShape shape;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            addCorner(shape, Point3d(i, j, 0));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // v is the square's lowest corner and n + 1 steps up one row: for n = 2 the last
            // square has v = 4 and gives (4, 5, 8) and (4, 8, 7).
            const int v = i + (n + 1) * j;
            shape.faces.push_back({v, v + 1, v + n + 2});
            shape.faces.push_back({v, v + n + 2, v + n + 1});
        }
    return shape;
}

MeshShape annulus(double inner, double outer, int segments)
{
    // The negated comparisons refuse NaN radii too.
    if (segments < 3 || !(inner > 0) || !(outer > inner))
        throw std::invalid_argument("an annulus needs three segments and two radii");
    MeshShape shape;
    const double pi = 3.141592653589793;
    // The outer circle goes first, so inner corner k sits at segments + k, as the faces below
    // expect.
    for (double radius : {outer, inner})
        for (int k = 0; k < segments; ++k) {
            const double a = 2 * pi * k / segments;
            addCorner(shape, Point3d(radius * std::cos(a), radius * std::sin(a), 0));
        }
    for (int k = 0; k < segments; ++k) {
        const int next = (k + 1) % segments;
        shape.faces.push_back({k, next, segments + next});
        shape.faces.push_back({k, segments + next, segments + k});
    }
    return shape;
}

// Works on a copy, so the caller's shape keeps its winding. Applied twice it gives the first order
// back.
MeshShape reversed(MeshShape shape)
{
    for (auto &f : shape.faces)
        std::swap(f[1], f[2]);
    return shape;
}

void append(MeshShape &shape, const MeshShape &part)
{
    // Taken before the insertion, after which the size would count the new corners too. part must
    // not be shape itself, since insert may not read from the vector it grows.
    const int offset = static_cast<int>(shape.positions.size());
    shape.positions.insert(shape.positions.end(), part.positions.begin(), part.positions.end());
    for (const auto &f : part.faces)
        shape.faces.push_back({f[0] + offset, f[1] + offset, f[2] + offset});
}

std::vector<StlFacetRecord> facetsOf(const MeshShape &shape)
{
    std::vector<StlFacetRecord> facets;
    facets.reserve(shape.faces.size());
    for (const auto &f : shape.faces) {
        // Starts zeroed, and entries 0 to 2, the normal, stay so. Corner c fills three entries
        // from 3 + 3c, so corner 2 takes 9 to 11.
        StlFacetRecord facet{};
        for (int c = 0; c < 3; ++c) {
            const Point3d &p = shape.positions[std::size_t(f[c])];
            facet[3 + 3 * c] = float(p.x);
            facet[4 + 3 * c] = float(p.y);
            facet[5 + 3 * c] = float(p.z);
        }
        facets.push_back(facet);
    }
    return facets;
}

std::vector<StlFacetRecord> cubeFacets(double side, const Point3d &corner)
{
    return facetsOf(cube(side, corner));
}

std::vector<StlFacetRecord> uvSphereFacets(int slices, int stacks)
{
    const double pi = 3.141592653589793;
    auto point = [&](int i, int j, float *out) {
        // The wrapped j makes the closing corners equal the starting ones exactly, which cos and
        // sin of 2 pi would not ensure.
        const double theta = pi * i / stacks, phi = 2 * pi * (j % slices) / slices;
        // The computed sine of pi is not exactly zero, so the poles are set by case; otherwise the
        // repeated pole corners of a fan would differ slightly.
        const double r = (i == 0 || i == stacks) ? 0.0 : 50 * std::sin(theta);
        out[0] = float(r * std::cos(phi));
        out[1] = float(r * std::sin(phi));
        out[2] = float(i == 0 ? 50.0 : (i == stacks ? -50.0 : 50 * std::cos(theta)));
    };
    std::vector<StlFacetRecord> facets;
    facets.reserve(2 * std::size_t(slices) * std::size_t(stacks - 1));
    auto add = [&](int i1, int j1, int i2, int j2, int i3, int j3) {
        StlFacetRecord facet{};
        point(i1, j1, &facet[3]);
        point(i2, j2, &facet[6]);
        point(i3, j3, &facet[9]);
        facets.push_back(facet);
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            // In row 0 this triangle would have two corners on the north pole, and in the last row
            // the other one two on the south pole, so each is left out there. Four slices and
            // three stacks give 4 + 8 + 4 = 16 facets.
            if (i > 0)
                add(i, j, i + 1, j, i, j + 1);
            if (i < stacks - 1)
                add(i, j + 1, i + 1, j, i + 1, j + 1);
        }
    return facets;
}

int addShape(StlObject &object, const MeshShape &shape, StlShell *shell)
{
    // Read before the new vertices go in, so it is the index the first of them gets.
    const int first = static_cast<int>(object.vertexCount());
    std::vector<StlVertex *> vertices;
    vertices.reserve(shape.positions.size());
    for (const Point3d &p : shape.positions)
        vertices.push_back(new StlVertex(p));
    object.setVertices(vertices);
    // The local array turns shape indices into pointers, so the faces fit even when the object
    // already holds vertices.
    for (const auto &f : shape.faces) {
        auto *t = new StlTriangle(shell, vertices[std::size_t(f[0])], vertices[std::size_t(f[1])],
                                  vertices[std::size_t(f[2])]);
        // The shell's list and its count are set separately and have to grow together.
        if (shell) {
            shell->triangles().push_back(t);
            shell->setTriangleCount(shell->triangleCount() + 1);
        }
        object.appendTriangle(t);
    }
    return first;
}

void buildImported(StlObject &object, const MeshShape &shape)
{
    // No shell is passed, so the triangles start outside any and grouping them is left to
    // buildShells.
    addShape(object, shape);
    object.buildEdges(false);
    object.buildShells(false);
    object.updateBoundingBox(true);
    object.computeAreaAndVolume();
}

} // namespace MeshShapes
