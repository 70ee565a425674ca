// How a surface turns its support objects into geometry: the first build of a generation,
// the rebuild after a change, the border wall along its outline, the extra supports (columns
// at picked points, walls through picked points or along the lowest lines) and the
// deletion of marked parts.
//
// The kinds build their own geometry; the surface decides which object builds, with which
// outline data and in which order, and keeps baseHeight current for the height queries.
// Before any kind builds, its parameters are checked: a value that cannot make geometry
// would give NaN positions or, for an interval, an endless loop, so such a support is
// left without geometry (its type stays) and one log line names the value.

#include "SupportSurface.h"

#include "SlaSupport.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "Support.h"
#include "SupportBlock.h"
#include "SupportKinds.h"
#include "SupportTree.h"
#include "SurfaceOutline.h"
#include "VLOG.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

using SupportKinds::asColumn;
using SupportKinds::asWall;

constexpr int BorderWall = 1;
constexpr int PickedWall = 2;
constexpr int LowestLineWall = 3;
// Lengths, widths and intervals at or below this make no geometry.
constexpr double SmallestLength = 1e-6;
constexpr double RightAngle = 90;

bool usableLength(double value)
{
    return std::isfinite(value) && value > SmallestLength;
}

// The first value of the support's kind that cannot make geometry, with its name; none
// when all can.
const char *unusableParameter(const SupportGen::Support &s, double &value)
{
    struct Check
    {
        const char *name;
        double value;
        bool applies;
    };
    const int kind = s.kind();
    const bool lattice = kind == SupportKinds::Wall || kind == SupportKinds::Scaffold;
    const Check checks[] = {
        {"thickness", s.thickness(), true},
        {"teeth tip width", s.teethTipWidth(), true},
        {"teeth base width", s.teethBaseWidth(), true},
        {"teeth interval", s.teethInterval(), kind != SupportKinds::Column},
        {"base diamond width", s.baseDiamondWidth(), lattice},
        {"link width", s.linkWidth(), lattice},
        {"beam width", s.beamWidth(), lattice},
    };
    for (const Check &c : checks)
        if (c.applies && !usableLength(c.value)) {
            value = c.value;
            return c.name;
        }
    if (lattice && !(s.slopeAngle() < RightAngle)) {
        value = s.slopeAngle();
        return "slope angle";
    }
    return nullptr;
}

} // namespace

// --- the checked build -------------------------------------------------------------------

bool SupportSurface::hasUsableParameters(const SupportGen::Support &support) const
{
    double value = 0;
    if (const char *name = unusableParameter(support, value)) {
        VLOG_AT(VLOG::Warn) << "Support of surface " << m_index << ": " << name << " " << value
                            << " is not a length above 1e-6 (slope: below 90 degrees); not built";
        return false;
    }
    return true;
}

void SupportSurface::buildChecked(SupportGen::Support &support)
{
    if (hasUsableParameters(support))
        support.build();
}

// --- build ---------------------------------------------------------------------------------

// The current type's support built, or built again; true when the border wall is to
// follow. A generation's first build asks the border's least height of the set's record
// (the set already tested the wall border against the surface's top when it stored the
// flag); a rebuild follows the flag alone.
bool SupportSurface::buildCurrentSupport(bool again)
{
    switch (m_supportType) {
    case TypeColumn:
        if (m_column) {
            if (again)
                rebuildOwnColumn();
            else
                buildOwnColumn();
        }
        return false;
    case TypeWall:
        if (!m_wall)
            return false;
        buildOwnWall(again);
        return m_createWallBorder && (again || (m_owner && m_owner->minHeightWallBorder(-1) < m_boundsMin.z));
    case TypeScaffold:
        if (!m_scaffold)
            return false;
        buildOwnScaffold();
        return m_createScaffoldBorder && (again || (m_owner && m_owner->minHeightScaffoldBorder(-1) != 0));
    case TypeShoring:
        if (m_shoring)
            buildOwnShoring();
        return false;
    default:
        return false;
    }
}

int SupportSurface::build()
{
    m_current = nullptr;
    if (buildCurrentSupport(false))
        buildBorderWall();
    return 0;
}

// A Column stands at the outline's interior point; an outline without one places no column.
void SupportSurface::buildOwnColumn()
{
    SupportGen::SupportPoint &column = *asColumn(m_column.get());
    column.setSurface(&m_ground);
    m_baseHeight = 0;
    const Point3d *interior = m_outline ? m_outline->interiorPoint() : nullptr;
    if (!interior)
        return;
    Point3d position = *interior;
    if (position.z < 0)
        position.z = surfaceHeightAt(position);
    column.setPosition(position);
    buildChecked(column);
    m_current = m_column.get();
}

