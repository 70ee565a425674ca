#pragma once

#include "Contour3D.h"
#include "Point2D.h"
#include "SkePoint.h"
#include "SkePointLink.h"

#include <vector>

// Rings of links over new points of a store, for the outline's triangulation tests.
namespace OutlineLoops {

// Next runs in the order of the points, the last joined to the first.
inline SupportGen::SkePointLink *ring(const std::vector<Point2D> &points, SupportGen::SkePointStore &store)
{
    std::vector<SupportGen::SkePointLink *> links;
    for (const Point2D &p : points) {
        store.push_back(std::make_unique<SupportGen::SkePoint>(p));
        links.push_back(new SupportGen::SkePointLink(store.back().get()));
    }
    for (std::size_t k = 0; k < links.size(); ++k) {
        links[k]->setNext(links[(k + 1) % links.size()]);
        links[(k + 1) % links.size()]->setPrevious(links[k]);
    }
    return links.empty() ? nullptr : links.front();
}

// A contour of the points at z = 0, not closed.
inline void fillContour(Contour3D &contour, const std::vector<Point2D> &points)
{
    for (const Point2D &p : points)
        contour.appendPoint({p.x, p.y, 0});
}

// Twice the signed area (counter-clockwise positive).
inline double doubleArea(const Point2D &a, const Point2D &b, const Point2D &c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The unit square scaled and moved, clockwise (region) or counter-clockwise (hole).
inline std::vector<Point2D> square(double x0, double y0, double side, bool clockwise)
{
    std::vector<Point2D> p = {{x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}};
    if (!clockwise)
        p = {p[0], p[3], p[2], p[1]};
    return p;
}

} // namespace OutlineLoops
