// One object's planar cut, start to end: the section, the cutting surface built into the
// new object, the split and sorting of both meshes (StlObject::planarCut), the surface
// pieces outside the source dropped, and the new object's shells regrouped. Progress goes
// to the process-wide sink on the cut's task; the name of the source fills the message at
// the first reports and stays there.
//
// The new object arrives empty, so its octree has no box of its own: it gets the source's
// box padded by what the surface can reach beyond the section (the rectangle's margin,
// a tongue, a clearance) and by half the source's diagonal, which covers the corners of a
// rectangle tilted against the axes. Every vertex of the surface and of the source shells
// copied into it must lie in that cube, or the octree could not share it.

#include "PlanarCutter.h"

#include "Contour3D.h"
#include "Progress.h"
#include "StlObject.h"
#include "VLOG.h"

#include <algorithm>
#include <cmath>

namespace {

// The rectangle around the section reaches at most this far beyond it.
constexpr double RectangleMarginLimit = 1.0;
constexpr double CreaseAngle = 20;


} // namespace

StlObject *PlanarCutter::cut(std::deque<StlTriangle *> &removed, std::deque<StlTriangle *> &added)
{
    if (!source || !newObject || !hasValidSetUp())
        return nullptr;
    collectSectionContours();
    report(5, true);
    if (m_contours.empty())
        return nullptr;
    buildCutSurface(m_contours);
    report(10, false);
    source->planarCut(*this, removed, added);
    report(90, false);
    discardOutsidePieces();
    report(95, false);
    // Cut lines with both sides kept join their pieces again (see StlObject::planarCut).
    newObject->collectSharpEdges(CreaseAngle);
    newObject->buildShells(false);
    newObject->updateBoundingBox(false);
    report(99, false);
    return newObject;
}

bool PlanarCutter::hasValidSetUp() const
{
    const char *refusal = nullptr;
    if (!isFinite(m_planePoint) || !isFinite(m_planeNormal) || !(m_planeNormal.length() > 0.5))
        refusal = "the plane needs a finite point and a non-zero finite normal";
    else if (!std::isfinite(height) || !std::isfinite(thickness) || !std::isfinite(clearance) || !std::isfinite(offset))
        refusal = "height, thickness, clearance and offset must be finite";
    else if (isSet(offset) && !isSet(clearance))
        // Without clearance the second surface would lie in the plane of the first.
        refusal = "an offset needs a clearance";
    if (refusal) {
        VLOG_AT(VLOG::Warn) << "Planar cut refused:" << refusal << "; the object is left as it was";
    }
    return refusal == nullptr;
}

double PlanarCutter::lengthIfSet(double length) const { return isSet(length) ? length : 0; }

void PlanarCutter::report(int value, bool withName) const
{
    callProgressSink(value, ProgressTask, withName && source ? source->nameW() : std::wstring());
}

void PlanarCutter::prepareNewObjectOctree()
{
    Point3d low, high;
    source->getBoundingBox(low, high);
    const double reach = 0.5 * (high - low).length() + RectangleMarginLimit + lengthIfSet(height) +
                         lengthIfSet(clearance) + lengthIfSet(offset) + lengthIfSet(thickness);
    newObject->rebuildOctreeAround(*source, reach);
}

double PlanarCutter::frameSign() const
{
    Point3d n;
    m_rotation.rotate(n, m_planeNormal);
    return n.z >= 0 ? 1.0 : -1.0;
}

void PlanarCutter::rotateIntoPlane(Contour3D &contour) const { contour.rotate(m_rotation, Point3d()); }

void PlanarCutter::rotateBack(Contour3D &contour) const
{
    Quaterniond back;
    m_rotation.inverse(back);
    contour.rotate(back, Point3d());
}

Point3d PlanarCutter::clearancePlanePoint() const { return m_planePoint - m_planeNormal * lengthIfSet(clearance); }
