/*
 * Checks the numbering and the links among the corners, edges and faces that BoxGizmo builds from
 * two opposite corners. The fixture keeps one box with sides 1, 2 and 3, so a length gives away
 * its axis, and it turns pointers back into indices so that expectations can be tables of small
 * numbers. The remaining tests lean on the corner and edge order that the first one establishes.
 */
#include "BoxGizmo.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class BoxGizmoTest : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared, so both corners must stay above the
    // gizmo built from them.
    const BoxGizmo::Corner minCorner{Point3d(0, 0, 0)};
    const BoxGizmo::Corner maxCorner{Point3d(1, 2, 3)};
    const BoxGizmo gizmo{minCorner, maxCorner};

    const BoxGizmo::Face &face(int i) const { return gizmo.faces()[i]; }
    const BoxGizmo::Edge &edge(int i) const { return gizmo.edges()[i]; }
    // Corners are reached through the edges: e0 starts at c0, e4 at c4, and so on.
    const BoxGizmo::Corner *corner(int i) const
    {
        // Each pair is an edge and which of its ends to take. For c6 the entry {5, 1} means end 1
        // of e5, which runs from c4 to c6.
        static const int edgeOf[8][2] = {{0, 0}, {0, 1}, {1, 1}, {2, 1},
                                         {4, 0}, {4, 1}, {5, 1}, {6, 1}};
        return edge(edgeOf[i][0]).corner(edgeOf[i][1]);
    }
    // Compares addresses and not positions, so a different corner at the same point is not found.
    // The -1 then fails the comparison with the expected index.
    int cornerIndex(const BoxGizmo::Corner *c) const
    {
        for (int i = 0; i < 8; ++i)
            if (corner(i) == c)
                return i;
        return -1;
    }
    int faceIndex(const BoxGizmo::Face *f) const
    {
        for (int i = 0; i < 6; ++i)
            if (&face(i) == f)
                return i;
        return -1;
    }
    int edgeIndex(const BoxGizmo::Edge *e) const
    {
        for (int i = 0; i < 12; ++i)
            if (&edge(i) == e)
                return i;
        return -1;
    }
};

} // namespace

TEST_F(BoxGizmoTest, CornersAndEdgesAreNumbered)
{
    // The index works as three bits: 1 for high x, 2 for high y, 4 for high z. So c5 = 4 + 1 lies
    // at (1, 0, 3).
    const Point3d points[8] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0},
                               {0, 0, 3}, {1, 0, 3}, {0, 2, 3}, {1, 2, 3}};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(corner(i)->point().isSame(points[i])) << "c" << i;

    // e0 to e3 lie at low z, e4 to e7 repeat them at high z, and e8 to e11 join ci to c(i + 4).
    // The lower corner number comes first in each edge.
    const int ends[12][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {4, 5}, {4, 6},
                             {5, 7}, {6, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(cornerIndex(edge(i).corner(0)), ends[i][0]) << "e" << i;
        EXPECT_EQ(cornerIndex(edge(i).corner(1)), ends[i][1]) << "e" << i;
    }

    // Each corner lists its three edges in edge order.
    const auto c3 = corner(3)->edges();
    EXPECT_EQ(edgeIndex(c3[0]), 2);
    EXPECT_EQ(edgeIndex(c3[1]), 3);
    EXPECT_EQ(edgeIndex(c3[2]), 11);
}

TEST_F(BoxGizmoTest, FacesAreNumbered)
{
    struct Expected
    {
        int corners[4];
        Point3d normal;
        int edges[4];
    };
    // In f1 to f5, edge k joins corner k to the next one round; f0 starts one edge earlier, with
    // e0 between its last and first corner. The corners turn against the normal by the right-hand
    // rule: f2 runs c0, c1, c3, which turns towards +z, while its normal is -z.
    const Expected faces[6] = {
        {{0, 4, 5, 1}, {0, -1, 0}, {0, 8, 4, 9}},  {{0, 2, 6, 4}, {-1, 0, 0}, {1, 10, 5, 8}},
        {{0, 1, 3, 2}, {0, 0, -1}, {0, 2, 3, 1}},  {{7, 3, 1, 5}, {1, 0, 0}, {11, 2, 9, 6}},
        {{7, 6, 2, 3}, {0, 1, 0}, {7, 10, 3, 11}}, {{7, 5, 4, 6}, {0, 0, 1}, {6, 4, 5, 7}},
    };
    ASSERT_EQ(BoxGizmo::faceCount(), 6);
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(cornerIndex(face(f).corner(k)), faces[f].corners[k]) << "f" << f;
            EXPECT_EQ(edgeIndex(face(f).edge(k)), faces[f].edges[k]) << "f" << f;
            EXPECT_TRUE(face(f).hasEdge(&edge(faces[f].edges[k])));
        }
        EXPECT_TRUE(face(f).normal().isSame(faces[f].normal)) << "f" << f;
    }
    // f2 is the low-z face and e7 lies at high z.
    EXPECT_FALSE(face(2).hasEdge(&edge(7)));
}

