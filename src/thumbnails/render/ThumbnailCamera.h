#pragma once

// The box a reader gathered around its model (minimum, maximum, centre; single precision,
// as the readers keep them), and the fixed view every thumbnail takes of it: from the front
// right and above (the model turned 30° about z, then tipped back 70° about x), orthographic,
// the box's centre in the middle of the picture.
struct ThumbnailBounds
{
    float min[3];
    float max[3];
    float centre[3];
};

struct ThumbnailCamera
{
    // Half the width of the square the picture shows, in model units: the larger of the
    // box's projected width and height, halved. A box that gives no positive finite width
    // (no vertex was read, or one point) is shown at 1.
    float halfExtent = 1;
    float centre[3] = {0, 0, 0};

    static ThumbnailCamera frame(const ThumbnailBounds &bounds);

    // A point of the model in eye coordinates (the view's x right, y up, z toward the
    // viewer), before the projection divides by halfExtent.
    void toEye(double x, double y, double z, double *eye) const;
    // A normal of the model in eye coordinates (turned, not normalised).
    void normalToEye(double x, double y, double z, double *eye) const;

    // The angles of the two turns, in degrees, in the order they are applied to the
    // model-view matrix (about x first, then about z).
    static constexpr float TipAboutX = -70;
    static constexpr float TurnAboutZ = 30;
};

// The midpoint of two single-precision values, without overflowing on large ones.
float midpoint(float a, float b);
