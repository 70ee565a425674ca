/*
 * Shapes a tree column by its points and radii, and handles picking, marking and deleting its
 * triangles. placeMergePoint corrects the radii, derives the merge and base points from the
 * contacts, then sets the knees; build turns the result into triangle groups. Contact, knee and
 * branch group share one index, with the column's group last, so edits must keep the three lists
 * in step. Picking measures the points and radii, while marks live on the triangles. The
 * transforms move points only, so triangles already built stay where they were until clearGeometry
 * and build run again.
 */
#include "SupportTree.h"

#include "GeometryTests3d.h"
#include "LengthParameter.h"
#include "OwnedRecords.h"
#include "SlaTriangle.h"
#include "StlObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

using SupportGen::SlaTriangle;

namespace {

// tan 40 degrees: every branch rises at least that steeply from the merge point.
constexpr double BranchSlope = 0.83909963;
// The merge point stays this high above the platform.
constexpr double LowestMerge = 1.0;
// The contact's own surface is not "below" it.
constexpr double BelowContact = 0.00001;
// A contact this far below the object's underside is lifted onto it.
constexpr double SnapSlack = 0.001;
// The tolerance of a pick that marks.
constexpr double MarkTolerance = 0.01;

int storeLength(double &field, const char *name, double value)
{
    return SupportGen::storeLength(field, "Tree column", name, value);
}

void setMarks(SupportTree::TriangleGroup &group, bool marked)
{
    for (SlaTriangle *triangle : group)
        triangle->setMarked(marked);
}

void toggleMarks(SupportTree::TriangleGroup &group)
{
    for (SlaTriangle *triangle : group)
        triangle->toggleMarked();
}

// The first triangle answers for its whole group, which works because marks are set or toggled on
// a group as a unit. An empty group counts as unmarked.
bool firstMarked(const SupportTree::TriangleGroup &group)
{
    return !group.empty() && group.front()->isMarked();
}

} // namespace

// Groups and vertices stay empty in the copy: the tree owns them through raw pointers, so sharing
// them would make both destructors delete the same records.
SupportTree::SupportTree(const SupportTree &source)
    : m_object(source.m_object), m_insideObject(source.m_insideObject), m_teethTipRadius(source.m_teethTipRadius),
      m_teethBaseRadius(source.m_teethBaseRadius), m_branchBaseRadius(source.m_branchBaseRadius),
      m_columnTipRadius(source.m_columnTipRadius), m_columnBaseRadius(source.m_columnBaseRadius),
      m_mergePoint(source.m_mergePoint), m_basePoint(source.m_basePoint), m_contacts(source.m_contacts),
      m_knees(source.m_knees)
{
}

SupportTree::~SupportTree()
{
    clearGeometry();
}

// --- parameters and points -----------------------------------------------------------

int SupportTree::setInsideObject(double value)
{
    const double old = m_insideObject;
    if (storeLength(m_insideObject, "inside object", value) != 0)
        return -1;
    // A base above 0 stands in an object, one at 0 on the platform, which has no depth to adjust.
    // With a surface at 5 and depth 0.1 the base is 4.9; a new depth of 0.3 gives 4.9 + 0.1 - 0.3
    // = 4.7, again surface minus depth.
    if (m_basePoint.z > 0)
        m_basePoint.z += old - value;
    return 0;
}

int SupportTree::setTeethTipRadius(double value) { return storeLength(m_teethTipRadius, "teeth tip radius", value); }

int SupportTree::setTeethBaseRadius(double value)
{
    return storeLength(m_teethBaseRadius, "teeth base radius", value);
}

int SupportTree::setBranchBaseRadius(double value)
{
    return storeLength(m_branchBaseRadius, "branch base radius", value);
}

int SupportTree::setColumnTipRadius(double value)
{
    return storeLength(m_columnTipRadius, "column tip radius", value);
}

int SupportTree::setColumnBaseRadius(double value)
{
    return storeLength(m_columnBaseRadius, "column base radius", value);
}

