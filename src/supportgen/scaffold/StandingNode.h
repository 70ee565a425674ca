#pragma once

#include "DiamondNode.h"
#include "NodeMesher.h"

#include <memory>

namespace SupportGen {

// A node that stands on the platform or on the object: a platform, auxiliary or boundary
// node. It keeps its top height (the supported surface above it, less the block's base
// height) and its bottom height (the object below it, -1 for the platform), and may
// carry a pillar, which it owns.
class StandingNode : public DiamondNode
{
public:
    StandingNode(const Point3d &position, double topHeight) : DiamondNode(position), m_topHeight(topHeight) {}

    int setTopHeight(double height) override;
    int setBottomHeight(double height) override;
    double topHeight() const override { return m_topHeight; }
    double bottomHeight() const override { return m_bottomHeight; }

    // Replaces the pillar (the old one is deleted first) by a prism of the radius around
    // the centre's x and y, from bottom to top.
    void buildPillar(const Point3d &centre, const double &radius, const double &bottom, const double &top);
    // Set, clear or toggle the marks of every pillar triangle; false without a pillar.
    bool setPillarMarks(bool marked);
    bool togglePillarMarks();
    // Hides the pillar when its first triangle is marked.
    void hidePillarIfMarked();
    void hidePillar();
    // Null without a pillar.
    NodeMesher *pillar() const { return m_pillar.get(); }
    // A pillar that is built and not hidden.
    bool hasVisiblePillar() const { return m_pillar && !m_pillar->isHidden(); }

private:
    std::unique_ptr<NodeMesher> m_pillar;
    double m_topHeight;
    double m_bottomHeight = -1.0;
};

} // namespace SupportGen