void SupportSurface::handSkeletonTo(SupportGen::SupportLine &wall) const
{
    wall.setOutline(m_outline.get());
    if (!m_outline)
        return;
    // The type choice recomputes the offsets, which drops the skeleton: lay it again.
    if (!m_outline->hasSkeleton())
        m_outline->rebuild();
    std::vector<const SupportGen::SurfaceOutline::Polyline *> polylines;
    m_outline->skeletonPolylines(polylines);
    for (const SupportGen::SurfaceOutline::Polyline *polyline : polylines)
        wall.addBaseLines(*polyline);
}

void SupportSurface::buildOwnWall(bool again)
{
    SupportGen::SupportLine &wall = *asWall(m_wall.get());
    wall.setSurface(&m_ground);
    if (again)
        wall.clearGeometry();
    wall.validateParameters();
    if (again)
        m_baseHeight = wall.computeBaseHeight();
    handSkeletonTo(wall);
    buildChecked(wall);
    m_current = m_wall.get();
}

void SupportSurface::buildOwnScaffold()
{
    auto &block = static_cast<SupportGen::SupportBlock &>(*m_scaffold);
    block.clearGeometry();
    block.setSurface(this);
    block.validateParameters();
    block.setOutline(m_outline.get());
    block.setBounds(m_boundsMin, m_boundsMax);
    m_baseHeight = block.computeBaseHeight();
    // The lattice is laid only for values that cannot loop; the panels then follow it.
    if (hasUsableParameters(block)) {
        block.rebuildLattice();
        block.build();
    }
    m_current = m_scaffold.get();
}

void SupportSurface::buildOwnShoring()
{
    SupportGen::SupportGusset &gusset = *SupportKinds::asShoring(m_shoring.get());
    if (m_outline) {
        m_outline->buildWallChains();
        m_outline->joinWallChains();
    }
    gusset.setOutline(m_outline ? m_outline->wallChains() : nullptr);
    gusset.clearGeometry();
    buildChecked(gusset);
    m_current = m_shoring.get();
}

// --- rebuild -------------------------------------------------------------------------------

int SupportSurface::rebuild()
{
    if (m_tree) {
        rebuildTree();
        return 0;
    }
    if (m_triangles.empty())
        return 0;
    if (m_outline)
        m_outline->updateOffsets();
    bool borderDue = buildCurrentSupport(true);
    borderDue = rebuildExtraSupports() || borderDue;
    if (borderDue)
        buildBorderWall();
    return 0;
}

// The column keeps its position; one that never got one (no interior point) stays empty.
void SupportSurface::rebuildOwnColumn()
{
    SupportGen::SupportPoint &column = *asColumn(m_column.get());
    column.clearGeometry();
    column.setSurface(&m_ground);
    if (m_outline && m_outline->interiorPoint())
        buildChecked(column);
    m_current = m_column.get();
}

// Every extra support not edited by hand, the lowest-line walls made again; true when an
// extra wall asks for the border wall to follow.
bool SupportSurface::rebuildExtraSupports()
{
    if (m_extraSupports.empty())
        return false;
    if (m_drawLowestLine)
        removeLowestLines();
    bool borderDue = false;
    for (const SupportPtr &extra : m_extraSupports) {
        if (extra->isEdited())
            continue;
        if (extra->kind() == SupportKinds::Wall) {
            SupportGen::SupportLine &wall = *asWall(extra.get());
            m_baseHeight = wall.computeBaseHeight();
            wall.setOutline(m_outline.get());
            wall.clearGeometry();
            wall.rebuildBaseLineFromPoints();
            borderDue = borderDue || m_createWallBorder;
        } else {
            extra->clearGeometry();
        }
        buildChecked(*extra);
    }
    if (m_drawLowestLine)
        createLowestLines();
    return borderDue;
}

// --- border wall ----------------------------------------------------------------------------

