#pragma once

struct Point3d;

namespace SupportGen {

// What a column asks of the support surface it stands under. The surface answers from
// its own height queries; tests and benchmarks answer from a mesh object or a fake.
class ColumnGround
{
public:
    virtual ~ColumnGround() = default;
    // The highest up-facing face of the object at p's x and y strictly below
    // startHeight; -1 when there is none (the column then stands on the platform).
    virtual double objectHeightBelow(const Point3d &p, double startHeight) const = 0;
    // How far below the supported surface the support bodies end.
    virtual double baseHeight() const = 0;
};

} // namespace SupportGen
