#pragma once

#include "Point2D.h"
#include "Point3d.h"
#include "Support.h"
#include "VLinkList.h"
#include "WallLattice.h"

#include <memory>
#include <utility>
#include <vector>


class SlaVertex;

namespace SupportGen {

class BaseLinePoint;
class SlaTriangle;
class SurfaceOutline;
class WallGround;
class WallPanel;

// The wall support (kind 2): a thin vertical sheet standing along one or more base lines
// under a support surface, from the platform (or the object below) up to the surface. While
// it is built the sheet has no thickness: its triangles share vertices that are welded to
// the points of the base lines (each point owns its column of vertices). The export gives
// it its thickness.
//
// A base line is a chain of nodes from the XY polyline the surface hands over; resampling
// lays the diamond lattice's pattern onto it (lattice end, link end, link start and cell
// boundary points, flag bits 0 to 3), then every point gets its side direction and the top
// and bottom of the wall body above it. Lines shorter than half the base diamond width are
// left as traced: they become straight panels.
//
// Roles: 0 the surface's own wall (on the outline's skeleton), 1 its border wall (on the
// outline), 2 an extra wall along picked points, 3 one along a lowest line of the surface.
// Only role 0 is validated before it is built, so the base-line passes refuse by
// themselves what would loop without end or divide by zero: a polyline point that is not
// finite, a pattern step that is not positive and finite, a line needing more than
// MostCells cells. Each refusal leaves the feature out with a log line.
//
// Member functions by file: SupportLine.cpp holds the life cycle, parameters, validation
// and the build; SupportLineBaseLines.cpp the base lines' intake, side directions and
// heights; SupportLineResample.cpp the resampling; SupportLineWeld.cpp the welding of
// triangles into columns; SupportLinePanels.cpp the panels on the object,
// SupportLinePlatformPanels.cpp those on the platform (their rows in WallPanelRows.h);
// SupportLineLinks.cpp the bottom-link passes, the link pass and the link panels.
// SupportLineBeams.cpp holds the beams and step plates; SupportLineTeeth.cpp the tooth
// rows; SupportLineCrossLines.cpp the cross lines; SupportLineStraightPanel.cpp the
// straight panels; SupportLinePicking.cpp picking, marking, deletion and collection;
// SupportLineExport.cpp the export.
//
// The lattice (the body between the beams): SupportLineLattice.cpp assembles it span by
// span and fills the low spans; SupportLineBands.cpp holds the node band passes, whose
// panels are WallBandPanel's; SupportLinePosts.cpp the end posts, built by WallPost.
class SupportLine : public Support
{
public:
    using Node = BaseType::VLinkList<BaseLinePoint>;
    // One place where a base line changes between standing on the platform and on the
    // object: the plate's centre, the line's direction there and the post's heights.
    struct StepRecord
    {
        double x, y, directionX, directionY, z0, z1;
    };
    // A base line needing more cells than this is left without lattice.
    static constexpr int MostCells = 1000000;

    // --- life cycle and parameters (SupportLine.cpp) -----------------------------------

    SupportLine();
    // Frees everything the wall owns, the source polyline too.
    ~SupportLine() override;

    int kind() const override { return 2; }
    bool isEdited() const override { return m_edited; }
    void setEdited(bool edited) override { m_edited = edited; }

    void setSurface(WallGround *surface) { m_surface = surface; }
    void setOutline(SurfaceOutline *outline) { m_outline = outline; }
    void setWallRole(int role) { m_role = role; }
    int wallRole() const { return m_role; }

