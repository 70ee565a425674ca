/*
 * Keeps the ordered, owned list of a mesh object's support surfaces, where a surface's index must
 * equal its position. A detection replaces the whole list and then has the surfaces prepared,
 * while marked regions append one surface that is prepared, configured and built in a single call.
 * After a removal the later surfaces are renumbered.
 */
#include "SlaSupport.h"

#include "SupportSurface.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

using SupportGen::Parameter;
using SupportGen::parameterInfo;

SlaSupport::SlaSupport(StlObject *owner)
    : addBase(parameterInfo(Parameter::AddBase).defaultValue != 0),
      alignSurfaces(parameterInfo(Parameter::AlignSurfaces).defaultValue != 0),
      baseThickness(parameterInfo(Parameter::BaseThickness).defaultValue), m_owner(owner)
{
}

SlaSupport::~SlaSupport()
{
    // Ends the edit while the listed surfaces still exist, since the edit may name one of them; a
    // new edit surface is not in the list, so the loop below would not free it.
    discardTreeEdit();
    for (SupportSurface *surface : m_surfaces)
        delete surface;
    clearBasePlate();
}

void SlaSupport::assignSurfaces(const std::vector<SupportSurface *> &surfaces)
{
    std::vector<SupportSurface *> previous = std::move(m_surfaces);
    m_surfaces = surfaces;
    if (previous.empty())
        return;
    // Surfaces are compared by pointer: going from A, B to B, C deletes only A.
    const std::unordered_set<const SupportSurface *> kept(surfaces.begin(), surfaces.end());
    for (SupportSurface *surface : previous)
        if (!kept.count(surface)) {
            surface->forgetMeshElements();
            delete surface;
        }
}

void SlaSupport::prepareSurfaces()
{
    for (std::size_t i = 0; i < m_surfaces.size(); ++i) {
        SupportSurface *surface = m_surfaces[i];
        surface->setOwner(this);
        surface->setIndex(int(i));
        surface->prepareOutline();
    }
}

// The index goes before the edges: a single region's outline takes its id from it and
// walks the edges of the triangles that carry that id. Several regions make an outline
// of edge groups, which learns the id once the surface is listed.
int SlaSupport::newSurfaceFromMarkedTriangles(const std::vector<std::vector<StlTriangle *>> &regions,
                                              const std::vector<std::vector<StlEdge *>> &boundaries, double angle)
{
    auto surface = std::make_unique<SupportSurface>();
    surface->setOwner(this);
    // The count before the append is the new surface's position: with three listed it gets 3.
    const int index = surfaceCount();
    surface->setIndex(index);
    if (regions.size() == 1 && boundaries.size() == 1) {
        surface->addTriangles(regions.front());
        surface->setBoundaryEdges(boundaries.front());
    } else {
        for (const std::vector<StlTriangle *> &region : regions)
            surface->addTriangles(region);
        for (const std::vector<StlEdge *> &boundary : boundaries)
            surface->addBoundaryEdges(boundary);
    }
    // Ownership is released only after the append, so a throwing push_back still frees the
    // surface.
    m_surfaces.push_back(surface.get());
    SupportSurface &listed = *surface.release();
    listed.prepareOutline();
    listed.setIndex(index);
    listed.setSelectionAngle(angle, true);
    pushOffsets(listed, true);
    chooseType(listed);
    pushKindDefaults(listed);
    listed.setVolumeThickness(record(Parameter::VolumeThickness));
    listed.build();
    return 0;
}

void SlaSupport::renumberSurfaces(int from)
{
    // A negative start covers the whole list; one at or past the end does nothing.
    for (int i = std::max(from, 0); i < surfaceCount(); ++i) {
        SupportSurface *surface = m_surfaces[std::size_t(i)];
        surface->setIndex(i);
        surface->tagTriangles();
    }
}
