#pragma once

#include <cstdint>
#include <initializer_list>

namespace SupportGen {

// The wall's face templates as data. A template lists the column (A, the earlier point of
// the panel, or B) of each of its point slots and its triangles as slot triples with
// outline flags; one interpreter (WallPanel::emitTemplate) welds, skips degenerate triangles,
// flags and appends them, so that a panel is a row of this table and a list of points,
// never a hand-written weld sequence.
//
// Outline flags of a face triangle: edge 0 runs from its first to its second point, edge
// 1 from the second to the third, edge 2 from the third back to the first. An edge flag is
// set always (E), only when the panel opens a run of panels on the platform (O: an edge on
// A's side), or only when it closes one (C: on B's side); DrawOutline asks the 3D view to
// draw the triangle's outline edges as lines.
namespace FaceFlag {
constexpr std::uint16_t E0 = 1u << 0, E1 = 1u << 1, E2 = 1u << 2;
constexpr std::uint16_t O0 = 1u << 3, O1 = 1u << 4, O2 = 1u << 5;
constexpr std::uint16_t C0 = 1u << 6, C1 = 1u << 7, C2 = 1u << 8;
constexpr std::uint16_t DrawOutline = 1u << 12;

// The edge bits 0 to 2 that the flags give under the panel's run bytes.
constexpr std::uint8_t outlineEdges(std::uint16_t flags, bool opensRun, bool closesRun)
{
    unsigned edges = flags & 7u;
    if (opensRun)
        edges |= (flags >> 3) & 7u;
    if (closesRun)
        edges |= (flags >> 6) & 7u;
    return std::uint8_t(edges);
}
} // namespace FaceFlag

struct FaceTriangle
{
    std::uint8_t points[3];
    std::uint16_t flags;
};

constexpr int MostFaceSlots = 12;
constexpr int MostFaceTriangles = 10;

struct FaceTemplate
{
    std::uint8_t slotCount;
    std::uint16_t columnB; // bit i: slot i lies in column B
    std::uint8_t triangleCount;
    FaceTriangle triangles[MostFaceTriangles];

    bool inColumnB(int slot) const { return (columnB >> slot) & 1u; }
};

// Rows written as the tables of the wall mesher write them, for the templates here and for
// the literal triangle lists of the panels.
namespace FaceRows {

constexpr FaceTriangle face(int p, int q, int r, std::uint16_t flags = 0)
{
    return {{std::uint8_t(p), std::uint8_t(q), std::uint8_t(r)}, flags};
}

// The column letter of each slot in order ('A' or 'B'), then the triangles.
constexpr FaceTemplate row(const char *columns, std::initializer_list<FaceTriangle> triangles)
{
    FaceTemplate t{};
    for (; columns[t.slotCount] != '\0'; ++t.slotCount)
        if (columns[t.slotCount] == 'B')
            t.columnB = std::uint16_t(t.columnB | (1u << t.slotCount));
    for (const FaceTriangle &f : triangles)
        t.triangles[t.triangleCount++] = f;
    return t;
}

} // namespace FaceRows

// The 31 templates of the wall mesher, number 1 to 31 (emitFaces<number>).
constexpr int FaceTemplateCount = 31;
const FaceTemplate &faceTemplate(int number);

} // namespace SupportGen
