#pragma once

// One support surface of a support set: a region of overhanging triangles and the
// supports built under it. The set owns its surfaces. The surface's data and operations
// (detection hand-off, outline, type choice, support objects, parameter forwarding)
// join it with surface detection; until then it only has its life cycle.
class SupportSurface
{
public:
    SupportSurface() = default;
    ~SupportSurface() = default;
    SupportSurface(const SupportSurface &) = delete;
    SupportSurface &operator=(const SupportSurface &) = delete;
};
