#include "SupportLine.h"

#include "BaseLineNodes.h"
#include "BaseLinePoint.h"
#include "GeometryTests2d.h"
#include "SlaTriangle.h"

#include <algorithm>
#include <cmath>

// A wall has parts the user selects one by one: its body (with the step plates and posts
// riding along) and each cross-line group. A part counts as marked or deleted by its first
// triangle and is always marked and deleted whole. Cross lines are picked at the places
// they were built, so a line that found no room for its cross lines cannot shift the
// others' picks.

namespace SupportGen {

namespace {

using Group = SupportLine::TriangleGroup;

bool isLive(const Group *group)
{
    return group && !group->empty() && !group->front()->isDeleted();
}

template <typename Change>
void changeAll(std::vector<SlaTriangle *> &triangles, Change change)
{
    for (SlaTriangle *t : triangles)
        change(*t);
}

void deleteAll(std::vector<SlaTriangle *> &triangles)
{
    changeAll(triangles, [](SlaTriangle &t) {
        t.setMarked(false);
        t.setDeleted();
    });
}

bool anyLive(const std::vector<SlaTriangle *> &triangles)
{
    return std::any_of(triangles.begin(), triangles.end(), [](const SlaTriangle *t) { return !t->isDeleted(); });
}

void appendIfLive(std::vector<SlaTriangle *> &out, const std::vector<SlaTriangle *> &part)
{
    if (!part.empty() && !part.front()->isDeleted())
        out.insert(out.end(), part.begin(), part.end());
}

} // namespace

bool SupportLine::bodyIsLive() const
{
    return !m_triangles.empty() && !m_triangles.front()->isDeleted();
}

bool SupportLine::hitsBaseLine(const Point3d &picked) const
{
    const double reach = m_linkWidth * m_linkWidth / 100;
    const Point2D p{picked.x, picked.y};
    for (const Node *first : m_baseLines)
        for (const Node *q = first; q->next(); q = q->next())
            if (std::fabs(pointSegmentSquaredDistance2D(p, *q->item()->position(), *q->next()->item()->position()))
                < reach)
                return true;
    return false;
}

// The first recorded place within the longest cross line of the pick and within
// `tolerance` of the cross line's plane.
const SupportLine::CrossLinePlace *SupportLine::crossLinePlaceAt(const Point3d &picked, double tolerance) const
{
    const double reach = m_maxCrossLineWidth * m_maxCrossLineWidth;
    for (const CrossLinePlace &place : m_crossLinePlaces) {
        const Point2D d{picked.x - place.position.x, picked.y - place.position.y};
        if (d.x * d.x + d.y * d.y < reach && std::fabs(d.x * place.direction.x + d.y * place.direction.y) < tolerance)
            return &place;
    }
    return nullptr;
}

bool SupportLine::containsPoint(const Point3d &picked)
{
    if (hitsBaseLine(picked))
        return true;
    return !m_crossLineGroups.empty() && crossLinePlaceAt(picked, m_crossLineInterval / 10);
}

int SupportLine::markAtPoint(const Point3d &picked)
{
    const auto toggle = [](SlaTriangle &t) { t.toggleMarked(); };
    if (hitsBaseLine(picked)) {
        changeAll(m_triangles, toggle);
        changeAll(m_stepPlates, toggle);
        return 1;
    }
    if (!m_crossLinesEnabled)
        return 0;
    const CrossLinePlace *place = crossLinePlaceAt(picked, m_linkWidth / 10);
    if (!place)
        return 0;
    if (Group *group = m_crossLineGroups[place->group].get())
        changeAll(*group, toggle);
    return 1;
}

void SupportLine::changeEveryTriangle(void (*change)(SlaTriangle &))
{
    changeAll(m_triangles, change);
    for (auto &group : m_crossLineGroups)
        if (group)
            changeAll(*group, change);
    changeAll(m_stepPlates, change);
}

int SupportLine::toggleMarks()
{
    changeEveryTriangle([](SlaTriangle &t) { t.toggleMarked(); });
    return 0;
}

int SupportLine::markAll()
{
    changeEveryTriangle([](SlaTriangle &t) { t.setMarked(true); });
    return 0;
}

int SupportLine::unmarkAll()
{
    changeEveryTriangle([](SlaTriangle &t) { t.setMarked(false); });
    return 0;
}

int SupportLine::deleteMarked()
{
    const bool bodyGoes = !m_triangles.empty() && m_triangles.front()->isMarked();
    if (bodyGoes) {
        deleteAll(m_triangles);
        deleteAll(m_stepPlates);
        m_stepRecords.clear();
    }
    for (auto &group : m_crossLineGroups)
        if (group && !group->empty() && group->front()->isMarked())
            deleteAll(*group);
    if (bodyGoes)
        m_sourcePolyline.clear();
    return 0;
}

// A cross-line group counts while its first triangle is not deleted: marked groups are
// deleted whole, so a group the user kept is visible whatever became of the body.
bool SupportLine::hasVisibleTriangles() const
{
    if (anyLive(m_triangles) || anyLive(m_stepPlates))
        return true;
    return std::any_of(m_crossLineGroups.begin(), m_crossLineGroups.end(),
                       [](const std::unique_ptr<Group> &group) { return isLive(group.get()); });
}

int SupportLine::collectVisibleTriangles(std::vector<SlaTriangle *> &out)
{
    appendIfLive(out, m_triangles);
    for (const auto &group : m_crossLineGroups)
        if (group)
            appendIfLive(out, *group);
    appendIfLive(out, m_stepPlates);
    return 0;
}

} // namespace SupportGen
