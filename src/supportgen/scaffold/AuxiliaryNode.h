#pragma once

#include "HoneycombColumn.h"

namespace SupportGen {

// A column of the auxiliary grid (kind 2), at the centroid of an upward triangle of
// platform nodes. Its panels are held by its platform neighbours; it owns its joints and
// its pillar. Top height starts at 0, bottom height at -1.
//
// Links: 0 up (0, 2h/3), 1 down-left (-w/2, -h/3), 2 down-right (w/2, -h/3), for row
// pitch h and grid width w.
class AuxiliaryNode : public HoneycombColumn
{
public:
    explicit AuxiliaryNode(const Point3d &position) : HoneycombColumn(position, 0.0) {}

    int kind() const override { return AuxiliaryKind; }

    // A platform neighbour deleted its panel toward this node. The pillar stays while a
    // platform neighbour still shows its panel toward this node or a boundary neighbour
    // still shows its pillar (a marked one is hidden first); otherwise it is hidden. A
    // marked pillar is hidden in any case.
    void panelDeleted();
};

} // namespace SupportGen
