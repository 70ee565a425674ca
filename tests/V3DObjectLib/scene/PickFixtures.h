#pragma once

#include "SceneFixtures.h"

#include "GlTestContext.h"
#include "HoleLoop.h"
#include "ObjectView.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <GL/gl.h>

#include <QPoint>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

// Shapes and mouse positions of the pick tests, which draw into the offscreen context with
// a view straight down onto the world's square [-16, 24]², 10 pixels a millimetre.

// The cube of side 8 in unit squares with two holes of 2 × 2 squares in its top face, at
// x 1 to 3 and 4 to 6, y 1 to 3: sixteen border edges, all within one pick window of the
// view. With traced the hole list is filled.
inline std::unique_ptr<SceneTestObject> cubeWithTwoHoles(bool traced = true)
{
    MeshShape shape = MeshShapes::subdividedCube(8, 8);
    std::vector<std::array<int, 3>> kept;
    for (const auto &face : shape.faces) {
        const Point3d centroid =
            (shape.positions[face[0]] + shape.positions[face[1]] + shape.positions[face[2]]) * (1.0 / 3);
        const bool inHoleColumns = (centroid.x > 1 && centroid.x < 3) || (centroid.x > 4 && centroid.x < 6);
        if (!(centroid.z == 8 && inHoleColumns && centroid.y > 1 && centroid.y < 3))
            kept.push_back(face);
    }
    shape.faces = kept;
    std::unique_ptr<SceneTestObject> object = importedObject(shape);
    if (traced)
        object->checkBadContours();
    return object;
}

// The hole whose centre lies at x.
inline int holeCentredAt(const ObjectEx &object, double x)
{
    for (std::size_t i = 0; i < object.holes().size(); ++i)
        if (std::fabs(object.holes()[i]->center()->x - x) < 1e-9)
            return static_cast<int>(i);
    return -2;
}

inline QPoint mouseAt(const ObjectView &view, const Point3d &world)
{
    const Point2D p = view.worldToScreen(world);
    return QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

// The screenshots' picture in the view: the live triangles grey, seen from above, and what
// is left of the hole edges red on them.
inline void drawMeshAndHoleEdges(OrthographicTestView &view, ObjectEx &object)
{
    view.makeCurrent();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view.setupProjection();
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0.1f, 0.1f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.6f, 0.6f, 0.6f);
    glBegin(GL_TRIANGLES);
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i)
        if (!object.triangleArray()[i]->isDeleted())
            for (int k = 0; k < 3; ++k) {
                const StlVertex *v = object.triangleArray()[i]->vertex(k);
                glVertex3d(v->x, v->y, v->z);
            }
    glEnd();
    glColor3f(1, 0, 0);
    glLineWidth(3);
    glInitNames();
    glPushName(0);
    object.drawHoleEdgesForPick();
}