    // Stored unchanged; validateParameters bounds the teeth.
    int setThickness(const double &value) override;
    double thickness() const override { return m_thickness; }
    int setTeethTipInside(const double &value) override;
    double teethTipInside() const override { return m_teethTipInside; }
    int setTeethTipWidth(const double &value) override;
    double teethTipWidth() const override { return m_teethTipWidth; }
    int setTeethBaseWidth(const double &value) override;
    double teethBaseWidth() const override { return m_teethBaseWidth; }
    int setTeethHeight(const double &value) override;
    double teethHeight() const override { return m_teethHeight; }
    int setTeethInterval(const double &value) override;
    double teethInterval() const override { return m_teethInterval; }
    void setXYOffset(double value) { m_xyOffset = value; }
    double xyOffset() const { return m_xyOffset; }
    void setMinCrossLineWidth(double value) { m_minCrossLineWidth = value; }
    double minCrossLineWidth() const { return m_minCrossLineWidth; }
    void setMaxCrossLineWidth(double value) { m_maxCrossLineWidth = value; }
    double maxCrossLineWidth() const { return m_maxCrossLineWidth; }
    void setCrossLineInterval(double value) { m_crossLineInterval = value; }
    double crossLineInterval() const { return m_crossLineInterval; }
    // Keeps the low byte of the argument.
    void setCrossLinesEnabled(int enabled) { m_crossLinesEnabled = (enabled & 0xff) != 0; }
    bool crossLinesEnabled() const { return m_crossLinesEnabled; }

    // The lattice parameters keep their value unless the new one is above 1e-6.
    int setBaseDiamondWidth(const double &value) override;
    int setDiamondHeight(const double &value) override;
    int setSlopeAngle(const double &value) override;
    int setLinkWidth(const double &value) override;
    int setBeamWidth(const double &value) override;
    double baseDiamondWidth() const override { return 2 * m_halfBaseDiamondWidth; }
    double diamondHeight() const override { return m_diamondHeight; }
    double slopeAngle() const override { return m_slopeAngle; }
    double linkWidth() const override { return m_linkWidth; }
    double beamWidth() const override { return m_beamWidth; }
    double halfBaseDiamondWidth() const { return m_halfBaseDiamondWidth; }
    // Half a diamond along the line being processed; set again for every base line.
    double cellLength() const { return m_cellLength; }
    // The lattice quantities of the line being processed (its cellLength).
    WallLattice lattice() const
    {
        return WallLattice(m_slopeAngle, m_linkWidth, m_diamondHeight, m_cellLength, m_beamWidth);
    }

    // teethHeight + beamWidth - teethTipInside: from the top of the body to the surface.
    double computeBaseHeight();
    double baseHeight() const { return m_baseHeight; }
    // Bounds the teeth and lattice values in a fixed order, each step seeing the earlier
    // ones, and hands the base height to the surface.
    void validateParameters();

    // A vertex welded to some point of some base line lies below z = 1e-6.
    bool touchesPlatform() const override;
    // Frees the base lines with their points and vertices, the triangles, cross-line
    // groups, step plates and step records; parameters, role, edited flag, source
    // polyline and the surface and outline pointers stay.
    int clearGeometry() override;
    // Resample, side directions, point heights, the lattice, then beams and straight
    // panels, top and bottom teeth, cross lines and step plates. Appends to what is there: the caller
    // clears and adds the base lines again first. Returns 0.
    int build() override;
    std::vector<SlaTriangle *> *triangles() override { return &m_triangles; }

    // --- base lines (SupportLineBaseLines.cpp) -----------------------------------------

    // Adds at most one base line from the polyline's XY: points within a tenth of half the
    // base diamond width of the last taken point are dropped; a line left with one point
    // is removed again. Walls of roles 2 and 3 keep a copy as their source polyline. A
    // polyline with a point that is not finite is refused with a log line.
    void addBaseLines(const std::vector<Point2D> &polyline);
    // addBaseLines over the wall's own source polyline, without copying it again.
    void rebuildBaseLineFromPoints();
    const std::vector<Node *> &baseLines() const { return m_baseLines; }
    const std::vector<double> &lineLengths() const { return m_lineLengths; }
    const std::vector<Point2D> &sourcePolyline() const { return m_sourcePolyline; }

    // Every point of every long line gets its unit side direction, to the right of travel
    // (the turn bisector at inner points). Returns 0.
    int computeSideDirections();
    // Every point of every long line gets topZ (surface height less the base height, from
    // the outline crossing or the surface's lowest corner where the point is not under the
    // surface) and bottomZ (object below plus base height, or -1 on the platform), with
    // the foot lifted onto the object over 1.3 x thickness beside every change and bit 8
    // marking the platform points there. Returns 0.
    int computePointHeights();

