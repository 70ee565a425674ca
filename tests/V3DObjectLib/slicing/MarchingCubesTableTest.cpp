#include "MarchingCubesTable.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The table checked against what a closed surface needs of it, mask by mask: it cuts
// exactly the edges whose corners differ, its triangles join inside the cube in pairs of
// opposite half-edges, and on each face it draws what the face's four corners alone
// decide, run the other way by the neighbour that shares the face.

namespace {

using HalfEdge = std::pair<int, int>; // cube-edge numbers, in the direction a triangle runs

constexpr std::array<std::pair<int, int>, 12> EdgeCorners{
    {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};

// The faces by their corners: x low, x high, y low, y high, z low, z high.
constexpr std::array<std::array<int, 4>, 6> FaceCorners{
    {{0, 3, 7, 4}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}}};

bool edgeOnFace(int edge, int face)
{
    int on = 0;
    for (const int corner : FaceCorners[std::size_t(face)])
        on += corner == EdgeCorners[std::size_t(edge)].first || corner == EdgeCorners[std::size_t(edge)].second;
    return on == 2;
}

int faceOf(const HalfEdge &h)
{
    for (int face = 0; face < 6; ++face)
        if (edgeOnFace(h.first, face) && edgeOnFace(h.second, face))
            return face;
    return -1;
}

std::vector<std::array<int, 3>> trianglesOf(int mask)
{
    std::vector<std::array<int, 3>> triangles;
    const std::int8_t *row = MarchingCubesTriangles[mask];
    for (int k = 0; k < 16 && row[k] >= 0; k += 3)
        triangles.push_back({row[k], row[k + 1], row[k + 2]});
    return triangles;
}

// The face's corner states in FaceCorners order, as a 4-bit key.
int faceKey(int mask, int face)
{
    int key = 0;
    for (int i = 0; i < 4; ++i)
        key |= ((mask >> FaceCorners[std::size_t(face)][std::size_t(i)]) & 1) << i;
    return key;
}

// The corner of the opposite face (face 2k + 1) across from a corner of face 2k.
int acrossCorner(int corner, int axis)
{
    const int bit[3][8] = {{1, 0, 3, 2, 5, 4, 7, 6}, {3, 2, 1, 0, 7, 6, 5, 4}, {4, 5, 6, 7, 0, 1, 2, 3}};
    return bit[axis][corner];
}

int acrossEdge(int edge, int axis)
{
    const int a = acrossCorner(EdgeCorners[std::size_t(edge)].first, axis);
    const int b = acrossCorner(EdgeCorners[std::size_t(edge)].second, axis);
    for (int e = 0; e < 12; ++e)
        if ((EdgeCorners[std::size_t(e)].first == a && EdgeCorners[std::size_t(e)].second == b)
            || (EdgeCorners[std::size_t(e)].first == b && EdgeCorners[std::size_t(e)].second == a))
            return e;
    return -1;
}

} // namespace

TEST(MarchingCubesTable, RowsCutTheEdgesBetweenInsideAndOutside)
{
    EXPECT_EQ(MarchingCubesTriangles[0][0], -1);
    EXPECT_EQ(MarchingCubesTriangles[255][0], -1);
    const std::vector<std::pair<int, std::vector<int>>> published{
        {1, {0, 8, 3}}, {2, {0, 1, 9}}, {3, {1, 8, 3, 9, 8, 1}}, {128, {7, 6, 11}}, {254, {0, 3, 8}}};
    for (const auto &[mask, edges] : published) {
        SCOPED_TRACE(mask);
        std::vector<int> row;
        for (const auto &t : trianglesOf(mask))
            row.insert(row.end(), t.begin(), t.end());
        EXPECT_EQ(row, edges);
    }
    for (int mask = 0; mask < 256; ++mask) {
        SCOPED_TRACE(mask);
        std::set<int> cut, used;
        for (int e = 0; e < 12; ++e)
            if (((mask >> EdgeCorners[std::size_t(e)].first) & 1) != ((mask >> EdgeCorners[std::size_t(e)].second) & 1))
                cut.insert(e);
        for (const auto &t : trianglesOf(mask)) {
            EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]);
            used.insert(t.begin(), t.end());
        }
        EXPECT_EQ(used, cut);
        EXPECT_EQ(MarchingCubesTriangles[mask][15], -1);
    }
}

TEST(MarchingCubesTable, SurfacesCloseInsideAndAcrossCubes)
{
    // What each face draws, by face and corner states; the first mask that shows it holds.
    std::map<std::pair<int, int>, std::set<HalfEdge>> drawn;
    for (int mask = 0; mask < 256; ++mask) {
        SCOPED_TRACE(mask);
        std::map<HalfEdge, int> halfEdges;
        for (const auto &t : trianglesOf(mask))
            for (int k = 0; k < 3; ++k)
                ++halfEdges[{t[std::size_t(k)], t[std::size_t((k + 1) % 3)]}];
        std::array<std::set<HalfEdge>, 6> onFace;
        for (const auto &[h, count] : halfEdges) {
            EXPECT_EQ(count, 1);
            const int face = faceOf(h);
            if (face >= 0) {
                EXPECT_EQ(halfEdges.count({h.second, h.first}), 0u); // a face segment is a border
                onFace[std::size_t(face)].insert(h);
            } else {
                EXPECT_EQ(halfEdges.count({h.second, h.first}), 1u); // inner ones pair up
            }
        }
        for (int face = 0; face < 6; ++face) {
            const auto key = std::make_pair(face, faceKey(mask, face));
            const auto known = drawn.find(key);
            if (known == drawn.end())
                drawn[key] = onFace[std::size_t(face)];
            else
                EXPECT_EQ(known->second, onFace[std::size_t(face)]) << "face " << face;
        }
    }
    // The neighbour across face 2k + 1 sees it as its face 2k with the same corners.
    int compared = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (int key = 0; key < 16; ++key) {
            SCOPED_TRACE(std::to_string(axis) + "/" + std::to_string(key));
            const auto high = drawn.find({2 * axis + 1, key});
            int lowKey = 0;
            for (int i = 0; i < 4; ++i) {
                const int corner = acrossCorner(FaceCorners[std::size_t(2 * axis + 1)][std::size_t(i)], axis);
                for (int j = 0; j < 4; ++j)
                    if (FaceCorners[std::size_t(2 * axis)][std::size_t(j)] == corner)
                        lowKey |= ((key >> i) & 1) << j;
            }
            const auto low = drawn.find({2 * axis, lowKey});
            ASSERT_TRUE(high != drawn.end() && low != drawn.end());
            std::set<HalfEdge> reversed;
            for (const HalfEdge &h : high->second)
                reversed.insert({acrossEdge(h.second, axis), acrossEdge(h.first, axis)});
            EXPECT_EQ(reversed, low->second);
            ++compared;
        }
    EXPECT_EQ(compared, 48);
}
