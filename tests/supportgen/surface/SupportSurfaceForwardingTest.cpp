#include "SupportObjectFixtures.h"

#include "SlaSupport.h"
#include "SupportBlock.h"
#include "SupportKinds.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using SupportGen::SupportLine;
using SupportGen::SupportPoint;

// A set whose Wall and Column defaults differ from every other value of the tests.
void giveDistinctDefaults(SlaSupport &set)
{
    set.setKindTeethTipInside(2, 0.21);
    set.setKindTeethTipWidth(2, 1.22);
    set.setKindTeethBaseWidth(2, 0.23);
    set.setKindTeethBaseWidth(3, 0.33);
    set.setKindTeethHeight(2, 1.24);
    set.setKindTeethInterval(2, 1.25);
    set.setDefaultBaseDiamondWidth(2, 6.2);
    set.setDefaultDiamondHeight(2, 3.2);
    set.setDefaultSlopeAngle(2, 42);
    set.setDefaultLinkWidth(2, 1.2);
    set.setDefaultBeamWidth(2, 1.4);
}

// An extra wall whose teeth and lattice values are all 7 and more.
std::unique_ptr<SupportLine> extraWall()
{
    auto wall = std::make_unique<SupportLine>();
    wall->setTeethTipInside(7.1);
    wall->setTeethTipWidth(7.2);
    wall->setTeethBaseWidth(7.3);
    wall->setTeethHeight(7.4);
    wall->setTeethInterval(7.5);
    wall->setBaseDiamondWidth(7.6);
    wall->setDiamondHeight(7.7);
    wall->setSlopeAngle(7.8);
    wall->setLinkWidth(7.9);
    wall->setBeamWidth(8.0);
    return wall;
}

// A Wall surface that also holds a Column and a Shoring object, an extra wall and an
// extra column: a target for every parameter but the tree's.
void giveEveryTarget(ObjectSurface &s)
{
    s.setSupportType(SupportSurface::TypeColumn);
    s.setSupportType(SupportSurface::TypeShoring);
    s.setSupportType(SupportSurface::TypeWall);
    s.addExtra(std::make_unique<SupportLine>());
    s.addExtra(std::make_unique<SupportPoint>());
}

using Getter = double (SupportSurface::*)() const;

struct Fallback
{
    const char *name;
    Getter get;
    double setDefault;
    double extraWall;
};

const Fallback teethAndLattice[] = {
    {"teeth tip inside", &SupportSurface::teethTipInside, 0.21, 7.1},
    {"teeth tip width", &SupportSurface::teethTipWidth, 1.22, 7.2},
    {"teeth base width: the Column default", &SupportSurface::teethBaseWidth, 0.33, 7.3},
    {"teeth height", &SupportSurface::teethHeight, 1.24, 7.4},
    {"teeth interval", &SupportSurface::teethInterval, 1.25, 7.5},
    {"base diamond width", &SupportSurface::latticeBaseDiamondWidth, 6.2, 7.6},
    {"diamond height", &SupportSurface::diamondHeight, 3.2, 7.7},
    {"slope angle", &SupportSurface::slopeAngle, 42, 7.8},
    {"link width", &SupportSurface::linkWidth, 1.2, 7.9},
    {"beam width", &SupportSurface::beamWidth, 1.4, 8.0},
};

// Records the order in which its teeth and diamond setters are called.
class RecordingSupport : public FakeSupport
{
public:
    RecordingSupport() : FakeSupport(SupportKinds::Scaffold, 0) {}
    int setTeethTipInside(const double &v) override { return note("tip inside", v); }
    int setTeethTipWidth(const double &v) override { return note("tip width", v); }
    int setTeethBaseWidth(const double &v) override { return note("base width", v); }
    int setTeethHeight(const double &v) override { return note("height", v); }
    int setTeethInterval(const double &v) override { return note("interval", v); }
    int setLinkWidth(const double &v) override { return note("link", v); }
    int setBeamWidth(const double &v) override { return note("beam", v); }
    int setDiamondHeight(const double &v) override { return note("diamond height", v); }
    int setSlopeAngle(const double &v) override { return note("slope", v); }
    int setBaseDiamondWidth(const double &v) override { return note("diamond width", v); }