    // --- resampling (SupportLineResample.cpp) ------------------------------------------

    // Every line at least half the base diamond width long gets its solid end pieces and
    // the points of the lattice pattern. Returns 0.
    int resampleBaseLines();

    // --- welding (SupportLineWeld.cpp) -------------------------------------------------

    // A new triangle over p, q, r, each welded into its column: the column's first vertex
    // at the same position (StlVertex::isAt) or a new one appended to it. Null, and nothing
    // created, when two of the points are the same. The caller takes the triangle.
    static SlaTriangle *weldTriangle(const Point3d &p, const Point3d &q, const Point3d &r, BaseLinePoint *columnP,
                                     BaseLinePoint *columnQ, BaseLinePoint *columnR);
    static SlaTriangle *weldColumnTriangle(const Point3d &p, const Point3d &q, const Point3d &r,
                                           BaseLinePoint *column);

    // --- panels on the object (SupportLinePanels.cpp) ----------------------------------

    // One panel where the link runs into the bottom beam of a wall standing on the object,
    // from the heights t, u, l, b of both columns in the panel. Low names the ends where the
    // bottom beam cuts the link (b above l), Top those where the link reaches the top beam (u
    // at or above t). Each marks the beams its faces cover (WallPanel::markTopCovered,
    // markBottomCovered), so that the beam pass leaves them out.
    void meshPanelLowA(WallPanel &panel) const;
    void meshPanelLowATopA(WallPanel &panel) const;
    void meshPanelLowATopB(WallPanel &panel) const;
    void meshPanelLowATopAB(WallPanel &panel) const;
    void meshPanelLowB(WallPanel &panel) const;
    void meshPanelLowBTopA(WallPanel &panel) const;
    void meshPanelLowBTopB(WallPanel &panel) const;
    void meshPanelLowBTopAB(WallPanel &panel) const;
    void meshPanelLowAB(WallPanel &panel) const;
    void meshPanelLowABTopA(WallPanel &panel) const;
    void meshPanelLowABTopB(WallPanel &panel) const;
    void meshPanelLowABTopAB(WallPanel &panel) const;

    // --- panels on the platform (SupportLinePlatformPanels.cpp) -----------------------

    // One panel of a wall reaching the platform, where the lowest link starts near the
    // bottom beam (0 to beam width e): the beam, the link and the top beam merged, with
    // openings where they do not meet. Foot: the link's lower edge below e at both columns;
    // Rising/Falling/Cross: it passes e between them; Platform: it is clear of the beam.
    // Top names the columns where the link reaches the top beam.
    void meshFootPanel(WallPanel &panel) const;
    void meshFootPanelTopA(WallPanel &panel) const;
    void meshFootPanelTopB(WallPanel &panel) const;
    void meshFootPanelTopAB(WallPanel &panel) const;
    void meshFootPanelRising(WallPanel &panel) const;
    void meshFootPanelFalling(WallPanel &panel) const;
    void meshFootPanelCrossTopA(WallPanel &panel) const;
    void meshFootPanelCrossTopB(WallPanel &panel) const;
    void meshFootPanelCrossTopAB(WallPanel &panel) const;
    // The platform panels of a wall standing on the object at both columns, with the link
    // above its bottom, leave out the bottom beam at z 0 to e: it would print as a loose
    // plate under the wall.
    enum class Foot { Platform, Object };
    void meshPlatformPanel(WallPanel &panel, Foot foot = Foot::Platform) const;
    void meshPlatformPanelTopA(WallPanel &panel, Foot foot = Foot::Platform) const;
    void meshPlatformPanelTopB(WallPanel &panel, Foot foot = Foot::Platform) const;
    void meshPlatformPanelTopAB(WallPanel &panel, Foot foot = Foot::Platform) const;
    // The bottom beam (and the low top) of the panel p-q without a link, p before q: nothing
    // where either stands on the object or both tops lie at or below the platform.
    void meshBeamPanel(Node *p, Node *q);

    // --- beams, teeth, cross lines, picking and export ---------------------------------

