#pragma once

#include "Point3d.h"
#include "StlTextReader.h"

#include <array>
#include <vector>

class StlObject;
class StlShell;

// A mesh as corner positions and triangles of indices into them, every triangle wound
// counter-clockwise seen from outside (from +z for the open grid). Tests and benchmarks
// build objects, triangle soups and STL bytes from these shapes.
struct MeshShape
{
    std::vector<Point3d> positions;
    std::vector<std::array<int, 3>> faces;
};

namespace MeshShapes {

// The box [min, max] as 12 outward triangles over 8 corners; corner i is x = max.x when
// i & 1, y = max.y when i & 2, z = max.z when i & 4. Each side is two triangles, in the
// order bottom (z = min), top, front (y = min), back, left (x = min), right.
MeshShape box(const Point3d &min, const Point3d &max);
// The box [corner, corner + side]^3.
MeshShape cube(double side = 1.0, const Point3d &corner = {});
// The cube [0, side]^3 with each face an n × n grid of squares, each square split along the
// diagonal from its lowest corner into two outward triangles; the faces share the corners
// along their edges: 6 n² squares, 12 n² triangles, 6 n² + 2 corners.
MeshShape subdividedCube(double side, int n);
// The unit cube without its first `missing` (1 or 2) bottom triangles: with one, a
// triangular hole of three border edges; with two, the bottom square open, four border
// edges. 12 - missing triangles, 8 corners.
MeshShape cubeWithHole(int missing = 1);
// The cube [0, outer]^3 (corners 0 to 7) with the cube of side `inner` at its centre
// (corners 8 to 15). When innerInverted the inner cube is wound inward, its faces
// pointing into it as the wall of a hollow in a solid does; otherwise outward like the
// outer one.
MeshShape nestedCubes(double outer = 3.0, double inner = 1.0, bool innerInverted = true);

// A closed sphere of `rings` bands of latitude (at least 2) and `segments` slices: a
// corner at each pole, rings - 1 circles of `segments` corners from north to south, and
// 2 · segments · (rings - 1) outward triangles, listed slice by slice from the north
// pole. The mesh octree benchmark runs on sphere({}, 50, 501, 1000); its figures were
// measured on exactly these coordinates, so the arithmetic and the rounded pi stay.
MeshShape sphere(const Point3d &centre, double radius, int rings, int segments);
// sphere({}, radius, rings, segments) opened along its meridian at +x (y = 0): the corners
// of that meridian on the circles after firstCircle and before lastCircle (0 the circle
// next to the north pole) are copied, moved by gap along +y, and taken by the triangles
// of the first slice. The slit between the two sides is a seam of 2 · (lastCircle -
// firstCircle) border edges that stitching should close.
MeshShape seamedSphere(double radius, int rings, int segments, int firstCircle, int lastCircle, double gap);
// Two such spheres of the same radius, centres `distance` apart along x (the first at
// the origin); under 2 · radius apart they cut into each other.
MeshShape overlappingSpheres(double radius, double distance, int rings, int segments);

// Shapes as files from other programs bring them, each closed unless said otherwise.
//
// A sphere without pole corners, as some exporters write one: `rings` circles of
// `segments` corners (rings at least 2, segments at least 4), corner j of circle i at
// index i · segments + j and azimuth j · 360 / segments degrees. Circle i lies at the
// polar angle (i + 0.5) · 180 / rings degrees, except that the first and the last lie
// poleAngle degrees from their pole when poleAngle is positive. Each pole's flat polygon
// is a zig-zag strip over the corners 0, 1, -1, 2, -2, ... (mod segments), first triangle
// (1, -1, 0), then (2, -1, 1), (2, -2, -1) ...: the triangles at the ends of each strip are
// slivers whose area shrinks with the circle. 2 · segments · (rings - 1) + 2 · (segments - 2)
// outward triangles, bands first.
MeshShape zigZagPoleSphere(double radius, int rings, int segments, double poleAngle = 0);
// The tetrahedron (0,0,0), (0.01,0,0), (0.005,0.000002,0), (0.005,0.001,0.005): its face
// in z = 0 has three distinct corners and a doubled area of 2e-8 mm².
MeshShape sliverTetrahedron();
// The open hemisphere of radius 1 above z = 0: a rim of 12 corners on the equator, circles
// at 60 and 30 degrees from the pole and the pole corner, two bands of 24 triangles and a
// top fan of 12 (60 triangles, the rim band first), its rim a hole of 12 border edges.
// With flipRimTriangle the first rim triangle is wound the other way.
MeshShape hemisphere(bool flipRimTriangle);
// The unit cube [0,1]^3 and, standing on its top face's edge at x = 1, the square pyramid
// without a base over (1,0,1) (2,0,1) (2,1,1) (1,1,1) with apex (1.5,0.5,2): that base edge
// is the cube's edge too, so it carries three triangles, and the open base is a hole of
// three border edges and that shared edge.
MeshShape cubeWithOpenPyramid();
// The box [0,2] x [0,1] x [0,1] split in two rooms by the square wall at x = 1, one
// triangle pair facing +x: each of the wall's four sides is an edge of three triangles.
// 22 triangles over 12 corners, no border edge.
MeshShape walledBox();
// The shape moved by offset.
MeshShape moved(MeshShape shape, const Point3d &offset);

// Corner (i, j) of a torus of tube radius 20 around a circle of radius 50 in z = 0:
// i counts `rings` steps around the z axis, j `segments` steps around the tube.
Point3d torusPoint(int rings, int segments, int i, int j);
// The closed torus of rings × segments quads, corner (i, j) at index i · segments + j,
// each quad split into (i, j), (i + 1, j), (i, j + 1) and (i + 1, j), (i + 1, j + 1),
// (i, j + 1): 2 · rings · segments outward triangles, each corner in six.
MeshShape torus(int rings, int segments);

// The open flat n × n grid of unit squares in z = 0, corner (i, j) at index
// i + (n + 1) · j, each square split along its rising diagonal into (v, v + 1, v + n + 2)
// and (v, v + n + 2, v + n + 1): 2 · n² triangles facing +z, its border the outline of
// [0, n]^2.
MeshShape grid(int n);

// The open flat annulus in z = 0 between the circles of radius inner and outer about the
// origin, facing +z: `segments` corners on each circle, the outer one at indices 0 to
// segments - 1 counter-clockwise from +x, the inner one after it, and 2 · segments
// triangles. Its outer rim is one long border loop.
MeshShape annulus(double inner, double outer, int segments);

// The shape with every triangle wound the other way.
MeshShape reversed(MeshShape shape);
// The corners and triangles of `part` added after those of `shape`.
void append(MeshShape &shape, const MeshShape &part);

// The shape as a triangle soup: one record per triangle, its stored normal zero (as some
// writers leave it), its corners rounded to float.
std::vector<StlFacetRecord> facetsOf(const MeshShape &shape);
// The cube [corner, corner + side]^3 as 12 such facets.
std::vector<StlFacetRecord> cubeFacets(double side = 1.0, const Point3d &corner = {});
// The closed UV sphere of radius 50 of the import benchmarks, as a file lists it:
// `slices` around the axis and `stacks` from pole to pole, 2 · slices · (stacks - 1)
// facets row by row, each pole corner repeated in the `slices` triangles of its fan, as
// fans do in real parts. Kept apart from sphere(): the import figures were measured on
// exactly these bytes.
std::vector<StlFacetRecord> uvSphereFacets(int slices, int stacks);

// Appends the shape's corners as new vertices and its triangles (appendTriangle, so an
// octree the object has takes them) and, when a shell is given, lists the triangles in
// it. Edges are left to the caller (connectEdges). Returns the first new vertex's index.
int addShape(StlObject &object, const MeshShape &shape, StlShell *shell = nullptr);
// The shape added to an empty object as an import builds it: addShape, then edges, shells,
// the box with its octree cube, area and volume.
void buildImported(StlObject &object, const MeshShape &shape);

} // namespace MeshShapes