void SupportTree::collectControlPoints(std::vector<Point3d> &points) const
{
    points.clear();
    points.reserve(2 * m_contacts.size() + 2);
    points.insert(points.end(), m_contacts.begin(), m_contacts.end());
    points.insert(points.end(), m_knees.begin(), m_knees.end());
    points.push_back(m_mergePoint);
    points.push_back(m_basePoint);
}

// The pointers reach into the contact and knee vectors, so they go stale once a contact is added
// or deleted or the knees are placed again. Use them at once and don't keep them.
void SupportTree::collectControlPointRefs(std::vector<Point3d *> &points)
{
    for (Point3d &contact : m_contacts)
        points.push_back(&contact);
    for (Point3d &knee : m_knees)
        points.push_back(&knee);
    points.push_back(&m_mergePoint);
    points.push_back(&m_basePoint);
}

// --- heights and placement ---------------------------------------------------------------

double SupportTree::upFacingHeightBelow(const Point3d &p, double limit) const
{
    return m_object ? m_object->distanceToSurface(p, limit) : -1;
}

double SupportTree::downFacingHeightAbove(const Point3d &p) const
{
    return m_object ? m_object->downFacingHitAbove(p) : -1;
}

// The column's foot: that deep inside the object below, or on the platform.
double SupportTree::baseHeightBelow(const Point3d &p, double limit) const
{
    const double below = upFacingHeightBelow(p, limit);
    // The -1 for no surface fails this test too, so it ends on the platform at 0 instead of being
    // taken for a height.
    return below > 0 ? below - m_insideObject : 0;
}

// The checks run from tooth tip to column foot, each against the radius just corrected, so the
// radii end in non-decreasing order. A tip of 0.5 with a tooth base and branch of 0.4 raises both
// to 0.5. Changing the order would compare against values not yet corrected.
void SupportTree::validateParameters()
{
    // Without an object (the first click of a tree) there is no size to keep within.
    const double limit = m_object ? m_object->extent(0) / 5 : std::numeric_limits<double>::infinity();
    if (m_insideObject < 0.01 || m_insideObject > limit)
        m_insideObject = 0.1;
    if (m_teethTipRadius < 0.01 || m_teethTipRadius > limit)
        m_teethTipRadius = 0.25;
    if (m_teethTipRadius > m_teethBaseRadius || m_teethBaseRadius > limit)
        m_teethBaseRadius = std::max(m_teethTipRadius, 0.35);
    if (m_teethBaseRadius > m_branchBaseRadius || m_branchBaseRadius > limit)
        m_branchBaseRadius = std::max(m_teethBaseRadius, 0.4);
    if (m_branchBaseRadius > m_columnTipRadius || m_columnTipRadius > limit)
        m_columnTipRadius = std::max(m_branchBaseRadius, 0.5);
    if (m_columnTipRadius > m_columnBaseRadius || m_columnBaseRadius > limit)
        m_columnBaseRadius = std::max(m_columnTipRadius, 0.65);
    // Comes last because it needs the corrected tip radius: a tip of 0.25 allows a depth of up to
    // 0.5.
    if (m_insideObject > 2 * m_teethTipRadius)
        m_insideObject = 2 * m_teethTipRadius;
}

void SupportTree::placeMergePoint()
{
    validateParameters();
    if (m_contacts.empty())
        return;
    // A lone contact gets an upright support with the merge point halfway: a contact at height 20
    // with nothing below gives base 0 and merge point 10.
    if (m_contacts.size() == 1) {
        const Point3d &contact = m_contacts.front();
        m_mergePoint = m_basePoint = contact;
        m_basePoint.z = baseHeightBelow(contact, contact.z - BelowContact);
        m_mergePoint.z = (m_basePoint.z + contact.z) / 2;
    } else {
        Point3d centroid;
        for (const Point3d &contact : m_contacts)
            centroid += contact;
        centroid /= double(m_contacts.size());
        double lowest = std::numeric_limits<double>::infinity();
        for (const Point3d &contact : m_contacts) {
            const double fromCentroid = std::hypot(contact.x - centroid.x, contact.y - centroid.y);
            // The height at which this contact's branch would rise at exactly the slope; the
            // minimum over the contacts suits the most demanding one. Two contacts at height 20,
            // 10 apart, lie 5 from the centroid and give 20 - 5 x 0.839 = 15.8.
            lowest = std::min(lowest, contact.z - fromCentroid * BranchSlope);
        }
        lowest = std::max(lowest, LowestMerge);
        // The raw height is kept because the choice below compares it with the slope limit. That
        // limit is at least 1 here, so the -1 for no surface selects the slope limit.
        const double below = upFacingHeightBelow(centroid, centroid.z);
        m_mergePoint = m_basePoint = centroid;
        m_basePoint.z = below > 0 ? below - m_insideObject : 0;
        // With an object surface above the lowest slope the merge point goes halfway down.
        m_mergePoint.z = below < lowest ? lowest : (m_basePoint.z + centroid.z) / 2;
    }
    // The knees depend on the merge point, so they can only follow once its final height is set.
    placeKnees();
}

