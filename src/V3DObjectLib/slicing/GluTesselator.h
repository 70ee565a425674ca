#pragma once

#include "Point3d.h"

#include <cstdint>
#include <vector>

// Closed rings to independent triangles through GLU's polygon tessellator. No normal
// is given, so GLU finds the plane from the rings.
//
// GLU calls back through C frames, which no exception may cross: the callbacks record
// a failure and return, and run throws once GLU is done and its tessellator deleted.
class GluTesselator
{
public:
    // The GLU winding rules used here.
    static constexpr int NonzeroWinding = 100131;

    // The rings are read, not copied: they must outlive run.
    GluTesselator(const std::vector<std::vector<Point3d>> &rings, int windingRule);
    virtual ~GluTesselator() = default;
    GluTesselator(const GluTesselator &) = delete;
    GluTesselator &operator=(const GluTesselator &) = delete;

    // Fills vertices (every ring point in ring order, then the points GLU adds where
    // edges cross) and indices (three per triangle, into vertices). A point with a
    // coordinate that is not finite stays in vertices but out of the polygon. Throws
    // std::runtime_error("Creation of tesselation object failed.") when GLU makes no
    // tessellator and std::bad_alloc when memory runs out, in GLU or here; GLU's other
    // errors are logged and the triangles made are kept.
    void run();

    const int windingRule;
    const std::vector<std::vector<Point3d>> &rings;
    std::vector<Point3d> vertices;
    std::vector<std::int32_t> indices;

private:
    struct Callbacks;

    bool m_outOfMemory = false;
};
