// The cutting surface of a planar cut, built as triangles of the new object: a plate in the
// cut plane that reaches past the section, with a hole inset by `thickness` under each
// section contour when a tongue is asked, a wall band of `height` along each hole's edge and
// a flat top over it; then, with clearance or offset, a second surface of the same kind
// `clearance` lower whose tongue holes are `offset` smaller.
//
// Every face points out of the part on the normal's side, which keeps the surface as built
// (the source gets inverted copies): against the normal on the plate and the tops, towards
// the tongue's inside on the walls. The plate and the tops are oriented triangle by
// triangle from their winding in the plane frame, and the tongue outlines are made to run
// counter-clockwise seen from the normal's side, the direction the walls are wound for, so
// that none of it hangs on the winding the triangulations happen to give.
//
// The 2D work runs in the plane frame (the normal turned onto z); contours are turned in
// and back in place, and the new object's vertices are always in model coordinates.

#include "PlanarCutter.h"

#include "Contour3D.h"
#include "GeometryTests2d.h"
#include "HoleLoop.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "SurfaceOutline.h"
#include "Triangle2D.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr double MarginShare = 0.05;
constexpr double MarginLimit = 1.0;
// The plate is refined along its outline to this many mean edge lengths of the source.
constexpr double PlateStepInEdges = 4.0;
// An inset corner closer than this to the line of its neighbours is dropped (mm).
constexpr double StraightCornerTolerance = 0.001;

using SupportGen::SurfaceOutline;

void deleteContours(std::vector<Contour3D *> &contours)
{
    for (Contour3D *c : contours)
        delete c;
    contours.clear();
}

// Whether the contour, turned into the plane frame, runs counter-clockwise seen from +z.
bool runsCounterClockwiseInFrame(Contour3D &contour)
{
    const Point3d normal = contour.normal();
    contour.setNormal({0, 0, 1});
    const bool counterClockwise = contour.computeOrientation();
    contour.setNormal(normal);
    return counterClockwise;
}

// The triangle a, b, c of the object wound so that its normal points against `away`;
// null when the object refuses it (two coinciding vertices).
bool isNearlyStraight(const Point2D &before, const Point2D &corner, const Point2D &after)
{
    return pointSegmentSquaredDistance2D(corner, before, after) < StraightCornerTolerance * StraightCornerTolerance;
}

// The closed inset without its nearly straight corners, open (the first point not
// repeated). The raster trace leaves corners a fraction of a micrometre off the line of
// their neighbours; the plate's triangulation passes over the sliver between such a
// corner and its neighbours, which would leave a hole beside the wall.
std::vector<Point2D> cornersOf(const SurfaceOutline::Polyline &inset)
{
    std::vector<Point2D> corners;
    for (std::size_t i = 0; i + 1 < inset.size(); ++i) {
        while (corners.size() >= 2 && isNearlyStraight(corners[corners.size() - 2], corners.back(), inset[i]))
            corners.pop_back();
        corners.push_back(inset[i]);
    }
    while (corners.size() > 3 && isNearlyStraight(corners[corners.size() - 2], corners.back(), corners.front()))
        corners.pop_back();
    while (corners.size() > 3 && isNearlyStraight(corners.back(), corners.front(), corners[1]))
        corners.erase(corners.begin());
    return corners;
}

StlTriangle *createFacingAway(StlObject &object, StlVertex *a, StlVertex *b, StlVertex *c, const Point3d &away)
{
    const Point3d n = (b->position() - a->position()).cross(c->position() - a->position());
    return n.dot(away) > 0 ? object.createTriangleFromPoints(a, c, b) : object.createTriangleFromPoints(a, b, c);
}

} // namespace

StlObject *PlanarCutter::buildCutSurface(std::deque<Contour3D *> &contours)
{
    // The new object is empty: its octree, which shares the surface's vertices, takes
    // the padded cube.
    prepareNewObjectOctree();
    std::vector<Contour3D *> outlines;
    if (hasTongue())
        for (Contour3D *contour : contours)
            offsetContour(*contour, outlines, thickness);
    Contour3D *rectangle = boundingRectangle(contours);
    triangulatePlate(*rectangle, outlines);
    delete rectangle;
    buildTongues(outlines);
    if (isSet(clearance) || isSet(offset))
        buildClearanceSurface();
    newObject->buildEdges(false);
    newObject->buildShells(false);
    // The octree keeps the padded cube: the source shells copied in later need it.
    prepareNewObjectOctree();
    newObject->updateBoundingBox(false);
    return newObject;
}

