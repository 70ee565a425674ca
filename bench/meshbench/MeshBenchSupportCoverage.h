#pragma once

#include <cstdint>
#include <vector>

class StlObject;
struct SupportFacet;

// How well the supports of a generation cover the object's overhangs, seen from the
// platform: rays go straight up from a 0.5 mm grid of platform points over the object's
// box. A ray whose first hit is a triangle of a support surface that got a type, farther
// than 0.25 mm in plan from that surface's outline edges, finds an overhang point; the
// point is unsupported when no corner of the support facets lies within 5 mm of it in
// plan and from 2 mm below to 0.2 mm above it. The mesh needs its octree.
struct SupportCoverage
{
    std::int64_t overhangPoints = 0;
    std::int64_t unsupported = 0;
};

SupportCoverage measureSupportCoverage(const StlObject &mesh, const std::vector<SupportFacet *> &supports);
