#pragma once

// Largest and smallest of three values, for bounding boxes of single-precision
// facets. On a tie the later argument wins.
inline float maxOfThree(float a, float b, float c)
{
    const float ab = b >= a ? b : a;
    return c >= ab ? c : ab;
}

inline float minOfThree(float a, float b, float c)
{
    const float ab = b <= a ? b : a;
    return c <= ab ? c : ab;
}
