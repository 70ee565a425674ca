#pragma once

#include <cstddef>

// Where a reader draws its model: the same calls feed the OpenGL back-end (immediate-mode
// calls into the current context) and the software one (a rasteriser on a picture), so that
// a thumbnail has one drawing path whichever of them paints it. Coordinates are the file's;
// a triangle or a line point with a coordinate that is not finite is left out by the sinks.
class PrimitiveSink
{
public:
    virtual ~PrimitiveSink() = default;

    // One separate triangle: its stored normal (three floats) and its three corners (nine
    // floats, corner by corner).
    virtual void triangle(const float *normal, const float *corners) = 0;
    // One open polyline through count (x, y) pairs (2 · count floats), all at height z. A
    // closed contour closes because its last point repeats its first.
    virtual void lineStrip(const float *xy, std::size_t count, float z) = 0;
    // After the last primitive.
    virtual void finish() {}
};

// The normal a triangle is lit with: the stored one, unless it is zero or not finite (many
// writers store zeros), when it is the corners' own, counter-clockwise. Lighting a zero
// normal is undefined in the fixed-function pipeline and would make such files come out in
// whatever shade the driver picks. Out gets three floats.
void litNormal(const float *stored, const float *corners, float *out);

// Whether all count floats are finite.
bool allFinite(const float *values, std::size_t count);
