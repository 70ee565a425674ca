#pragma once

#include "SliceLayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SliceStack;
class StlObject;

// Figures of one slicing of a mesh.
struct MeshSliceStats
{
    std::int64_t layers = 0;
    // Closed contours, and chains left open after merging.
    std::int64_t contours = 0;
    std::int64_t open = 0;
    // Σ A_k, A_k the layer's SliceLayer::area, in mm².
    double sliceArea = 0;
    // Σ (z_k − min z) · A_k.
    double sliceMoment = 0;
};

// A mesh sliced into layers at heights z_k = min z + (k + ½) · layer height below max z,
// in increasing height; each layer holds the closed contours of its cut, thickness
// the layer height.
struct MeshSlices
{
    std::vector<std::unique_ptr<SliceLayer>> layers;
    MeshSliceStats stats;
};

// At most this many layers are sliced at once.
constexpr std::int64_t MaxSliceLayers = 1000000;

// Empty when the layer height can slice heights from minZ to maxZ; otherwise why not: a
// height that is not positive and finite, or one giving more than MaxSliceLayers layers.
std::string sliceLayerRefusal(double layerHeight, double minZ, double maxZ);
// The same over the heights of the object's live triangles.
std::string sliceLayerRefusal(const StlObject &object, double layerHeight);

// Slices the live triangles on the cores: every height cuts only the triangles whose
// height range meets it (in array order), chains the cut, merges the open chains and
// orients them, as the object's slice operation does; a layer's segments are freed once
// its contours exist. Throws std::invalid_argument with the refusal text for a layer
// height sliceLayerRefusal refuses and std::bad_alloc when memory runs out.
MeshSlices sliceMesh(const StlObject &object, double layerHeight);

// The layers as a slice object holds them: moved into a new stack with one sample row
// (the lowest layer's height, the layer height, 0.001, 0), the table applied and the
// bounds set. The layers of slices are left empty.
std::unique_ptr<SliceStack> stackOfSlices(MeshSlices &slices, double layerHeight);
