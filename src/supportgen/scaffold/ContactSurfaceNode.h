#pragma once

#include "DiamondNode.h"

namespace SupportGen {

// The end of a strut against the object (kind 6): its lower node is the chain node whose
// strut it ends, its target top the top node of the column the strut was heading for,
// its source top that of the column the strut came from. It holds no heights and owns
// nothing.
class ContactSurfaceNode : public DiamondNode
{
public:
    explicit ContactSurfaceNode(const Point3d &position) : DiamondNode(position) {}

    int kind() const override { return ContactSurfaceKind; }

    DiamondNode *lower() const { return m_lower; }
    void setLower(DiamondNode *lower) { m_lower = lower; }
    DiamondNode *targetTop() const { return m_targetTop; }
    void setTargetTop(DiamondNode *top) { m_targetTop = top; }
    DiamondNode *sourceTop() const { return m_sourceTop; }
    void setSourceTop(DiamondNode *top) { m_sourceTop = top; }

private:
    DiamondNode *m_lower = nullptr;
    DiamondNode *m_targetTop = nullptr;
    DiamondNode *m_sourceTop = nullptr;
};

} // namespace SupportGen
