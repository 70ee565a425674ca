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

// From node 0 as the first best, once round the other nodes: a convex node that `takes`
// the best's place becomes the best, one that `wins` is the answer at once.
template <typename Takes, typename Wins>
HoleNode *walkForEar(HoleNode *first, Takes takes, Wins wins)
{
    HoleNode *best = first;
    for (HoleNode *n = first ? first->next() : nullptr; n && n != first; n = n->next()) {
        if (n->isReflex())
            continue;
        if (wins(n))
            return n;
        if (takes(n, best))
            best = n;
    }
    return best;
}

} // namespace

HoleNode *HoleLoop::bestEar() const
{
    if (m_preferMarked)
        return bestEarMarkedFirst();
    return walkForEar(firstNode(), sharperThanBest, [](const HoleNode *) { return false; });
}

HoleNode *HoleLoop::bestEarMarkedFirst() const
{
    return walkForEar(firstNode(), sharperThanBest,
                      [](const HoleNode *n) { return isPreferenceCandidate(n) && isFlaggedPreferred(n); });
}

HoleNode *HoleLoop::bestEarUnmarkedFirst() const
{
    auto takes = [](const HoleNode *n, const HoleNode *best) {
        if (isPreferenceCandidate(n) && !isFlaggedPreferred(n))
            return best->cosine() < n->cosine();
        return sharperThanBest(n, best);
    };
    return walkForEar(firstNode(), takes, [](const HoleNode *) { return false; });
}
