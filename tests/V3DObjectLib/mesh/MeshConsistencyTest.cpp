/*
 * Builds a twelve-triangle cube with edges and one shell, then holds checkMeshConsistency to its
 * answers. An intact mesh must give the empty string, and so must one with a soft-deleted
 * triangle. Each row of the second test damages one relation between triangles, vertices, edges,
 * shells or counts and names the text the answer must then contain.
 */
#include "MeshConsistency.h"
#include "MeshTestSupport.h"

#include "StlShell.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A cube with edges and one shell, built by the library's own flood fill.
void buildCubeWithShell(TestObject &o)
{
    buildCube(o);
    o.buildShells(false);
}

} // namespace

TEST(MeshConsistencyTest, ABuiltCubeIsConsistent)
{
    TestObject o;
    buildCubeWithShell(o);
    EXPECT_EQ(checkMeshConsistency(o), "");
    o.removeTriangle(o.triangleAt(3), true);
    EXPECT_EQ(checkMeshConsistency(o), "") << "a soft-deleted triangle may stay listed";
}

TEST(MeshConsistencyTest, EachBreakIsNamed)
{
    struct Case
    {
        const char *name;
        std::function<void(TestObject &)> breakIt;
        const char *expected;
    };
    const Case cases[] = {
        {"vertex forgets a triangle", [](TestObject &o) { o.vertexAt(0)->removeTriangle(o.triangleAt(0)); },
         "triangle 0: vertex in slot 0 does not list it"},
        {"edge forgets a triangle", [](TestObject &o) { o.triangleAt(0)->edge(1)->removeTriangle(o.triangleAt(0)); },
         "triangle 0: edge in slot 1 does not list it"},
        {"wrong edge kind", [](TestObject &o) { o.triangleAt(0)->edge(0)->setKind(EdgeKind::Border); },
         "kind 1 with 2 triangles"},
        {"shell misses a triangle",
         [](TestObject &o) {
             // The triangle leaves the shell's list but stays in the object's array. The expected
             // text starts at the colon because the triangle's number depends on which one the
             // shell lists last.
             auto &list = o.shells().front()->triangles();
             const_cast<StlShell::TriangleList &>(list).pop_back();
         },
         ": in no shell"},
        {"index off its position", [](TestObject &o) { o.triangleAt(5)->setIndex(7); }, "triangle 5: index 7"},
        {"live count off", [](TestObject &o) { o.setLiveTriangleCount(11); }, "live count 11, live triangles 12"},
        {"marked count off", [](TestObject &o) { o.shells().front()->addToMarkedCount(1); },
         "marked count 1, marked triangles 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject o;
        buildCubeWithShell(o);
        // A new cube for each row keeps one break from showing up in the next. The text is
        // searched for, not compared whole, so the answer may report more.
        c.breakIt(o);
        EXPECT_NE(checkMeshConsistency(o).find(c.expected), std::string::npos) << checkMeshConsistency(o);
    }
}
