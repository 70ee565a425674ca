#pragma once

#include <vector>

struct Point3d;

// The export record of one support triangle: the facet normal, then corners 0, 1 and 2,
// each as three 32-bit floats. Every block is a memAlloc block of its own: the owner of
// an export container takes the blocks over and frees each with memFree.
struct SupportFacet
{
    float normal[3];
    float corners[3][3];
};
static_assert(sizeof(SupportFacet) == 48, "a support facet is twelve floats, 48 bytes");

namespace SupportGen {

class SlaTriangle;

// Appends one new block written from the normal and the three corners. Throws
// std::bad_alloc when memory is short; the container is then unchanged.
void appendFacet(std::vector<SupportFacet *> &out, const Point3d &normal, const Point3d &c0, const Point3d &c1,
                 const Point3d &c2);
// The triangle's stored normal and vertex positions.
void appendFacet(std::vector<SupportFacet *> &out, const SlaTriangle &triangle);
// One block per triangle that is not deleted, in list order, with room made once (the
// container's room at least doubles when it grows).
// Throws std::bad_alloc when memory is short; the blocks appended until then stay in
// the container for its owner to free.
void appendFacets(std::vector<SupportFacet *> &out, const std::vector<SlaTriangle *> &triangles);
// Frees every block (memFree) and empties the container.
void releaseFacets(std::vector<SupportFacet *> &facets);

} // namespace SupportGen
