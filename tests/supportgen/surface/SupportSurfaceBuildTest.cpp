#include "ColumnFixtures.h"
#include "SlaSupport.h"
#include "SupportKinds.h"
#include "SupportLine.h"
#include "SupportObjectFixtures.h"
#include "SupportPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The ceiling's surface of the given type, its outline refreshed, with a set of defaults as
// its owner (the set does not list it).
struct OwnedCeiling : Ceiling
{
    explicit OwnedCeiling(int type) : set(&mesh)
    {
        surface->setOwner(&set);
        surface->refreshOutline();
        surface->setSupportType(type);
    }
    SlaSupport set;
};

// A valley facing down: two slopes of 0.5 meeting along y = 2 at z = 9 under x from 0 to
// 4, the one lowest line of its surface.
MeshShape valleyShape()
{
    MeshShape shape = downwardBowl(4, 0, 10);
    for (Point3d &p : shape.positions)
        p.z = 9 + 0.5 * std::fabs(p.y - 2);
    return shape;
}

int extraWallsOfRole(const ObjectSurface &s, int role)
{
    int count = 0;
    for (const auto &extra : s.m_extraSupports)
        if (const SupportGen::SupportLine *wall = SupportKinds::asWall(extra.get()))
            count += wall->wallRole() == role ? 1 : 0;
    return count;
}

} // namespace

