#include "ThumbnailCamera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The factors of the projected extent, single-precision constants used in double
// arithmetic: the box's diagonal in the ground plane and its height seen after the tip,
// against its width seen after the turn.
constexpr float DiagonalFactor = 0.321395f;
constexpr float HeightFactor = 0.9397f;
constexpr float DepthFactor = 0.81915f;
constexpr float WidthFactor = 0.96593f;

const double DegreesToRadians = std::acos(-1.0) / 180.0;

} // namespace

float midpoint(float a, float b)
{
    return float((double(a) + double(b)) * 0.5);
}

ThumbnailCamera ThumbnailCamera::frame(const ThumbnailBounds &bounds)
{
    ThumbnailCamera camera;
    // The extents in double, so that the start values of an empty box (the largest float
    // each way) do not overflow.
    const double dx = double(bounds.max[0]) - double(bounds.min[0]);
    const double dy = double(bounds.max[1]) - double(bounds.min[1]);
    const double dz = double(bounds.max[2]) - double(bounds.min[2]);
    const double across = std::sqrt(dx * dx + dy * dy) * double(DiagonalFactor) + dz * double(HeightFactor);
    const double along = dy * double(DepthFactor) + dx * double(WidthFactor);
    const double half = std::min(std::max(across, along), double(FLT_MAX)) * 0.5;
    // A width under the smallest float counts as none as well.
    camera.halfExtent = half > 0 && std::isfinite(half) && float(half) > 0 ? float(half) : 1.f;
    for (int i = 0; i < 3; ++i)
        camera.centre[i] = std::isfinite(bounds.centre[i]) ? bounds.centre[i] : 0.f;
    return camera;
}

namespace {

// The turn about z followed by the tip about x, as one row-major matrix.
struct ViewRotation
{
    double m[9];

    ViewRotation()
    {
        const double turn = double(ThumbnailCamera::TurnAboutZ) * DegreesToRadians;
        const double tip = double(ThumbnailCamera::TipAboutX) * DegreesToRadians;
        const double ct = std::cos(turn), st = std::sin(turn), cx = std::cos(tip), sx = std::sin(tip);
        const double rows[9] = {ct, -st, 0, cx * st, cx * ct, -sx, sx * st, sx * ct, cx};
        std::copy(rows, rows + 9, m);
    }
};

const ViewRotation &viewRotation()
{
    static const ViewRotation rotation;
    return rotation;
}

} // namespace

void ThumbnailCamera::normalToEye(double x, double y, double z, double *eye) const
{
    const double *m = viewRotation().m;
    eye[0] = m[0] * x + m[1] * y + m[2] * z;
    eye[1] = m[3] * x + m[4] * y + m[5] * z;
    eye[2] = m[6] * x + m[7] * y + m[8] * z;
}

void ThumbnailCamera::toEye(double x, double y, double z, double *eye) const
{
    normalToEye(x - double(centre[0]), y - double(centre[1]), z - double(centre[2]), eye);
}