    std::vector<std::string> calls;

private:
    int note(const char *what, double v)
    {
        calls.push_back(std::string(what) + " " + std::to_string(int(v)));
        return 0;
    }
};

} // namespace

// Without a current support (None, Tree Column) the teeth and lattice getters read the
// first extra wall, else the set's Wall defaults (the teeth base width the Column's),
// else 0 when the surface has no set.
TEST(SupportSurfaceForwardingTest, TeethAndLatticeFallBackToExtraWallThenDefaults)
{
    SlaSupport set(nullptr);
    giveDistinctDefaults(set);
    struct Surface
    {
        const char *name;
        bool tree;
        bool withExtraWall;
        bool withSet;
    };
    const Surface surfaces[] = {
        {"None", false, false, true},
        {"None with an extra column and an extra wall", false, true, true},
        {"Tree Column", true, false, true},
        {"None without a set", false, false, false},
    };
    for (const Surface &s : surfaces) {
        ObjectSurface surface;
        if (s.withSet)
            surface.setOwner(&set);
        if (s.tree)
            surface.addTreeContactPoint({1, 1, 10});
        if (s.withExtraWall) {
            surface.addExtra(std::make_unique<SupportPoint>());
            surface.addExtra(extraWall());
        }
        for (const Fallback &f : teethAndLattice) {
            SCOPED_TRACE(std::string(s.name) + ": " + f.name);
            const double expected = s.withExtraWall ? f.extraWall : s.withSet ? f.setDefault : 0.0;
            EXPECT_DOUBLE_EQ((surface.*f.get)(), expected);
        }
    }
}

