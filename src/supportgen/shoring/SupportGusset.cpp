/*
 * Holds the gusset support's parameters and works on the plates already built. Setters only store
 * values, which take effect on the plates at the next build. Picking finds a gusset by its stored
 * point and direction, marking flags its triangles, and deleting turns marks into deleted flags.
 * The first triangle speaks for its whole group, so marks and deletions are applied to a group as
 * a whole.
 */
#include "SupportGusset.h"

#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportParameter.h"

#include <algorithm>
#include <cmath>

namespace SupportGen {

namespace {

// The free edge's slope stays within these, in degrees.
constexpr double LeastAngle = 10;
// The wall row grows with the tangent of the angle, which has no bound towards 90 degrees; at 80
// it is about 5.67 times the top row.
constexpr double MostAngle = 80;
// A vertex this low stands on the platform.
constexpr double PlatformLevel = 0.001;

double recordDefault(Parameter p)
{
    return parameterInfo(p).defaultValue;
}

// Gives the setters their fixed answer of 0, which says nothing about whether build will accept
// the value.
int store(double &field, double value)
{
    field = value;
    return 0;
}

// Visits deleted gussets too, so a mark alone does not show that a gusset is still there.
template <typename Change>
void changeEveryTriangle(std::vector<SupportGusset::Gusset> &gussets, Change change)
{
    for (SupportGusset::Gusset &gusset : gussets)
        for (SlaTriangle *triangle : gusset.triangles)
            change(*triangle);
}

} // namespace

bool SupportGusset::Gusset::isLive() const
{
    // The empty test comes first because front() on an empty group is undefined.
    return !triangles.empty() && !triangles.front()->isDeleted();
}

SupportGusset::SupportGusset()
    : m_thickness(recordDefault(Parameter::VolumeThickness)), m_xyOffset(recordDefault(Parameter::XYOffset)),
      m_teethTipInside(recordDefault(Parameter::ShoringSetTeethTipInside)),
      m_teethHeight(recordDefault(Parameter::ShoringSetTeethHeight)),
      m_teethTipWidth(recordDefault(Parameter::ShoringSetTeethTipWidth)),
      m_teethBaseWidth(recordDefault(Parameter::ShoringSetTeethBaseWidth)),
      m_teethInterval(recordDefault(Parameter::ShoringSetTeethInterval)),
      m_maxLength(recordDefault(Parameter::MaxGussetLength)), m_minLength(recordDefault(Parameter::MinGussetLength)),
      m_notch(recordDefault(Parameter::GussetNotch)), m_interval(recordDefault(Parameter::GussetInterval)),
      m_angle(recordDefault(Parameter::GussetAngle))
{
}

SupportGusset::~SupportGusset()
{
    // The vectors hold plain pointers and would not free the triangles and vertices themselves. In
    // a destructor the virtual call resolves to this class's own version.
    clearGeometry();
}

// --- parameters ----------------------------------------------------------------------

int SupportGusset::setThickness(const double &value) { return store(m_thickness, value); }
int SupportGusset::setTeethTipInside(const double &value) { return store(m_teethTipInside, value); }
int SupportGusset::setTeethTipWidth(const double &value) { return store(m_teethTipWidth, value); }
int SupportGusset::setTeethBaseWidth(const double &value) { return store(m_teethBaseWidth, value); }
int SupportGusset::setTeethHeight(const double &value) { return store(m_teethHeight, value); }
int SupportGusset::setTeethInterval(const double &value) { return store(m_teethInterval, value); }
int SupportGusset::setXYOffset(const double &value) { return store(m_xyOffset, value); }
int SupportGusset::setMaxLength(const double &value) { return store(m_maxLength, value); }
int SupportGusset::setMinLength(const double &value) { return store(m_minLength, value); }
int SupportGusset::setNotch(const double &value) { return store(m_notch, value); }
int SupportGusset::setInterval(const double &value) { return store(m_interval, value); }

int SupportGusset::setAngle(const double &value)
{
    // NaN passes the clamp unchanged; build refuses it.
    return store(m_angle, value < LeastAngle ? LeastAngle : value > MostAngle ? MostAngle : value);
}

// --- picking and marking -------------------------------------------------------------

SupportGusset::Gusset *SupportGusset::gussetAt(const Point3d &picked)
{
    // Scaling with the interval keeps the pick zones of evenly spaced neighbours on a straight
    // chain apart: at interval 5 a pick 0.4 off the plane hits and one 0.5 off misses.
    const double acrossTolerance = m_interval / 10;
    // Where zones overlap, as they can near a corner of the outline, the gusset built first wins.
    for (Gusset &gusset : m_gussets) {
        const double fromPlane = std::fabs((picked - gusset.point).dot(gusset.direction));
        if (fromPlane < acrossTolerance && picked.distanceXY(gusset.point) < m_maxLength)
            return &gusset;
    }
    return nullptr;
}

bool SupportGusset::containsPoint(const Point3d &picked)
{
    return gussetAt(picked) != nullptr;
}

int SupportGusset::markAtPoint(const Point3d &picked)
{
    Gusset *hit = gussetAt(picked);
    if (!hit)
        return 0;
    for (SlaTriangle *triangle : hit->triangles)
        triangle->toggleMarked();
    return 1;
}

int SupportGusset::toggleMarks()
{
    changeEveryTriangle(m_gussets, [](SlaTriangle &t) { t.toggleMarked(); });
    return 0;
}

int SupportGusset::markAll()
{
    changeEveryTriangle(m_gussets, [](SlaTriangle &t) { t.setMarked(true); });
    return 0;
}

int SupportGusset::unmarkAll()
{
    changeEveryTriangle(m_gussets, [](SlaTriangle &t) { t.setMarked(false); });
    return 0;
}

int SupportGusset::deleteMarked()
{
    for (Gusset &gusset : m_gussets) {
        // Skipping gussets already gone matters because toggleMarks and markAll mark their
        // triangles as well.
        if (!gusset.isLive() || !gusset.triangles.front()->isMarked())
            continue;
        for (SlaTriangle *triangle : gusset.triangles) {
            // The mark is cleared so that no deleted triangle stays marked. The triangles remain
            // in their group, and clearGeometry frees them later.
            triangle->setMarked(false);
            triangle->setDeleted();
        }
    }
    return 0;
}

bool SupportGusset::hasVisibleTriangles() const
{
    return std::any_of(m_gussets.begin(), m_gussets.end(), [](const Gusset &g) { return g.isLive(); });
}

// False before anything is built, since the vertex list is then empty.
bool SupportGusset::touchesPlatform() const
{
    return std::any_of(m_vertices.begin(), m_vertices.end(),
                       [](const SlaVertex *vertex) { return vertex->position()->z < PlatformLevel; });
}

// Appends to out without clearing it. The triangles still belong to this support, so the pointers
// end with clearGeometry.
int SupportGusset::collectVisibleTriangles(std::vector<SlaTriangle *> &out)
{
    for (const Gusset &gusset : m_gussets)
        if (gusset.isLive())
            out.insert(out.end(), gusset.triangles.begin(), gusset.triangles.end());
    return 0;
}

} // namespace SupportGen
