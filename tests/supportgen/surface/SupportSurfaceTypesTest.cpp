#include "SupportObjectFixtures.h"

#include "ColumnFixtures.h"
#include "SlaSupport.h"
#include "SupportKinds.h"

#include <string>

#include <gtest/gtest.h>

namespace {

CountingSupport *giveBorderWall(ObjectSurface &surface)
{
    auto border = std::make_unique<CountingSupport>(SupportKinds::Wall);
    CountingSupport *raw = border.get();
    surface.m_borderWall = std::move(border);
    return raw;
}

// The tree of two contacts 4 apart at height 10 over the x axis, placed and built on the
// platform.
std::unique_ptr<SupportTree> twoContactTree()
{
    auto tree = std::make_unique<SupportTree>();
    tree->addContactPoint({0, 0, 10});
    tree->addContactPoint({4, 0, 10});
    tree->placeMergePoint();
    tree->build();
    return tree;
}

void expectNear(const Point3d &actual, const Point3d &expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
    EXPECT_NEAR(actual.z, expected.z, 1e-6);
}

} // namespace

// Each object is made on first use and kept: a switch back finds it (1), a new one
// tells the set to push the kind's defaults (0). The current support follows the type.
TEST(SupportSurfaceTypesTest, SwitchesCreateEachKindOnceAndReuseIt)
{
    Ceiling c;
    ObjectSurface &s = *c.surface;
    struct Step
    {
        int type;
        int result;
        int stored;
        int currentKind; // 0: no current support
    };
    const Step steps[] = {
        {SupportSurface::TypeNone, 1, 0, 0},      {SupportSurface::TypeWall, 0, 2, 2},
        {SupportSurface::TypeWall, 1, 2, 2},      {SupportSurface::TypeColumn, 0, 3, 1},
        {SupportSurface::TypeWall, 1, 2, 2},      {SupportSurface::TypeScaffold, 0, 1, 3},
        {SupportSurface::TypeShoring, 0, 4, 4},   {SupportSurface::TypeTreeColumn, 1, 5, 0},
        {SupportSurface::TypeColumn, 1, 3, 1},    {7, 1, 0, 0},
        {-1, 1, 0, 0},                            {SupportSurface::TypeScaffold, 1, 1, 3},
    };
    const SupportGen::Support *firstWall = nullptr;
    for (const Step &step : steps) {
        SCOPED_TRACE("type " + std::to_string(step.type) + " from " + std::to_string(s.supportType()));
        EXPECT_EQ(s.setSupportType(step.type), step.result);
        EXPECT_EQ(s.supportType(), step.stored);
        EXPECT_EQ(s.m_current ? s.m_current->kind() : 0, step.currentKind);
        if (step.type == SupportSurface::TypeWall) {
            if (!firstWall)
                firstWall = s.m_wall.get();
            EXPECT_EQ(s.m_wall.get(), firstWall);
        }
    }
    // Every kind object lives on after None.
    EXPECT_NE(s.m_column, nullptr);
    EXPECT_NE(s.m_shoring, nullptr);
    EXPECT_EQ(checkMeshConsistency(c.mesh), "");
}

// A type the surface does not know is stored as None, not as itself, and logged.
TEST(SupportSurfaceTypesTest, UnknownTypeIsTakenAsNone)
{
    for (int type : {6, 7, -1, 1 << 30}) {
        SCOPED_TRACE(type);
        Ceiling c;
        ObjectSurface &s = *c.surface;
        s.setSupportType(SupportSurface::TypeWall);
        LogCapture log;
        EXPECT_EQ(s.setSupportType(type), 1);
        EXPECT_EQ(s.supportType(), SupportSurface::TypeNone);
        EXPECT_EQ(s.m_current, nullptr);
        EXPECT_EQ(log.linesWith("unknown"), 1);
        EXPECT_EQ(checkMeshConsistency(c.mesh), "");
    }
}

