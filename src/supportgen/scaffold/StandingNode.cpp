/*
 * Stores the two heights of a standing node and manages its optional pillar, which is built as a
 * whole and then marked or hidden as a whole. The marking and hiding calls test for a pillar
 * first.
 */
#include "StandingNode.h"

namespace SupportGen {

int StandingNode::setTopHeight(double height)
{
    m_topHeight = height;
    return 0;
}

int StandingNode::setBottomHeight(double height)
{
    m_bottomHeight = height;
    return 0;
}

void StandingNode::buildPillar(const Point3d &centre, const double &radius, const double &bottom, const double &top)
{
    m_pillar.reset();
    auto pillar = std::make_unique<NodeMesher>();
    pillar->build(centre, radius, bottom, top);
    // Attached after the build, so an exception there leaves no pillar rather than half of one.
    m_pillar = std::move(pillar);
}

bool StandingNode::setPillarMarks(bool marked)
{
    if (!m_pillar)
        return false;
    m_pillar->setMarked(marked);
    return true;
}

bool StandingNode::togglePillarMarks()
{
    if (!m_pillar)
        return false;
    m_pillar->toggleMarked();
    return true;
}

void StandingNode::hidePillarIfMarked()
{
    if (m_pillar && m_pillar->isMarked())
        m_pillar->setHidden(true);
}

void StandingNode::hidePillar()
{
    if (m_pillar)
        m_pillar->setHidden(true);
}

} // namespace SupportGen
