#pragma once

#include "Point3d.h"
#include "WallFaceTable.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace SupportGen {

class BaseLinePoint;
class SlaTriangle;

// Which of a panel's two columns a point is welded into: A, the earlier point along the
// base line, or B, the later one.
enum class PanelColumn : std::uint8_t { A, B };

// The heights of one column of a panel: t the bottom of the top beam, u and l the upper and
// lower edge of the link or band crossing the panel, b the top of the bottom beam (the
// column's bottomZ; negative where it reaches the platform).
struct ColumnHeights
{
    double t = 0, u = 0, l = 0, b = 0;
};

// A closed boundary of at most MostPolygonCorners corners for WallPanel::emitPolygon. Each
// corner names its column and the rule for the edge that leaves it towards the next one.
class PanelPolygon
{
public:
    static constexpr int MostPolygonCorners = 16;
    // The leaving edge is an outline edge even along a column (a notch between links).
    static constexpr std::uint8_t AlwaysOutline = 1;
    // The triangle carrying the leaving edge asks the 3D view to draw its outline.
    static constexpr std::uint8_t DrawOutline = 2;

    struct Corner
    {
        Point3d point;
        PanelColumn column;
        std::uint8_t edge;
    };

    // Corners beyond the capacity are refused with a log line; the polygon then emits
    // nothing.
    void add(const Point3d &point, PanelColumn column, std::uint8_t edge = 0);
    int size() const { return m_count; }
    bool overflowed() const { return m_overflowed; }
    const Corner &operator[](int i) const { return m_corners[i]; }

private:
    Corner m_corners[MostPolygonCorners];
    int m_count = 0;
    bool m_overflowed = false;
};

// One panel of a wall: the strip of sheet between two consecutive base-line points, the
// columns A and B whose vertices the panel's points are welded into. The context holds what
// the emitters read: the two run bytes, set when the panel opens or closes a run of panels
// standing on the platform (the column edges at such an end are outline edges of the
// sheet), the heights of both columns, and the list the triangles go to. It makes the
// panel's points, marks which beams the panel already covers, and emits triangles through
// the face table, as single triangles or as fanned polygons.
class WallPanel
{
public:
    WallPanel(std::vector<SlaTriangle *> &out, BaseLinePoint *a, BaseLinePoint *b);

    BaseLinePoint *columnA() const { return m_a; }
    BaseLinePoint *columnB() const { return m_b; }
    BaseLinePoint *column(PanelColumn c) const { return c == PanelColumn::A ? m_a : m_b; }

    bool opensRun() const { return m_opensRun; }
    bool closesRun() const { return m_closesRun; }
    void setRunBytes(bool opens, bool closes);

    // The same panel seen from its other side: B becomes A, heights and run bytes change
    // places, and every triangle it emits is turned over, so that the sheet keeps one
    // winding. A pass walking the line backwards meshes with it what the forward pass
    // meshes, mirrored. Its beam marks would land on the wrong sides: mark on this panel.
    WallPanel turnedOver() const;

    ColumnHeights atA, atB;

    // --- points ----------------------------------------------------------------------

    // The point at A's, B's or their midpoint's XY at height z.
    Point3d A(double z) const;
    Point3d B(double z) const;
    Point3d M(double z) const;
    // Where the line from A at height zA to B at height zB reaches height z; at the
    // midpoint when the line is level.
    Point3d onLine(double zA, double zB, double z) const;
    // onLine over the top beam's bottom (t), the link's upper (u) and lower (l) edge.
    Point3d It(double z) const { return onLine(atA.t, atB.t, z); }
    Point3d Iu(double z) const { return onLine(atA.u, atB.u, z); }
    Point3d Il(double z) const { return onLine(atA.l, atB.l, z); }
    // Where the line A(firstA)-B(firstB) crosses the line A(secondA)-B(secondB) between
    // the columns. When they do not cross there (parallel, or apart at both ends, as
    // rounding can leave lines that touch) the point is the midpoint at the mean height of
    // the two lines there, never the frame's origin.
    Point3d crossing(double firstA, double firstB, double secondA, double secondB) const;
    // The link's upper and lower edge crossing the top beam's bottom.
    Point3d Xut() const { return crossing(atA.u, atB.u, atA.t, atB.t); }
    Point3d Xlt() const { return crossing(atA.l, atB.l, atA.t, atB.t); }

    // --- beam marks ------------------------------------------------------------------

    // The panel's own faces include the top beam (bit 5 on A, bit 4 on B) or the bottom
    // beam (bit 7 on A, bit 6 on B) of the span; the beam pass then leaves it out.
    void markTopCovered();
    void markBottomCovered();
    // Clears all four marks again, for a panel that ends up emitting nothing.
    void clearCoveredMarks();

    // --- emission --------------------------------------------------------------------

    // Face template `number` (1 to 31) over its points in slot order.
    template <int number>
    void emitFaces(std::initializer_list<Point3d> points)
    {
        static_assert(number >= 1 && number <= FaceTemplateCount, "no such face template");
        emitTemplate(faceTemplate(number), points.begin(), points.size());
    }
    // A row of a panel's own table (WallPanelRows.h) over its points in slot order.
    void emitRow(const FaceTemplate &row, std::initializer_list<Point3d> points)
    {
        emitTemplate(row, points.begin(), points.size());
    }
    // The interpreter of the face table: each triangle of the row is welded from its slots'
    // points into their columns; a degenerate one is skipped; the others get the row's
    // outline flags under the run bytes and are appended in row order. A point list whose
    // length is not the row's slot count is refused with a log line and emits nothing.
    void emitTemplate(const FaceTemplate &row, const Point3d *points, std::size_t count);
    // One triangle with flags as a face table writes them; false when it is degenerate.
    bool emitTriangle(const Point3d (&points)[3], const PanelColumn (&columns)[3], std::uint16_t flags);
    // The polygon fanned from the corner `apex`: every boundary edge is an outline edge,
    // except that an edge along one column's vertical is one only when that column's run
    // byte is set (A: opens, B: closes) unless its corner says AlwaysOutline; inner
    // diagonals carry no flag. The polygon must be star-shaped seen from the apex. When
    // coincident corners collapse the first or last fan triangle, its outline flag moves to
    // the neighbouring triangle that now carries that edge.
    void emitPolygon(const PanelPolygon &polygon, int apex);

private:
    bool emitWelded(const Point3d *const (&points)[3], BaseLinePoint *const (&columns)[3], std::uint16_t flags);
    bool liesOnColumn(const Point3d &p, PanelColumn c) const;
    std::uint16_t boundaryFlag(const PanelPolygon &polygon, int from, int to, int slot) const;

    std::vector<SlaTriangle *> &m_out;
    BaseLinePoint *m_a;
    BaseLinePoint *m_b;
    bool m_opensRun = false;
    bool m_closesRun = false;
    bool m_turnedOver = false;
};

} // namespace SupportGen
