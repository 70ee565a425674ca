#include "SupportTree.h"

#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportFacet.h"

SupportTree::SupportTree(const SupportTree &source)
    : m_object(source.m_object), m_mergePoint(source.m_mergePoint), m_basePoint(source.m_basePoint),
      m_contacts(source.m_contacts)
{
}

SupportTree::~SupportTree()
{
    clearGeometry();
}

void SupportTree::clearGeometry()
{
    for (TriangleGroup &group : m_groups)
        for (SupportGen::SlaTriangle *triangle : group)
            delete triangle;
    m_groups.clear();
    for (SlaVertex *vertex : m_vertices)
        delete vertex;
    m_vertices.clear();
}

void SupportTree::exportTriangles(std::vector<SupportFacet *> &out) const
{
    for (const TriangleGroup &group : m_groups)
        SupportGen::appendFacets(out, group);
}
