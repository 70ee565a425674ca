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

// An angle above about 174 degrees: a point that sees a segment under it lies nearly on
// the segment. Sliver triangles are those with such an angle; their smallest height
// can fall below what single precision tells apart.
constexpr double NearlyStraightCosine = -0.995;

// The angle p–n–q exceeds the limit (a point at either end counts as on it).
bool liesNearlyOn(const Point3d &n, const Point3d &p, const Point3d &q)
{
    const Point3d u = p - n, v = q - n;
    const double uv = u.dot(v);
    return uv <= 0 && uv * uv >= NearlyStraightCosine * NearlyStraightCosine * u.squaredLength() * v.squaredLength();
}

// Clipping the tip makes a sliver, or leaves a rest that only slivers can fill: every
// other node lies nearly on the new edge from prev to next, as the points of a crossing
// chain that bulges a little do once the corner they were fanned from is gone.
bool clipsIntoSlivers(const HoleNode *tip)
{
    const Point3d a = tip->position(), b = tip->prev()->position(), c = tip->next()->position();
    if (liesNearlyOn(a, b, c) || liesNearlyOn(b, a, c) || liesNearlyOn(c, a, b))
        return true;
    for (const HoleNode *n = tip->next()->next(); n && n != tip->prev(); n = n->next())
        if (!liesNearlyOn(n->position(), b, c))
            return false;
    return true;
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

HoleNode *HoleLoop::bestEarKeepingBody() const
{
    HoleNode *best = bestEar();
    if (!best || best->isReflex() || !clipsIntoSlivers(best))
        return best;
    // The sliver test only for nodes that would beat the one found so far.
    HoleNode *found = nullptr;
    HoleNode *first = firstNode();
    HoleNode *n = first;
    do {
        if (n != best && !n->isReflex() && (!found || found->cosine() < n->cosine()) && !clipsIntoSlivers(n))
            found = n;
        n = n->next();
    } while (n && n != first);
    return found ? found : best;
}
