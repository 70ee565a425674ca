// The tree column placed or edited by hand: the edit surface, its tree's points and the
// end of the edit.
#include "SlaSupport.h"

#include "SupportSurface.h"
#include "SupportTree.h"

namespace {

SupportTree *treeOf(SupportSurface *surface) { return surface ? surface->tree() : nullptr; }

} // namespace

// The tree's parameter check reads its object's extent, so a new tree stands on the
// set's owner from the start.
int SlaSupport::addTreeContactPoint(const Point3d &point)
{
    if (!m_treeEditSurface)
        m_treeEditSurface = new SupportSurface;
    const bool newTree = !m_treeEditSurface->tree();
    const int answer = m_treeEditSurface->addTreeContactPoint(point);
    if (newTree && m_treeEditSurface->tree())
        m_treeEditSurface->tree()->setObject(m_owner);
    return answer;
}

void SlaSupport::setTreeObject(const StlObject *object)
{
    if (SupportTree *tree = treeOf(m_treeEditSurface))
        tree->setObject(object);
}

void SlaSupport::updateTreeMergePoint()
{
    if (SupportTree *tree = treeOf(m_treeEditSurface))
        tree->placeMergePoint();
}

void SlaSupport::updateCurrentTree()
{
    if (SupportTree *tree = treeOf(m_treeEditSurface))
        tree->updateBaseHeight();
}

void SlaSupport::treeContactPoints(std::vector<Point3d> &out) const
{
    if (const SupportTree *tree = treeOf(m_treeEditSurface))
        tree->collectControlPoints(out);
}

void SlaSupport::collectTreeEditGeometry(std::vector<Point3d *> &out)
{
    if (SupportTree *tree = treeOf(m_treeEditSurface))
        tree->collectControlPointRefs(out);
}

Point3d *SlaSupport::currentTreeMergePoint()
{
    SupportTree *tree = treeOf(m_treeEditSurface);
    return tree ? &tree->mergePoint() : nullptr;
}

void SlaSupport::setCurrentSurface(int index)
{
    SupportSurface *surface = surfaceAt(index);
    if (!surface || surface->supportType() != SupportSurface::TypeTreeColumn || surface == m_treeEditSurface)
        return;
    discardTreeEdit();
    m_treeEditSurface = surface;
}

// The view calls this on every mouse release while editing, also for a listed tree: that
// one is rebuilt in place, never listed twice.
int SlaSupport::releaseTreeEdit()
{
    SupportSurface *surface = m_treeEditSurface;
    if (!surface)
        return -1;
    m_treeEditSurface = nullptr;
    if (isListed(surface)) {
        surface->rebuildTree();
        return surface->index();
    }
    m_surfaces.push_back(surface);
    surface->setOwner(this);
    surface->setIndex(surfaceCount() - 1);
    surface->buildTreeWithDefaults();
    return surface->index();
}

void SlaSupport::finishTreeEdit()
{
    if (m_treeEditSurface && isListed(m_treeEditSurface))
        m_treeEditSurface->rebuildTree();
    discardTreeEdit();
}

void SlaSupport::discardTreeEdit()
{
    SupportSurface *surface = m_treeEditSurface;
    m_treeEditSurface = nullptr;
    if (surface && !isListed(surface))
        delete surface;
}
