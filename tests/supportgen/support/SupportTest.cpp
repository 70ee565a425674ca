/*
 * Checks what the support interface does when a kind overrides nothing, and what changes when it
 * overrides one pair of operations. A shared table of member pointers drives the parameter checks:
 * one test runs it on a plain base object, another on a small derived kind held through a base
 * pointer. The remaining test calls the marking, building and geometry operations directly on a
 * base object.
 */
#include "Support.h"

#include "Point3d.h"
#include "SupportFacet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using SupportGen::Support;

namespace {

// Every parameter of the interface, as a setter and its getter.
struct ParameterPair
{
    const char *name;
    // Calls through these pointers still dispatch virtually, so a pointer taken from the base
    // class reaches a derived kind's override.
    int (Support::*set)(const double &);
    double (Support::*get)() const;
};

// Both table-driven tests walk these rows, so a new row must read back 0 on the base and on the
// derived kind below.
const ParameterPair Parameters[] = {
    {"thickness", &Support::setThickness, &Support::thickness},
    {"teeth tip inside", &Support::setTeethTipInside, &Support::teethTipInside},
    {"teeth tip width", &Support::setTeethTipWidth, &Support::teethTipWidth},
    {"teeth base width", &Support::setTeethBaseWidth, &Support::teethBaseWidth},
    {"teeth height", &Support::setTeethHeight, &Support::teethHeight},
    {"teeth interval", &Support::setTeethInterval, &Support::teethInterval},
    {"base diamond width", &Support::setBaseDiamondWidth, &Support::baseDiamondWidth},
    {"diamond height", &Support::setDiamondHeight, &Support::diamondHeight},
    {"slope angle", &Support::setSlopeAngle, &Support::slopeAngle},
    {"link width", &Support::setLinkWidth, &Support::linkWidth},
    {"beam width", &Support::setBeamWidth, &Support::beamWidth},
};

// A kind that keeps its teeth height and nothing else, to show that a derived kind's own
// operation replaces the base one while the others keep the base behaviour.
class TeethOnly : public Support
{
public:
    int kind() const override { return 1; }
    int setTeethHeight(const double &value) override
    {
        // The base setter also returns 0, so only the getter reveals that the value was kept.
        m_teethHeight = value;
        return 0;
    }
    double teethHeight() const override { return m_teethHeight; }

private:
    double m_teethHeight = 0;
};

TEST(SupportTest, BaseIgnoresEveryValueAndAnswersZero)
{
    Support support;
    for (const ParameterPair &p : Parameters) {
        SCOPED_TRACE(p.name);
        // A nonzero input matters: had the base stored 2.5, the next check would read 2.5 instead
        // of 0.
        EXPECT_EQ((support.*p.set)(2.5), 0);
        EXPECT_EQ((support.*p.get)(), 0.0);
    }
    EXPECT_EQ(support.kind(), 0);
    support.setEdited(true);
    EXPECT_FALSE(support.isEdited());
}

TEST(SupportTest, BaseHasNoGeometryAndItsOperationsChangeNothing)
{
    Support support;
    const Point3d picked(1, 2, 3);
    EXPECT_FALSE(support.containsPoint(picked));
    EXPECT_EQ(support.markAtPoint(picked), 0);
    EXPECT_EQ(support.toggleMarks(), 0);
    EXPECT_EQ(support.markAll(), 0);
    EXPECT_EQ(support.unmarkAll(), 0);
    EXPECT_EQ(support.deleteMarked(), 0);
    EXPECT_FALSE(support.hasVisibleTriangles());
    EXPECT_FALSE(support.touchesPlatform());
    EXPECT_EQ(support.clearGeometry(), 0);
    EXPECT_EQ(support.build(), 0);
    EXPECT_EQ(support.setBuildFlag(), 0);
    EXPECT_EQ(support.triangles(), nullptr);
    // Starting with one entry lets the size check catch both an append and a clear.
    std::vector<SupportGen::SlaTriangle *> triangles(1, nullptr);
    EXPECT_EQ(support.collectVisibleTriangles(triangles), 0);
    EXPECT_EQ(triangles.size(), 1u);
    std::vector<SupportFacet *> facets;
    EXPECT_EQ(support.exportGeometry(facets), 0);
    EXPECT_TRUE(facets.empty());
}

TEST(SupportTest, ADerivedKindOverridesThroughTheInterface)
{
    std::unique_ptr<Support> support = std::make_unique<TeethOnly>();
    EXPECT_EQ(support->kind(), 1);
    for (const ParameterPair &p : Parameters) {
        SCOPED_TRACE(p.name);
        (support.get()->*p.set)(0.7);
        const bool own = p.get == &Support::teethHeight;
        // Exact comparison works because the stored double comes back unchanged: 0.7 for teeth
        // height, 0 for the other ten rows.
        EXPECT_EQ((support.get()->*p.get)(), own ? 0.7 : 0.0);
    }
}

} // namespace
