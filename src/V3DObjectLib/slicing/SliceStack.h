#pragma once

#include "Point3d.h"

#include <cstdint>
#include <vector>

class SliceLayer;
class StlObject;
struct Matrix4d;
struct SliceSampleEntry;

// The geometry of a sliced object: horizontal layers of closed contours, bottom first
// in increasing height, and the SLC sample table that gives the layer thickness per
// height range. The stack owns its layers and rows; its mesh object owns the stack and
// serialises every change. Entries of either list may be null: every operation passes
// over them.
//
// Member functions are grouped by topic, each group in its own source file:
// SliceStack.cpp (lifetime, accessors, bounds, transforms, measures, copies),
// SliceStackPicking.cpp (the ray and window picks of the 3D view) and
// SliceStackMesh.cpp (the conversion back into a triangle mesh).
class SliceStack
{
public:
    // All fields zero, no layers, no sample rows.
    SliceStack() = default;
    ~SliceStack();
    SliceStack(const SliceStack &) = delete;
    SliceStack &operator=(const SliceStack &) = delete;

    // Two words without a meaning of their own, carried over by the copies.
    std::uint32_t reserved[2] = {0, 0};
    Point3d min;
    Point3d max;
    std::vector<SliceLayer *> layers;        // owned; bottom first
    std::vector<SliceSampleEntry *> samples; // owned; in file order
    // Contour points of all layers; 0 while not counted.
    std::int32_t cachedPointCount = 0;

    // --- accessors -------------------------------------------------------------

    // Null when i is not below the count.
    SliceLayer *layer(unsigned i) const;
    SliceSampleEntry *sampleEntry(unsigned i) const;
    // Layer 0's thickness; 0 without layers.
    double firstLayerThickness() const;
    // The cached count unless it is 0 or a recount is asked; a count is stored.
    int pointCount(bool recount);
    // Deletes every layer and sample row; the cached count becomes 0.
    void clear();

    // --- table and bounds ----------------------------------------------------------

    // Every layer takes the thickness of the row it lies in (rows ordered by minZ); the
    // first row reaches down to the lowest layer. Nothing without rows.
    void applySampleTable();
    // x and y from every contour point, z from the first and the last layer. Without
    // points x and y stay at ±the largest double; without layers z keeps its value.
    void updateBounds();
    // The box of the stack under the matrix (x and y through the 2D float map, z of the
    // first and last layer through m10 and m14); the stack is unchanged.
    void transformedBounds(const Matrix4d &matrix, Point3d &outMin, Point3d &outMax) const;

    // --- transforms: each ends with updateBounds ----------------------------------

    // False, changing nothing, for the identity (within 1e-6); layers and sample rows
    // are mapped otherwise.
    bool transform(const Matrix4d &matrix);
    // Layers only; returns 1.
    int translate(const Point3d &offset);
    // About the vertical line through centre (x, y), counter-clockwise unless
    // clockwise; returns 1.
    int rotateZ(double angleDegrees, const Point3d &centre, bool clockwise);
    // Layers and sample rows; returns 1.
    int scale(const Point3d &factors);
    // About the plane normal to the axis through the coordinate. Along z the heights are
    // mirrored and the layer order reversed, so the layers stay sorted; along x or y
    // each contour's point order is reversed, so outer contours stay outer. The sample
    // table is not changed. An axis outside 0..2 changes nothing.
    void mirror(int axis, double coordinate);

    // --- measures and copies ---------------------------------------------------

    // area: the bottom layer's area, the slanted band between each two layers, and the
    // top layer's area; volume: Σ thickness · area over the layers above the bottom
    // one. One layer gives volume 0 and its area. Returns true.
    bool areaAndVolume(double &volume, double &area) const;
    // A deep copy; its cached count is 0.
    SliceStack *clone() const;
    // Nothing when this stack has no layers; otherwise the target's layers and rows are
    // replaced by copies of these (contours without points become null entries) and it
    // takes the reserved words, bounds and cached count.
    void copyTo(SliceStack &target) const;

    // --- picking (SliceStackPicking.cpp) ----------------------------------------

    // Whether the ray meets the solid part of a layer inside the stack's box. False
    // with fewer than two layers, when the ray misses the box, or when layer 1's
    // thickness is not above 0.
    bool rayHitsLayer(const Point3d &origin, const Point3d &direction) const;
    // Whether the pick quadrilateral (four corners) swept along the direction meets a
    // layer; layers are tested on the cores. False in the same cases as rayHitsLayer.
    bool pickRay(const std::vector<Point3d *> &corners, const Point3d &direction, double tolerance) const;

    // --- slices to mesh (SliceStackMesh.cpp) --------------------------------------

    // The cell of the crossing grid for a detail of 1 (coarse, 9.91 d) to 100 (fine,
    // d), d the larger of the first layer's thickness and a share of the contours'
    // extents; detail is clamped to 1..100. 0 when the first layer is thinner than 1e-6.
    double meshCellSize(int detail) const;
    // The same for any percent, unclamped: 10 d at 0, d at 100.
    double meshingCellSize(int percent) const;
    // Turns the layers into triangles of object by marching cubes between each two
    // layers on a grid of the given cell, an empty layer below the first and one above
    // the last closing the ends. The new vertices go to the object's vertex list, the
    // triangles (no shells, no edges) to its triangle array. The memory check is asked
    // before the grids are made and before each layer.
    // 1 done; 0 when no triangle was made, also when refused (logged, nothing built: a
    // cell not positive and finite, layers out of height order, an object holding
    // triangles); -1 when the memory check refused after some triangles were made
    // (they stay). The stack's min and max become the grid's box.
    int toTriangleMesh(StlObject &object, double cell);

private:
    // The first and the last layer that is not null; null without one.
    const SliceLayer *lowestLayer() const;
    const SliceLayer *highestLayer() const;
    void deleteLayersAndRows();
    void copyRowsTo(SliceStack &target) const;
};