// Teeth reach the current support, the border wall and the extra supports of the
// surface's own kind only; lattice values reach extra walls only on a Wall surface.
TEST(SupportSurfaceForwardingTest, TeethAndLatticeReachTheMatchingExtras)
{
    struct Case
    {
        const char *name;
        int type;
        bool extraWallTeeth;
        bool extraColumnTeeth;
        bool extraWallLattice;
    };
    const Case cases[] = {
        {"Scaffold", SupportSurface::TypeScaffold, false, false, false},
        {"Wall", SupportSurface::TypeWall, true, false, true},
        {"Column", SupportSurface::TypeColumn, false, true, false},
        {"Shoring", SupportSurface::TypeShoring, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ceiling ceiling;
        ObjectSurface &s = *ceiling.surface;
        ASSERT_EQ(s.setSupportType(c.type), 0);
        auto border = std::make_unique<SupportLine>();
        SupportLine *borderWall = border.get();
        if (c.type != SupportSurface::TypeColumn && c.type != SupportSurface::TypeShoring)
            s.m_borderWall = std::move(border);
        SupportLine *wall = s.addExtra(std::make_unique<SupportLine>());
        SupportPoint *column = s.addExtra(std::make_unique<SupportPoint>());
        const double wallHeight = wall->teethHeight();
        const double columnHeight = column->teethHeight();
        const double wallSlope = wall->slopeAngle();

        s.setTeethHeight(3.25);
        s.setSlopeAngle(33);
        EXPECT_EQ(s.m_current->teethHeight(), 3.25);
        EXPECT_EQ(s.teethHeight(), 3.25);
        EXPECT_EQ(wall->teethHeight(), c.extraWallTeeth ? 3.25 : wallHeight);
        EXPECT_EQ(column->teethHeight(), c.extraColumnTeeth ? 3.25 : columnHeight);
        EXPECT_EQ(wall->slopeAngle(), c.extraWallLattice ? 33 : wallSlope);
        if (s.m_borderWall) {
            EXPECT_EQ(borderWall->teethHeight(), 3.25);
            EXPECT_EQ(borderWall->slopeAngle(), 33);
        }
        EXPECT_EQ(checkMeshConsistency(ceiling.mesh), "");
    }
}

// A kind's defaults reach the current support in the listed order, whatever kind is
// named; without a current support nothing happens.
TEST(SupportSurfaceForwardingTest, ParameterSetsKeepTheirOrder)
{
    ObjectSurface s;
    EXPECT_EQ(s.setTeethParameters(1, 1, 2, 3, 4, 5), 0);
    auto *support = static_cast<RecordingSupport *>(
        s.useSupport(SupportSurface::TypeWall, std::make_unique<RecordingSupport>()));
    s.setTeethParameters(4, 1, 2, 3, 4, 5);
    s.setDiamondParameters(7, 6, 7, 8, 9, 10);
    const std::vector<std::string> expected = {"tip inside 1",     "tip width 2", "base width 3", "height 4",
                                               "interval 5",       "link 6",      "beam 7",       "diamond height 8",
                                               "slope 9",          "diamond width 10"};
    EXPECT_EQ(support->calls, expected);
}

// Cross-line values go to the Wall object alone when the surface has one, whatever its
// type, else to every extra wall; they are read back the same way, 0 without a wall.
TEST(SupportSurfaceForwardingTest, CrossLinesGoToTheWallObjectFirst)
{
    ObjectSurface s;
    EXPECT_EQ(s.minCrossLineWidth(), 0);
    SupportLine *first = s.addExtra(std::make_unique<SupportLine>());
    SupportLine *second = s.addExtra(std::make_unique<SupportLine>());
    s.setMaxCrossLineWidth(4.5);
    EXPECT_EQ(first->maxCrossLineWidth(), 4.5);
    EXPECT_EQ(second->maxCrossLineWidth(), 4.5);
    EXPECT_EQ(s.maxCrossLineWidth(), 4.5);

    s.setSupportType(SupportSurface::TypeWall);
    s.setSupportType(SupportSurface::TypeScaffold);
    const double extraMin = first->minCrossLineWidth();
    s.setMinCrossLineWidth(0.75);
    s.setCrossLineInterval(2.5);
    const SupportLine *wall = SupportKinds::asWall(s.m_wall.get());
    EXPECT_EQ(wall->minCrossLineWidth(), 0.75);
    EXPECT_EQ(wall->crossLineInterval(), 2.5);
    EXPECT_EQ(first->minCrossLineWidth(), extraMin);
    EXPECT_EQ(s.minCrossLineWidth(), 0.75);
    EXPECT_EQ(s.maxCrossLineWidth(), wall->maxCrossLineWidth());
}

// Column setters reach the kept Column object after a switch away (rebuilt at once unless
// deferred) and every extra column; the getters read the Column object only while the
// type is Column, the bottom radius whenever it exists.
TEST(SupportSurfaceForwardingTest, ColumnSettersAfterLeavingColumn)
{
    Ceiling ceiling;
    ObjectSurface &s = *ceiling.surface;
    ASSERT_EQ(s.setSupportType(SupportSurface::TypeColumn), 0);
    SupportPoint *column = SupportKinds::asColumn(s.m_column.get());
    s.setSupportType(SupportSurface::TypeWall);
    SupportPoint *extra = s.addExtra(std::make_unique<SupportPoint>());
    SupportPoint *edited = s.addExtra(std::make_unique<SupportPoint>());
    edited->setEdited(true);
    edited->setPosition({3, 3, 10});
    extra->setPosition({1, 1, 10});

    s.setPointTopRadius(0.35, true);
    EXPECT_EQ(column->topRadius(), 0.35);
    EXPECT_EQ(extra->topRadius(), 0.35);
    EXPECT_TRUE(column->triangles()->empty()); // deferred: nothing built

    s.setPointBottomRadius(0.45, false);
    EXPECT_FALSE(column->triangles()->empty());
    EXPECT_FALSE(extra->triangles()->empty());
    EXPECT_FALSE(edited->triangles()->empty());
    EXPECT_EQ(s.pointBottomRadius(), 0.45);
    extra->setTopRadius(0.3);
    EXPECT_EQ(s.pointTopRadius(), 0.3); // the first extra column, not the Column object

    // The shape leaves an edited extra column as it was built.
    edited->clearGeometry();
    s.setPointSupportType(1, false);
    EXPECT_EQ(column->pointType(), 1);
    EXPECT_EQ(edited->pointType(), 1);
    EXPECT_TRUE(edited->triangles()->empty());
    EXPECT_FALSE(extra->triangles()->empty());

    s.setSupportType(SupportSurface::TypeColumn);
    EXPECT_EQ(s.pointTopRadius(), 0.35);
    s.setPointBranchCount(5, true);
    s.setCreatePointBoundary(true, true);
    EXPECT_EQ(s.pointBranchCount(), 5);
    EXPECT_TRUE(s.createPointBoundary());

    ObjectSurface bare;
    EXPECT_EQ(bare.pointBottomRadius(), 0);
    EXPECT_EQ(bare.pointSupportType(), 0);
    EXPECT_EQ(checkMeshConsistency(ceiling.mesh), "");
}

// The offsets live in the outline (both copies when asked); the XY Offset also reaches
// the Wall and Shoring objects.
TEST(SupportSurfaceForwardingTest, OffsetsGoToTheOutlineAndTheXYOffsetFurther)
{
    ObjectSurface bare;
    bare.setXYOffset(0.3, true);
    EXPECT_EQ(bare.xyOffset(), 0);
    EXPECT_EQ(bare.verticalWallOffset(), 0);

    Ceiling ceiling;
    ObjectSurface &s = *ceiling.surface;
    s.setSupportType(SupportSurface::TypeShoring);
    s.setSupportType(SupportSurface::TypeWall);
    s.setXYOffset(0.3, false);
    s.setNoSupportOffset(0.2, true);
    s.setBaseOffset(0.4, false);
    s.setVerticalWallOffset(0.15, true);
    EXPECT_EQ(s.xyOffset(), 0.3);
    EXPECT_EQ(s.noSupportOffset(), 0.2);
    EXPECT_EQ(s.baseOffset(), 0.4);
    EXPECT_EQ(s.verticalWallOffset(), 0.15);
    EXPECT_EQ(SupportKinds::asWall(s.m_wall.get())->xyOffset(), 0.3);
    EXPECT_EQ(SupportKinds::asShoring(s.m_shoring.get())->xyOffset(), 0.3);
    EXPECT_EQ(checkMeshConsistency(ceiling.mesh), "");
}

// Volume thickness: the tree's column base radius, else the current support's, else the
// first extra support's, else 0. The Shoring, tree and extra getters answer their
// defaults without an object.
TEST(SupportSurfaceForwardingTest, OtherGettersAndTheirDefaults)
{
    ObjectSurface s;
    EXPECT_EQ(s.volumeThickness(), 0);
    SupportPoint *extra = s.addExtra(std::make_unique<SupportPoint>());
    s.setVolumeThickness(0.8);
    EXPECT_EQ(extra->thickness(), 0.8);
    EXPECT_EQ(s.volumeThickness(), 0.8);
    s.setSupportType(SupportSurface::TypeScaffold);
    s.setVolumeThickness(0.6);
    EXPECT_EQ(s.m_current->thickness(), 0.6);
    extra->setThickness(0.9);
    EXPECT_EQ(s.volumeThickness(), 0.6);
    s.addTreeContactPoint({1, 1, 10});
    s.setTreeColumnBaseRadius(0.65);
    EXPECT_EQ(s.volumeThickness(), 0.65);
    EXPECT_EQ(s.treeColumnBaseRadius(), 0.65);
    ASSERT_NE(s.treeBasePoint(), nullptr);
    EXPECT_EQ(s.treeBasePoint(), &s.tree()->basePoint());

    ObjectSurface bare;
    const double none[] = {bare.maxGussetLength(),   bare.gussetAngle(),         bare.treeInsideObject(),
                           bare.treeColumnTipRadius(), bare.minCrossLineWidth(), bare.columnTeethHeight()};
    for (double value : none)
        EXPECT_EQ(value, 0);
    EXPECT_EQ(bare.treeBasePoint(), nullptr);
    const double extras[] = {bare.baseDiamondWidthExtra(), bare.beamWidthExtra(), bare.teethIntervalExtraWall(),
                             bare.teethHeightExtraColumn()};
    for (double value : extras)
        EXPECT_EQ(value, 0.1);

    bare.setSupportType(SupportSurface::TypeShoring);
    bare.setGussetAngle(95);
    bare.setMaxGussetLength(6);
    EXPECT_EQ(bare.gussetAngle(), 80);
    EXPECT_EQ(bare.maxGussetLength(), 6);
}

// Every per-surface parameter of the set reaches the surface's targets and reads back
// through the set: surface 0 is a Wall surface holding a Column and a Shoring object, an
// extra wall and an extra column; surface 1 a tree.
TEST(SupportSurfaceForwardingTest, SetParametersRoundTripThroughTheSurface)
{
    Ceiling ceiling;
    ObjectSurface &s = *ceiling.surface;
    giveEveryTarget(s);
    auto tree = std::make_unique<ObjectSurface>();
    tree->addTreeContactPoint({1, 1, 10});
    SlaSupport set(nullptr);
    set.assignSurfaces({ceiling.surface.release(), tree.release()});

    struct Row
    {
        const char *name;
        int (*write)(SlaSupport &, double);
        double (*read)(const SlaSupport &);
        double value;
    };
    const Row rows[] = {
        {"XY Offset", [](SlaSupport &t, double v) { return t.setXYOffset(0, v); },
         [](const SlaSupport &t) { return t.xYOffset(0); }, 0.35},
        {"Volume Thickness", [](SlaSupport &t, double v) { return t.setVolumeThickness(0, v); },
         [](const SlaSupport &t) { return t.volumeThickness(0); }, 0.45},
        {"Vertical Wall Offset", [](SlaSupport &t, double v) { return t.setVerticalWallOffset(0, v); },
         [](const SlaSupport &t) { return t.verticalWallOffset(0); }, 0.15},
        {"Minimum Lowest Line", [](SlaSupport &t, double v) { return t.setMinimumLowestLine(0, v); },
         [](const SlaSupport &t) { return t.minimumLowestLine(0); }, 0.3},
        {"Max Cross Line Width", [](SlaSupport &t, double v) { return t.setMaxCrossLineWidth(0, v); },
         [](const SlaSupport &t) { return t.maxCrossLineWidth(0); }, 8},
        {"Branch count", [](SlaSupport &t, double v) { return t.setPointBranchCount(0, int(v)); },
         [](const SlaSupport &t) { return double(t.pointBranchCount(0)); }, 4},
        {"Column shape", [](SlaSupport &t, double v) { return t.setPointSupportType(0, int(v)); },
         [](const SlaSupport &t) { return double(t.pointSupportType(0)); }, 1},
        {"Create boundary", [](SlaSupport &t, double v) { return t.setCreatePointBoundary(0, v != 0); },
         [](const SlaSupport &t) { return t.createPointBoundary(0) ? 1.0 : 0.0; }, 1},
        {"Top radius", [](SlaSupport &t, double v) { return t.setPointTopRadius(0, v); },
         [](const SlaSupport &t) { return t.pointTopRadius(0); }, 0.3},
        {"Column teeth height", [](SlaSupport &t, double v) { return t.setColumnTeethHeight(0, v); },
         [](const SlaSupport &t) { return t.columnTeethHeight(0); }, 0.6},
        {"Gusset angle", [](SlaSupport &t, double v) { return t.setGussetAngle(0, v); },
         [](const SlaSupport &t) { return t.gussetAngle(0); }, 30},
        {"Min gusset length", [](SlaSupport &t, double v) { return t.setMinGussetLength(0, v); },
         [](const SlaSupport &t) { return t.minGussetLength(0); }, 1.5},
        {"Teeth interval", [](SlaSupport &t, double v) { return t.setTeethInterval(0, v); },
         [](const SlaSupport &t) { return t.teethInterval(0); }, 2.5},
        {"Link width", [](SlaSupport &t, double v) { return t.setLinkWidth(0, v); },
         [](const SlaSupport &t) { return t.linkWidth(0); }, 0.9},
        {"Base diamond width", [](SlaSupport &t, double v) { return t.setBaseDiamondWidth(0, v); },
         [](const SlaSupport &t) { return t.baseDiamondWidth(0); }, 5},
        {"Beam width extra", [](SlaSupport &t, double v) { return t.setBeamWidthExtra(0, v); },
         [](const SlaSupport &t) { return t.beamWidthExtra(0); }, 1.7},
        {"Teeth height extra wall", [](SlaSupport &t, double v) { return t.setTeethHeightExtraWall(0, v); },
         [](const SlaSupport &t) { return t.teethHeightExtraWall(0); }, 1.8},
        {"Teeth tip width extra column", [](SlaSupport &t, double v) { return t.setTeethTipWidthExtraColumn(0, v); },
         [](const SlaSupport &t) { return t.teethTipWidthExtraColumn(0); }, 0.2},
        {"Tree column tip radius", [](SlaSupport &t, double v) { return t.setTreeColumnTipRadius(1, v); },
         [](const SlaSupport &t) { return t.treeColumnTipRadius(1); }, 0.55},
        {"Tree teeth base radius", [](SlaSupport &t, double v) { return t.setTreeTeethBaseRadius(1, v); },
         [](const SlaSupport &t) { return t.treeTeethBaseRadius(1); }, 0.35},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.write(set, row.value), 0);
        EXPECT_DOUBLE_EQ(row.read(set), row.value);
    }
    // The surface's objects hold what the set wrote.
    const ObjectSurface &wall = *static_cast<const ObjectSurface *>(set.surfaceAt(0));
    EXPECT_EQ(SupportKinds::asColumn(wall.m_column.get())->topRadius(), 0.3);
    EXPECT_EQ(SupportKinds::asShoring(wall.m_shoring.get())->angle(), 30);
    EXPECT_EQ(wall.m_current->teethInterval(), 2.5);
    EXPECT_EQ(wall.outline()->xyOffset(), 0.35);
    EXPECT_EQ(set.surfaceAt(1)->tree()->columnTipRadius(), 0.55);
    EXPECT_EQ(checkMeshConsistency(ceiling.mesh), "");
}

