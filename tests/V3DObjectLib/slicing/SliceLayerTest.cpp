/*
 * Checks the geometry of single contours and of the layers that hold them, comparing results with
 * values worked out by hand. Rings come from the shared fixtures as raw pointers, which a test
 * either wraps in a unique_ptr or hands to a layer through layerOf. Where one rule has several
 * inputs, a table of named rows is looped over and SCOPED_TRACE puts the row's name into a failure
 * message. Transform tests apply their steps to the same object one after another, so each
 * expected value builds on the step before it and the order cannot be changed freely.
 */
#include "SliceFixtures.h"

#include "Matrix4d.h"
#include "Point3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes raw pointers, which may be null, and stores them in list order, so an index in a test
// matches the position in its call. The tests never delete a contour after handing it over here.
std::unique_ptr<SliceLayer> layerOf(std::initializer_list<SliceContour *> contours)
{
    auto layer = std::make_unique<SliceLayer>();
    layer->contours.assign(contours);
    return layer;
}

// Flattens the points to x, y, x, y, … for comparison as one vector. copyPointsTo gets a bare
// pointer and no size, so the buffer must hold two floats per point beforehand.
std::vector<float> pointsOf(const SliceContour &contour)
{
    std::vector<float> out(2 * contour.points.size());
    contour.copyPointsTo(out.data());
    return out;
}

} // namespace

TEST(SliceLayer, NewLayerAndContourHaveTheirDefaults)
{
    const SliceLayer layer;
    EXPECT_FLOAT_EQ(layer.thickness, 0.025f);
    EXPECT_EQ(layer.z, 0);
    EXPECT_TRUE(layer.contours.empty());
    // Index 0 of an empty layer is already out of range and must give null.
    EXPECT_EQ(layer.contourAt(0), nullptr);
    EXPECT_FALSE(layer.contains(0, 0));

    const SliceContour contour;
    EXPECT_TRUE(contour.closed);
    EXPECT_TRUE(contour.counterClockwise);
    EXPECT_EQ(contour.indexBuffer, 0u);
    EXPECT_EQ(contour.extentX, 0);
    EXPECT_EQ(contour.extentY, 0);
}

// The slanted edge of the triangle is the line x + y = 4, so (1, 1) lies inside it and (3, 3)
// outside.
TEST(SliceContour, ContainsFollowsTheRayRules)
{
    // The triangle (0,0) (4,0) (0,4), once without and once with its first point repeated.
    std::unique_ptr<SliceContour> open(makeContour({{0, 0}, {4, 0}, {0, 4}}));
    std::unique_ptr<SliceContour> ring(makeContour({{0, 0}, {4, 0}, {0, 4}, {0, 0}}));
    std::unique_ptr<SliceContour> square(squareRing(0, 0, 4, 4, true));
    struct Case
    {
        const char *name;
        const SliceContour *contour;
        float x, y;
        bool inside;
    };
    // The first row's point is geometrically inside, yet the answer is false: three stored points
    // are too few, and the same triangle counts once its first point is repeated. Points on an
    // edge count as inside. The slanted edge even accepts a point about 5e-7 beyond it, since
    // 2.0000005 + 2 is just over 4.
    const Case cases[] = {
        {"three points contain nothing", open.get(), 1, 1, false},
        {"closed ring of four points", ring.get(), 1, 1, true},
        {"outside the ring", ring.get(), 3, 3, false},
        {"on a horizontal edge between its ends", square.get(), 2, 0, true},
        {"on the top edge between its ends", square.get(), 2, 4, true},
        {"within 1e-6 of the slanted edge", ring.get(), 2.0000005f, 2, true},
        {"left of the square", square.get(), -1, 2, false},
        {"right of the square", square.get(), 5, 2, false},
        {"inside the square", square.get(), 2, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.contour->contains(c.x, c.y), c.inside);
    }
}