    // A point of a tooth and the base-line point its vertex is welded to.
    struct ToothCorner
    {
        Point3d point;
        BaseLinePoint *column;
    };
    // A tooth corner set down inside the beam edge from `from`'s vertex at fromEnd to
    // `to`'s at toEnd (the next point of the line), welded into `from`.
    struct EdgeCorner
    {
        BaseLinePoint *from, *to;
        Point3d fromEnd, toEnd, corner;
    };
    // Where a cross line was built (or sought): its position on the base line and the
    // line's direction there. Picking tests these, so that a pick finds the group that was
    // built at that place whatever the other lines left out.
    struct CrossLinePlace
    {
        Point2D position, direction;
        std::size_t group; // index into crossLineGroups
    };
    using TriangleGroup = std::vector<SlaTriangle *>;

    // A base line at least half the base diamond width long with four points or more:
    // it carries the lattice, beams and teeth; any other line of two points or more is
    // one straight panel.
    bool isLatticeLine(std::size_t line) const;
    // Top beams on the lattice lines (and bottom beams where they stand on the object),
    // leaving out the spans the lattice already covers; every other line of two points or
    // more becomes a straight panel. Returns 0. (SupportLineBeams.cpp)
    int buildBeams();
    // A vertical plate and a step record where a lattice line passes between platform and
    // object. Returns 0. (SupportLineBeams.cpp)
    int buildStepPlates();
    // Rows of teeth on the top beams of the lattice lines, and on the bottom beams where
    // they stand on the object. A tooth is emitted only whole; a teeth interval or base
    // width that gives no positive finite period builds no row, with a log line.
    // Return 0. (SupportLineTeeth.cpp)
    int buildTopTeeth();
    int buildBottomTeeth();
    // One tooth face fanned from the base points to the tip corners g and h; the tip edge
    // and both flanks are outline edges. The bottom tooth is wound the other way.
    void fanTopTooth(const std::vector<ToothCorner> &base, const ToothCorner &g, const ToothCorner &h);
    void fanBottomTooth(const std::vector<ToothCorner> &base, const ToothCorner &g, const ToothCorner &h);
    // weldTriangle whose new vertices all count as lying on their column's XY: the export
    // moves them along the column's side direction.
    static SlaTriangle *weldTeethTriangle(const Point3d &p, const Point3d &q, const Point3d &r,
                                          BaseLinePoint *columnP, BaseLinePoint *columnQ, BaseLinePoint *columnR);
    // Straight panels across the lattice lines every cross-line interval, reaching to
    // the outline on both sides; nothing when cross lines are off, and nothing, with a log
    // line, for an interval or widths that are not positive and finite. Returns 0.
    // (SupportLineCrossLines.cpp)
    int buildCrossLines();
    // A flat panel from b to a (u the unit direction from b towards a) with its own
    // teeth, welded into `point`, appended as one group; nothing when an end is not under
    // the surface. Returns 0. (SupportLineStraightPanel.cpp)
    int buildStraightPanel(const Point2D &u, const Point2D &a, const Point2D &b, BaseLinePoint *point);
    const std::vector<std::unique_ptr<TriangleGroup>> &crossLineGroups() const { return m_crossLineGroups; }
    const std::vector<CrossLinePlace> &crossLinePlaces() const { return m_crossLinePlaces; }
    const std::vector<SlaTriangle *> &stepPlates() const { return m_stepPlates; }
    const std::vector<std::unique_ptr<StepRecord>> &stepRecords() const { return m_stepRecords; }

    // Picking: a base line within a tenth of the link width hits the body (its step
    // plates and posts ride along), a cross line's place hits its group. Marking, deleting
    // and collecting treat a part whole, by its first triangle. (SupportLinePicking.cpp)
    bool containsPoint(const Point3d &picked) override;
    int markAtPoint(const Point3d &picked) override;
    int toggleMarks() override;
    int markAll() override;
    int unmarkAll() override;
    int deleteMarked() override;
    bool hasVisibleTriangles() const override;
    int collectVisibleTriangles(std::vector<SlaTriangle *> &out) override;
    // The body and every cross-line group not deleted, thickened and closed, then an
    // octagonal post per step record. Reads only: a second export writes the same.
    // (SupportLineExport.cpp)
    int exportGeometry(std::vector<SupportFacet *> &out) override;

