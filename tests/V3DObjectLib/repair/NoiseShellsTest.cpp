#include "MeshConsistency.h"
#include "RepairFixtures.h"

#include <gtest/gtest.h>

using namespace RepairFixtures;

namespace {

// A sphere of 24,000 triangles and, away from it, a small sphere of 23 triangles whose
// hole (its first triangle taken out) is covered twice: by that triangle and by a tent of
// three over it. Each hole edge then joins three triangles, so the cover makes two shells
// of its own, both noise, and the small sphere counts as closed. Once the cover is gone
// the small sphere is open, and an open shell of fewer than a thousandth of the
// object's triangles is noise too.
MeshShape coveredSmallSphere()
{
    MeshShape shape = MeshShapes::sphere({}, 20, 121, 100);
    MeshShape small = MeshShapes::sphere({50, 0, 0}, 0.2, 3, 6);
    const std::array<int, 3> hole = small.faces.front();
    small.faces.erase(small.faces.begin());
    const int apex = static_cast<int>(small.positions.size());
    small.positions.push_back({50, 0, 0.5});
    small.faces.push_back(hole);
    for (int k = 0; k < 3; ++k)
        small.faces.push_back({hole[k], hole[(k + 1) % 3], apex});
    MeshShapes::append(shape, small);
    return shape;
}

} // namespace

TEST(RemoveNoiseShells, RemovesAShellThatOnlyTheRemovalOfOthersMakesNoise)
{
    for (bool keepShells : {false, true}) {
        SCOPED_TRACE(keepShells ? "shells kept for the caller" : "shells destroyed");
        auto o = imported(coveredSmallSphere());
        o->collectBorderEdges();
        ASSERT_EQ(o->shells().size(), 4u);
        ASSERT_EQ(o->noiseShellCount(), 2);
        o->setHolesChecked(true);

        std::vector<StlShell *> removed;
        EXPECT_EQ(o->removeNoiseShells(keepShells ? &removed : nullptr), 0);
        EXPECT_EQ(o->shells().size(), 1u);
        EXPECT_EQ(o->liveTriangleCount(), 24000u);
        EXPECT_EQ(o->noiseShellCount(), 0);
        EXPECT_EQ(o->badEdgeCount(), 0);
        EXPECT_FALSE(o->isHolesChecked());
        EXPECT_FALSE(o->isIntersectionsChecked());
        EXPECT_EQ(removed.size(), keepShells ? 3u : 0u);
        for (const StlShell *shell : removed) {
            EXPECT_EQ(shell->triangleCount(), 0u);
            for (const StlTriangle *t : shell->triangles()) {
                EXPECT_TRUE(t->isDeleted());
            }
        }
        EXPECT_EQ(checkMeshConsistency(*o), "");
        for (StlShell *shell : removed)
            delete shell;
    }
}
