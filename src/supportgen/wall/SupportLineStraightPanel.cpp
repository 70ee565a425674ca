#include "SupportLine.h"

#include "OwnedRecords.h"
#include "SlaTriangle.h"
#include "VLOG.h"
#include "WallGround.h"
#include "WallPanel.h"

#include <cmath>

// A straight panel is a flat piece of wall between two points with its own teeth into the
// surface and, where it stands on the object, its own feet in it. Its size picks its form:
// a tiny one is a quad, a short one a single tooth across the whole panel (the face tables
// S6 to S8, or a fanned polygon when it is low), a long one a row of teeth spread evenly
// from end to end over a body. All its triangles go into one column, so their vertices lie
// off the column and the export moves them along the panel's normal; they form one group,
// marked, deleted and exported as one piece.

namespace SupportGen {

namespace {

using namespace FaceFlag;

// An end whose surface height is within this of -1 found no surface.
constexpr double NoSurfaceAnswer = 1e-6;
// A top height this far above -baseHeight still lies under the surface.
constexpr double UnderSurface = 1e-5;
// Panels shorter than the tip width, or than the base width, plus this are tiny or short.
constexpr double SizeMargin = 0.001;
// A foot this close under its end's beam top leaves the body no height (short panels).
constexpr double FootAtTop = 1e-5;
// Where the centre of the long platform body's fan moves on, along the panel from B.
constexpr double BodyFanCentre = 0.52;
// A long panel with more teeth than this is refused: its teeth interval is too small to be
// meant.
constexpr int MostPanelTeeth = 100000;

using FaceRows::face;

// The short panel's templates, every slot in the panel's one column.
constexpr FaceTemplate S6 = FaceRows::row("AAAAAA", {face(0, 1, 2, E0 | E1 | DrawOutline), face(0, 2, 3, E1),
                                                      face(3, 4, 5, E0 | E1), face(0, 3, 5, E2)});
constexpr FaceTemplate S7 =
    FaceRows::row("AAAAAAA", {face(0, 1, 2, E0 | E1 | DrawOutline), face(0, 2, 3, E1), face(0, 3, 4, E1),
                              face(0, 4, 6, E2), face(4, 5, 6, E0 | E1)});
constexpr FaceTemplate S8 =
    FaceRows::row("AAAAAAAA", {face(0, 1, 2, E0 | E1 | DrawOutline), face(0, 2, 3, E1 | DrawOutline),
                               face(0, 3, 4, E1), face(0, 4, 7, E2), face(7, 4, 5, E1), face(7, 5, 6, E1 | E2)});

Point3d at(const Point2D &xy, double z)
{
    return {xy.x, xy.y, z};
}

// One panel being built: its ends, its direction from B towards A, the heights found at
// its ends, and the emitter writing into its group.
class StraightPanel
{
public:
    StraightPanel(const SupportLine &wall, const WallGround &ground, const Point2D &u, const Point2D &a,
                  const Point2D &b, BaseLinePoint *point, SupportLine::TriangleGroup &group)
        : m_wall(wall), m_ground(ground), m_u(u), m_a(a), m_b(b), m_group(group), m_emit(group, point, point)
    {
        // Both run bytes: every column edge of the panel is part of its outline.
        m_emit.setRunBytes(true, true);
    }

    // What the panel leaves in the wall's groups.
    enum class Outcome { Group, NullEntry, Nothing };

    // False when an end is not under the surface: nothing is built.
    bool findEndHeights();
    Outcome build();

private:
    double surfaceAt(const Point2D &xy) const { return m_ground.surfaceHeightAt(at(xy, 0)); }
    double objectBelow(const Point2D &xy, double reference, double offset) const
    {
        return m_ground.objectHeightBelow(at(xy, 0), reference, offset);
    }
    double beamTopOf(double t) const;
    double surfaceOrLowestAt(const Point2D &xy) const;
    double beamTopAt(const Point2D &xy) const { return beamTopOf(surfaceOrLowestAt(xy)); }
    double tipAt(const Point2D &xy) const
    {
        return surfaceOrLowestAt(xy) + m_wall.beamWidth() + m_wall.teethHeight();
    }
    Point2D along(const Point2D &from, double distance) const { return from + m_u * distance; }
    void emitFace(const Point3d &p, const Point3d &q, const Point3d &r, std::uint16_t flags);