bool PlanarCutter::buildClearanceSurface()
{
    const double inset = lengthIfSet(offset) + thickness;
    std::vector<Contour3D *> outlines;
    if (hasTongue())
        for (Contour3D *contour : m_contours) {
            const std::size_t first = outlines.size();
            offsetContour(*contour, outlines, inset);
            for (std::size_t k = first; k < outlines.size(); ++k)
                outlines[k]->offsetAlongNormal(-lengthIfSet(clearance));
        }
    Contour3D *rectangle = nullptr;
    if (isSet(clearance)) {
        PlanarCutter lower;
        lower.setPlane(clearancePlanePoint(), m_planeNormal);
        lower.source = source;
        lower.collectSectionContours();
        if (lower.contours().empty()) {
            deleteContours(outlines);
            return false;
        }
        rectangle = boundingRectangle(lower.contours());
    } else {
        rectangle = boundingRectangle(m_contours);
    }
    triangulatePlate(*rectangle, outlines);
    delete rectangle;
    buildTongues(outlines);
    m_clearanceSurfaceBuilt = 1;
    return true;
}

bool PlanarCutter::offsetContour(Contour3D &contour, std::vector<Contour3D *> &output, double distance)
{
    rotateIntoPlane(contour);
    const double z = contour.points().front()->z;
    SurfaceOutline outline;
    std::vector<SurfaceOutline::Polyline> insets;
    outline.offsetInward(contour, distance, insets);
    for (const SurfaceOutline::Polyline &inset : insets) {
        const std::vector<Point2D> corners = cornersOf(inset);
        if (corners.size() < 3)
            continue;
        auto *made = new Contour3D();
        for (const Point2D &p : corners)
            made->appendPoint({p.x, p.y, z});
        // The walls run round to the first point again: a list left open would drop its
        // last quad and open the tongue.
        made->close();
        if (runsCounterClockwiseInFrame(*made) != (frameSign() > 0))
            made->reverse();
        made->setNormal({0, 0, frameSign()});
        made->updateBounds();
        rotateBack(*made);
        made->setNormal(m_planeNormal);
        output.push_back(made);
    }
    rotateBack(contour);
    return true;
}

Contour3D *PlanarCutter::boundingRectangle(std::deque<Contour3D *> contours)
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0, lowZ = 0, highZ = 0;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        Contour3D &contour = *contours[i];
        rotateIntoPlane(contour);
        const Point3d &lo = contour.min(), &hi = contour.max();
        if (i == 0) {
            minX = lo.x, minY = lo.y, maxX = hi.x, maxY = hi.y, lowZ = lo.z, highZ = hi.z;
        } else {
            minX = std::min(minX, lo.x), minY = std::min(minY, lo.y);
            maxX = std::max(maxX, hi.x), maxY = std::max(maxY, hi.y);
        }
        rotateBack(contour);
    }
    const Point3d low{minX, minY, lowZ}, high{maxX, maxY, highZ};
    const double margin = std::min(MarginShare * (high - low).length(), MarginLimit);
    minX -= margin, minY -= margin, maxX += margin, maxY += margin;
    auto *rectangle = new Contour3D();
    for (const Point3d &p : {Point3d{minX, minY, lowZ}, Point3d{minX, maxY, lowZ}, Point3d{maxX, maxY, highZ},
                             Point3d{maxX, minY, highZ}, Point3d{minX, minY, lowZ}})
        rectangle->appendPoint(p);
    rectangle->setNormal({0, 0, frameSign()});
    rotateBack(*rectangle);
    rectangle->setNormal(m_planeNormal);
    contours.clear();
    contours.shrink_to_fit();
    return rectangle;
}