// The build makes the current type's support current; a rebuild keeps it.
TEST(SupportSurfaceBuild, BuildsTheCurrentTypesSupport)
{
    struct Case
    {
        const char *name;
        int type;
        bool triangles;
    };
    const Case cases[] = {
        {"column", SupportSurface::TypeColumn, true},
        {"shoring (no wall beside the ceiling)", SupportSurface::TypeShoring, false},
        {"wall", SupportSurface::TypeWall, true},
        {"scaffold", SupportSurface::TypeScaffold, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedCeiling ceiling(SupportSurface::TypeNone);
        ObjectSurface &s = *ceiling.surface;
        // As the type choice leaves it: offsets recomputed, the skeleton gone.
        s.outline()->computeOffsets();
        ASSERT_EQ(s.setSupportType(c.type), 0);
        SupportGen::Support *own = s.m_current;
        s.m_current = nullptr;
        EXPECT_EQ(s.build(), 0);
        EXPECT_EQ(s.m_current, own);
        if (c.triangles) {
            EXPECT_TRUE(s.hasVisibleTriangles());
        }
        EXPECT_EQ(s.rebuild(), 0);
        EXPECT_EQ(s.m_current, own);
        EXPECT_EQ(checkMeshConsistency(ceiling.mesh), "");
    }
}

// A Column whose outline has no interior point builds nothing, then or on a rebuild.
TEST(SupportSurfaceBuild, ColumnWithoutInteriorPointBuildsNothing)
{
    ShelledMesh mesh(ceilingShape(false));
    ObjectSurface s;
    std::vector<StlTriangle *> triangles;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
        triangles.push_back(mesh.triangleAt(i));
    s.addTriangles(triangles);
    s.m_supportType = SupportSurface::TypeColumn;
    s.m_column = std::make_unique<SupportGen::SupportPoint>();
    SupportGen::SupportPoint &column = *SupportKinds::asColumn(s.m_column.get());
    s.build();
    EXPECT_EQ(s.m_current, nullptr);
    EXPECT_TRUE(column.triangles()->empty());
    s.rebuild();
    EXPECT_TRUE(column.triangles()->empty()) << "no column at the origin";
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// A support whose values cannot make geometry is not built: one log line, the type stays.
// (The wall's own validation already bounds its teeth.)
TEST(SupportSurfaceBuild, UnusableValuesBuildNothingAndSaySo)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using Setter = int (SupportGen::Support::*)(const double &);
    struct Case
    {
        const char *name;
        Setter set;
        double value;
        int lines;
    };
    const Case cases[] = {
        {"usable values", &SupportGen::Support::setThickness, 0.5, 0},
        {"thickness NaN", &SupportGen::Support::setThickness, nan, 1},
        {"thickness 0", &SupportGen::Support::setThickness, 0, 1},
        {"beam width infinite", &SupportGen::Support::setBeamWidth, inf, 1},
        {"slope 90 degrees", &SupportGen::Support::setSlopeAngle, 90, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedCeiling ceiling(SupportSurface::TypeWall);
        ObjectSurface &s = *ceiling.surface;
        (s.m_wall.get()->*c.set)(c.value);
        LogCapture log;
        s.build();
        s.rebuild();
        EXPECT_EQ(log.linesWith("not built"), 2 * c.lines);
        EXPECT_EQ(s.supportType(), SupportSurface::TypeWall);
        EXPECT_EQ(checkMeshConsistency(ceiling.mesh), "");
    }
}

// Deleting marked parts: a Column touched goes whole, an extra support that reports a
// deletion goes, and with nothing left the surface is None, unless a border wall (which
// need not exist) still shows triangles.
TEST(SupportSurfaceBuild, DeleteMarkedKeepsWhatIsLeft)
{
    struct Case
    {
        const char *name;
        bool markColumn;
        bool border;
        bool borderVisible;
        int type;
    };
    const Case cases[] = {
        {"nothing marked", false, false, false, SupportSurface::TypeColumn},
        {"column marked, no border wall", true, false, false, SupportSurface::TypeNone},
        {"column marked, border wall shown", true, true, true, SupportSurface::TypeColumn},
        {"column marked, border wall empty", true, true, false, SupportSurface::TypeNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedCeiling ceiling(SupportSurface::TypeColumn);
        ObjectSurface &s = *ceiling.surface;
        s.build();
        ASSERT_TRUE(s.hasVisibleTriangles());
        if (c.markColumn)
            s.m_current->markAll();
        if (c.border) {
            auto border = std::make_unique<FakeSupport>(SupportKinds::Wall, 0.0f);
            border->visible = c.borderVisible;
            s.m_borderWall = std::move(border);
        }
        EXPECT_EQ(s.deleteMarked(), 0);
        EXPECT_EQ(s.supportType(), c.type);
        EXPECT_EQ(s.m_column == nullptr, c.markColumn);
        EXPECT_EQ(checkMeshConsistency(ceiling.mesh), "");
    }
}

// A column added to a None surface becomes its own Column; on a Wall surface it is an extra
// column. Points outside the outline or off the surface are refused.
TEST(SupportSurfaceBuild, ColumnsAtPickedPoints)
{
    struct Case
    {
        const char *name;
        int type;
        Point3d pick;
        int answer;
        int typeAfter;
        std::size_t extras;
    };
    const Case cases[] = {
        {"on a None surface", SupportSurface::TypeNone, {1, 1, 10}, 1, SupportSurface::TypeColumn, 0},
        {"on a Wall surface", SupportSurface::TypeWall, {1, 1, 10}, 1, SupportSurface::TypeWall, 1},
        {"outside the outline", SupportSurface::TypeNone, {6, 1, 10}, 0, SupportSurface::TypeNone, 0},
        {"off the surface", SupportSurface::TypeNone, {1, 1, 9}, 0, SupportSurface::TypeNone, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedCeiling ceiling(c.type);
        ObjectSurface &s = *ceiling.surface;
        EXPECT_EQ(s.addColumnAt(c.pick, 0.01), c.answer);
        EXPECT_EQ(s.supportType(), c.typeAfter);
        EXPECT_EQ(s.m_extraSupports.size(), c.extras);
        if (c.typeAfter == SupportSurface::TypeColumn) {
            ASSERT_NE(s.m_current, nullptr);
            EXPECT_EQ(s.m_current, s.m_column.get());
            EXPECT_TRUE(s.m_current->hasVisibleTriangles());
        }
        EXPECT_EQ(checkMeshConsistency(ceiling.mesh), "");
    }
}

// Picked extra-wall points: a list of one gives no wall, two or more a wall with cross
// lines; a second toggle empties the list whatever its length; a wall on a None surface
// makes it a Wall surface without an own wall.
TEST(SupportSurfaceBuild, ExtraWallsThroughPickedPoints)
{
    OwnedCeiling ceiling(SupportSurface::TypeNone);
    ObjectSurface &s = *ceiling.surface;

    EXPECT_EQ(s.toggleExtraWallStart({1, 1, 10}, 0.01), 0);
    EXPECT_TRUE(s.addExtraWallPoint({2, 1, 10}, 0.01));
    EXPECT_TRUE(s.addExtraWallPoint({3, 2, 10}, 0.01));
    EXPECT_FALSE(s.addExtraWallPoint({5, 2, 10}, 0.01)) << "outside the outline";
    EXPECT_FALSE(s.addExtraWallPoint({3, 2, 8}, 0.01)) << "off the surface";
    ASSERT_EQ(s.extraWallPoints().size(), 3u);
    EXPECT_EQ(s.toggleExtraWallStart({1, 1, 10}, 0.01), 0);
    EXPECT_TRUE(s.extraWallPoints().empty());

    s.toggleExtraWallStart({1, 1, 10}, 0.01);
    EXPECT_EQ(s.finishExtraWall(), 0);
    EXPECT_TRUE(s.extraWallPoints().empty());
    EXPECT_TRUE(s.m_extraSupports.empty());

    s.toggleExtraWallStart({1, 1, 10}, 0.01);
    s.addExtraWallPoint({3, 3, 10}, 0.01);
    EXPECT_EQ(s.finishExtraWall(), 1);
    EXPECT_TRUE(s.extraWallPoints().empty());
    EXPECT_EQ(extraWallsOfRole(s, 2), 1);
    EXPECT_EQ(s.supportType(), SupportSurface::TypeWall);
    EXPECT_EQ(s.m_wall, nullptr);
    EXPECT_EQ(s.m_current, nullptr);
    EXPECT_EQ(s.createExtraWall({Point2D(1, 1)}, true), nullptr) << "one point";
    EXPECT_EQ(checkMeshConsistency(ceiling.mesh), "");
}

// A lowest line makes a wall only when longer in plan than the least length; every rebuild
// makes the lowest-line walls again, and turning the switch off removes them.
TEST(SupportSurfaceBuild, LowestLinesLongerThanTheLeastLength)
{
    struct Case
    {
        const char *name;
        double least;
        int walls;
    };
    const Case cases[] = {{"as long as the least", 4, 0}, {"longer", 3.999, 1}, {"much longer", 0.1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(valleyShape());
        SlaSupport set(&mesh);
        std::unique_ptr<ObjectSurface> surface = surfaceOf<ObjectSurface>(mesh, 0, 30);
        ObjectSurface &s = *surface;
        s.setOwner(&set);
        s.refreshOutline();
        s.computeLowestLines();
        ASSERT_EQ(s.lowestLines().size(), 1u);
        EXPECT_EQ(s.lowestLines().front().size(), 5u);
        s.setMinimumLowestLine(c.least);
        s.setSupportType(SupportSurface::TypeWall);
        s.setDrawLowestLine(true);
        EXPECT_EQ(extraWallsOfRole(s, 3), c.walls);
        s.rebuild();
        EXPECT_EQ(extraWallsOfRole(s, 3), c.walls);
        s.setDrawLowestLine(false);
        EXPECT_EQ(extraWallsOfRole(s, 3), 0);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// A border switch set at once builds the border wall when there is none and deletes one
// that exists; deferred, it only deletes.
TEST(SupportSurfaceBuild, BorderSwitches)
{
    struct Case
    {
        const char *name;
        bool value, deferred, existing;
        bool borderAfter;
    };
    const Case cases[] = {
        {"on at once, none yet", true, false, false, true},
        {"on at once, one there", true, false, true, false},
        {"on deferred", true, true, true, false},
        {"off", false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedCeiling ceiling(SupportSurface::TypeWall);
        ObjectSurface &s = *ceiling.surface;
        if (c.existing)
            s.buildBorderWall();
        EXPECT_EQ(s.setCreateWallBorder(c.value, c.deferred), 0);
        EXPECT_EQ(s.createWallBorder(), c.value);
        EXPECT_EQ(s.m_borderWall != nullptr, c.borderAfter);
        if (c.borderAfter) {
            EXPECT_EQ(SupportKinds::asWall(s.m_borderWall.get())->wallRole(), 1);
        }
        EXPECT_EQ(checkMeshConsistency(ceiling.mesh), "");
    }
}

// At the first build a wall border needs the surface's lowest point above the record's
// least height (25 mm); a scaffold border only a least height other than 0.
TEST(SupportSurfaceBuild, FirstBuildMakesTheBorderTheFlagsAskFor)
{
    struct Case
    {
        const char *name;
        int type;
        double height;
        bool border;
    };
    const Case cases[] = {
        {"wall at 10 mm", SupportSurface::TypeWall, 10, false},
        {"wall at 30 mm", SupportSurface::TypeWall, 30, true},
        {"scaffold at 10 mm", SupportSurface::TypeScaffold, 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(downwardBowl(4, 0, c.height));
        SlaSupport set(&mesh);
        std::unique_ptr<ObjectSurface> surface = surfaceOf<ObjectSurface>(mesh, 0, 30);
        ObjectSurface &s = *surface;
        s.setOwner(&set);
        s.refreshOutline();
        s.setSupportType(c.type);
        s.setCreateWallBorder(true, true);
        s.setCreateScaffoldBorder(true, true);
        s.build();
        EXPECT_EQ(s.m_borderWall != nullptr, c.border);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}