    // --- link passes (SupportLineLinks.cpp) -------------------------------------------

    // The lowest link of a span between two nodes of one line (start before end), rising
    // from z 0 at start (forward) or at end (backward), meshed panel by panel with the panels
    // above; past the span's first cell the bare bottom beam follows. Returns the node where
    // the link left the cell (bit 1 forward, bit 2 backward), or null when the walk reached
    // the other end without one.
    Node *buildBottomLinkForward(Node *start, Node *end);
    Node *buildBottomLinkBackward(Node *start, Node *end);
    // One straight link from `from` to `to` (to after from) whose centre is at zc at `from`
    // and rises, or falls, along the line; where it runs into the bottom beam of a wall on
    // the object, the panels on the object mesh it.
    void buildLink(Node *from, Node *to, double zc, bool rising);
    // The link panels: the plain link, the link merged with the top beam at A, at B or
    // along its whole length, and the link meeting the bottom beam at B or at A, where the
    // other column reaches the platform, or meeting both beams of the wall on the object
    // there.
    void meshLinkPanel(WallPanel &panel) const;
    void meshLinkPanelTopA(WallPanel &panel) const;
    void meshLinkPanelTopB(WallPanel &panel) const;
    void meshLinkPanelTopAB(WallPanel &panel) const;
    void meshLinkPanelLowB(WallPanel &panel) const;
    void meshLinkPanelLowA(WallPanel &panel) const;
    void meshLinkPanelLowATopA(WallPanel &panel) const;
    void meshLinkPanelLowBTopB(WallPanel &panel) const;

    // --- lattice (SupportLineLattice.cpp, SupportLineBands.cpp, SupportLinePosts.cpp) ----

    // The order in which a line's lattice is laid: its spans from junction to junction,
    // built alternately by buildSpanA and buildSpanB, and the end post after them (the end
    // junction, the line's last point, the end distance back to the nearest junction point,
    // and whether variant B serves). Empty for a line without lattice.
    struct LatticeSpan
    {
        Node *start, *end;
        bool spanA;
    };
    struct LatticePlan
    {
        Node *head = nullptr, *firstJunction = nullptr;
        std::vector<LatticeSpan> spans;
        Node *endJunction = nullptr, *last = nullptr;
        double endDistance = 0;
        bool endPostB = false;
    };
    // A line `length` long gets a whole number of spans: the working half diamond width.
    static double workingCellLength(double length, double halfBaseDiamondWidth);
    LatticePlan planLattice(Node *head, double length) const;

    // Step 4 of the build: every lattice line's posts and spans. A slope outside (0, 90)
    // degrees leaves every line without lattice; a lattice step that is not positive and
    // finite ends its line's lattice; each with a log line.
    void buildLattice();
    // The lattice between two junctions of one line (start before end): the first, third
    // ... span of a line, whose bottom link rises from start, and the others, whose bottom
    // link rises from end. False when a step of its loop is not positive and finite.
    bool buildSpanA(Node *start, Node *end);
    bool buildSpanB(Node *start, Node *end);

    // The working half diamond width of the line being built.
    void setCellLength(double value) { m_cellLength = value; }
    // One node band on one side of its junction, panel by panel: forward from the junction
    // `start` to the later node `to`, backward from `junction` to the earlier node `from`;
    // zc is the band's reference height at the junction. Nothing when the nodes are one.
    void buildNodeBandForward(Node *start, Node *to, double zc);
    void buildNodeBandBackward(Node *from, Node *junction, double zc);
    // Where even the first node band would start above the top beam: every segment from
    // `from` to `to` gets its beams, or one quad up to the raised tops where they meet.
    void fillLowSpan(Node *from, Node *to);
    // The solid posts outside the end junctions (the line's first point to its first
    // junction, the end junction to its last point, endDistance from the junction point
    // before it; A follows that junction's phase, B the next one's).
    void buildStartPost(Node *head, Node *firstJunction);
    void buildEndPostA(Node *end, Node *last, double endDistance);
    void buildEndPostB(Node *end, Node *last, double endDistance);

private:
    // --- lattice (SupportLineLattice.cpp) ------------------------------------------------
    // fillLowSpan after a bottom-link pass (forward: from its link end on; backward: up to
    // its link start), leaving out the beams the pass laid.
    void fillLowSpanAfterLink(Node *from, Node *to, bool forward);

