#include "FixedLighting.h"

#include <algorithm>
#include <cmath>

double fixedLightingGrey(const double *eye)
{
    using namespace FixedLighting;
    const double length = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
    double grey = double(SceneAmbient) * double(ModelGrey);
    if (!(length > 0) || !std::isfinite(length))
        return grey;
    // The light and the half-way vector both point along +z in eye space.
    const double facing = eye[2] / length;
    if (facing > 0) {
        grey += double(LightDiffuse) * double(ModelGrey) * facing;
        grey += double(LightSpecular) * double(MaterialSpecular) * std::pow(facing, double(Shininess));
    }
    return std::clamp(grey, 0.0, 1.0);
}
