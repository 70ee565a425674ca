#pragma once

// The grey a surface shows under the thumbnails' fixed-function lighting, for the software
// back-end to paint what the OpenGL one computes: light 0 alone (diffuse 0.7, specular 0.8,
// no ambient, from the viewer, the OpenGL default position), the scene's default ambient
// of 0.2, the colour material tracking ambient and diffuse at grey 0.7, a specular
// material of 0.296648 with shininess 128, the viewer at infinity. eye is the normal in eye
// coordinates, of any length; a zero normal is lit by the ambient alone. 0 to 1.
double fixedLightingGrey(const double *eye);

// The values the OpenGL back-end sets; the software back-end's grey follows from them.
namespace FixedLighting {

constexpr float ModelGrey = 0.7f;
constexpr float SceneAmbient = 0.2f;
constexpr float LightDiffuse = 0.7f;
constexpr float LightSpecular = 0.8f;
constexpr float MaterialSpecular = 0.296648f;
constexpr float Shininess = 128;

} // namespace FixedLighting
