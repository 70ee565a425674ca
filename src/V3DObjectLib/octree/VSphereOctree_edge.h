#pragma once

#include "VSphereOctree.h"

class StlEdge;
class StlVertex;

// The sphere octree over a mesh's border edges and vertices. The mesh object builds
// its trees from a root of this class, so every node of such a tree is one.
class VSphereOctree_edge : public BaseType::VSphereOctree<StlEdge, StlVertex>
{
public:
    VSphereOctree_edge() = default;
    ~VSphereOctree_edge() override = default;

    BaseType::VSphereOctree<StlEdge, StlVertex> *makeChild() const override { return new VSphereOctree_edge; }
};