// At (4, 4) both rings contain the point, so the outer one adds what the hole takes away and the
// layer does not contain it. At (1, 1) only the outer ring counts.
TEST(SliceLayer, HoleRingsCountAgainstOuterRings)
{
    auto layer = layerOf({squareRing(0, 0, 10, 10, true), squareRing(3, 3, 6, 6, false)});
    struct Case
    {
        const char *name;
        bool holeCounterClockwise;
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {"between the rings", false, 1, 1, true},
        {"in the hole ring", false, 4, 4, false},
        {"in the hole ring flagged counter-clockwise", true, 4, 4, true},
        {"outside both", false, 12, 4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the flag changes while the points stay clockwise, so the third row shows that
        // contains trusts the flag and not the winding. The layer is shared by the rows, hence
        // each row sets the flag anew.
        layer->contours[1]->counterClockwise = c.holeCounterClockwise;
        EXPECT_EQ(layer->contains(c.x, c.y), c.inside);
    }
}

TEST(SliceContour, OrientationAreaAndLength)
{
    std::unique_ptr<SliceContour> ccw(squareRing(0, 0, 2, 3, true));
    std::unique_ptr<SliceContour> cw(squareRing(0, 0, 2, 3, false));
    // The call both returns the orientation and stores it in counterClockwise, which the check of
    // the clockwise ring's field confirms.
    EXPECT_TRUE(ccw->updateOrientation());
    EXPECT_FALSE(cw->updateOrientation());
    EXPECT_FALSE(cw->counterClockwise);
    EXPECT_DOUBLE_EQ(ccw->signedArea(), 6);
    EXPECT_DOUBLE_EQ(cw->signedArea(), -6);
    EXPECT_DOUBLE_EQ(ccw->length(), 10);

    // Without the repeated point the closing edge still counts.
    std::unique_ptr<SliceContour> bare(makeContour({{0, 0}, {2, 0}, {2, 3}, {0, 3}}));
    // The three stored edges give 2 + 3 + 2 = 7, and the implied edge from (0, 3) back to (0, 0)
    // adds the missing 3.
    EXPECT_DOUBLE_EQ(bare->signedArea(), 6);
    EXPECT_DOUBLE_EQ(bare->length(), 10);

    // Two points enclose no area, so there is no orientation to find and the flag must survive as
    // it was. Trying it with false and then true rules out a fixed answer.
    std::unique_ptr<SliceContour> twoPoints(makeContour({{0, 0}, {1, 0}}, false));
    EXPECT_FALSE(twoPoints->updateOrientation());
    twoPoints->counterClockwise = true;
    EXPECT_TRUE(twoPoints->updateOrientation());
}

// The loaders measure a ring in one pass; the sums must be those of the three measures.
TEST(SliceContour, OnePassMeasureIsTheThreeMeasuresToTheBit)
{
    // The negative angle makes the ring clockwise. The large offset and uneven radius make the
    // sums sensitive to rounding, so adding the terms in another order would be likely to change
    // the last bits.
    std::vector<Point2D> noisy;
    for (int i = 0; i < 997; ++i) {
        const double a = -2 * SlicePi * i / 997;
        const double r = 40 + 0.37 * std::sin(13.0 * a) + 1e-3 * (i % 7);
        noisy.push_back({r * std::cos(a) + 1e4, r * std::sin(a) - 3e3});
    }
    std::unique_ptr<SliceContour> noisyRing(makeContour({}));
    noisyRing->appendPoints(noisy.data(), noisy.size());
    struct Case
    {
        const char *name;
        SliceContour *contour;
        bool flagBefore;
    };
    // In the first three rows flagBefore is the opposite of the real winding, so measure has to
    // correct it. With two points it has to be left alone. The noisy ring is owned by its
    // unique_ptr, the other contours by nobody until the loop deletes them.
    const Case cases[] = {
        {"a clockwise ring far off the origin, many points", noisyRing.get(), true},
        {"a counter-clockwise square", squareRing(0.1, 0.2, 2.3, 3.7, true), false},
        {"a clockwise square", squareRing(0, 0, 2, 3, false), true},
        {"two points keep the flag", makeContour({{0, 0}, {1, 0}}), false},
        {"one point", makeContour({{5, 5}}), true},
        {"no point", makeContour({}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.contour->counterClockwise = c.flagBefore;
        // No contour in the table has an area or perimeter of -1, so an output that measure fails
        // to write is noticed.
        double area = -1;
        double perimeter = -1;
        c.contour->measure(area, perimeter);
        const bool measured = c.contour->counterClockwise;
        // Put the flag back first: with too few points updateOrientation returns the flag it
        // finds, so both ways must start from the same state.
        c.contour->counterClockwise = c.flagBefore;
        // These comparisons are exact on purpose; a tolerance would hide a different order of
        // summation.
        EXPECT_EQ(measured, c.contour->updateOrientation());
        EXPECT_EQ(area, c.contour->signedArea());
        EXPECT_EQ(perimeter, c.contour->length());
        if (c.contour != noisyRing.get())
            delete c.contour;
    }
}

// Mirroring alone would turn a counter-clockwise ring clockwise, so the point order is reversed
// too. The second argument is the sum of old and new coordinate, not the mirror line: with 10, x =
// 1 becomes 9 and x = 3 becomes 7, which mirrors about x = 5.
TEST(SliceContour, MirrorKeepsTheOrientation)
{
    std::unique_ptr<SliceContour> ring(squareRing(1, 0, 3, 2, true));
    ring->mirror(0, 10);
    EXPECT_TRUE(ring->updateOrientation());
    EXPECT_EQ(pointsOf(*ring), (std::vector<float>{9, 0, 9, 2, 7, 2, 7, 0, 9, 0}));
    ring->mirror(1, 4);
    EXPECT_TRUE(ring->updateOrientation());
    EXPECT_FLOAT_EQ(ring->points[0]->y, 4);

    // Another axis leaves it alone.
    const std::vector<float> before = pointsOf(*ring);
    ring->mirror(2, 5);
    EXPECT_EQ(pointsOf(*ring), before);
}

TEST(SliceContour, MovesRotationAndTransform)
{
    std::unique_ptr<SliceContour> c(makeContour({{1, 0}, {2, 3}}));
    // Scaling works from the origin and not from the contour's own centre: (2, -1) times (2, 3)
    // gives (4, -3).
    c->translate(1, -1);
    EXPECT_EQ(pointsOf(*c), (std::vector<float>{2, -1, 3, 2}));
    c->scale(2, 3);
    EXPECT_EQ(pointsOf(*c), (std::vector<float>{4, -3, 6, 6}));

    std::unique_ptr<SliceContour> r(makeContour({{2, 1}}));
    // With false the turn is counter-clockwise: (2, 1) about (1, 1) goes to (1, 2), and the same
    // call with true brings it back. The cosine of 90 degrees is not exactly zero in floating
    // point, hence the tolerance.
    r->rotate(90, Point2D(1, 1), false);
    EXPECT_NEAR(r->points[0]->x, 1, 1e-6);
    EXPECT_NEAR(r->points[0]->y, 2, 1e-6);
    r->rotate(90, Point2D(1, 1), true);
    EXPECT_NEAR(r->points[0]->x, 2, 1e-6);
    EXPECT_NEAR(r->points[0]->y, 1, 1e-6);

    Matrix4d m;
    // The translation sits in elements 12 and 13, and x' = m[0]·x + m[4]·y + m[12]. For (1, 2)
    // that is 0 - 2 + 10 = 8, and y' = 1 + 0 + 20 = 21.
    m.m[0] = 0, m.m[1] = 1, m.m[4] = -1, m.m[5] = 0, m.m[12] = 10, m.m[13] = 20;
    std::unique_ptr<SliceContour> t(makeContour({{1, 2}}));
    t->transform(m);
    EXPECT_EQ(pointsOf(*t), (std::vector<float>{8, 21}));
}

TEST(SliceLayer, TransformsReachEveryContourAndTheHeight)
{
    // The null entry in the middle must be passed over by each transform below without stopping it
    // from reaching the last contour.
    auto layer = layerOf({makeContour({{1, 1}}), nullptr, makeContour({{2, 0}})});
    layer->z = 3;
    layer->thickness = 0.05f;

    Matrix4d m;
    m.m[10] = 2;
    m.m[14] = 1;
    m.m[12] = 5;
    // The height takes scale and offset, 3 · 2 + 1 = 7, while the thickness is a length and takes
    // the scale alone, 0.05 · 2 = 0.1.
    layer->transform(m);
    EXPECT_FLOAT_EQ(layer->thickness, 0.1f);
    EXPECT_FLOAT_EQ(layer->z, 7);
    EXPECT_FLOAT_EQ(layer->contours[0]->points[0]->x, 6);

    EXPECT_EQ(layer->translate(Point3d(1, 2, 3)), 1);
    EXPECT_FLOAT_EQ(layer->z, 10);
    EXPECT_FLOAT_EQ(layer->contours[2]->points[0]->y, 2);

    // The last contour's x was 2, then 7 after the matrix and 8 after the move, so doubling gives
    // 16. The z factor 0.5 halves both height and thickness.
    EXPECT_EQ(layer->scale(Point3d(2, 1, 0.5)), 1);
    EXPECT_FLOAT_EQ(layer->z, 5);
    EXPECT_FLOAT_EQ(layer->thickness, 0.05f);
    EXPECT_FLOAT_EQ(layer->contours[2]->points[0]->x, 16);

    EXPECT_EQ(layer->rotate(180, Point2D(0, 0), false), 1);
    EXPECT_NEAR(layer->contours[2]->points[0]->x, -16, 1e-5);

    layer->mirror(0, 0);
    EXPECT_NEAR(layer->contours[2]->points[0]->x, 16, 1e-5);
    layer->mirror(2, 100); // z is the stack's business
    EXPECT_FLOAT_EQ(layer->z, 5);
}

// clone keeps an empty contour as an object, while copyNonEmpty leaves null in its place, so later
// contours keep their index. The extents go the other way: copyNonEmpty carries them over and
// clone resets them to 0. Neither copy takes over indexBuffer.
TEST(SliceLayer, CopiesAreDeepAndTreatEmptyContoursApart)
{
    auto layer = layerOf({squareRing(0, 0, 1, 1, true), new SliceContour, squareRing(2, 2, 3, 3, false)});
    layer->z = 1.5f;
    layer->thickness = 0.1f;
    layer->contours[0]->extentX = 1;
    layer->contours[0]->extentY = 2;
    layer->contours[0]->indexBuffer = 7;

    std::unique_ptr<SliceLayer> clone(layer->clone());
    std::unique_ptr<SliceLayer> nonEmpty(layer->copyNonEmpty());
    for (const SliceLayer *copy : {clone.get(), nonEmpty.get()}) {
        EXPECT_FLOAT_EQ(copy->z, 1.5f);
        EXPECT_FLOAT_EQ(copy->thickness, 0.1f);
        ASSERT_EQ(copy->contours.size(), 3u);
        EXPECT_NE(copy->contours[0]->points[0], layer->contours[0]->points[0]);
        EXPECT_EQ(pointsOf(*copy->contours[0]), pointsOf(*layer->contours[0]));
        EXPECT_FALSE(copy->contours[2]->counterClockwise);
        EXPECT_EQ(copy->contours[0]->indexBuffer, 0u);
    }
    EXPECT_EQ(clone->contours[0]->extentX, 0);
    EXPECT_NE(clone->contours[1], nullptr);
    EXPECT_FLOAT_EQ(nonEmpty->contours[0]->extentY, 2);
    EXPECT_EQ(nonEmpty->contours[1], nullptr);

    // A copy with a null entry copies and sums on.
    std::unique_ptr<SliceLayer> again(nonEmpty->clone());
    EXPECT_EQ(again->contours[1], nullptr);
    // The squares have equal size and opposite winding, so their areas 1 and -1 cancel, while the
    // points still add up to 5 + 5.
    EXPECT_DOUBLE_EQ(again->area(), 0);
    EXPECT_EQ(again->pointCount(), 10);
}

// The clockwise ring subtracts its area, 16 - 1, but adds its perimeter, 16 + 4. extentSum reads
// the stored extent fields and not the points: the second ring's were never set and add 0.
TEST(SliceLayer, SumsOverTheContours)
{
    auto layer = layerOf({squareRing(0, 0, 4, 4, true), squareRing(1, 1, 2, 2, false), nullptr});
    layer->contours[0]->extentX = 4;
    layer->contours[0]->extentY = 4;
    EXPECT_DOUBLE_EQ(layer->area(), 15);
    EXPECT_DOUBLE_EQ(layer->perimeter(), 20);
    EXPECT_EQ(layer->pointCount(), 10);
    EXPECT_FLOAT_EQ(layer->extentSum(), 8);
    EXPECT_EQ(layer->contourAt(1), layer->contours[1]);
    EXPECT_EQ(layer->contourAt(3), nullptr);
    EXPECT_EQ(layer->contourAt(-1), nullptr);
}

TEST(SliceLayer, SegmentAndQuadrilateralTests)
{
    auto layer = layerOf({squareRing(0, 0, 4, 4, true)});
    layer->z = 2;
    // Only x and y matter here: the segment starts at height 9 although the layer is at 2. It
    // leaves the square through x = 4, whereas the next one lies wholly inside and crosses no
    // edge.
    EXPECT_TRUE(layer->intersectsSegment(Point3d(2, 2, 9), Point2D(6, 2)));
    EXPECT_FALSE(layer->intersectsSegment(Point3d(1, 1, 0), Point2D(3, 3)));
    std::unique_ptr<SliceContour> three(makeContour({{0, 0}, {4, 0}, {0, 4}}));
    // The segment does cross the edge from (0, 0) to (4, 0), but a contour of three points is
    // passed over here as it is in contains.
    EXPECT_FALSE(three->intersectsSegment(Point3d(1, -1, 0), Point2D(1, 1)));

    // A vertical face across the square's right edge at the layer's height, and one beside it.
    const Point3d across[4] = {{3, -1, 1}, {5, -1, 1}, {5, -1, 3}, {3, -1, 3}};
    const Point3d beside[4] = {{6, -1, 1}, {8, -1, 1}, {8, -1, 3}, {6, -1, 3}};
    // At height 2 the face is the line from x = 3 to x = 5, and moved along y it sweeps over the
    // square's edge at x = 4. The other face spans x = 6 to 8 and passes by.
    EXPECT_TRUE(layer->crossesQuad(across, Point3d(0, 1, 0)));
    EXPECT_FALSE(layer->crossesQuad(beside, Point3d(0, 1, 0)));
}

TEST(SliceContour, FootprintMarksOnlyCellsInsideTheGrid)
{
    constexpr int Rows = 4, Columns = 5;
    unsigned char cells[Rows][Columns] = {};
    // markFootprint takes one pointer per row, so the fixed array needs this table of row starts.
    unsigned char *rows[Rows];
    for (int r = 0; r < Rows; ++r)
        rows[r] = cells[r];
    auto marked = [&] {
        std::string out;
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Columns; ++c)
                out += cells[r][c] ? '#' : '.';
        return out;
    };

    // (1.5, 0.5): row 0, column 1; (-0.5, 2.5) truncates to column 0; the others would
    // reach past the grid or below it.
    std::unique_ptr<SliceContour> c(
        makeContour({{1.5, 0.5}, {-0.5, 2.5}, {4.5, 0.5}, {1.5, 3.2}, {-1.5, 1}, {1, -1.2}, {1e30, 1}}));
    // Each accepted point marks a block of two by two cells starting at its own. The point at
    // column 4 is dropped whole because its block would need column 5, and so is the one at row 3.
    // 1e30 does not fit an int, so the range has to be checked before the conversion.
    c->markFootprint(rows, Rows, Columns, 0, 0, 1, nullptr);
    EXPECT_EQ(marked(), ".##.."
                        ".##.."
                        "##..."
                        "##...");

    // Through a matrix: moved one cell right.
    for (auto &row : cells)
        for (auto &cell : row)
            cell = 0;
    Matrix4d shift;
    shift.m[12] = 1;
    // The first point moves to column 2 and marks columns 2 and 3. The NaN point must mark
    // nothing, and the null contour beside it is passed over.
    std::unique_ptr<SliceContour> one(makeContour({{1.5, 0.5}, {std::nanf(""), 0}}));
    auto layer = layerOf({one.release(), nullptr});
    layer->markFootprint(rows, Rows, Columns, 0, 0, 1, &shift);
    EXPECT_EQ(marked(), "..##."
                        "..##."
                        "....."
                        ".....");
}
