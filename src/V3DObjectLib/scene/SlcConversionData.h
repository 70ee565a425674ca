#pragma once

// What a scene object keeps of its conversion to slice layers between the conversion's
// steps. The slicing of scene objects gives it its members; until then it holds nothing.
struct SlcConversionData
{
};
