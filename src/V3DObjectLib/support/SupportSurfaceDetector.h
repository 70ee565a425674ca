#pragma once

#include "SupportSurface.h"

#include <cstdint>
#include <memory>
#include <vector>

class StlEdge;
class StlShell;
class StlTriangle;

// Finds the support surfaces of shells: connected regions of triangles that face down
// more steeply than the selection angle, with the small gaps between them filled, each
// with the list of edges that bound it. One detector serves every shell of a mesh so
// that its working lists (the region that doubles as the work queue, the boundary, the
// triangles of dropped regions) are allocated once.
//
// A region's triangles carry its surface number (position in the set's list + 1) from
// the moment they join; pass state 2 tells the triangles taken into some region of the
// shell, and stays until the shell is done, so that a dropped region is not grown again.
// Boundary edges carry edge state 2 and the number while a region grows; the surface's
// outline walks them and leaves state 0. The walk measures the region's area and box on
// the way and hands them to the surface, whose preparation then need not visit the
// triangles again. The passes after the walk over a large region's lists run on the cores.
//
// Surface numbers have 20 bits: at the last one the detector stops adding and logs it.
class SupportSurfaceDetector
{
public:
    static constexpr std::uint32_t LastSurfaceNumber = (1u << 20) - 1;

    // Surfaces made are appended to `surfaces`; nextNumber is the number the next one
    // gets, raised for every surface made.
    SupportSurfaceDetector(double selectionAngle, double minArea, std::vector<std::unique_ptr<SupportSurface>> &surfaces,
                           int &nextNumber);

    // Every region of the shell's live triangles, main list then inverted list.
    void detectIn(const StlShell &shell);
    // The number limit stopped the detection; later shells add nothing.
    bool isFull() const { return m_full; }

private:
    static void clearPassStates(const std::vector<StlTriangle *> &triangles);
    void growRegion(StlTriangle *seed, const StlShell &shell);
    void fetchAhead(std::size_t next) const;
    static void fetchTrianglesOf(const StlEdge &e);
    void takeIntoRegion(StlTriangle *t);
    void lookAcross(StlEdge *e, StlTriangle *v);
    void addBoundaryEdge(StlEdge *e);
    bool fillsGap(const StlTriangle &f) const;
    void cleanBoundary(const StlShell &shell);
    static bool leavesBoundary(const StlEdge &e, const StlShell &shell);
    void finishRegion();
    bool isDroppable() const;
    void releaseRegion();
    void makeSurface();
    bool reserveNumber();

    double m_angle;
    // Normal z below this faces down steeply enough.
    double m_threshold;
    double m_minArea;
    std::vector<std::unique_ptr<SupportSurface>> &m_surfaces;
    int &m_nextNumber;
    std::uint32_t m_number = 0;
    bool m_full = false;
    SupportSurface::Measures m_measures;
    // The triangles of the shell's regions that made no surface.
    std::vector<StlTriangle *> m_dropped;
    std::vector<StlTriangle *> m_region;
    std::vector<StlEdge *> m_boundary;
    // Which boundary edges leave the list in the clean-up.
    std::vector<char> m_leaves;
};
