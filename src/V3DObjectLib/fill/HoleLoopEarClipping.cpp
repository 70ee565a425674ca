/*
 * Each variant builds its rules and a triangle maker as locals, gives both to a temporary
 * EarClipper and runs a single step. The step shortens, splits or empties this loop and returns
 * the split-off loop or null, so a caller repeats it until the loop is empty and takes charge of
 * each returned loop. EarClipper holds the rules by reference, so they have to live until the step
 * returns. The makers decide where a triangle ends up: in a caller's list, in the owner's mesh or
 * in one shell.
 */
#include "HoleLoop.h"

#include "EarClipper.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"

// The six ear-clipping variants: one step each, differing in how the triangle is made
// and in the choices of EarClipRules.

namespace {

EarClipRules looseRules() { return {}; }

EarClipRules meshRules()
{
    EarClipRules rules;
    rules.restartAtC = true;
    return rules;
}

// The restart at C comes in through meshRules, so a change there reaches this variant and
// shellRules too.
EarClipRules recycledRules()
{
    EarClipRules rules = meshRules();
    rules.bridges = EarClipRules::Bridges::Unchecked;
    rules.flagTips = true;
    return rules;
}

// Corners are judged against the loop normal throughout, for a reflex tip as well as after an ear,
// so the vertex normals have no say in this variant.
EarClipRules shellRules()
{
    EarClipRules rules = meshRules();
    rules.tip = EarClipRules::Tip::UnmarkedFirst;
    rules.reflexTip = EarClipRules::ReflexTip::LoopNormalOnly;
    rules.bridges = EarClipRules::Bridges::None;
    rules.updates = EarClipRules::Updates::LoopNormal;
    rules.splitOffPlanar = false;
    rules.splitOffShell = true;
    return rules;
}

EarClipRules referenceRules(const StlTriangle &reference)
{
    EarClipRules rules;
    // A split triangle's pieces are bounded by crossing chains whose points lie nearly on
    // a line; clipping away the last corner off such a chain would leave only slivers.
    rules.tip = EarClipRules::Tip::KeepingBody;
    rules.tipBridge = true;
    // Only the address is kept: the reference triangle has to outlive the step.
    rules.reference = &reference;
    rules.radiusFactor = 1.1;
    rules.updates = EarClipRules::Updates::LoopNormal;
    rules.splitOffPlanar = false;
    return rules;
}

// The advancing front resumes its search at the cursor, so an ear clipped in between has to leave
// the cursor on a node that is still in the ring.
EarClipRules cursorRules()
{
    EarClipRules rules;
    rules.keepCursor = true;
    return rules;
}

EarClipper::TriangleMaker meshTriangles(StlObject *owner, std::vector<StlTriangle *> *triangles,
                                        std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells)
{
    // Captured by value, because the maker is used after this function has returned. Without an
    // owner no triangle is made.
    return [=](StlVertex *a, StlVertex *b, StlVertex *c) {
        if (owner)
            owner->addTriangleWithResult(a, b, c, triangles, newShells, removedShells);
    };
}

} // namespace

HoleLoop *HoleLoop::triangulate(std::vector<StlTriangle *> &triangles)
{
    const EarClipRules rules = looseRules();
    return EarClipper(*this, rules, [&triangles](StlVertex *a, StlVertex *b, StlVertex *c) {
               makeLooseTriangle(a, b, c, triangles);
           }).step();
}

HoleLoop *HoleLoop::fill(std::vector<StlTriangle *> *triangles, std::vector<StlShell *> *newShells,
                         std::vector<StlShell *> *removedShells)
{
    return clipEarInMesh(triangles, newShells, removedShells);
}

HoleLoop *HoleLoop::clipEarInMesh(std::vector<StlTriangle *> *triangles, std::vector<StlShell *> *newShells,
                                  std::vector<StlShell *> *removedShells)
{
    const EarClipRules rules = meshRules();
    return EarClipper(*this, rules, meshTriangles(m_owner, triangles, newShells, removedShells)).step();
}

HoleLoop *HoleLoop::fillRecursive()
{
    const EarClipRules rules = recycledRules();
    StlObject *owner = m_owner;
    return EarClipper(*this, rules, [owner](StlVertex *a, StlVertex *b, StlVertex *c) {
               if (owner)
                   owner->addRecycledTriangle(a, b, c);
           }).step();
}

HoleLoop *HoleLoop::clipEarIntoShell(std::vector<StlTriangle *> &triangles)
{
    const EarClipRules rules = shellRules();
    StlObject *owner = m_owner;
    // Taken once before the step; a loop without shells passes null on to createTriangleInShell.
    StlShell *shell = m_shells.empty() ? nullptr : m_shells.front();
    // A copy, so the triangles of this step share one normal whatever the step does to the loop.
    const std::optional<Point3d> normal = m_normal;
    return EarClipper(*this, rules, [&triangles, &normal, owner, shell](StlVertex *a, StlVertex *b, StlVertex *c) {
               StlTriangle *t = owner ? owner->createTriangleInShell(a, b, c, shell) : nullptr;
               if (!t)
                   return;
               if (normal)
                   t->setNormal(*normal);
               triangles.push_back(t);
           }).step();
}

HoleLoop *HoleLoop::clipEarForTriangle(const StlTriangle &reference)
{
    const EarClipRules rules = referenceRules(reference);
    StlObject *owner = m_owner;
    return EarClipper(*this, rules, [owner, &reference](StlVertex *a, StlVertex *b, StlVertex *c) {
               if (owner)
                   owner->createTriangleLike(a, b, c, &reference);
           }).step();
}

HoleLoop *HoleLoop::clipEarAt(HoleNode *node, double /*targetLength*/, std::vector<StlTriangle *> *triangles,
                              std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells)
{
    // A null node would make step choose a tip itself, so it ends here with the loop unchanged.
    if (!node)
        return nullptr;
    const EarClipRules rules = cursorRules();
    return EarClipper(*this, rules, meshTriangles(m_owner, triangles, newShells, removedShells)).step(node);
}