// Every parameter the surface takes reads back as written (a shape or a switch as 0 or
// 1), so no row of its table pairs a setter with another parameter's getter. The tree's
// values are taken on a tree surface, the others on a Wall surface holding an object or
// an extra support for each of them.
TEST(SupportSurfaceForwardingTest, EveryParameterReadsBackWhatItWrote)
{
    using SupportGen::Parameter;
    Ceiling ceiling;
    ObjectSurface &s = *ceiling.surface;
    giveEveryTarget(s);
    ObjectSurface tree;
    tree.addTreeContactPoint({1, 1, 10});

    int taken = 0;
    for (int i = 0; i <= int(Parameter::TeethIntervalExtraColumn); ++i) {
        const auto p = Parameter(i);
        const bool treeValue = p >= Parameter::TreeInsideObject && p <= Parameter::TreeColumnBaseRadius;
        ObjectSurface &target = treeValue ? tree : s;
        // Values the targets keep as they are: from 11 on, below the gusset's 80 degrees.
        const double value = 11 + 0.5 * i;
        SCOPED_TRACE("parameter " + std::to_string(i));
        if (!target.setParameter(p, value))
            continue;
        ++taken;
        const bool flag = p == Parameter::PointSupportType || p == Parameter::CreatePointBoundary
                          || p == Parameter::DrawLowestLine || p == Parameter::CreateScaffoldBorder
                          || p == Parameter::CreateWallBorder;
        if (p != Parameter::TeethIntervalExtraColumn) {
            EXPECT_EQ(target.parameter(p), flag ? 1.0 : p == Parameter::PointBranchCount ? int(value) : value);
        }
    }
    EXPECT_EQ(taken, 58);
    EXPECT_EQ(s.parameter(Parameter::SurfaceFilter), 0);
    EXPECT_FALSE(s.setParameter(Parameter::SurfaceFilter, 1));
    EXPECT_EQ(checkMeshConsistency(ceiling.mesh), "");
}