// A new border wall takes its parameters from the current support, or from the set's
// defaults for walls.
void SupportSurface::createBorderWall()
{
    auto wall = std::make_unique<SupportGen::SupportLine>();
    wall->setWallRole(BorderWall);
    wall->setSurface(&m_ground);
    if (m_current) {
        const SupportGen::Support &from = *m_current;
        wall->setThickness(from.thickness());
        wall->setBaseDiamondWidth(from.baseDiamondWidth());
        wall->setDiamondHeight(from.diamondHeight());
        wall->setSlopeAngle(from.slopeAngle());
        wall->setLinkWidth(from.linkWidth());
        wall->setBeamWidth(from.beamWidth());
        wall->setTeethTipInside(from.teethTipInside());
        wall->setTeethHeight(from.teethHeight());
        wall->setTeethTipWidth(from.teethTipWidth());
        wall->setTeethBaseWidth(from.teethBaseWidth());
        wall->setTeethInterval(from.teethInterval());
    } else if (m_owner) {
        wall->setThickness(m_owner->volumeThickness(-1));
        giveWallDefaults(*wall);
    }
    m_borderWall = std::move(wall);
}

// The set's Wall lattice values and Wall teeth set.
void SupportSurface::giveWallDefaults(SupportGen::SupportLine &wall) const
{
    const SlaSupport &set = *m_owner;
    wall.setBaseDiamondWidth(set.defaultBaseDiamondWidth(TypeWall));
    wall.setDiamondHeight(set.defaultDiamondHeight(TypeWall));
    wall.setSlopeAngle(set.defaultSlopeAngle(TypeWall));
    wall.setLinkWidth(set.defaultLinkWidth(TypeWall));
    wall.setBeamWidth(set.defaultBeamWidth(TypeWall));
    wall.setTeethTipInside(set.kindTeethTipInside(TypeWall));
    wall.setTeethTipWidth(set.kindTeethTipWidth(TypeWall));
    wall.setTeethBaseWidth(set.kindTeethBaseWidth(TypeWall));
    wall.setTeethHeight(set.kindTeethHeight(TypeWall));
    wall.setTeethInterval(set.kindTeethInterval(TypeWall));
}

int SupportSurface::buildBorderWall()
{
    if (m_outline)
        m_outline->updateOffsets();
    if (!m_borderWall)
        createBorderWall();
    SupportGen::SupportLine &wall = *asWall(m_borderWall.get());
    m_baseHeight = wall.computeBaseHeight();
    wall.clearGeometry();
    if (m_outline) {
        std::vector<SupportGen::SurfaceOutline::Polyline> polylines;
        m_outline->outlinePolylines(polylines);
        for (const SupportGen::SurfaceOutline::Polyline &polyline : polylines)
            wall.addBaseLines(polyline);
    }
    wall.setCrossLinesEnabled(false);
    buildChecked(wall);
    return 0;
}

void SupportSurface::setBorderFlag(bool &flag, bool value, bool deferred)
{
    flag = value;
    if (!deferred && value && !m_borderWall) {
        buildBorderWall();
        return;
    }
    deleteBorderWall();
}

int SupportSurface::setCreateWallBorder(bool value, bool deferred)
{
    setBorderFlag(m_createWallBorder, value, deferred);
    return 0;
}

int SupportSurface::setCreateScaffoldBorder(bool value, bool deferred)
{
    setBorderFlag(m_createScaffoldBorder, value, deferred);
    return 0;
}

// --- extra columns ------------------------------------------------------------------------

// The point's XY lies inside the outline and the point on the surface, within the
// tolerance; the heights are then taken at the surface itself.
bool SupportSurface::pickLiesOnSurface(const Point3d &p, double tolerance, double &height)
{
    m_baseHeight = 0;
    height = surfaceHeightAt(p);
    return std::fabs(height - p.z) < tolerance;
}

const SupportGen::SupportPoint *SupportSurface::sourceColumn() const
{
    if (m_supportType == TypeColumn && m_column)
        return asColumn(m_column.get());
    for (const SupportPtr &extra : m_extraSupports)
        if (!extra->isEdited() && asColumn(extra.get()))
            return asColumn(extra.get());
    return nullptr;
}

