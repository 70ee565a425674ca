/*
 * Sets the cutting plane and empties the section data between objects. setPlane() derives the
 * rotation into the plane frame from the normalised normal, and clear() leaves both untouched.
 */
#include "PlanarCutter.h"

#include "Contour3D.h"

#include <limits>

namespace {

constexpr double LargestDouble = std::numeric_limits<double>::max();
const Point3d Up{0, 0, 1};

} // namespace

PlanarCutter::PlanarCutter()
    : m_minX(LargestDouble), m_minY(LargestDouble), m_maxX(-LargestDouble), m_maxY(-LargestDouble)
{
}

PlanarCutter::~PlanarCutter() { clear(); }

void PlanarCutter::setPlane(const Point3d &point, const Point3d &normal)
{
    m_planePoint = point;
    m_planeNormal = normal;
    m_planeNormal.normalize();
    // The axis normal × z vanishes for a normal along ±z, which gives the identity.
    m_rotation.setFromAxisAngle(m_planeNormal.angleTo(Up), m_planeNormal.cross(Up));
}

void PlanarCutter::clear()
{
    // The lists point to records made in the arenas, so each list is emptied together with its
    // arena. The contours are separate heap objects and are deleted singly.
    m_points.clear();
    m_pointRecords.clear();
    m_segments.clear();
    m_segmentRecords.clear();
    m_pointIndex.clear();
    delete m_tree;
    m_tree = nullptr;
    for (Contour3D *c : m_contours)
        delete c;
    m_contours.clear();
    m_clearanceSurfaceBuilt = 0;
    // Inverted limits mark the bounds as empty, as in the constructor.
    m_minX = m_minY = LargestDouble;
    m_maxX = m_maxY = -LargestDouble;
}

void PlanarCutter::sectionBounds(double &minX, double &minY, double &maxX, double &maxY) const
{
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
}
