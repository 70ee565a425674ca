#pragma once

#include <functional>

class HoleLoop;
class HoleNode;
class StlTriangle;
class StlVertex;

// How one ear-clipping variant chooses, tests, updates and splits. The six variants of
// HoleLoop share one step and differ only in these choices and in how they make a
// triangle.
struct EarClipRules
{
    // KeepingBody: HoleLoop::bestEarKeepingBody.
    enum class Tip { Best, UnmarkedFirst, KeepingBody };
    // A reflex tip: re-evaluate with updateNodes and then the loop's own winding, or
    // re-evaluate against the loop normal alone (start again above one convex node).
    enum class ReflexTip { Reevaluate, LoopNormalOnly };
    // Second copies of a bridge vertex split the loop: with the winding test, without
    // it, or never (nodes on the ear's own vertices are passed over).
    enum class Bridges { Checked, Unchecked, None };

    Tip tip = Tip::Best;
    ReflexTip reflexTip = ReflexTip::Reevaluate;
    Bridges bridges = Bridges::Checked;
    // A second copy of the tip's own vertex splits the loop as well.
    bool tipBridge = false;
    // The inside test in the reference triangle's plane, strict, with the tie rule;
    // otherwise by projection into the ear.
    const StlTriangle *reference = nullptr;
    double radiusFactor = 1.01;
    // Node updates against the loop normal when the loop is planar (else the vertex
    // normals), against the loop normal always, or against the vertex normals always.
    enum class Updates { ByPlanar, LoopNormal, VertexNormals };
    Updates updates = Updates::ByPlanar;
    // After a clean ear the loop restarts at C when B survived unchanged, else at B.
    bool restartAtC = false;
    // A vertex flagged 2 that becomes a tip (and every vertex of a last triangle) gets 1.
    bool flagTips = false;
    // The cursor moves to the node after the restart node; split-off loops start there.
    bool keepCursor = false;
    bool splitOffPlanar = true;
    bool splitOffShell = false;
};

// One ear-clipping step on a loop. The step keeps every node in exactly one ring: a
// split makes two rings, a collapsed ring is freed node by node along its links, and
// the loop's node list is reloaded before anyone reads it again.
class EarClipper
{
public:
    // Makes the triangle (tip, next, prev); it may refuse one.
    using TriangleMaker = std::function<void(StlVertex *, StlVertex *, StlVertex *)>;

    EarClipper(HoleLoop &loop, const EarClipRules &rules, TriangleMaker make);

    // The step with the chosen tip, or at `given` (no reflex test) when it is not null.
    HoleLoop *step(HoleNode *given = nullptr);
    // Splits the loop along the diagonal from a to e: this loop keeps a, e and the part
    // after e, the returned loop holds copies of a and e and the part between them.
    // With keepCursor both loops' cursors start at their first node.
    HoleLoop *splitAlong(HoleNode *a, HoleNode *e);

private:
    struct Scan;

    HoleNode *chooseTip() const;
    bool reevaluate();
    HoleLoop *clipAt(HoleNode *a);
    Scan scanEar(HoleNode *a) const;
    bool isBridgeCopy(const HoleNode *h, const HoleNode *end, const HoleNode *a, bool endIsC) const;
    bool isTipCopy(const HoleNode *h, const HoleNode *a) const;
    bool insideEar(const StlTriangle &ear, const HoleNode *h, const HoleNode *a, double best, double d) const;
    HoleLoop *splitAtBridge(HoleNode *a, HoleNode *h, int side);
    HoleLoop *clipCleanEar(HoleNode *a);
    // This loop reloaded from keep, or its ring freed through keepRing when keep is null;
    // then the loop of other, or both rings dropped when other is null.
    HoleLoop *finishSplit(HoleNode *keep, HoleNode *keepRing, HoleNode *other, HoleNode *otherRing);
    HoleLoop *splitOffLoop(HoleNode *start) const;
    HoleNode *updateNode(HoleNode *n) const;
    void makeTriangle(HoleNode *tip, StlVertex *next, StlVertex *prev);
    void makeLastTriangle();
    HoleLoop *giveUp();

    HoleLoop &m_loop;
    const EarClipRules &m_rules;
    TriangleMaker m_make;
};