// Column and Shoring delete the border wall; Scaffold and Wall keep it; None and Tree
// Column keep the object without geometry, along with every kind object, and delete the
// extra supports.
TEST(SupportSurfaceTypesTest, BorderWallAndExtraSupportsPerType)
{
    struct Case
    {
        const char *name;
        int type;
        bool borderKept;
        int borderCleared;
        bool extrasKept;
    };
    const Case cases[] = {
        {"scaffold", SupportSurface::TypeScaffold, true, 0, true},
        {"wall", SupportSurface::TypeWall, true, 0, true},
        {"column", SupportSurface::TypeColumn, false, 0, true},
        {"shoring", SupportSurface::TypeShoring, false, 0, true},
        {"none", SupportSurface::TypeNone, true, 1, false},
        {"tree column", SupportSurface::TypeTreeColumn, true, 1, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Ceiling c;
        ObjectSurface &s = *c.surface;
        // Start from a Wall whose object has geometry to lose.
        s.setSupportType(SupportSurface::TypeWall);
        auto kept = std::make_unique<CountingSupport>(SupportKinds::Wall);
        CountingSupport *wall = kept.get();
        s.m_wall = std::move(kept);
        s.m_current = wall;
        CountingSupport *border = giveBorderWall(s);
        CountingSupport *extra = s.addExtra(std::make_unique<CountingSupport>(SupportKinds::Wall));
        const int extraCleared = extra->cleared;

        s.setSupportType(k.type);
        EXPECT_EQ(s.m_borderWall != nullptr, k.borderKept);
        if (k.borderKept) {
            EXPECT_EQ(border->cleared, k.borderCleared);
        }
        EXPECT_EQ(s.m_extraSupports.size(), k.extrasKept ? 1u : 0u);
        if (k.extrasKept) {
            EXPECT_EQ(extra->cleared, extraCleared);
        }
        EXPECT_EQ(s.m_wall.get(), wall);
        EXPECT_EQ(wall->cleared, k.extrasKept ? 0 : 1);
        EXPECT_EQ(checkMeshConsistency(c.mesh), "");
    }
}

// A new Column stands at the outline's interior point, at the surface height there when
// the point has no height of its own, and takes its shape from the first extra column
// that is not edited; an outline without an interior point leaves everything as it was.
TEST(SupportSurfaceTypesTest, ColumnStandsAtTheInteriorPoint)
{
    {
        SCOPED_TRACE("flat ceiling: centre of the outline, surface height");
        Ceiling c;
        ObjectSurface &s = *c.surface;
        s.m_baseHeight = 1.5;
        auto edited = std::make_unique<SupportGen::SupportPoint>();
        edited->setEdited(true);
        edited->setPointType(0);
        s.addExtra(std::move(edited));
        auto cylinder = std::make_unique<SupportGen::SupportPoint>();
        cylinder->setPointType(1);
        s.addExtra(std::move(cylinder));

        EXPECT_EQ(s.setSupportType(SupportSurface::TypeColumn), 0);
        const SupportGen::SupportPoint *column = SupportKinds::asColumn(s.m_column.get());
        ASSERT_NE(column, nullptr);
        expectNear(column->position(), {2, 2, 10});
        EXPECT_EQ(s.baseHeight(), 0);
        EXPECT_EQ(column->pointType(), 1);
        EXPECT_EQ(checkMeshConsistency(c.mesh), "");
    }
    {
        SCOPED_TRACE("the shape is copied again on every switch to Column");
        Ceiling c;
        ObjectSurface &s = *c.surface;
        s.setSupportType(SupportSurface::TypeColumn);
        s.setSupportType(SupportSurface::TypeWall);
        auto cylinder = std::make_unique<SupportGen::SupportPoint>();
        cylinder->setPointType(1);
        s.addExtra(std::move(cylinder));
        EXPECT_EQ(s.setSupportType(SupportSurface::TypeColumn), 1);
        EXPECT_EQ(SupportKinds::asColumn(s.m_column.get())->pointType(), 1);
        EXPECT_EQ(checkMeshConsistency(c.mesh), "");
    }
    struct Empty
    {
        const char *name;
        bool withOutline;
    };
    for (const Empty &e : {Empty{"outline without edges", true}, Empty{"no outline", false}}) {
        SCOPED_TRACE(e.name);
        ObjectSurface s;
        if (e.withOutline)
            s.setBoundaryEdges({});
        s.setSupportType(SupportSurface::TypeWall);
        CountingSupport *border = giveBorderWall(s);
        EXPECT_EQ(s.setSupportType(SupportSurface::TypeColumn), 1);
        EXPECT_EQ(s.supportType(), SupportSurface::TypeWall);
        EXPECT_EQ(s.m_column, nullptr);
        EXPECT_EQ(s.m_borderWall.get(), border);
        EXPECT_EQ(s.m_current, s.m_wall.get());
    }
}

// A picked point counts strictly between the object below and the surface above, and
// (but for a Column, which is tested at its place) strictly inside the box.
TEST(SupportSurfaceTypesTest, PickingKeepsToTheStrictHeightWindow)
{
    struct Case
    {
        const char *name;
        bool floor;
        Point3d point;
        int expected;
    };
    const Case cases[] = {
        {"between floor and surface", true, {1, 1, 5}, 1},
        {"just above the floor", true, {1, 1, 2.000001}, 1},
        {"on the floor", true, {1, 1, 2}, 0},
        {"just below the surface", true, {1, 1, 9.999999}, 1},
        {"on the surface", true, {1, 1, 10}, 0},
        {"no object below, just above -1", false, {1, 1, -0.999}, 1},
        {"no object below, at -1", false, {1, 1, -1}, 0},
        {"on the box's side", true, {4, 1, 5}, 0},
        {"beside the box", true, {5, 1, 5}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Ceiling c(k.floor);
        ObjectSurface &s = *c.surface;
        auto *support = static_cast<CountingSupport *>(
            s.useSupport(SupportSurface::TypeWall, std::make_unique<CountingSupport>(2)));
        EXPECT_EQ(s.containsPoint(k.point, 0.1, false), k.expected);
        EXPECT_EQ(support->contains, k.expected);

        // An extra support is held to the same window.
        Ceiling other(k.floor);
        CountingSupport *extra = other.surface->addExtra(std::make_unique<CountingSupport>(2));
        EXPECT_EQ(other.surface->containsPoint(k.point, 0.1, false), k.expected);
        EXPECT_EQ(extra->contains, k.expected);
        EXPECT_EQ(checkMeshConsistency(c.mesh), "");
        EXPECT_EQ(checkMeshConsistency(other.mesh), "");
    }
}

// The supports are asked in order, current, border wall, extra supports, and the first
// that takes the point ends the search.
TEST(SupportSurfaceTypesTest, PickingAsksTheSupportsInOrder)
{
    Ceiling c;
    ObjectSurface &s = *c.surface;
    auto *current = static_cast<CountingSupport *>(
        s.useSupport(SupportSurface::TypeWall, std::make_unique<CountingSupport>(2, false)));
    CountingSupport *border = giveBorderWall(s);
    border->answer = false;
    CountingSupport *first = s.addExtra(std::make_unique<CountingSupport>(2, false));
    CountingSupport *second = s.addExtra(std::make_unique<CountingSupport>(2));
    CountingSupport *third = s.addExtra(std::make_unique<CountingSupport>(2));
    EXPECT_EQ(s.containsPoint({1, 1, 5}, 0.1, false), 1);
    EXPECT_EQ(current->contains, 1);
    EXPECT_EQ(border->contains, 1);
    EXPECT_EQ(first->contains, 1);
    EXPECT_EQ(second->contains, 1);
    EXPECT_EQ(third->contains, 0);

    EXPECT_EQ(checkMeshConsistency(c.mesh), "");
}

// A Column is judged at its own place: below the box's top and inside the window there.
TEST(SupportSurfaceTypesTest, ColumnIsPickedAtItsPlace)
{
    struct Case
    {
        const char *name;
        Point3d point;
        int expected;
    };
    const Case cases[] = {
        {"on the axis between floor and surface", {2, 2, 5}, 1},
        {"on the axis below the floor", {2, 2, 1.5}, 0},
        {"on the axis above the box", {2, 2, 10.5}, 0},
        {"far from the axis", {3.5, 3.5, 5}, 0},
    };
    Ceiling c;
    ObjectSurface &s = *c.surface;
    ASSERT_EQ(s.setSupportType(SupportSurface::TypeColumn), 0);
    s.m_column->build();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(s.containsPoint(k.point, 0.1, false), k.expected);
    }
    EXPECT_EQ(checkMeshConsistency(c.mesh), "");
}

// Marking asks a Wall or Scaffold anywhere under the box, whatever the height; a Column,
// the border wall and the extra supports only inside the window.
TEST(SupportSurfaceTypesTest, MarkingAWallIgnoresTheHeight)
{
    struct Case
    {
        const char *name;
        Point3d point;
        int current;
        int extra;
    };
    const Case cases[] = {
        {"inside the window", {1, 1, 5}, 1, 0},
        {"below the floor", {1, 1, 1}, 1, 0},
        {"above the box", {1, 1, 10.5}, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Ceiling c;
        ObjectSurface &s = *c.surface;
        auto *current = static_cast<CountingSupport *>(
            s.useSupport(SupportSurface::TypeWall, std::make_unique<CountingSupport>(2)));
        CountingSupport *extra = s.addExtra(std::make_unique<CountingSupport>(2));
        EXPECT_EQ(s.markAtPoint(k.point), k.current);
        EXPECT_EQ(current->marks, k.current);
        EXPECT_EQ(extra->marks, k.extra);
        // Without the current support the extra one is held to the window.
        s.m_current = nullptr;
        EXPECT_EQ(s.markAtPoint(k.point), k.point.z == 5 ? 1 : 0);
        EXPECT_EQ(checkMeshConsistency(c.mesh), "");
    }
}

// A surface with a tree asks the tree alone when picking; marking goes on to the other
// supports when the tree marks nothing.
TEST(SupportSurfaceTypesTest, TreeSurfaceAsksTheTreeFirst)
{
    struct Case
    {
        const char *name;
        Point3d point;
        bool skipTree;
        int contains;
        int marks;
        int currentMarks;
    };
    const Case cases[] = {
        {"on the column", {2, 0, 4}, false, 1, 1, 0},
        {"on the column, tree skipped", {2, 0, 4}, true, 0, 1, 0},
        {"beside the tree", {1, 1, 5}, false, 0, 1, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Ceiling c;
        ObjectSurface &s = *c.surface;
        auto *current = static_cast<CountingSupport *>(
            s.useSupport(SupportSurface::TypeWall, std::make_unique<CountingSupport>(2)));
        s.m_tree = twoContactTree();
        EXPECT_EQ(s.containsPoint(k.point, 0.1, k.skipTree), k.contains);
        EXPECT_EQ(current->contains, 0);
        EXPECT_EQ(s.markAtPoint(k.point), k.marks);
        EXPECT_EQ(current->marks, k.currentMarks);
        EXPECT_EQ(checkMeshConsistency(c.mesh), "");
    }
}

// The mark operations reach the current support, every extra support and the border
// wall; with a tree only the tree.
TEST(SupportSurfaceTypesTest, MarkOperationsReachEverySupportOrTheTree)
{
    for (bool withTree : {false, true}) {
        SCOPED_TRACE(withTree ? "tree" : "no tree");
        Ceiling c;
        ObjectSurface &s = *c.surface;
        std::vector<CountingSupport *> supports;
        supports.push_back(static_cast<CountingSupport *>(
            s.useSupport(SupportSurface::TypeScaffold, std::make_unique<CountingSupport>(3))));
        supports.push_back(s.addExtra(std::make_unique<CountingSupport>(2)));
        supports.push_back(giveBorderWall(s));
        if (withTree)
            s.m_tree = twoContactTree();
        EXPECT_EQ(s.markAll(), 0);
        if (withTree) {
            for (const auto &group : s.m_tree->groups())
                for (const SupportGen::SlaTriangle *t : group)
                    EXPECT_TRUE(t->isMarked());
        }
        EXPECT_EQ(s.toggleMarks(), 0);
        EXPECT_EQ(s.unmarkAll(), 0);
        for (const CountingSupport *support : supports) {
            EXPECT_EQ(support->allMarked, withTree ? 0 : 1);
            EXPECT_EQ(support->toggles, withTree ? 0 : 1);
            EXPECT_EQ(support->allUnmarked, withTree ? 0 : 1);
        }
        EXPECT_EQ(checkMeshConsistency(c.mesh), "");
    }
}

// The first contact makes the tree and the Tree Column type; a release builds with the
// set's default tree values and keeps the points where the user dragged them.
TEST(SupportSurfaceTypesTest, TreeBuildsWithTheDefaultsWherePointsWereDragged)
{
    SlaSupport set(nullptr);
    set.setTreeColumnBaseRadius(-1, 0.7);
    set.setTreeTeethTipRadius(-1, 0.2);
    ObjectSurface s;
    s.setOwner(&set);
    s.buildTreeWithDefaults(); // no tree yet: nothing
    EXPECT_EQ(s.tree(), nullptr);

    EXPECT_EQ(s.addTreeContactPoint({0, 0, 10}), 0);
    EXPECT_EQ(s.supportType(), SupportSurface::TypeTreeColumn);
    SupportTree *tree = s.tree();
    ASSERT_NE(tree, nullptr);
    s.addTreeContactPoint({4, 0, 10});
    EXPECT_EQ(s.tree(), tree);
    EXPECT_EQ(tree->contacts().size(), 2u);
    tree->placeMergePoint();
    const Point3d dragged = tree->mergePoint() + Point3d(0.5, 0.25, -1);
    tree->mergePoint() = dragged;

    s.buildTreeWithDefaults();
    expectNear(tree->mergePoint(), dragged);
    EXPECT_EQ(tree->columnBaseRadius(), 0.7);
    EXPECT_EQ(tree->teethTipRadius(), 0.2);
    EXPECT_EQ(tree->insideObject(), set.treeInsideObject(-1));
    ASSERT_EQ(tree->groups().size(), 3u);
    const std::size_t column = tree->groups()[2].size();
    // A second build replaces the geometry rather than adding to it; so does a rebuild.
    s.buildTreeWithDefaults();
    s.rebuildTree();
    ASSERT_EQ(tree->groups().size(), 3u);
    EXPECT_EQ(tree->groups()[2].size(), column);
    EXPECT_EQ(s.containsPoint(dragged - Point3d(0, 0, 3), 0.1, false), 1);
}

// A copy holds the tree's points, moved, mirrored or turned; its target becomes a Tree
// Column with a built tree, and the source stays as it was.
TEST(SupportSurfaceTypesTest, TreeCopiesMoveMirrorAndTurnThePoints)
{
    struct Case
    {
        const char *name;
        void (*copy)(const SupportSurface &, SupportSurface &);
        Point3d first;
        Point3d second;
    };
    const Case cases[] = {
        {"moved", [](const SupportSurface &s, SupportSurface &t) { s.copyTreeMoved(t, {1, 2}); }, {1, 2, 10},
         {5, 2, 10}},
        {"mirrored at x = 6",
         [](const SupportSurface &s, SupportSurface &t) { s.copyTreeMirrored(t, {5, 0, 0}, 0, 1); }, {12, 0, 10},
         {8, 0, 10}},
        {"mirrored, negative offset: at x = 4",
         [](const SupportSurface &s, SupportSurface &t) { s.copyTreeMirrored(t, {5, 0, 0}, 0, -1); }, {8, 0, 10},
         {4, 0, 10}},
        {"turned a quarter about (0, 1)",
         [](const SupportSurface &s, SupportSurface &t) { s.copyTreeRotated(t, {0, 1}, 3.141592653589793 / 2); },
         {1, 1, 10}, {1, 5, 10}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ObjectSurface source;
        source.addTreeContactPoint({0, 0, 10});
        source.addTreeContactPoint({4, 0, 10});
        source.tree()->placeMergePoint();
        ObjectSurface target;
        target.setSupportType(SupportSurface::TypeScaffold);
        k.copy(source, target);
        ASSERT_NE(target.tree(), nullptr);
        EXPECT_NE(target.tree(), source.tree());
        EXPECT_EQ(target.supportType(), SupportSurface::TypeTreeColumn);
        EXPECT_EQ(target.m_current, nullptr);
        ASSERT_EQ(target.tree()->contacts().size(), 2u);
        expectNear(target.tree()->contacts()[0], k.first);
        expectNear(target.tree()->contacts()[1], k.second);
        EXPECT_EQ(target.tree()->groups().size(), 3u);
        expectNear(source.tree()->contacts()[0], {0, 0, 10});
        EXPECT_TRUE(source.tree()->groups().empty());
    }
    // Without a tree there is nothing to copy.
    ObjectSurface empty;
    ObjectSurface target;
    empty.copyTreeMoved(target, {1, 1});
    EXPECT_EQ(target.tree(), nullptr);
    EXPECT_EQ(target.supportType(), SupportSurface::TypeNone);
}

// The ground a surface hands its Column and Wall objects answers from the surface: the
// column's query limits at its start height, the wall's base height reaches the surface.
TEST(SupportSurfaceTypesTest, GroundAnswersFromTheSurface)
{
    Ceiling c;
    ObjectSurface &s = *c.surface;
    const SurfaceGround &ground = s.m_ground;
    EXPECT_EQ(ground.objectHeightBelow({1, 1, 0}, 10), 2);
    EXPECT_EQ(ground.objectHeightBelow({1, 1, 0}, 2), -1); // the floor is not below itself
    EXPECT_EQ(ground.surfaceHeightAt({1, 1, 0}), 10);
    s.m_ground.setBaseHeight(1.5);
    EXPECT_EQ(s.baseHeight(), 1.5);
    EXPECT_EQ(ground.baseHeight(), 1.5);
    EXPECT_EQ(ground.surfaceHeightAt({1, 1, 0}), 8.5);
    double out[4] = {};
    ASSERT_TRUE(ground.outlineSegmentHit({2, 1}, {1, 0}, out));
    EXPECT_NEAR(out[0], 4, 1e-9);
    EXPECT_NEAR(out[2], 0, 1e-9);
    EXPECT_NEAR(out[1], 1, 1e-9);
    EXPECT_EQ(checkMeshConsistency(c.mesh), "");
}
