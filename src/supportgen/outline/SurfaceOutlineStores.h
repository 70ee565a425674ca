#pragma once

#include "SkePoint.h"
#include "SkePointLink.h"
#include "SurfaceOutline.h"
#include "TriEdge2D.h"
#include "Triangle2D.h"

#include <memory>
#include <vector>

namespace SupportGen {

// The derived stores of an outline, made on first use. Loops are rings of links whose
// points sit in the matching point store; the links are freed with their list.
struct SurfaceOutline::Stores {
    SkePointStore points;
    std::vector<std::unique_ptr<TriEdge2D>> sides;
    std::vector<std::unique_ptr<Triangle2D>> triangles;
    std::vector<SkePointLink *> loops;

    SkePointStore basePoints;
    std::vector<SkePointLink *> baseLoops;
    std::vector<std::unique_ptr<Triangle2D>> baseTriangles;
    bool baseTriangulated = false;

    std::vector<std::unique_ptr<Polyline>> skeleton;

    Stores() = default;
    Stores(const Stores &) = delete;
    Stores &operator=(const Stores &) = delete;
    ~Stores()
    {
        freeLoops(loops);
        freeLoops(baseLoops);
    }

    static void freeLoops(std::vector<SkePointLink *> &list)
    {
        for (SkePointLink *head : list)
            BaseType::deleteRing<SkePoint>(head);
        list.clear();
    }
};

} // namespace SupportGen
