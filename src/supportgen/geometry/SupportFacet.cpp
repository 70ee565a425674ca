#include "SupportFacet.h"

#include "PlainBlocks.h"
#include "SlaTriangle.h"

#include <algorithm>

namespace SupportGen {

namespace {

void writePoint(float out[3], const Point3d &p)
{
    out[0] = static_cast<float>(p.x);
    out[1] = static_cast<float>(p.y);
    out[2] = static_cast<float>(p.z);
}

} // namespace

void appendFacet(std::vector<SupportFacet *> &out, const Point3d &normal, const Point3d &c0, const Point3d &c1,
                 const Point3d &c2)
{
    // The slot first, so that a failed growth of the container leaks no block.
    out.push_back(nullptr);
    SupportFacet *facet;
    try {
        facet = static_cast<SupportFacet *>(allocateBlock(sizeof(SupportFacet)));
    } catch (...) {
        out.pop_back();
        throw;
    }
    writePoint(facet->normal, normal);
    writePoint(facet->corners[0], c0);
    writePoint(facet->corners[1], c1);
    writePoint(facet->corners[2], c2);
    out.back() = facet;
}

void appendFacet(std::vector<SupportFacet *> &out, const SlaTriangle &triangle)
{
    appendFacet(out, triangle.normal(), *triangle.vertexPosition(0), *triangle.vertexPosition(1),
                *triangle.vertexPosition(2));
}

void appendFacets(std::vector<SupportFacet *> &out, const std::vector<SlaTriangle *> &triangles)
{
    // Room grows by doubling: an export appends support after support to one container,
    // and room made for each list alone would copy the container every time.
    const std::size_t needed = out.size() + triangles.size();
    if (needed > out.capacity())
        out.reserve(std::max(needed, 2 * out.capacity()));
    for (const SlaTriangle *triangle : triangles)
        if (!triangle->isDeleted())
            appendFacet(out, *triangle);
}

void releaseFacets(std::vector<SupportFacet *> &facets)
{
    for (SupportFacet *facet : facets)
        memFree(facet);
    facets.clear();
}

} // namespace SupportGen
