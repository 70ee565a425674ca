#pragma once

#include "Point3d.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class StlObject;
class StlShell;
class StlTriangle;
class StlVertex;

// What StlObject::basicCut did: refused with nothing changed, cut nothing off, or cut.
enum class BasicCutResult { Refused, Nothing, Cut };

// The toothed cutter: a closed profile polygon lying across the cut direction, extruded
// along it into curtains that cut straight through an object (StlObject::basicCut). The
// material inside the profile is cut off as facet records for a new object; the object
// keeps the rest, both closed by the curtain's caps. With a clearance the part is cut
// along the profile offset inward by it, and the strip between the two outlines goes.
//
// Turn: the curtains face into the profile, and the clearance polygons lie inside it, only
// for a profile running counter-clockwise as seen looking along the direction. A profile
// of the other turn inverts the caps and opens the part; callers hand profiles over in the
// right turn.
//
// 2D tests use coordinate h as abscissa and l as ordinate: the two axes other than the
// direction's dominant one, in increasing order.
//
// Lifecycle of a command: set clearance, profile and direction once; per object reset,
// basicCut, then build the new object from resultFacets; release after the last object.
//
// Member functions are grouped by topic: BasicCutter.cpp (settings, profile cleaning,
// inside tests, facet records, reset and release), BasicCutterPolygons.cpp (segment
// crossing, orientation, self-crossing splits, offsets and the clearance polygons),
// BasicCutterCurtains.cpp (curtain plan, curtains and their split); the cut itself is
// StlObjectBasicCut.cpp and the curtain's caps StlShellInnerPieces.cpp.
class BasicCutter
{
public:
    using Polygon = std::vector<Point3d>;
    // Normal x, y, z, then the three corners, in single precision.
    using FacetRecord = std::array<float, 12>;

    // Longest profile a cut takes, and the largest curtains it builds.
    static constexpr std::size_t MaxProfilePoints = 100000;
    static constexpr double MaxCurtainLayers = 100000;
    static constexpr double MaxCurtainTriangles = 20000000;

    // Zero direction, no object, every list empty.
    BasicCutter() = default;
    BasicCutter(const BasicCutter &) = delete;
    BasicCutter &operator=(const BasicCutter &) = delete;

    // --- settings (BasicCutter.cpp) ---------------------------------------------------

    StlObject *object() const { return m_object; }
    void setObject(StlObject *object) { m_object = object; }
    void setClearance(double value) { m_clearance = value; }
    // The clearance exceeds 0.001.
    bool hasClearance() const;
    // Not normalised; the projection axes follow its dominant axis (Point3d::dominantAxis).
    void setDirection(const Point3d &direction);
    int abscissaAxis() const { return m_h; }
    int ordinateAxis() const { return m_l; }
    int dominantAxis() const { return m_dominant; }
    // Least: stores the dialog's second number; nothing reads it.
    void setCutDepth(double depth) { m_cutDepth = depth; }

    // The points become the profile, cleaned: a point repeating the next one (1e-6 per
    // axis) goes, and so does the middle of three points on a straight run or at a spike
    // (|unit(R - Q) x unit(Q - P)| < 0.001). More than MaxProfilePoints are not taken: the
    // profile stays empty and basicCut refuses.
    void setProfile(std::vector<Point3d> points);
    const Polygon &profile() const { return m_profile; }
    const std::vector<Polygon> &clearancePolygons() const { return m_clearancePolygons; }

    // Why a cut with these settings must not run on the cutter's object: no object, a
    // direction that is not finite or zero, a clearance or profile point that is not
    // finite, a profile too long, of fewer than 3 points or enclosing no area, clearance
    // polygons enclosing no area (the cut would remove material and make no part), or
    // curtains too large for the object's cell; empty when it may run. Checked before any
    // change.
    // Builds the clearance polygons when they are needed and missing, as their curtains count.
    std::string refusal();

    // --- inside tests (BasicCutter.cpp) -------------------------------------------------
    //
    // The point is first moved along the direction into the plane through the first profile
    // point; then the crossing rule in (h, l), edges half-open in the ordinate, decides.

    // Outside the profile; true for an empty profile.
    bool isOutside(const Point3d &p) const;
    // In the part that is cut off: inside the profile without a clearance, else inside one
    // of the clearance polygons.
    bool isInsideCutRegion(const Point3d &p) const;

