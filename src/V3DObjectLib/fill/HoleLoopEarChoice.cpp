#include "HoleLoop.h"

#include "StlVertex.h"

// The ear tip of the next clipping step: the sharpest convex corner, optionally steered
// towards or away from vertices an operation flagged 1.

namespace {

// cos(120 degrees): wider corners never win through the flag preference.
constexpr double PreferenceCosine = -0.5;
constexpr int PreferredFlag = 1;

// A convex node takes the best's place when the best is reflex or wider.
bool sharperThanBest(const HoleNode *n, const HoleNode *best)
{
    return best->isReflex() || best->cosine() < n->cosine();
}

bool isPreferenceCandidate(const HoleNode *n)
{
    return !n->isReflex() && n->cosine() > PreferenceCosine;
}

bool isFlaggedPreferred(const HoleNode *n) { return (n->point()->flags() & 3) == PreferredFlag; }

} // namespace

HoleNode *HoleLoop::bestEar() const
{
    if (m_preferMarked)
        return bestEarMarkedFirst();
    HoleNode *best = firstNode();
    if (!best)
        return nullptr;
    for (HoleNode *n = best->next(); n && n != m_nodes.front(); n = n->next())
        if (!n->isReflex() && sharperThanBest(n, best))
            best = n;
    return best;
}

HoleNode *HoleLoop::bestEarMarkedFirst() const
{
    HoleNode *best = firstNode();
    if (!best)
        return nullptr;
    for (HoleNode *n = best->next(); n && n != m_nodes.front(); n = n->next()) {
        if (n->isReflex())
            continue;
        if (isPreferenceCandidate(n) && isFlaggedPreferred(n))
            return n;
        if (sharperThanBest(n, best))
            best = n;
    }
    return best;
}

HoleNode *HoleLoop::bestEarUnmarkedFirst() const
{
    HoleNode *best = firstNode();
    if (!best)
        return nullptr;
    for (HoleNode *n = best->next(); n && n != m_nodes.front(); n = n->next()) {
        if (n->isReflex())
            continue;
        const bool unflagged = isPreferenceCandidate(n) && !isFlaggedPreferred(n);
        if (unflagged ? best->cosine() < n->cosine() : sharperThanBest(n, best))
            best = n;
    }
    return best;
}