void SupportSurface::giveColumnParameters(SupportGen::SupportPoint &column) const
{
    if (const SupportGen::SupportPoint *from = sourceColumn()) {
        column.setPointType(from->pointType() != 0);
        column.setTeethTipInside(from->teethTipInside());
        column.setTeethTipWidth(from->teethTipWidth());
        column.setTeethBaseWidth(from->teethBaseWidth());
        column.setTeethHeight(from->teethHeight());
        column.setTeethInterval(from->teethInterval());
        column.setBranchCount(from->branchCount());
        column.setMaxBranchLength(from->maxBranchLength());
        column.setCreateBoundary(from->createBoundary());
        column.setInsideObject(from->insideObject());
        column.setTopRadius(from->topRadius());
        column.setBottomRadius(from->bottomRadius());
        column.setTeethRadius(from->teethRadius());
        column.setColumnTeethHeight(from->columnTeethHeight());
        return;
    }
    if (!m_owner)
        return;
    const SlaSupport &set = *m_owner;
    column.setPointType(set.pointSupportType(-1) != 0);
    column.setTeethTipInside(set.kindTeethTipInside(TypeColumn));
    column.setTeethTipWidth(set.kindTeethTipWidth(TypeColumn));
    column.setTeethBaseWidth(set.kindTeethBaseWidth(TypeColumn));
    column.setTeethHeight(set.kindTeethHeight(TypeColumn));
    column.setTeethInterval(set.kindTeethInterval(TypeColumn));
    column.setBranchCount(set.pointBranchCount(-1));
    column.setMaxBranchLength(set.maxPointBranchLength(-1));
    column.setCreateBoundary(set.createPointBoundary(-1));
    column.setInsideObject(set.columnInsideObject(-1));
    column.setTopRadius(set.pointTopRadius(-1));
    column.setBottomRadius(set.pointBottomRadius(-1));
    column.setTeethRadius(set.pointTeethRadius(-1));
    column.setColumnTeethHeight(set.columnTeethHeight(-1));
}

int SupportSurface::addColumnAt(const Point3d &p, double tolerance)
{
    double height = 0;
    if (!m_outline || !m_outline->containsPointByEdges(p) || !pickLiesOnSurface(p, tolerance, height))
        return 0;
    auto column = std::make_unique<SupportGen::SupportPoint>();
    giveColumnParameters(*column);
    column->setSurface(&m_ground);
    column->setPosition(Point3d(p.x, p.y, height));
    buildChecked(*column);
    if (m_supportType == TypeNone) {
        m_supportType = TypeColumn;
        m_column = std::move(column);
        m_current = m_column.get();
    } else {
        m_extraSupports.push_back(std::move(column));
    }
    return 1;
}

// --- extra walls ------------------------------------------------------------------------------

bool SupportSurface::addExtraWallPoint(const Point3d &p, double tolerance)
{
    double height = 0;
    if (!m_outline || !m_outline->containsPointByEdges(p) || !pickLiesOnSurface(p, tolerance, height))
        return false;
    m_extraWallPoints.push_back(Point3d(p.x, p.y, height));
    return true;
}

int SupportSurface::toggleExtraWallStart(const Point3d &p, double tolerance)
{
    double height = 0;
    if (!pickLiesOnSurface(p, tolerance, height))
        return 0;
    if (m_extraWallPoints.empty())
        m_extraWallPoints.push_back(Point3d(p.x, p.y, height));
    else
        m_extraWallPoints.clear();
    return 0;
}

int SupportSurface::finishExtraWall()
{
    if (m_extraWallPoints.size() < 2) {
        m_extraWallPoints.clear();
        return 0;
    }
    std::vector<Point2D> polyline;
    polyline.reserve(m_extraWallPoints.size());
    for (const Point3d &p : m_extraWallPoints)
        polyline.emplace_back(p.x, p.y);
    m_extraWallPoints.clear();
    createExtraWall(polyline, true);
    return 1;
}

void SupportSurface::clearExtraWallPoints()
{
    m_extraWallPoints.clear();
}

SupportGen::SupportLine *SupportSurface::createExtraWall(const std::vector<Point2D> &polyline, bool picked)
{
    if (polyline.size() < 2)
        return nullptr;
    auto wall = std::make_unique<SupportGen::SupportLine>();
    wall->setWallRole(picked ? PickedWall : LowestLineWall);
    wall->setOutline(m_outline.get());
    wall->setSurface(&m_ground);
    if (m_owner)
        giveWallDefaults(*wall);
    wall->setCrossLinesEnabled(picked);
    m_baseHeight = wall->computeBaseHeight();
    wall->addBaseLines(polyline);
    buildChecked(*wall);
    if (m_supportType == TypeNone) {
        m_supportType = TypeWall;
        m_wall.reset();
    }
    m_extraSupports.push_back(std::move(wall));
    return asWall(m_extraSupports.back().get());
}

// --- lowest lines ---------------------------------------------------------------------------

