#pragma once

#include "Point3d.h"

namespace SupportGen {

// The root of the scaffold lattice's node family. The lattice is a graph of columns
// (platform and auxiliary nodes), the strut joints that climb them (space diamond
// nodes), the nodes where a lattice edge meets the surface's outline (boundary nodes)
// and the ends of struts against the object (contact surface nodes). Callers tell the
// kinds apart only by kind and then convert the pointer.
//
// The base keeps a position only: its height setters ignore the value and its height
// getters answer -1. Setters return 0.
class DiamondNode
{
public:
    static constexpr int PlatformKind = 1;
    static constexpr int AuxiliaryKind = 2;
    static constexpr int SpaceDiamondKind = 3;
    static constexpr int BoundaryKind = 4;
    static constexpr int ContactSurfaceKind = 6;

    DiamondNode() = default;
    explicit DiamondNode(const Point3d &position) : m_position(position) {}
    virtual ~DiamondNode() = default;
    DiamondNode(const DiamondNode &) = delete;
    DiamondNode &operator=(const DiamondNode &) = delete;

    virtual int kind() const { return 0; }
    virtual int setTopHeight(double) { return 0; }
    virtual int setBottomHeight(double) { return 0; }
    virtual double topHeight() const { return -1; }
    virtual double bottomHeight() const { return -1; }

    const Point3d &position() const { return m_position; }

private:
    Point3d m_position;
};

} // namespace SupportGen
