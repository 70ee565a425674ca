// The surface's support objects: the switch between support types, the tree column and
// the copies the set's duplicate operations make, and the picking and marking of support
// parts under a point the user picked in the 3D view.
//
// A switch creates the kind's object only on first use and keeps every other one, so
// that a surface switched back finds its earlier object with its parameters; the set
// pushes the kind's defaults only when the object is new (the 0 result). A picked point
// counts only inside the height window under the surface, strictly between the object
// (or the platform) below and the supported surface above, so that a click on the object
// itself never picks the support standing on it.

#include "SupportSurface.h"

#include "SlaSupport.h"
#include "SupportBlock.h"
#include "SupportKinds.h"
#include "SupportTree.h"
#include "SurfaceOutline.h"

#include <cmath>

namespace {

constexpr double Pi = 3.141592653;
// No object below: the height window reaches down to this answer of the object query.
constexpr double NoOffset = -1.0;

int knownType(int type)
{
    return type >= SupportSurface::TypeNone && type <= SupportSurface::TypeTreeColumn ? type
                                                                                      : SupportSurface::TypeNone;
}

// The copy of a tree settles on the object and is built.
void settle(SupportTree &tree)
{
    tree.updateBaseHeight();
    tree.snapContactsToObject();
    tree.build();
}

} // namespace

// --- support type ------------------------------------------------------------------------

int SupportSurface::setSupportType(int type)
{
    type = knownType(type);
    if (type == m_supportType)
        return 1;
    if (type == TypeColumn)
        return switchToColumn();
    m_supportType = type;
    if (type == TypeNone || type == TypeTreeColumn) {
        // The objects stay, without geometry, for a later switch back.
        deleteAllSupports();
        if (m_borderWall)
            m_borderWall->clearGeometry();
        m_current = nullptr;
        return 1;
    }
    if (type == TypeShoring)
        deleteBorderWall();
    return useKindObject(type) ? 0 : 1;
}

int SupportSurface::switchToColumn()
{
    const Point3d *place = nullptr;
    if (!m_column) {
        // An outline with nothing to average has no interior point to stand on.
        place = m_outline ? m_outline->interiorPoint() : nullptr;
        if (!place)
            return 1;
    }
    m_supportType = TypeColumn;
    deleteBorderWall();
    const bool created = useKindObject(TypeColumn);
    if (created) {
        m_baseHeight = 0;
        Point3d position = *place;
        if (position.z < 0)
            position.z = surfaceHeightAt(position);
        SupportKinds::asColumn(m_column.get())->setPosition(position);
    }
    takeExtraColumnShape();
    return created ? 0 : 1;
}

bool SupportSurface::useKindObject(int type)
{
    bool created = false;
    m_current = nullptr;
    switch (type) {
    case TypeScaffold:
        created = ensureScaffold();
        m_current = m_scaffold.get();
        break;
    case TypeWall:
        created = ensureWall();
        m_current = m_wall.get();
        break;
    case TypeColumn:
        created = ensureColumn();
        m_current = m_column.get();
        break;
    case TypeShoring:
        created = ensureShoring();
        m_current = m_shoring.get();
        break;
    default:
        break;
    }
    m_supportType = m_current ? type : m_supportType;
    return created;
}

void SupportSurface::takeExtraColumnShape()
{
    SupportGen::SupportPoint *column = SupportKinds::asColumn(m_column.get());
    if (!column)
        return;
    for (const SupportPtr &extra : m_extraSupports)
        if (!extra->isEdited() && extra->kind() == SupportKinds::Column) {
            column->setPointType(SupportKinds::asColumn(extra.get())->pointType());
            return;
        }
}

bool SupportSurface::ensureScaffold()
{
    if (m_scaffold)
        return false;
    auto scaffold = std::make_unique<SupportGen::SupportBlock>();
    scaffold->setSurface(this);
    scaffold->setBounds(m_boundsMin, m_boundsMax);
    m_scaffold = std::move(scaffold);
    return true;
}

bool SupportSurface::ensureWall()
{
    if (m_wall)
        return false;
    auto wall = std::make_unique<SupportGen::SupportLine>();
    wall->setSurface(&m_ground);
    m_wall = std::move(wall);
    return true;
}

bool SupportSurface::ensureColumn()
{
    if (m_column)
        return false;
    auto column = std::make_unique<SupportGen::SupportPoint>();
    column->setSurface(&m_ground);
    m_column = std::move(column);
    return true;
}

bool SupportSurface::ensureShoring()
{
    if (m_shoring)
        return false;
    auto shoring = std::make_unique<SupportGen::SupportGusset>();
    shoring->setSurface(this);
    m_shoring = std::move(shoring);
    return true;
}

void SupportSurface::deleteAllSupports()
{
    for (SupportGen::Support *kindObject : {m_scaffold.get(), m_wall.get(), m_column.get(), m_shoring.get()})
        if (kindObject)
            kindObject->clearGeometry();
    for (SupportPtr &extra : m_extraSupports)
        extra->clearGeometry();
    m_extraSupports.clear();
    m_extraSupports.shrink_to_fit();
}

void SupportSurface::deleteBorderWall()
{
    if (!m_borderWall)
        return;
    m_borderWall->clearGeometry();
    m_borderWall.reset();
}

// --- tree column -------------------------------------------------------------------------

int SupportSurface::addTreeContactPoint(const Point3d &contact)
{
    if (!m_tree)
        m_tree = std::make_unique<SupportTree>();
    m_supportType = TypeTreeColumn;
    m_current = nullptr;
    m_tree->addContactPoint(contact);
    return 0;
}

