#include "StlVertex.h"

#include "ElementGeometry.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"

using namespace ElementGeometry;

// Choosing the next edge while a border or hole loop is traced. Where several unvisited
// border edges meet at a vertex (two holes touching at a corner), the turn rule keeps
// the loop on one hole: seen along the vertex normal, an edge on the positive side of
// the incoming direction is preferred, the one turning least from it first; otherwise
// the one turning most.

namespace {

// Flag 1 of an edge: already taken by the running border traversal.
constexpr int VisitedFlag = 1;

class BorderEdgeChooser
{
public:
    BorderEdgeChooser(const StlVertex &at, const StlEdge *incoming, bool negateNormal)
        : m_at(at), m_incoming(incoming), m_negateNormal(negateNormal)
    {
    }

    // Candidates come in list order; the first one stays unless a later one beats it.
    void offer(StlEdge *e)
    {
        if (!m_best) {
            m_best = e;
            return;
        }
        if (!prepareTurns())
            return;
        const Turn turn = turnOf(*e);
        if (turn.beats(m_bestTurn)) {
            m_best = e;
            m_bestTurn = turn;
        }
    }

    StlEdge *chosen() const { return m_best; }

private:
    struct Turn
    {
        bool positiveSide = false;
        double along = 0; // cosine between the incoming and the candidate direction

        bool beats(const Turn &other) const
        {
            if (positiveSide != other.positiveSide)
                return positiveSide;
            return positiveSide ? along > other.along : along < other.along;
        }
    };

    // The turn values are needed only once a second candidate turns up. Without an
    // incoming edge there is no direction to turn from, and the first candidate stays.
    bool prepareTurns()
    {
        if (m_state == State::Pending) {
            if (!m_incoming) {
                m_state = State::NoDirection;
            } else {
                m_normal = m_at.normalSum();
                if (m_negateNormal)
                    m_normal = m_normal.negated();
                m_incomingDirection = directionAlong(*m_incoming);
                m_bestTurn = turnOf(*m_best);
                m_state = State::Ready;
            }
        }
        return m_state == State::Ready;
    }

    // Unit direction from the vertex to the far end of e, flattened across the normal.
    Point3d directionAlong(const StlEdge &e) const
    {
        Point3d d = farEnd(e, &m_at)->position() - m_at.position();
        d.removeComponentAlong(m_normal);
        d.normalize();
        return d;
    }

    Turn turnOf(const StlEdge &e) const
    {
        const Point3d u = directionAlong(e);
        return {u.cross(m_incomingDirection).dot(m_normal) > 0, m_incomingDirection.dot(u)};
    }

    enum class State { Pending, Ready, NoDirection };

    const StlVertex &m_at;
    const StlEdge *m_incoming;
    bool m_negateNormal;
    State m_state = State::Pending;
    Point3d m_normal;
    Point3d m_incomingDirection;
    StlEdge *m_best = nullptr;
    Turn m_bestTurn;
};

// Offers every edge slot j of the vertex's live triangles that isCandidate accepts, then
// writes the chosen edge into edge and returns its far end; null when none qualifies.
template <typename IsCandidate>
StlVertex *chooseBorderEdge(const StlVertex &at, StlEdge *&edge, bool negateNormal, IsCandidate isCandidate)
{
    BorderEdgeChooser chooser(at, edge, negateNormal);
    for (std::uint32_t i = 0; i < at.triangleCount(); ++i) {
        const StlTriangle *t = at.triangleAt(i);
        if (t->isDeleted())
            continue;
        for (int j = 0; j < 3; ++j) {
            StlEdge *e = t->edge(j);
            if (e && !e->flag(VisitedFlag) && isCandidate(*t, j, *e))
                chooser.offer(e);
        }
    }
    StlEdge *chosen = chooser.chosen();
    if (!chosen)
        return nullptr;
    edge = chosen;
    return farEnd(*chosen, &at);
}

bool isBorder(const StlEdge &e) { return e.kind() == EdgeKind::Border; }

// Edge slot j runs from vertex slot j to vertex slot j + 1 in the triangle's winding.
bool startsAt(const StlTriangle &t, int j, const StlVertex *v) { return t.vertex(j) == v; }
bool endsAt(const StlTriangle &t, int j, const StlVertex *v) { return t.vertex((j + 1) % 3) == v; }

// As endsAt in the winding of the triangle's shell: a triangle of the inverted class is
// wound against its neighbours, so its edge runs the other way round.
bool endsAtInShellWinding(const StlTriangle &t, int j, const StlVertex *v)
{
    return t.isInverted() ? startsAt(t, j, v) : endsAt(t, j, v);
}

bool isAcross(const StlEdge &e, const Point3d &d)
{
    Point3d direction;
    e.direction(direction);
    return std::fabs(direction.dot(d)) < 0.001;
}

} // namespace

StlVertex *StlVertex::nextBorderVertex(StlEdge *&edge) const
{
    return chooseBorderEdge(*this, edge, false, [this](const StlTriangle &t, int j, const StlEdge &e) {
        return isBorder(e) && endsAt(t, j, this);
    });
}

StlVertex *StlVertex::previousBorderVertex(StlEdge *&edge) const
{
    return chooseBorderEdge(*this, edge, true, [this](const StlTriangle &t, int j, const StlEdge &e) {
        return isBorder(e) && startsAt(t, j, this);
    });
}

StlVertex *StlVertex::nextBorderVertexAcross(const Point3d &d, StlEdge *&edge) const
{
    return chooseBorderEdge(*this, edge, false, [this, &d](const StlTriangle &t, int j, const StlEdge &e) {
        return isBorder(e) && (startsAt(t, j, this) || endsAt(t, j, this)) && isAcross(e, d);
    });
}

StlVertex *StlVertex::previousBorderVertexAcross(const Point3d &d, StlEdge *&edge) const
{
    return chooseBorderEdge(*this, edge, true, [this, &d](const StlTriangle &t, int j, const StlEdge &e) {
        return isBorder(e) && startsAt(t, j, this) && isAcross(e, d);
    });
}

StlVertex *StlVertex::nextShellBorderVertex(StlEdge *&edge, const StlShell *shell, bool reverse) const
{
    return chooseBorderEdge(*this, edge, reverse, [this, shell](const StlTriangle &t, int j, const StlEdge &e) {
        if (t.shell() != shell || !endsAtInShellWinding(t, j, this))
            return false;
        // A non-manifold edge borders this shell when only one of its triangles is in it.
        return isBorder(e) || (e.kind() == EdgeKind::NonManifold && e.trianglesInShell(shell) == 1);
    });
}
