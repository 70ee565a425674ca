#include "GlTestContext.h"
#include "PickFixtures.h"
#include "SceneFixtures.h"

#include "HoleLoop.h"
#include "ScreenshotFolder.h"
#include "StlEdge.h"
#include "StlTriangle.h"

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The pick drawing in GL selection mode, in an offscreen context with a view straight down
// onto the world's square [-16, 24]², 10 pixels a millimetre.

namespace {

// The last name of every hit record when the drawing runs in selection mode over the view.
std::set<GLuint> namesDrawn(ObjectView &view, const std::function<void()> &draw)
{
    std::vector<GLuint> buffer(1 << 16);
    view.makeCurrent();
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view.setupProjection();
    glMatrixMode(GL_MODELVIEW);
    draw();
    const GLint hits = glRenderMode(GL_RENDER);
    std::set<GLuint> names;
    std::size_t at = 0;
    for (GLint h = 0; h < hits; ++h) {
        const GLuint count = buffer[at];
        if (count > 0)
            names.insert(buffer[at + 2 + count]);
        at += 3 + count;
    }
    EXPECT_GE(hits, 0);
    return names;
}

// The top of the cube grey, the hole edges red and the mouse positions green.
void saveScreenshot(GlTestContext &context, OrthographicTestView &view, ObjectEx &object,
                    const std::vector<Point3d> &mice)
{
    drawMeshAndHoleEdges(view, object);
    glColor3f(0, 1, 0);
    glPointSize(7);
    glBegin(GL_POINTS);
    for (const Point3d &p : mice)
        glVertex3d(p.x, p.y, 9);
    glEnd();
    EXPECT_TRUE(context.grab().save(screenshotPath("ObjectExPicking-cube-with-two-holes.png")));
}

} // namespace

TEST(ObjectExPicking, HoleNearestToTheMouse)
{
    GlTestContext &context = GlTestContext::shared();
    ASSERT_TRUE(context.failure().isEmpty()) << context.failure().toStdString();
    OrthographicTestView view(context, -16, 24, -16, 24);
    std::unique_ptr<SceneTestObject> object = cubeWithTwoHoles();
    ASSERT_EQ(object->holes().size(), 2u);
    ASSERT_EQ(object->badEdgeCount(), 16);
    const int left = holeCentredAt(*object, 2), right = holeCentredAt(*object, 5);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);

    // Both holes lie in the window around each of the first two points; the one whose edge
    // passes nearer on the screen wins.
    struct Case
    {
        const char *name;
        Point3d mouse;
        int hole;
    };
    const Case cases[] = {
        {"nearer the left hole", {3.2, 2, 8}, left},
        {"nearer the right hole", {3.8, 2, 8}, right},
        {"inside the right hole", {5, 2, 8}, right},
        {"away from both", {3.5, 14, 8}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(object->pickHoleEdge(view, mouseAt(view, c.mouse)), c.hole);
    }
    saveScreenshot(context, view, *object, {cases[0].mouse, cases[1].mouse, cases[3].mouse});

    // A copy moved 10 up in y picks its source's holes where it shows them.
    const std::unique_ptr<ObjectEx> copy(object->createVirtualCopy(1));
    Matrix4d up;
    up.translate({0, 10, 0});
    ASSERT_TRUE(copy->setTransformMatrix(up.m));
    EXPECT_EQ(copy->pickHoleEdge(view, mouseAt(view, {3.2, 12, 8})), left);
    EXPECT_EQ(copy->pickHoleEdge(view, mouseAt(view, {3.8, 12, 8})), right);
    EXPECT_EQ(copy->pickHoleEdge(view, mouseAt(view, {3.5, -8, 8})), -1);

    // With the bad-edge list emptied after the hole check the first buffer holds 50 names,
    // fewer than the sixteen hits need: the pick picks again in a larger one.
    object->m_borderEdges.clear();
    ASSERT_EQ(object->badEdgeCount(), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", bad edges emptied");
        EXPECT_EQ(object->pickHoleEdge(view, mouseAt(view, c.mouse)), c.hole);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(ObjectExPicking, EdgesAndVerticesAreNamedByPosition)
{
    GlTestContext &context = GlTestContext::shared();
    ASSERT_TRUE(context.failure().isEmpty()) << context.failure().toStdString();
    OrthographicTestView view(context, -16, 24, -16, 24);
    std::unique_ptr<SceneTestObject> object = cubeWithTwoHoles();
    const std::unique_ptr<ObjectEx> copy(object->createVirtualCopy(1));
    constexpr unsigned Base = 1000;

    std::set<GLuint> borderAndCrease, allEdges, usedVertices;
    for (std::uint32_t i = 0; i < object->edgeCount(); ++i) {
        const EdgeKind kind = object->edgeArray()[i]->kind();
        allEdges.insert(Base + i);
        if (kind == EdgeKind::Border || kind == EdgeKind::Crease)
            borderAndCrease.insert(Base + i);
    }
    for (std::size_t i = 0; i < object->vertices().size(); ++i)
        if (object->vertices()[i]->hasLiveTriangle())
            usedVertices.insert(Base + static_cast<GLuint>(i));
    // The hole centres (2, 2, 8) and (5, 2, 8) belong to no triangle.
    ASSERT_EQ(usedVertices.size() + 2, object->vertices().size());
    ASSERT_LT(borderAndCrease.size(), allEdges.size());

    for (ObjectEx *drawn : {static_cast<ObjectEx *>(object.get()), copy.get()}) {
        SCOPED_TRACE(drawn->isVirtual() ? "virtual copy" : "actual object");
        int count = 0;
        EXPECT_EQ(namesDrawn(view, [&] { count = drawn->drawPickNames(true, Base); }), borderAndCrease);
        EXPECT_EQ(count, static_cast<int>(object->edgeCount()));
        EXPECT_EQ(namesDrawn(view, [&] { drawn->drawPickNames(false, Base); }), allEdges);
        EXPECT_EQ(namesDrawn(view, [&] { count = drawn->drawPickVertices(Base); }), usedVertices);
        EXPECT_EQ(count, static_cast<int>(object->vertices().size()));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
