#include "SupportLine.h"

#include "BaseLineNodes.h"
#include "BaseLinePoint.h"
#include "SlaTriangle.h"
#include "WallPanel.h"

// The beams close the strips above and below the lattice: the top beam carries the top
// teeth, the bottom beam (where the wall stands on the object) the bottom teeth. Where
// the body has no height of its own (its foot above or just under its top) the beam ends
// are pulled apart by thirds of the gap, so that beam and teeth keep a height and the
// bottom beam is left out. The step plates close the step where a line passes between the
// platform and the object; their records place the octagonal posts of the export.

namespace SupportGen {

namespace {

// A top height this far above -baseHeight still lies under the surface.
constexpr double UnderSurface = 1e-5;
// A body shorter than this between beam and foot has no height of its own there.
constexpr double NoBodyHeight = 0.001;

// The lower and upper corner of the top beam at one end of a pair.
struct BeamEnd
{
    double lower, upper;
};

} // namespace

bool SupportLine::isLatticeLine(std::size_t line) const
{
    if (!isLongLine(line))
        return false;
    int points = 0;
    for (const Node *node = m_baseLines[line]; node && points < 4; node = node->next())
        ++points;
    return points >= 4;
}

int SupportLine::buildBeams()
{
    for (std::size_t line = 0; line < m_baseLines.size(); ++line) {
        Node *first = m_baseLines[line];
        if (!first->next())
            continue;
        if (isLatticeLine(line)) {
            buildLatticeLineBeams(line);
            continue;
        }
        Node *last = first;
        while (last->next())
            last = last->next();
        const Point2D u = BaseLineNodes::directionXY(last, first);
        buildStraightPanel(u, *first->item()->position(), *last->item()->position(), first->item());
        first->item()->setOffsetPosition({-u.y, u.x});
    }
    return 0;
}

void SupportLine::buildLatticeLineBeams(std::size_t line)
{
    if (const int cells = cellCount(m_lineLengths[line]))
        m_cellLength = m_lineLengths[line] / cells;
    bool opensRun = true, closesRun = false;
    Node *a = m_baseLines[line]->next();
    for (Node *b = a->next(); b; a = b, b = b->next()) {
        BaseLinePoint *pa = a->item(), *pb = b->item();
        const bool plain = buildTopBeam(a, b);
        if (plain && pa->bottomZ() > 0 && pb->bottomZ() > 0 && !pa->flag7() && !pb->flag6()) {
            WallPanel panel(m_triangles, pa, pb);
            panel.setRunBytes(opensRun, closesRun);
            const double fa = pa->bottomZ(), fb = pb->bottomZ();
            panel.emitFaces<25>({panel.A(fa - m_beamWidth), panel.B(fb - m_beamWidth), panel.B(fb), panel.A(fa)});
        }
        if (pb->flag0() || !b->next())
            break;
        if (b->next()->item()->flag0())
            closesRun = true;
        else
            opensRun = closesRun = false;
    }
}

// The top beam of the pair (a, b); false when the pair is not plain (the body has no
// height at one of its ends), and the pair then gets no bottom beam.
bool SupportLine::buildTopBeam(Node *a, Node *b)
{
    BaseLinePoint *pa = a->item(), *pb = b->item();
    const double underSurface = UnderSurface - m_baseHeight;
    if (pa->flag5() || (pa->topZ() < underSurface && pb->topZ() < underSurface))
        return true;
    bool plain = true;
    const auto endOf = [&](const BaseLinePoint *p) {
        const double t = p->topZ(), f = p->bottomZ();
        BeamEnd end{t, t + m_beamWidth};
        if (f > 0 && f > t) {
            plain = false;
            end.lower = f - m_beamWidth;
            if (t - f + m_beamWidth < NoBodyHeight) {
                const double k = (t - f + 2 * m_baseHeight) / 3;
                end = {f - m_baseHeight + k, t + m_baseHeight - k};
            }
        } else if (t < 0) {
            end = {0, (t + m_baseHeight) / 2};
        }
        return end;
    };
    BeamEnd atA = endOf(pa), atB = endOf(pb);
    const auto low = [&](const BaseLinePoint *p) { return p->topZ() < m_beamWidth && p->bottomZ() < 0; };
    if (low(pa) && low(pb))
        atA.lower = atB.lower = 0;
    WallPanel panel(m_triangles, pa, pb);
    using C = PanelColumn;
    panel.emitTriangle({panel.A(atA.lower), panel.B(atB.lower), panel.A(atA.upper)}, {C::A, C::B, C::A}, FaceFlag::E0);
    panel.emitTriangle({panel.A(atA.upper), panel.B(atB.lower), panel.B(atB.upper)}, {C::A, C::B, C::B}, FaceFlag::E2);
    return plain;
}

int SupportLine::buildStepPlates()
{
    for (std::size_t line = 0; line < m_baseLines.size(); ++line)
        if (isLatticeLine(line))
            buildLineStepPlates(m_baseLines[line]);
    return 0;
}

void SupportLine::buildLineStepPlates(Node *first)
{
    const auto foot = [this](const Node *n) {
        const BaseLinePoint *p = n->item();
        return p->topZ() < p->bottomZ() ? p->topZ() + m_beamWidth / 2 : p->bottomZ();
    };
    for (Node *p = first->next(); p && p->next(); p = p->next()) {
        Node *c = p->next();
        const double fp = foot(p), fc = foot(c);
        if (fp < 0 && fc > 0) {
            addStepPlate(p, p, BaseLineNodes::directionXY(p, c), fc);
        } else if (fp > 0 && fc < 0) {
            if (!c->next())
                return;
            addStepPlate(c, p, BaseLineNodes::directionXY(c, c->next()), fp);
        }
    }
}

// The record of the step at `at` and its plate, `thickness` wide along the line from the
// platform to `height`, welded into `welded`'s point.
void SupportLine::addStepPlate(Node *at, Node *welded, const Point2D &direction, double height)
{
    const Point2D &xy = *at->item()->position();
    m_stepRecords.push_back(std::make_unique<StepRecord>(StepRecord{xy.x, xy.y, direction.x, direction.y, 0, height}));
    const Point2D half = direction * (m_thickness / 2);
    const Point3d q0{xy.x - half.x, xy.y - half.y, 0}, q1{xy.x + half.x, xy.y + half.y, 0};
    const Point3d q2{q1.x, q1.y, height}, q3{q0.x, q0.y, height};
    if (SlaTriangle *t = weldColumnTriangle(q0, q1, q3, welded->item()))
        m_stepPlates.push_back(t);
    if (SlaTriangle *t = weldColumnTriangle(q1, q2, q3, welded->item()))
        m_stepPlates.push_back(t);
}

} // namespace SupportGen