TEST_F(BoxGizmoTest, EveryEdgeHasTwoFacesInFaceOrder)
{
    for (int i = 0; i < 12; ++i) {
        const int first = faceIndex(edge(i).face(0));
        const int second = faceIndex(edge(i).face(1));
        ASSERT_GE(first, 0) << "e" << i;
        // As first is at least 0 by now, this also catches a missing second face, whose index
        // would be -1, and the same face listed twice.
        EXPECT_LT(first, second) << "e" << i;
        EXPECT_TRUE(edge(i).face(0)->hasEdge(&edge(i)));
        EXPECT_TRUE(edge(i).face(1)->hasEdge(&edge(i)));
    }
    EXPECT_EQ(faceIndex(edge(0).face(0)), 0);
    EXPECT_EQ(faceIndex(edge(0).face(1)), 2);
}

TEST_F(BoxGizmoTest, EdgeMeasures)
{
    struct Case
    {
        int edge;
        const char *axis;
        double length;
    };
    const Case cases[] = {{0, "X", 1}, {1, "Y", 2}, {8, "Z", 3}, {7, "X", 1}, {11, "Z", 3}};
    for (const Case &c : cases) {
        EXPECT_EQ(edge(c.edge).axisName(), QString(c.axis)) << "e" << c.edge;
        EXPECT_DOUBLE_EQ(edge(c.edge).length(), c.length);
    }
    EXPECT_TRUE(edge(11).midpoint().isSame({1, 2, 1.5}));
}

TEST_F(BoxGizmoTest, CommonCornerAndSharedEdges)
{
    // Finds the edge shared by the last two faces and returns its end that lies on the first face.
    // In the next line f3 and f4 share e11, from c3 to c7, and only c7 is on f5.
    EXPECT_EQ(cornerIndex(BoxGizmo::commonCorner(face(2), face(0), face(1))), 0);
    EXPECT_EQ(cornerIndex(BoxGizmo::commonCorner(face(5), face(3), face(4))), 7);
    // Opposite faces share no edge.
    EXPECT_EQ(BoxGizmo::commonCorner(face(2), face(0), face(4)), nullptr);
    // The edge f0/f1 (e8) has no end on f3.
    EXPECT_EQ(BoxGizmo::commonCorner(face(3), face(0), face(1)), nullptr);

    const BoxGizmo::Edge *ab = nullptr, *bc = nullptr, *ca = nullptr;
    // The three pointers follow the pairs first-second, second-third and third-first.
    EXPECT_EQ(BoxGizmo::sharedEdges(face(0), face(1), face(5), ab, bc, ca), 1);
    EXPECT_EQ(edgeIndex(ab), 8);
    EXPECT_EQ(edgeIndex(bc), 5);
    EXPECT_EQ(edgeIndex(ca), 4);
    // Returns 1 although f0 and f4 share no edge, so the result does not promise three edges. ab
    // still held e8 from the call before; finding it null shows that it is overwritten.
    EXPECT_EQ(BoxGizmo::sharedEdges(face(0), face(4), face(2), ab, bc, ca), 1);
    EXPECT_EQ(ab, nullptr);
}

TEST(BoxGizmoFlatTest, FlatBoxBuildsWithoutAxisOnZeroEdges)
{
    // Both corners have z = 1, so e8 to e11 shrink to points. They carry no axis name but must
    // still be linked to two faces.
    const BoxGizmo::Corner lo(Point3d(0, 0, 1)), hi(Point3d(2, 3, 1));
    const BoxGizmo gizmo(lo, hi);
    EXPECT_EQ(gizmo.edges()[0].axisName(), QString("X"));
    EXPECT_EQ(gizmo.edges()[8].length(), 0);
    EXPECT_EQ(gizmo.edges()[8].axisName(), QString());
    for (const BoxGizmo::Edge &e : gizmo.edges())
        EXPECT_NE(e.face(1), nullptr);
}

TEST(BoxGizmoCornerTest, CornerWithFewerThanThreeEdgesIsRejected)
{
    BoxGizmo::Corner a(Point3d(0, 0, 0)), b(Point3d(1, 0, 0));
    const BoxGizmo::Edge e(&a, &b);
    // Only one edge has been attached to this corner, and edges() needs three.
    EXPECT_THROW(a.edges(), std::out_of_range);
    EXPECT_THROW(e.corner(2), std::out_of_range);
}