void SupportTree::placeKnees()
{
    m_knees.clear();
    m_knees.reserve(m_contacts.size());
    const double toothLength = 2.5 * m_teethTipRadius;
    for (const Point3d &contact : m_contacts) {
        const double dx = m_mergePoint.x - contact.x, dy = m_mergePoint.y - contact.y;
        // Compares squared horizontal distance with three tip radii, 0.75 for a tip of 0.25.
        // Farther contacts have room for the tooth of 2.5 radii, 0.625 here, so the knee can't
        // pass the merge point. Nearer ones take the midpoint, which also works when contact and
        // merge point coincide and there is no direction to normalize.
        if (dx * dx + dy * dy < 9 * m_teethTipRadius * m_teethTipRadius) {
            m_knees.push_back((contact + m_mergePoint) * 0.5);
        } else {
            Point3d toMerge = m_mergePoint - contact;
            toMerge.normalize();
            m_knees.push_back(contact + toMerge * toothLength);
        }
    }
}

void SupportTree::updateBaseHeight()
{
    m_basePoint.z = baseHeightBelow(m_mergePoint, m_mergePoint.z);
}

void SupportTree::snapContactsToObject()
{
    if (!m_object)
        return;
    for (Point3d &contact : m_contacts) {
        // The probe starts one depth below the contact, where the underside lies for a contact
        // already snapped. With depth 0.1, a contact at 10 probes from 9.9; an underside found at
        // 12 puts it at 12.1, one depth inside the object.
        const double underside = downFacingHeightAbove({contact.x, contact.y, contact.z - m_insideObject});
        if (underside > contact.z - m_insideObject - SnapSlack)
            contact.z = underside + m_insideObject;
    }
}

// --- transforms --------------------------------------------------------------------------

void SupportTree::translate(double dx, double dy)
{
    const Point3d offset{dx, dy, 0};
    std::vector<Point3d *> points;
    collectControlPointRefs(points);
    for (Point3d *p : points)
        *p += offset;
}

void SupportTree::transformPoints(const Point3d &axis, double angle)
{
    Point3d unit = axis;
    unit.normalize();
    // A zero axis would scale the points instead of turning them.
    if (unit.squaredLength() == 0)
        unit = {0, 0, 1};
    std::vector<Point3d *> points;
    collectControlPointRefs(points);
    for (Point3d *p : points)
        p->rodriguesRotate(unit, angle);
}

void SupportTree::mirror(const Point3d &planePoint, const Point3d &normal)
{
    // The unit normal enters the reflection twice, so any other length would scale the shift by
    // its square. For the plane x = 2, a point at x = 5 has distance 3 and moves by 6 to x = -1.
    Point3d unit = normal;
    unit.normalize();
    std::vector<Point3d *> points;
    collectControlPointRefs(points);
    // The signed distance: points on either side land at their mirror image.
    for (Point3d *p : points)
        *p -= unit * (2 * (*p - planePoint).dot(unit));
}

// --- picking and marking -----------------------------------------------------------------

bool SupportTree::columnHit(const Point3d &point, double tolerance) const
{
    // The radii widen the column sideways only; lowering the foot extends the tolerance to picks
    // just beneath it.
    const Point3d foot{m_basePoint.x, m_basePoint.y, m_basePoint.z - tolerance};
    return pointInFrustum(point, m_columnTipRadius + tolerance, m_columnBaseRadius + tolerance, m_mergePoint, foot);
}