    // --- base lines (SupportLineBaseLines.cpp) -----------------------------------------
    void addLine(const std::vector<Point2D> &polyline);
    bool isLongLine(std::size_t line) const;
    void computeLineHeights(Node *first);
    double topAt(const Node *node) const;
    double footAt(const Node *node, double top) const;
    void takeOverBackward(Node *node, double bottom, double distance) const;
    void takeOverForward(Node *node, double bottom, double distance) const;

    // --- resampling (SupportLineResample.cpp) ------------------------------------------
    void resampleLine(std::size_t line);
    // The cells of a line of this length: whole half widths, one more for a rest above a
    // half width, at least one; 0 when it would be more than MostCells.
    int cellCount(double length) const;

    // --- beams, teeth, cross lines, picking and export ---------------------------------
    void buildLatticeLineBeams(std::size_t line);
    bool buildTopBeam(Node *a, Node *b);
    void buildLineStepPlates(Node *first);
    void addStepPlate(Node *at, Node *welded, const Point2D &direction, double height);
    bool toothPeriodIsUsable(double period, const char *row) const;
    void splitBeamEdges(const std::vector<EdgeCorner> &corners);
    void splitTriangleEdge(std::size_t index, int slot, const SlaVertex *from, const std::vector<SlaVertex *> &inside,
                           const std::vector<std::pair<const SlaVertex *, const SlaVertex *>> &covered);
    void buildCrossLinesAlong(Node *first);
    void buildCrossLineAt(const Point2D &x, const Point2D &v, BaseLinePoint *point);
    bool crossLineValuesAreUsable() const;
    const CrossLinePlace *crossLinePlaceAt(const Point3d &picked, double tolerance) const;
    bool hitsBaseLine(const Point3d &picked) const;
    bool bodyIsLive() const;
    void changeEveryTriangle(void (*change)(SlaTriangle &));

    // --- link passes (SupportLineLinks.cpp) -------------------------------------------
    void meshBottomLinkPanel(WallPanel &panel, const Node *nodeA, const Node *nodeB, bool forward) const;
    void meshObjectPanel(WallPanel &panel) const;
    void meshLinkStep(WallPanel &panel, const Node *nodeA, const Node *nodeB) const;

    WallGround *m_surface = nullptr;
    SurfaceOutline *m_outline = nullptr;
    int m_role = 0;
    bool m_edited = false;
    bool m_crossLinesEnabled = true;
    double m_thickness = 0.5;
    double m_xyOffset = 0.5;
    double m_diamondHeight = 1.0;
    double m_slopeAngle = 45;
    double m_linkWidth = 1.0;
    double m_beamWidth = 1.0;
    double m_cellLength = 3.0;
    double m_halfBaseDiamondWidth = 3.0;
    double m_minCrossLineWidth = 0.5;
    double m_maxCrossLineWidth = 10.0;
    double m_crossLineInterval = 5.0;
    double m_teethTipInside = 0.05;
    double m_teethHeight = 2.0;
    double m_teethTipWidth = 0.15;
    double m_teethBaseWidth = 0.8;
    double m_teethInterval = 3.5;
    double m_baseHeight = 2.95;
    std::vector<Node *> m_baseLines; // first node of each line; nodes and points owned
    std::vector<double> m_lineLengths;
    std::vector<SlaTriangle *> m_triangles;
    std::vector<std::unique_ptr<std::vector<SlaTriangle *>>> m_crossLineGroups; // entries may be null
    std::vector<SlaTriangle *> m_stepPlates;
    std::vector<std::unique_ptr<StepRecord>> m_stepRecords;
    std::vector<Point2D> m_sourcePolyline;
    std::vector<CrossLinePlace> m_crossLinePlaces;
};

} // namespace SupportGen