    Outcome buildTiny();
    Outcome buildShort();
    void buildLowShort();
    Outcome buildShortOnObject(double topA, double topB, const Point3d &t1, const Point3d &t2);
    Outcome buildLong();
    void buildSingleTooth();
    void buildSingleToothOnObject(Point3d (&p)[6]);
    void buildRowOnPlatform(int teeth);
    void buildRowOnObject(int teeth);
    double footUnder(const Point2D &xy, double beamTop) const;

    const SupportLine &m_wall;
    const WallGround &m_ground;
    Point2D m_u, m_a, m_b;
    SupportLine::TriangleGroup &m_group;
    WallPanel m_emit;
    double m_length = 0;
    double m_zA = 0, m_zB = 0; // surface less the base height
    double m_fA = 0, m_fB = 0; // object below, negative for the platform
};

bool StraightPanel::findEndHeights()
{
    m_zA = surfaceAt(m_a);
    m_zB = surfaceAt(m_b);
    const double under = UnderSurface - m_wall.baseHeight();
    for (double z : {m_zA, m_zB})
        if (std::fabs(z + 1) <= NoSurfaceAnswer || z < under || std::isnan(z))
            return false;
    m_fA = objectBelow(m_a, m_zA, -1);
    m_fB = objectBelow(m_b, m_zB, -1);
    m_length = std::hypot(m_a.x - m_b.x, m_a.y - m_b.y);
    return true;
}

StraightPanel::Outcome StraightPanel::build()
{
    if (m_length < m_wall.teethTipWidth() + SizeMargin)
        return buildTiny();
    if (m_length < m_wall.teethBaseWidth() + SizeMargin)
        return buildShort();
    return buildLong();
}

double StraightPanel::beamTopOf(double t) const
{
    const double b = m_wall.beamWidth();
    return t < 0 ? (t + b + m_wall.teethHeight()) / 2 : t + b;
}

// The surface less the base height over a point; where there is no surface, the
// surface's lowest corner less it.
double StraightPanel::surfaceOrLowestAt(const Point2D &xy) const
{
    const double t = surfaceAt(xy);
    return t < -m_wall.baseHeight() ? m_ground.boundsMin().z - m_wall.baseHeight() : t;
}

void StraightPanel::emitFace(const Point3d &p, const Point3d &q, const Point3d &r, std::uint16_t flags)
{
    using C = PanelColumn;
    m_emit.emitTriangle({p, q, r}, {C::A, C::A, C::A}, flags);
}

StraightPanel::Outcome StraightPanel::buildTiny()
{
    const double inside = m_wall.teethTipInside();
    const double toTip = m_wall.teethHeight() + m_wall.beamWidth();
    const Point3d footA = at(m_a, m_fA > 0 ? m_fA - inside : 0), footB = at(m_b, m_fB > 0 ? m_fB - inside : 0);
    const Point3d topA = at(m_a, m_zA + toTip), topB = at(m_b, m_zB + toTip);
    emitFace(footA, footB, topB, E0 | E1 | DrawOutline);
    const std::size_t before = m_group.size();
    emitFace(footA, topB, topA, E1 | E2);
    if (m_group.size() > before)
        return Outcome::Group;
    deleteRecords(m_group);
    return Outcome::Nothing;
}

StraightPanel::Outcome StraightPanel::buildShort()
{
    const Point2D mid = (m_a + m_b) * 0.5;
    const double halfTip = m_wall.teethTipWidth() / 2;
    const Point2D t1 = along(mid, -halfTip), t2 = along(mid, halfTip);
    const double b = m_wall.beamWidth(), th = m_wall.teethHeight();
    if (m_zA + b - m_fA < th || m_zB + b - m_fB < th) {
        buildLowShort();
        return Outcome::Group;
    }
    const double topA = beamTopOf(m_zA), topB = beamTopOf(m_zB);
    const double tipZ = (m_zA + m_zB) / 2 + th + b;
    const Point3d tip1 = at(t1, tipZ), tip2 = at(t2, tipZ);
    if (m_fA <= 0 && m_fB <= 0) {
        m_emit.emitRow(S6, {at(m_a, 0), at(m_b, 0), at(m_b, topB), tip1, tip2, at(m_a, topA)});
        return Outcome::Group;
    }
    return buildShortOnObject(topA, topB, tip1, tip2);
}

// The ends from their feet to the surface plus the tip depth: a hexagon whose upper side is
// the tip, fanned from the middle of end A, its corners in the order that winds it as the
// other forms.
void StraightPanel::buildLowShort()
{
    const double inside = m_wall.teethTipInside();
    const double footA = std::max(m_fA - inside, 0.0), footB = std::max(m_fB - inside, 0.0);
    const double topA = m_zA + inside + m_wall.baseHeight(), topB = m_zB + inside + m_wall.baseHeight();
    const Point2D mid = (m_a + m_b) * 0.5;
    const double halfTip = m_wall.teethTipWidth() / 2;
    const Point2D t1 = along(mid, -halfTip), t2 = along(mid, halfTip);
    PanelPolygon hexagon;
    hexagon.add(at(m_a, (footA + topA) / 2), PanelColumn::A);
    hexagon.add(at(t2, footA), PanelColumn::A, PanelPolygon::DrawOutline);
    hexagon.add(at(t1, footB), PanelColumn::A);
    hexagon.add(at(m_b, (footB + topB) / 2), PanelColumn::A);
    hexagon.add(at(t1, topB), PanelColumn::A);
    hexagon.add(at(t2, topA), PanelColumn::A);
    m_emit.emitPolygon(hexagon, 0);
}

// A foot on the object rises a tooth's height above it; where that meets the beam top the
// foot takes a third of the gap between object and beam top instead.
double StraightPanel::footUnder(const Point2D &xy, double beamTop) const
{
    const double object = objectBelow(xy, beamTop, 0);
    if (object < 0)
        return 0;
    const double foot = object + m_wall.teethHeight();
    return foot > beamTop - m_wall.beamWidth() / 5 ? object + (beamTop - object) / 3 : foot;
}

StraightPanel::Outcome StraightPanel::buildShortOnObject(double topA, double topB, const Point3d &tip1, const Point3d &tip2)
{
    const double th = m_wall.teethHeight(), inside = m_wall.teethTipInside();
    const auto footOf = [&](double f, double top) {
        if (f <= 0)
            return 0.0;
        return f + th > top - FootAtTop ? f + (top - f) / 3 : f + th;
    };
    double footA = footOf(m_fA, topA), footB = footOf(m_fB, topB);
    const Point2D t1{tip1.x, tip1.y}, t2{tip2.x, tip2.y};
    const double belowT2 = objectBelow(t2, topA, 0), belowT1 = objectBelow(t1, topB, 0);
    const Point3d beamA = at(m_a, topA), beamB = at(m_b, topB);
    if (belowT2 >= 0 && belowT1 >= 0) {
        m_emit.emitRow(S8, {at(m_a, footA), at(t2, belowT2 - inside), at(t1, belowT1 - inside), at(m_b, footB), beamB, tip1,
                     tip2, beamA});
        return Outcome::Group;
    }
    if (belowT2 >= 0 || (belowT1 < 0 && m_fA > 0)) {
        const double corner = belowT2 >= 0 ? belowT2 - inside : footA;
        footA = corner;
        m_emit.emitRow(S7, {at(m_a, footA), at(t2, corner), at(m_b, footB), beamB, tip1, tip2, beamA});
        return Outcome::Group;
    }
    if (belowT1 >= 0) {
        footB = belowT1 - inside;
        m_emit.emitRow(S7, {at(m_a, footA), at(t1, footB), at(m_b, footB), beamB, tip1, tip2, beamA});
        return Outcome::Group;
    }
    return Outcome::NullEntry;
}

StraightPanel::Outcome StraightPanel::buildLong()
{
    const double interval = m_wall.teethInterval(), base = m_wall.teethBaseWidth();
    const double whole = std::floor(m_length / interval);
    if (!std::isfinite(interval) || interval <= 0 || !(whole < MostPanelTeeth)) {
        VLOG_AT(VLOG::Warn) << "Wall support: teeth interval " << interval
                            << " gives no usable tooth row; a straight panel is left out";
        return Outcome::Nothing;
    }
    int teeth = int(whole);
    if (m_length - whole * interval > base)
        ++teeth;
    if (teeth <= 1)
        buildSingleTooth();
    else if (m_fA <= 0 && m_fB <= 0)
        buildRowOnPlatform(teeth);
    else
        buildRowOnObject(teeth);
    return Outcome::Group;
}

void StraightPanel::buildSingleTooth()
{
    const double bw = m_wall.teethBaseWidth(), tw = m_wall.teethTipWidth();
    const double h = m_wall.baseHeight();
    const double half = (m_length - bw) / 2, g = (bw - tw) / 2;
    const Point2D x1 = along(m_b, half), x2 = along(x1, g), x3 = along(x2, tw), x4 = along(x3, g);
    const double top0 = beamTopOf(m_zB);
    const auto beamTop = [&](const Point2D &xy) {
        const double t = surfaceAt(xy);
        return t < -h ? top0 : beamTopOf(t);
    };
    const auto tipTop = [&](const Point2D &xy) {
        const double t = surfaceAt(xy);
        return t < -h ? top0 + m_wall.teethHeight() : t + h;
    };
    Point3d p[6] = {at(m_b, top0), at(x1, beamTop(x1)), at(x2, tipTop(x2)),
                    at(x3, tipTop(x3)), at(x4, beamTop(x4)), at(m_a, beamTopOf(m_zA))};
    if (m_fA > 0 || m_fB > 0) {
        buildSingleToothOnObject(p);
        return;
    }
    const Point3d a0 = at(m_a, 0), b0 = at(m_b, 0);
    emitFace(a0, p[4], p[5], E1 | E2);
    emitFace(a0, p[1], p[4], 0);
    emitFace(a0, b0, p[1], E0 | DrawOutline);
    emitFace(b0, p[0], p[1], E0 | E1);
    emitFace(p[1], p[2], p[3], E0 | E1);
    emitFace(p[1], p[3], p[4], E1);
}

void StraightPanel::buildSingleToothOnObject(Point3d (&p)[6])
{
    const double th = m_wall.teethHeight(), h = m_wall.baseHeight(), b = m_wall.beamWidth();
    const double inside = m_wall.teethTipInside();
    // An end's foot a tooth's height above the object; near its beam top both move apart
    // by thirds of what the tooth beside it spans.
    const auto footOf = [&](double f, double z, Point3d &top, const Point3d &tip, const Point3d &next) {
        if (f <= 0)
            return 0.0;
        double foot = f + th;
        if (foot > top.z - b / 5) {
            const double k = (tip.z - next.z + top.z - f) / 3;
            top.z = z + h - k;
            foot = f + k;
        }
        return foot;
    };
    const double footA = footOf(m_fA, m_zA, p[5], p[3], p[4]);
    const double footB = footOf(m_fB, m_zB, p[0], p[2], p[1]);
    const Point2D x2{p[2].x, p[2].y}, x3{p[3].x, p[3].y};
    const double below3 = objectBelow(x3, p[3].z - h, -1), below2 = objectBelow(x2, p[2].z - h, -1);
    if (below3 < 0 || below2 < 0)
        return;
    const auto baseBelow = [&](const Point3d &above) {
        const double e = objectBelow({above.x, above.y}, above.z - h, -1);
        if (e < 0)
            return 0.0;
        return e + th + b / 5 > above.z ? (e + above.z) / 2 : e + th;
    };
    const Point3d bt1 = at({p[1].x, p[1].y}, baseBelow(p[1])), bt4 = at({p[4].x, p[4].y}, baseBelow(p[4]));
    const Point3d bt2 = at(x2, below2 - inside), bt3 = at(x3, below3 - inside);
    const Point3d a0 = at(m_a, footA), b0 = at(m_b, footB);
    emitFace(p[1], p[2], p[3], E0 | E1);
    emitFace(p[1], p[3], p[4], E1);
    emitFace(bt4, bt3, bt2, E0 | E1 | DrawOutline);
    emitFace(bt4, bt2, bt1, E1 | DrawOutline);
    emitFace(a0, p[4], p[5], E1 | E2);
    emitFace(a0, bt4, p[4], E0 | DrawOutline);
    emitFace(bt4, bt1, p[4], 0);
    emitFace(bt1, p[1], p[4], 0);
    emitFace(bt1, b0, p[1], E0 | DrawOutline);
    emitFace(b0, p[0], p[1], E0 | E1);
}

// Teeth spread from B to A over a body standing on the platform, fanned from B's foot, then
// from a point a little past the middle, then from A's foot.
void StraightPanel::buildRowOnPlatform(int teeth)
{
    const double bw = m_wall.teethBaseWidth(), tw = m_wall.teethTipWidth();
    const double gap = (m_length - teeth * bw) / (teeth - 1), g = (bw - tw) / 2;
    std::vector<Point3d> q;
    for (int k = 0; k < teeth; ++k) {
        const Point2D s = along(m_b, k * (bw + gap)), e = along(s, bw);
        const Point2D tipStart = along(s, g), tipEnd = along(s, g + tw);
        const Point3d ps = at(s, beamTopAt(s)), pe = at(e, beamTopAt(e)), tip = at(tipEnd, tipAt(tipEnd));
        emitFace(ps, at(tipStart, tipAt(tipStart)), tip, E0 | E1);
        emitFace(ps, tip, pe, E1);
        q.push_back(ps);
        q.push_back(pe);
    }
    const Point3d b0 = at(m_b, 0), a0 = at(m_a, 0), m = at(along(m_b, BodyFanCentre * m_length), 0);
    emitFace(b0, q[0], q[1], E0);
    if (teeth == 2) {
        emitFace(b0, q[1], q[2], E1);
        emitFace(a0, b0, q[2], E0 | DrawOutline);
        emitFace(a0, q[2], q[3], E2);
        return;
    }
    const int q1 = teeth / 2, q3 = 3 * q1, lastCorner = 2 * teeth - 1;
    Point3d apex = b0;
    for (int i = 2; i <= lastCorner; ++i) {
        // Even corners close a gap between two teeth; the last triangle closes end A.
        const std::uint16_t flags = std::uint16_t((i % 2 == 0 ? E1 : 0) | (i == lastCorner ? E2 : 0));
        emitFace(apex, q[i - 1], q[i], flags);
        if (i == q1 || i == q3) {
            const Point3d next = i == q1 ? m : a0;
            emitFace(apex, q[i], next, E2 | DrawOutline);
            apex = next;
        }
    }
}

// Teeth spread from A to B over a body on the object below some of them: the panel is a
// strip of columns from A to B (each tooth's base start, tip corners and base end), each
// with its bottom and top, joined by quads. Bottoms under the tip corners reach into the
// object where it lies below them, which makes the bottom teeth.
void StraightPanel::buildRowOnObject(int teeth)
{
    const double bw = m_wall.teethBaseWidth(), tw = m_wall.teethTipWidth();
    const double gap = (m_length - teeth * bw) / (teeth - 1), g = (bw - tw) / 2;
    struct Column
    {
        Point3d bottom, top;
    };
    std::vector<Column> columns;
    const auto addColumn = [&](const Point2D &xy, bool tip) {
        const double beamTop = beamTopAt(xy);
        if (!tip) {
            columns.push_back({at(xy, footUnder(xy, beamTop)), at(xy, beamTop)});
            return;
        }
        const double object = objectBelow(xy, beamTop, 0);
        columns.push_back({at(xy, object < 0 ? 0 : object - m_wall.teethTipInside()), at(xy, tipAt(xy))});
    };
    for (int k = 0; k < teeth; ++k) {
        const Point2D s = along(m_a, -k * (bw + gap));
        addColumn(s, false);
        addColumn(along(s, -g), true);
        addColumn(along(s, -(g + tw)), true);
        addColumn(along(s, -bw), false);
    }
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        const Column &c = columns[i], &d = columns[i + 1];
        emitFace(c.bottom, d.bottom, d.top, E0 | DrawOutline | (i + 2 == columns.size() ? E1 : 0));
        emitFace(c.bottom, d.top, c.top, E1 | (i == 0 ? E2 : 0));
    }
}

} // namespace

int SupportLine::buildStraightPanel(const Point2D &u, const Point2D &a, const Point2D &b, BaseLinePoint *point)
{
    if (!m_surface)
        return 0;
    auto group = std::make_unique<TriangleGroup>();
    StraightPanel panel(*this, *m_surface, u, a, b, point, *group);
    if (!panel.findEndHeights())
        return 0;
    switch (panel.build()) {
    case StraightPanel::Outcome::Group:
        m_crossLineGroups.push_back(std::move(group));
        break;
    case StraightPanel::Outcome::NullEntry:
        m_crossLineGroups.push_back(nullptr);
        break;
    case StraightPanel::Outcome::Nothing:
        break;
    }
    return 0;
}

} // namespace SupportGen