bool SupportTree::toothOrBranchHit(std::size_t contact, const Point3d &point, double tolerance) const
{
    const Point3d &knee = m_knees[contact];
    return pointInFrustum(point, m_teethTipRadius + tolerance, m_teethBaseRadius + tolerance, m_contacts[contact],
                          knee)
           || pointInFrustum(point, m_teethBaseRadius + tolerance, m_branchBaseRadius + tolerance, knee,
                             m_mergePoint);
}

bool SupportTree::hitTest(const Point3d &point, double tolerance) const
{
    if (m_groups.empty())
        return false;
    if (columnHit(point, tolerance))
        return true;
    // A contact added since the knees were placed has no knee yet, so both sizes bound the index
    // that toothOrBranchHit uses unchecked.
    for (std::size_t i = 0; i < m_contacts.size() && i < m_knees.size(); ++i)
        if (toothOrBranchHit(i, point, tolerance))
            return true;
    return false;
}

bool SupportTree::markAtPoint(const Point3d &point)
{
    if (m_groups.empty())
        return false;
    TriangleGroup &column = m_groups.back();
    if (columnHit(point, MarkTolerance)) {
        if (column.empty())
            return false;
        // The whole tree is marked or unmarked together.
        const bool marked = !column.front()->isMarked();
        for (TriangleGroup &group : m_groups)
            setMarks(group, marked);
        return true;
    }
    // The last bound keeps the column's group out and skips contacts that have no group yet. Only
    // the first branch hit is toggled, even where several overlap near the merge point.
    for (std::size_t i = 0; i < m_contacts.size() && i < m_knees.size() && i + 1 < m_groups.size(); ++i)
        if (toothOrBranchHit(i, point, MarkTolerance)) {
            ::toggleMarks(m_groups[i]);
            // A marked column makes deleteMarked remove the whole tree, so its mark must go once a
            // single branch is toggled.
            if (firstMarked(column))
                setMarks(column, false);
            return true;
        }
    return false;
}

void SupportTree::markAll()
{
    for (TriangleGroup &group : m_groups)
        if (!group.empty() && !group.front()->isMarked())
            setMarks(group, true);
}

void SupportTree::unmarkAll()
{
    for (TriangleGroup &group : m_groups)
        if (firstMarked(group))
            setMarks(group, false);
}

void SupportTree::toggleMarks()
{
    if (m_groups.empty())
        return;
    const std::size_t branches = m_groups.size() - 1;
    bool alike = true;
    // Compared before anything is toggled. Branches marked, marked, unmarked are not alike, so
    // they become unmarked, unmarked, marked and the column keeps its mark.
    for (std::size_t i = 1; i < branches; ++i)
        alike = alike && firstMarked(m_groups[i]) == firstMarked(m_groups[0]);
    for (std::size_t i = 0; i < branches; ++i)
        ::toggleMarks(m_groups[i]);
    if (alike)
        ::toggleMarks(m_groups.back());
}

void SupportTree::deleteGroup(std::size_t group)
{
    SupportGen::deleteRecords(m_groups[group]);
    m_groups.erase(m_groups.begin() + std::ptrdiff_t(group));
}

bool SupportTree::deleteMarked()
{
    if (m_groups.empty())
        return false;
    // The column is checked first because its mark stands for the whole tree, whatever the
    // branches' marks are.
    if (firstMarked(m_groups.back())) {
        while (!m_groups.empty())
            deleteGroup(m_groups.size() - 1);
        m_contacts.clear();
        m_knees.clear();
        return true;
    }
    // Starts just before the column's group and runs downward, so erasing a branch doesn't shift
    // those still to be visited. With three branches and a column, i takes 2, 1, 0.
    for (std::size_t i = m_groups.size() - 1; i-- > 0;)
        if (firstMarked(m_groups[i])) {
            deleteGroup(i);
            // Erasing the contact and knee at the same index keeps the remaining ones paired with
            // their groups.
            if (i < m_contacts.size())
                m_contacts.erase(m_contacts.begin() + std::ptrdiff_t(i));
            if (i < m_knees.size())
                m_knees.erase(m_knees.begin() + std::ptrdiff_t(i));
        }
    return false;
}
