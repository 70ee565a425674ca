#include "ObjectEx.h"

#include "GeometryTests2d.h"
#include "HoleLoop.h"
#include "HoleRingWalk.h"
#include "ObjectView.h"
#include "StlEdge.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

// The pick drawing of the object's edges, vertices and hole edges in GL selection mode,
// and the pick of a hole under the mouse. Names are 32-bit, so elements are named by
// their positions, never by their addresses. A virtual copy draws its source under its
// transform.
//
// A selection buffer too small for the hits makes the selection answer -1 and leaves the
// buffer's contents unusable: the hole pick then picks again with twice the buffer, up to
// a bound, and reads a buffer only as far as the records it announces fit into it.

namespace {

// The pick window around the mouse, in pixels.
constexpr double HolePickWindow = 100;
// A hit record of the hole pick: the name count, two depths and the two names.
constexpr std::int64_t HoleHitRecordSize = 5;
constexpr std::int64_t HolePickSpareNames = 50;
// The largest selection buffer of the hole pick (64 MiB of names).
constexpr std::int64_t MostHolePickNames = std::int64_t(1) << 24;

void glPoint(const StlVertex *v) { glVertex3d(v->x, v->y, v->z); }

} // namespace

int ObjectEx::drawPickNames(bool kindFilter, unsigned base)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    int count = 0;
    if (countSource()) {
        glPushMatrix();
        glMultMatrixd(m_transform.m);
        count = m_sourceObject->drawPickNames(kindFilter, base);
        glPopMatrix();
    } else {
        for (std::uint32_t i = 0; i < m_edgeCount; ++i) {
            const StlEdge *e = m_edges[i];
            if (!e || e->isRetired()
                || (kindFilter && e->kind() != EdgeKind::Border && e->kind() != EdgeKind::Crease))
                continue;
            glLoadName(base + i);
            glBegin(GL_LINES);
            glPoint(e->vertex(0));
            glPoint(e->vertex(1));
            glEnd();
        }
        count = static_cast<int>(m_edgeCount);
    }
    glPopAttrib();
    return count;
}

int ObjectEx::drawPickVertices(unsigned base)
{
    if (countSource()) {
        glPushMatrix();
        glMultMatrixd(m_transform.m);
        const int count = m_sourceObject->drawPickVertices(base);
        glPopMatrix();
        return count;
    }
    for (std::size_t i = 0; i < m_vertices.size(); ++i) {
        const StlVertex *v = m_vertices[i];
        if (!v || !v->hasLiveTriangle())
            continue;
        glLoadName(base + static_cast<unsigned>(i));
        glBegin(GL_POINTS);
        glPoint(v);
        glEnd();
    }
    return static_cast<int>(m_vertices.size());
}

void ObjectEx::drawHoleEdgesForPick()
{
    std::vector<HoleEdgeSegment> segments;
    drawHoleEdgesNamed(segments);
}

void ObjectEx::drawHoleEdgesNamed(std::vector<HoleEdgeSegment> &segments)
{
    if (countSource()) {
        const std::size_t first = segments.size();
        glPushMatrix();
        glMultMatrixd(m_transform.m);
        m_sourceObject->drawHoleEdgesNamed(segments);
        glPopMatrix();
        for (std::size_t i = first; i < segments.size(); ++i)
            segments[i] = {m_transform.map(segments[i].from), m_transform.map(segments[i].to)};
        return;
    }
    // The second name is the segment's place in the list, which the pick reads back.
    for (std::size_t i = 0; i < m_holes.size(); ++i) {
        const HoleLoop *loop = m_holes[i];
        if (!loop || !loop->isValid())
            continue;
        glLoadName(static_cast<GLuint>(i));
        glPushName(0);
        forEachRingNode(loop->firstNode(), [&](const HoleNode *node) {
            const StlVertex *from = node->point();
            const StlVertex *to = node->next()->point();
            if (!from || !to || !from->edgeTo(to))
                return;
            glLoadName(static_cast<GLuint>(segments.size()));
            segments.push_back({from->position(), to->position()});
            glBegin(GL_LINES);
            glPoint(from);
            glPoint(to);
            glEnd();
        });
        glPopName();
    }
}

int ObjectEx::pickHoleEdge(ObjectView &view, const QPoint &mouse)
{
    view.makeCurrent();
    std::int64_t size = std::min<std::int64_t>(badEdgeCount() * HoleHitRecordSize + HolePickSpareNames,
                                               MostHolePickNames);
    for (;;) {
        int hole = -1;
        if (pickHoleEdgeOnce(view, mouse, static_cast<int>(size), hole))
            return hole;
        if (size == MostHolePickNames) {
            VLOG_AT(VLOG::Warn) << "Hole pick of" << m_name << ": more hits than" << size << "names hold";
            return -1;
        }
        size = std::min(size * 2, MostHolePickNames);
    }
}

bool ObjectEx::pickHoleEdgeOnce(ObjectView &view, const QPoint &mouse, int size, int &hole)
{
    std::vector<GLuint> buffer(static_cast<std::size_t>(size));
    std::vector<HoleEdgeSegment> segments;
    const QRect area = view.viewport();
    GLint viewport[4] = {area.x(), area.y(), area.width(), area.height()};

    glSelectBuffer(size, buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(mouse.x(), area.height() - mouse.y(), HolePickWindow, HolePickWindow, viewport);
    view.setupProjection();
    glMatrixMode(GL_MODELVIEW);
    drawHoleEdgesNamed(segments);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const GLint hits = glRenderMode(GL_RENDER);
    if (hits < 0)
        return false;

    // Of the hits that name an edge, the one whose edge passes nearest to the mouse.
    hole = -1;
    const Point2D mousePoint(mouse.x(), mouse.y());
    double nearest = std::numeric_limits<double>::infinity();
    std::size_t at = 0;
    for (GLint h = 0; h < hits && at + 3 <= buffer.size(); ++h) {
        const std::size_t names = buffer[at];
        if (names > buffer.size() - at - 3)
            break;
        const GLuint *name = &buffer[at + 3];
        if (names >= 2 && name[1] < segments.size()) {
            const HoleEdgeSegment &segment = segments[name[1]];
            const double squared = pointSegmentSquaredDistance2D(mousePoint, view.worldToScreen(segment.from),
                                                                 view.worldToScreen(segment.to));
            if (squared < nearest) {
                nearest = squared;
                hole = static_cast<int>(name[0]);
            }
        }
        at += 3 + names;
    }
    return true;
}