    // --- polygons (BasicCutterPolygons.cpp) ----------------------------------------------

    // a0-a1 crosses b0-b1 with both parameters strictly between 0 and 1; parallel segments
    // never do. out gets the crossing on the first segment's line whenever its parameter
    // is in range (for skew segments: its closest point).
    static bool segmentsIntersect(const Point3d &a0, const Point3d &a1, const Point3d &b0, const Point3d &b1,
                                  Point3d &out);
    // Twice the signed area in (h, l), h to the right and l upward (positive counter-clockwise).
    double doubledArea(const Polygon &polygon) const;
    // doubledArea above 0; fallback when its size is below 0.001.
    bool isCounterClockwise(const Polygon &polygon, bool fallback) const;
    // The first crossing of two edges (by first edge, then second) cuts the loop between
    // them off into the new polygon returned, which ends at the crossing point; the given
    // polygon keeps the rest, joined through that point. None for a simple polygon or one
    // of three points or fewer. For a planar polygon: only edges whose boxes meet are tried.
    static std::optional<Polygon> splitAtSelfIntersection(Polygon &polygon);
    // The polygon offset by distance into the side it turns toward, reversed, split into
    // simple loops, and the loops turned as the profile is (folds of the offset) dropped;
    // the rest are appended to out. Returns out's size; the count of points, with nothing
    // made, for two points or fewer.
    std::size_t offsetPolygon(Polygon points, double distance, std::vector<Polygon> &out) const;
    // The clearance polygons from the profile, once: sharp concave corners are eased along
    // their edges first so that their offset does not run past the neighbouring corners.
    void buildClearancePolygons();

    // --- curtains (BasicCutterCurtains.cpp) --------------------------------------------------

    // The profile's curtain and then one per clearance polygon, built into the object and
    // returned as new shells outside its shell list; their end vertices and triangles are
    // listed here.
    std::vector<StlShell *> buildCurtains();
    // Every curtain triangle split along its crossings with the object; the end vertices
    // get scratch 1, so that the pieces reaching them are dropped.
    void finishCurtains();
    // Scratch 0 again on the end vertices.
    void clearEndVertexFlags();
    std::vector<StlTriangle *> curtainTriangles() const { return m_curtainTriangles; }

    // --- facet records (BasicCutter.cpp) --------------------------------------------------

    // Every live triangle of each shell's main list, as it is; progress stage 7 per shell.
    void collectShellFacets(const std::vector<StlShell *> &shells);
    // Every live triangle of the shell's main list reversed: normal negated, corners 0, 2, 1.
    void collectReversedShellFacets(const StlShell &shell);
    // Pointers into the cutter's records, which stay valid until reset or release.
    std::vector<float *> resultFacets();
    std::size_t resultFacetCount() const { return m_resultFacets.size(); }

    // Object gone; end vertices, curtain triangles and result facets emptied.
    void reset();
    // reset, and profile and clearance polygons emptied.
    void release();

private:
    struct CurtainPlan;
    // Steps of the curtains (BasicCutterCurtains.cpp).
    CurtainPlan planCurtains() const;
    std::string curtainRefusal() const;
    // The clearance polygons, built when missing, enclose some area.
    bool buildsPart();
    StlShell *buildCurtain(const Polygon &polygon, const CurtainPlan &plan, bool isProfile);
    // Step of the inside tests: the crossing rule over one polygon, flipping inside.
    void flipByCrossings(const Polygon &polygon, double h, double l, bool &inside) const;
    Point3d intoProfilePlane(const Point3d &p) const;
    // The cleaning of setProfile.
    static Polygon cleanedProfile(std::vector<Point3d> points);

    StlObject *m_object = nullptr;
    double m_clearance = 0;
    double m_cutDepth = 0;
    Point3d m_direction;
    int m_h = 0;
    int m_l = 1;
    int m_dominant = 2;
    bool m_profileTooLong = false;
    Polygon m_profile;
    std::vector<Polygon> m_clearancePolygons;
    std::vector<StlVertex *> m_endVertices;       // the object's
    std::vector<StlTriangle *> m_curtainTriangles; // the object's
    std::vector<FacetRecord> m_resultFacets;
};