bool PlanarCutter::triangulatePlate(Contour3D &outer, const std::vector<Contour3D *> &holes)
{
    outer.subdivide(PlateStepInEdges * source->averageEdgeLength());
    rotateIntoPlane(outer);
    for (Contour3D *hole : holes)
        rotateIntoPlane(*hole);
    // The triangulation takes the outer contour clockwise and the holes counter-clockwise
    // in the frame; a contour turned for it is turned back afterwards.
    std::vector<Contour3D *> turned;
    if (runsCounterClockwiseInFrame(outer))
        turned.push_back(&outer);
    for (Contour3D *hole : holes)
        if (!runsCounterClockwiseInFrame(*hole))
            turned.push_back(hole);
    for (Contour3D *c : turned)
        c->reverse();

    SurfaceOutline outline;
    outline.triangulateRegion(outer, std::vector<const Contour3D *>(holes.begin(), holes.end()));
    std::vector<SupportGen::Triangle2D *> triangles;
    outline.triangles2D(triangles);
    const double z = outer.points().front()->z;
    Quaterniond back;
    m_rotation.inverse(back);
    std::unordered_map<const SupportGen::SkePoint *, StlVertex *> vertices;
    const auto vertexOf = [&](const SupportGen::Triangle2D &t, int i) {
        StlVertex *&v = vertices[t.point(i)];
        if (!v) {
            Point3d model;
            back.rotate(model, {t.vertex(i).x, t.vertex(i).y, z});
            v = newObject->findOrAddVertex(model);
        }
        return v;
    };
    std::vector<StlTriangle *> made;
    for (const SupportGen::Triangle2D *t : triangles) {
        StlVertex *a = vertexOf(*t, 0), *b = vertexOf(*t, 1), *c = vertexOf(*t, 2);
        if (StlTriangle *created = createFacingAway(*newObject, a, b, c, m_planeNormal))
            made.push_back(created);
    }
    newObject->insertTriangleRangeIntoOctree(made);

    for (Contour3D *c : turned)
        c->reverse();
    for (Contour3D *hole : holes)
        rotateBack(*hole);
    rotateBack(outer);
    return true;
}

void PlanarCutter::buildTongues(std::vector<Contour3D *> &outlines)
{
    for (Contour3D *outline : outlines) {
        buildTongueTop(*outline);
        buildTongueWall(*outline);
    }
    deleteContours(outlines);
}

bool PlanarCutter::buildTongueTop(Contour3D &contour)
{
    contour.reverse();
    contour.offsetAlongNormal(height);
    std::vector<StlVertex *> ring;
    const auto &points = contour.points();
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        ring.push_back(newObject->findOrAddVertex(*points[i]));

    // The loop's normal follows its own winding, so that the ear clipping judges its
    // corners the way the ring turns.
    std::vector<HoleLoop *> work{new HoleLoop(nullptr)};
    work.back()->buildFromPoints(ring);
    work.back()->computeCenterAndNormal();
    work.back()->setPlanar(true);
    work.back()->updateNodes();
    std::vector<StlTriangle *> loose;
    while (!work.empty()) {
        HoleLoop *last = work.back();
        HoleLoop *rest = last->triangulate(loose);
        if (last->isEmpty()) {
            work.pop_back();
            delete last;
        }
        if (rest)
            work.push_back(rest);
    }
    std::vector<StlTriangle *> made;
    for (StlTriangle *t : loose) {
        if (StlTriangle *created = createFacingAway(*newObject, t->vertex(0), t->vertex(1), t->vertex(2), m_planeNormal))
            made.push_back(created);
        delete t;
    }
    newObject->insertTriangleRangeIntoOctree(made);

    contour.offsetAlongNormal(-height);
    contour.reverse();
    return true;
}

bool PlanarCutter::buildTongueWall(Contour3D &contour)
{
    const Point3d rise = contour.normal() * height;
    const auto &points = contour.points();
    const std::size_t corners = points.size() - 1;
    for (std::size_t i = 0; i < corners; ++i) {
        const Point3d p = *points[i], q = *points[(i + 1) % corners];
        StlVertex *vq = newObject->findOrAddVertex(q), *vp = newObject->findOrAddVertex(p);
        StlVertex *vpTop = newObject->findOrAddVertex(p + rise), *vqTop = newObject->findOrAddVertex(q + rise);
        newObject->createTriangleFromPoints(vq, vp, vpTop);
        newObject->createTriangleFromPoints(vq, vpTop, vqTop);
    }
    return true;
}
