#include "SupportLine.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

using SupportGen::BaseLinePoint;
using SupportGen::SupportLine;

namespace {

// A validated wall of default parameters over the fake ground, its surface 20 up (tops
// 17.05), with the base line (0,0)-(20,0) resampled and given its heights.
struct BandLine
{
    explicit BandLine(double object = -1)
    {
        ground.surface = 20;
        if (object > 0) {
            ground.object = object;
            ground.objectFrom = -1e9;
        }
        wall.setSurface(&ground);
        wall.validateParameters();
        wall.addBaseLines({{0, 0}, {20, 0}});
        // The base-line passes alone: the bands are what the test lays.
        wall.resampleBaseLines();
        wall.computeSideDirections();
        wall.computePointHeights();
    }

    SupportLine::Node *head() const { return wall.baseLines().at(0); }
    SupportLine::Node *last() const
    {
        SupportLine::Node *n = head();
        while (n->next())
            n = n->next();
        return n;
    }
    // The first node after `from` whose point has flag bit `bit`.
    static SupportLine::Node *nextWith(SupportLine::Node *from, int bit)
    {
        for (SupportLine::Node *n = from->next(); n; n = n->next())
            if ((flagWord(n->item()) >> bit) & 1u)
                return n;
        return nullptr;
    }

    FakeGround ground;
    SupportLine wall;
};

// Some flagged edge runs along the column's vertical.
bool columnSideFlagged(const std::vector<SupportGen::SlaTriangle *> &triangles, const BaseLinePoint *column)
{
    for (const auto &edge : flaggedEdges(triangles)) {
        const Point3d &p = *edge.first->position(), &q = *edge.second->position();
        const Point2D &xy = *column->position();
        if (std::fabs(p.x - xy.x) < 1e-9 && std::fabs(q.x - xy.x) < 1e-9 && std::fabs(p.y - xy.y) < 1e-9
            && std::fabs(q.y - xy.y) < 1e-9)
            return true;
    }
    return false;
}

} // namespace

// A band on the object whose surface lies above the band's upper edge at both columns of
// every panel emits nothing.
TEST(WallNodeBandTest, NothingInsideTheObject)
{
    BandLine line(8);
    SupportLine::Node *junction = line.head()->next();
    ASSERT_GT(junction->item()->bottomZ(), 10);
    line.wall.buildNodeBandForward(junction, BandLine::nextWith(junction, 2), 2);
    line.wall.buildNodeBandBackward(line.head(), junction, 2);
    EXPECT_TRUE(line.wall.triangles()->empty());
}

// The first panel of a line opens its run (its A side is outlined); the last one closes it
// and never opens it, even when it is also the first.
TEST(WallNodeBandTest, FirstAndLastPanelsOfALine)
{
    {
        SCOPED_TRACE("first panel");
        BandLine line;
        SupportLine::Node *junction = line.head()->next();
        line.wall.buildNodeBandBackward(line.head(), junction, 4);
        const auto &sheet = *line.wall.triangles();
        ASSERT_FALSE(sheet.empty());
        EXPECT_TRUE(columnSideFlagged(sheet, line.head()->item()));
        expectOneSheet(sheet);
    }
    {
        SCOPED_TRACE("one panel, first and last");
        FakeGround ground;
        SupportLine wall;
        wall.setSurface(&ground);
        wall.validateParameters();
        wall.addBaseLines({{0, 0}, {2, 0}});
        SupportLine::Node *a = wall.baseLines().at(0), *b = a->next();
        ASSERT_TRUE(b && !b->next());
        for (SupportLine::Node *n : {a, b})
            n->item()->setTopZ(20);
        wall.buildNodeBandForward(a, b, 4);
        const auto &sheet = *wall.triangles();
        ASSERT_FALSE(sheet.empty());
        EXPECT_FALSE(columnSideFlagged(sheet, a->item())) << "never opens";
        EXPECT_TRUE(columnSideFlagged(sheet, b->item())) << "closes";
        expectOneSheet(sheet);
    }
}

// The two sides of a junction's node band meet at the junction column with the same
// vertices, and the pass marks the top beam it reaches.
TEST(WallNodeBandTest, BothSidesOfAJunctionShareItsColumn)
{
    BandLine line;
    SupportLine::Node *j0 = line.head()->next();
    SupportLine::Node *junction = BandLine::nextWith(j0, 3);
    ASSERT_TRUE(junction);
    const double zc = 15.5; // reaching the top beam (17.05) on both sides
    line.wall.buildNodeBandBackward(BandLine::nextWith(j0, 1), junction, zc);
    line.wall.buildNodeBandForward(junction, BandLine::nextWith(junction, 2), zc);
    const auto &sheet = *line.wall.triangles();
    ASSERT_FALSE(sheet.empty());
    expectOneSheet(sheet);
    EXPECT_TRUE(junction->item()->flag4() && junction->item()->flag5()) << "top covered on both sides";
}
