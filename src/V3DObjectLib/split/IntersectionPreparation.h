#pragma once

class StlTriangle;

// False only where a.prepareIntersectionWith(&b, …) would change nothing and answer
// false (defined beside it, in StlTriangleIntersections.cpp). Changes nothing itself,
// so the pair walk may run it on several threads at once.
bool mayPrepareIntersection(const StlTriangle &a, const StlTriangle &b);