void SupportSurface::setDrawLowestLine(bool value)
{
    m_drawLowestLine = value;
    if (value)
        createLowestLines();
    else
        removeLowestLines();
}

void SupportSurface::removeLowestLines()
{
    m_extraSupports.erase(std::remove_if(m_extraSupports.begin(), m_extraSupports.end(),
                                         [](const SupportPtr &extra) {
                                             const SupportGen::SupportLine *wall = asWall(extra.get());
                                             return wall && wall->wallRole() == LowestLineWall;
                                         }),
                          m_extraSupports.end());
}

namespace {

// The plan length of the polyline from its start, counted only until it passes the limit.
bool longerThan(const std::vector<Point2D> &polyline, double limit)
{
    double length = 0;
    for (std::size_t i = 1; i < polyline.size() && length <= limit; ++i)
        length += std::hypot(polyline[i].x - polyline[i - 1].x, polyline[i].y - polyline[i - 1].y);
    return length > limit;
}

} // namespace

void SupportSurface::createLowestLines()
{
    computeLowestLines();
    for (const std::vector<Point2D> &line : m_lowestLines)
        if (longerThan(line, m_minimumLowestLine))
            createExtraWall(line, false);
}

void SupportSurface::collectLowestEdges(EdgeList &out) const
{
    for (const StlTriangle *t : m_triangles)
        for (int slot = 0; slot < 3; ++slot)
            t->edge(slot)->setState(0);
    EdgeList others;
    for (const StlTriangle *t : m_triangles)
        for (int slot = 0; slot < 3; ++slot) {
            StlEdge *e = t->edge(slot);
            if (e->state() != 0)
                continue;
            (e->isHorizontalValley() ? out : others).push_back(e);
            e->setState(1);
        }
    for (StlEdge *e : out)
        e->setState(0);
    for (StlEdge *e : others)
        e->setState(0);
}

namespace {

// Chains of edges through shared vertices, each grown at its end and then at its start
// while an unused edge meets it.
std::vector<std::vector<const StlVertex *>> chainEdges(std::vector<StlEdge *> edges)
{
    std::vector<std::vector<const StlVertex *>> chains;
    std::size_t used = 0;
    const auto takeEdgeAt = [&](const StlVertex *end) -> const StlVertex * {
        for (std::size_t i = used; i < edges.size(); ++i) {
            StlEdge *e = edges[i];
            if (e->vertex(0) == end || e->vertex(1) == end) {
                std::swap(edges[i], edges[used++]);
                return e->vertex(0) == end ? e->vertex(1) : e->vertex(0);
            }
        }
        return nullptr;
    };
    while (used < edges.size()) {
        StlEdge *first = edges[used++];
        std::deque<const StlVertex *> chain{first->vertex(0), first->vertex(1)};
        while (const StlVertex *next = takeEdgeAt(chain.back()))
            chain.push_back(next);
        while (const StlVertex *next = takeEdgeAt(chain.front()))
            chain.push_front(next);
        chains.emplace_back(chain.begin(), chain.end());
    }
    return chains;
}

} // namespace

void SupportSurface::computeLowestLines()
{
    m_lowestLines.clear();
    EdgeList edges;
    collectLowestEdges(edges);
    for (const std::vector<const StlVertex *> &chain : chainEdges(std::move(edges))) {
        std::vector<Point2D> line;
        line.reserve(chain.size());
        for (const StlVertex *v : chain)
            line.emplace_back(v->x, v->y);
        m_lowestLines.push_back(std::move(line));
    }
}

// --- deletion ------------------------------------------------------------------------------

int SupportSurface::deleteMarked()
{
    if (m_tree)
        return m_tree->deleteMarked() ? 1 : 0;
    bool alive = false;
    if (m_current) {
        if (m_current->deleteMarked() != 0 && m_supportType == TypeColumn) {
            m_column.reset();
            m_current = nullptr;
        }
        alive = m_current && m_current->hasVisibleTriangles();
    }
    m_extraSupports.erase(std::remove_if(m_extraSupports.begin(), m_extraSupports.end(),
                                         [](const SupportPtr &extra) { return extra->deleteMarked() != 0; }),
                          m_extraSupports.end());
    alive = alive || !m_extraSupports.empty();
    if (m_borderWall) {
        m_borderWall->deleteMarked();
        if (m_borderWall->hasVisibleTriangles())
            return 0;
    }
    if (!alive)
        setSupportType(TypeNone);
    return 0;
}
