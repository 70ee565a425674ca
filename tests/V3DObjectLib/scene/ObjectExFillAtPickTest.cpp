#include "GlTestContext.h"
#include "PickFixtures.h"

#include "MeshConsistency.h"
#include "ScreenshotFolder.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <GL/gl.h>

#include <functional>
#include <memory>
#include <vector>

// Holes filled where the user picks them, in the offscreen context with the view straight
// down onto the cube with two holes in its top.

namespace {

struct MeshState
{
    std::uint32_t entries;
    std::uint32_t live;
    std::size_t holes;
    int borderEdges;
    bool modified;

    static MeshState of(SceneTestObject &o)
    {
        return {o.triangleCount(), o.liveTriangleCount(), o.holes().size(), static_cast<int>(o.borderEdges().size()),
                o.isModified()};
    }
    bool operator==(const MeshState &other) const
    {
        return entries == other.entries && live == other.live && holes == other.holes
               && borderEdges == other.borderEdges && modified == other.modified;
    }
};

void saveScreenshot(OrthographicTestView &view, GlTestContext &context, ObjectEx &object, const char *file)
{
    drawMeshAndHoleEdges(view, object);
    EXPECT_TRUE(context.grab().save(screenshotPath(file)));
}

} // namespace

TEST(ObjectExFillAtPick, TheHoleUnderTheMouseIsFilled)
{
    GlTestContext &context = GlTestContext::shared();
    ASSERT_TRUE(context.failure().isEmpty()) << context.failure().toStdString();
    OrthographicTestView view(context, -16, 24, -16, 24);

    using Fill = std::function<int(ObjectEx &, const QPoint &, std::vector<StlTriangle *> &)>;
    struct Case
    {
        const char *name;
        bool traced;
        Fill fill;
    };
    const Case cases[] = {
        {"flat", true,
         [&](ObjectEx &o, const QPoint &mouse, std::vector<StlTriangle *> &added) {
             return o.fillHoleAtPick(view, mouse, &added, nullptr, nullptr);
         }},
        {"smooth, the holes traced first", false,
         [&](ObjectEx &o, const QPoint &mouse, std::vector<StlTriangle *> &added) {
             return o.fillHoleAtPick2(view, mouse, &added, nullptr, nullptr, nullptr);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SceneTestObject> object = cubeWithTwoHoles(c.traced);
        std::vector<StlTriangle *> added;
        // Away from every hole nothing changes; the smooth fill's trace has run.
        const MeshState before = MeshState::of(*object);
        EXPECT_EQ(c.fill(*object, mouseAt(view, {3.5, 14, 8}), added), 0);
        if (c.traced)
            EXPECT_TRUE(MeshState::of(*object) == before);
        EXPECT_TRUE(added.empty());
        ASSERT_EQ(object->holes().size(), 2u);

        EXPECT_EQ(c.fill(*object, mouseAt(view, {5, 2, 8}), added), 1);
        EXPECT_FALSE(added.empty());
        ASSERT_EQ(object->holes().size(), 1u);
        EXPECT_EQ(holeCentredAt(*object, 2), 0) << "the left hole stays";
        // The flat fill closes the hole; the smooth one advances a front from the rim and
        // may leave a rest of it open (the left hole alone has 8 border edges).
        if (c.traced)
            EXPECT_EQ(object->collectBorderEdges(), 8);
        else
            EXPECT_LT(object->collectBorderEdges(), 16);
        EXPECT_TRUE(object->isModified());
        EXPECT_FALSE(object->isHolesChecked());
        // The hole's boundary after a null entry.
        ASSERT_FALSE(object->holeFillResult().empty());
        EXPECT_EQ(std::count(object->holeFillResult().begin(), object->holeFillResult().end(), nullptr),
                  c.traced ? 1 : 0);
        // The array holds live triangles only, each at its place.
        EXPECT_EQ(object->triangleCount(), object->liveTriangleCount());
        EXPECT_EQ(checkMeshConsistency(*object), "");
        saveScreenshot(view, context, *object,
                       c.traced ? "ObjectExFillAtPick-flat.png" : "ObjectExFillAtPick-smooth.png");
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