void SupportSurface::buildTreeWithDefaults()
{
    if (!m_tree || !m_owner)
        return;
    m_tree->setInsideObject(m_owner->treeInsideObject(-1));
    m_tree->setTeethTipRadius(m_owner->treeTeethTipRadius(-1));
    m_tree->setTeethBaseRadius(m_owner->treeTeethBaseRadius(-1));
    m_tree->setBranchBaseRadius(m_owner->treeBranchBaseRadius(-1));
    m_tree->setColumnTipRadius(m_owner->treeColumnTipRadius(-1));
    m_tree->setColumnBaseRadius(m_owner->treeColumnBaseRadius(-1));
    // Validate and build only: placing the merge point again would undo what the user
    // dragged before releasing the tree.
    m_tree->validateParameters();
    m_tree->clearGeometry();
    m_tree->build();
}

void SupportSurface::rebuildTree()
{
    if (!m_tree)
        return;
    m_tree->clearGeometry();
    m_tree->build();
}

SupportTree &SupportSurface::giveTreeCopy(SupportSurface &target) const
{
    auto copy = std::make_unique<SupportTree>(*m_tree);
    target.m_tree = std::move(copy);
    target.m_supportType = TypeTreeColumn;
    target.m_current = nullptr;
    return *target.m_tree;
}

void SupportSurface::copyTreeMoved(SupportSurface &target, const Point2D &offset) const
{
    if (!m_tree)
        return;
    SupportTree &copy = giveTreeCopy(target);
    copy.translate(offset.x, offset.y);
    settle(copy);
}

void SupportSurface::copyTreeMirrored(SupportSurface &target, const Point3d &base, double angle, double offset) const
{
    if (!m_tree)
        return;
    const double degrees = offset < 0 ? angle + 180 : angle;
    const double r = degrees * Pi / 180;
    const Point3d normal(std::cos(r), std::sin(r), 0);
    SupportTree &copy = giveTreeCopy(target);
    copy.mirror(base + normal * std::fabs(offset), normal);
    settle(copy);
}

void SupportSurface::copyTreeRotated(SupportSurface &target, const Point2D &centre, double angle) const
{
    if (!m_tree)
        return;
    SupportTree &copy = giveTreeCopy(target);
    copy.translate(-centre.x, -centre.y);
    copy.transformPoints(Point3d(0, 0, 1), angle);
    copy.translate(centre.x, centre.y);
    settle(copy);
}

// --- picking and marking -------------------------------------------------------------------

bool SupportSurface::insideHeightWindow(const Point3d &p, const Point3d &q) const
{
    const double surface = surfaceHeightAt(q);
    const double below = objectHeightBelow(q, surface, NoOffset);
    return below < p.z && p.z < m_baseHeight + surface;
}

bool SupportSurface::underBox(const Point3d &p) const
{
    return m_boundsMin.x < p.x && p.x < m_boundsMax.x && m_boundsMin.y < p.y && p.y < m_boundsMax.y
           && m_boundsMax.z > p.z;
}

bool SupportSurface::pickableAt(const SupportGen::Support &support, const Point3d &p, bool withWindow) const
{
    if (const SupportGen::SupportPoint *column = SupportKinds::asColumn(&support))
        return m_boundsMax.z > p.z && insideHeightWindow(p, column->position());
    return underBox(p) && (!withWindow || insideHeightWindow(p, p));
}

int SupportSurface::containsPoint(const Point3d &p, double radius, bool skipTree)
{
    if (m_tree)
        return m_tree->hitTest(p, radius) && !skipTree ? 1 : 0;
    if (m_current && pickableAt(*m_current, p, true) && m_current->containsPoint(p))
        return 1;
    if (m_borderWall && insideHeightWindow(p, p) && m_borderWall->containsPoint(p))
        return 1;
    for (const SupportPtr &extra : m_extraSupports)
        if (pickableAt(*extra, p, true) && extra->containsPoint(p))
            return 1;
    return 0;
}

int SupportSurface::markAtPoint(const Point3d &p)
{
    if (m_tree && m_tree->markAtPoint(p))
        return 1;
    if (m_current && pickableAt(*m_current, p, false) && m_current->markAtPoint(p))
        return 1;
    if (m_borderWall && insideHeightWindow(p, p) && m_borderWall->markAtPoint(p))
        return 1;
    for (const SupportPtr &extra : m_extraSupports)
        if (pickableAt(*extra, p, true) && extra->markAtPoint(p))
            return 1;
    return 0;
}

template <typename Action>
void SupportSurface::forEachSupport(Action action)
{
    if (m_current)
        action(*m_current);
    for (const SupportPtr &extra : m_extraSupports)
        action(*extra);
    if (m_borderWall)
        action(*m_borderWall);
}

int SupportSurface::toggleMarks()
{
    if (m_tree)
        m_tree->toggleMarks();
    else
        forEachSupport([](SupportGen::Support &s) { s.toggleMarks(); });
    return 0;
}

int SupportSurface::markAll()
{
    if (m_tree)
        m_tree->markAll();
    else
        forEachSupport([](SupportGen::Support &s) { s.markAll(); });
    return 0;
}

int SupportSurface::unmarkAll()
{
    if (m_tree)
        m_tree->unmarkAll();
    else
        forEachSupport([](SupportGen::Support &s) { s.unmarkAll(); });
    return 0;
}
