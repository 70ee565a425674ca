#include "LevelSupport.h"

#include "LevelSolids.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

// The perforated plate: a honeycomb of hexagonal openings, holeSize across the flats, with
// ribs rimWidth wide, pointy ends up. It is not built as one outline but from four prism
// pieces, each made once and copied: a lower chevron (between opening rows 0 and 1), a web
// (the rib between two openings of a row), an upper chevron (between rows 1 and 2), and the
// end wedges before the first web of an odd row. Copies along a row make a row template,
// copies of which go upwards two opening rows at a time. The faces where two pieces meet
// are left out of both, so that once coincident vertices are welded the pieces form one
// surface. From the bottom the rows come in the order lower chevrons, odd webs, upper
// chevrons, even webs, and each kind stops at its own height limit, so the last rows
// built are a prefix of that sequence. A face left out for a neighbour that is not built
// (at the right-hand ends of the rows and on top of the last rows) is closed afterwards by
// two triangles, so the welded plate has no border edge. A solid frame, a closed ring of
// its own, runs around the edge over the ends of the pattern.

namespace SupportGen {

namespace {

// Template corners: tops T0 … Tn-1 first, then the bottoms B0 … Bn-1.
struct PlatePiece
{
    std::vector<Point2D> outline;
    std::vector<std::array<int, 3>> faces;
};

constexpr int PlateTop = 0;
constexpr int PlateBottom = 1;

// A face corner of an n-sided piece: the top or bottom copy of outline point i.
constexpr int corner(int n, int level, int i)
{
    return level == PlateTop ? i : n + i;
}

// The sizes every piece is made from.
struct PlateGeometry
{
    double c, a;                         // hole size, rim width
    double sHalf, side, hRim, g, p;      // half a side, a side, a rib's rise, and the row pitch
    double pitchX;                       // holes along a row
    double X0, Y0, X1, Y1, yMax, Z0, Z1; // the first piece's corners, the copy limit, the levels
};

struct PlateLayout
{
    double holeCount = 0;
    double marginX = 0, marginY = 0;
    double frameWidth = 0;
};

// Rows of each kind: the first row and its copies while they start below the limit.
struct PlateRows
{
    double lower = 1, odd = 1, upper = 1, even = 1;
};

PlateGeometry plateSizes(double holeSize, double rimWidth)
{
    PlateGeometry g{};
    g.c = holeSize;
    g.a = rimWidth;
    g.sHalf = g.c * 0.5 * 0.577350269189;
    g.side = g.c * 0.5 / 0.8660254;
    g.hRim = g.a * 0.8660254;
    g.g = g.sHalf + g.hRim;
    g.p = g.side + g.g;
    g.pitchX = g.a + g.c;
    return g;
}

PlateLayout plateLayout(const PlateGeometry &g, double sizeX, double sizeY, double beamWidth)
{
    PlateLayout layout;
    // A table narrower than two beams holds no hole rather than a negative count.
    layout.holeCount = std::max(0.0, std::trunc((sizeX - 2 * beamWidth) / g.pitchX));
    layout.marginX = (sizeX - layout.holeCount * g.pitchX) * 0.5;
    const double pitch = (g.c * 0.5) / 0.8660254 + g.g;
    const double rows = std::trunc(sizeY / pitch);
    double rem = sizeY - rows * pitch;
    if (rem - 0.001 > g.g)
        rem = rem - g.g;
    layout.marginY = rem * 0.5;
    layout.frameWidth = g.a * 1.2;
    return layout;
}

void placePlate(PlateGeometry &g, const PlateLayout &layout, double originX, double originY, double sizeY,
                double tableHeight, double thickness)
{
    g.X0 = originX + layout.marginX;
    g.Y0 = originY + layout.marginY + g.sHalf;
    g.X1 = g.X0 + 0.5 * g.a;
    g.Y1 = g.Y0 + g.hRim + g.side;
    g.yMax = originY + sizeY - layout.frameWidth;
    g.Z0 = tableHeight - thickness;
    g.Z1 = tableHeight;
}

// Copies of a row whose first row starts at base: j = 1, 2, … while base + 2jp < yMax. The
// count is found in closed form and then settled by the condition itself.
double rowCopies(double base, double p, double yMax)
{
    const auto below = [&](double j) { return base + 2 * j * p < yMax; };
    if (!below(1))
        return 0;
    double j = std::max(1.0, std::floor((yMax - base) / (2 * p)));
    while (j > 1 && !below(j))
        j -= 1;
    while (below(j + 1))
        j += 1;
    return j;
}

PlateRows plateRows(const PlateGeometry &g, double originY, double marginY)
{
    PlateRows rows;
    rows.lower += rowCopies(originY + marginY, g.p, g.yMax);
    rows.upper += rowCopies(g.Y1, g.p, g.yMax);
    rows.odd += rowCopies(g.Y0 + g.hRim, g.p, g.yMax);
    rows.even += rowCopies(g.Y0 + g.hRim + g.p, g.p, g.yMax);
    return rows;
}

// The faces of a prism side along outline edge i → i + 1.
void addSide(std::vector<std::array<int, 3>> &faces, int n, int i)
{
    const int j = (i + 1) % n;
    faces.push_back({corner(n, PlateBottom, i), corner(n, PlateBottom, j), corner(n, PlateTop, i)});
    faces.push_back({corner(n, PlateTop, i), corner(n, PlateBottom, j), corner(n, PlateTop, j)});
}

PlatePiece lowerChevron(const PlateGeometry &g)
{
    const double X0 = g.X0, Y0 = g.Y0, c = g.c, a = g.a, sHalf = g.sHalf, hRim = g.hRim;
    PlatePiece piece;
    piece.outline = {{X0, Y0},
                     {X0 + c / 2, Y0 - sHalf},
                     {X0 + c / 2 + a, Y0 - sHalf},
                     {X0 + c + a, Y0},
                     {X0 + c + 1.5 * a, Y0 + hRim},
                     {X0 + c + 0.5 * a, Y0 + hRim},
                     {X0 + c / 2 + 0.5 * a, Y0 + hRim - sHalf},
                     {X0 + 0.5 * a, Y0 + hRim}};
    const int T = 0, B = 8;
    piece.faces = {{T + 0, T + 1, T + 7}, {B + 0, B + 7, B + 1}, {T + 1, T + 6, T + 7}, {B + 1, B + 7, B + 6},
                   {T + 1, T + 2, T + 6}, {B + 1, B + 6, B + 2}, {T + 2, T + 3, T + 5}, {B + 2, B + 5, B + 3},
                   {T + 2, T + 5, T + 6}, {B + 2, B + 6, B + 5}, {T + 3, T + 4, T + 5}, {B + 3, B + 5, B + 4}};
    for (int i : {0, 2, 5, 6})
        addSide(piece.faces, 8, i);
    return piece;
}

PlatePiece upperChevron(const PlateGeometry &g)
{
    const double X1 = g.X1, Y1 = g.Y1, c = g.c, a = g.a, sHalf = g.sHalf, hRim = g.hRim;
    PlatePiece piece;
    piece.outline = {{X1, Y1},
                     {X1 + c / 2, Y1 + sHalf},
                     {X1 + c, Y1},
                     {X1 + c + a, Y1},
                     {X1 + c + 0.5 * a, Y1 + hRim},
                     {X1 + c / 2 + 0.5 * a, Y1 + hRim + sHalf},
                     {X1 + c / 2 - 0.5 * a, Y1 + hRim + sHalf},
                     {X1 - 0.5 * a, Y1 + hRim}};
    const int T = 0, B = 8;
    piece.faces = {{T + 0, T + 1, T + 7}, {B + 0, B + 7, B + 1}, {T + 1, T + 6, T + 7}, {B + 1, B + 7, B + 6},
                   {T + 1, T + 5, T + 6}, {B + 1, B + 6, B + 5}, {T + 1, T + 2, T + 4}, {B + 1, B + 4, B + 2},
                   {T + 1, T + 4, T + 5}, {B + 1, B + 5, B + 4}, {T + 2, T + 3, T + 4}, {B + 2, B + 4, B + 3}};
    for (int i : {0, 1, 4, 6})
        addSide(piece.faces, 8, i);
    return piece;
}

PlatePiece web(const PlateGeometry &g)
{
    const double X0 = g.X0, Y0 = g.Y0, a = g.a, hRim = g.hRim, side = g.side;
    PlatePiece piece;
    piece.outline = {
        {X0 - 0.5 * a, Y0 + hRim}, {X0 + 0.5 * a, Y0 + hRim}, {X0 + 0.5 * a, Y0 + hRim + side}, {X0 - 0.5 * a, Y0 + hRim + side}};
    const int T = 0, B = 4;
    piece.faces = {{T + 0, T + 1, T + 2}, {B + 0, B + 2, B + 1}, {T + 0, T + 2, T + 3}, {B + 0, B + 3, B + 2},
                   {B + 0, T + 0, T + 3}, {B + 0, T + 3, B + 3}, {B + 1, T + 2, T + 1}, {B + 2, T + 2, B + 1}};
    return piece;
}

// Corner numbers of the pieces' outlines, for the faces left out between pieces.
constexpr int ChevronCorners = 8;
constexpr int WebCorners = 4;
constexpr int ChevronVertices = 2 * ChevronCorners;
constexpr int WebVertices = 2 * WebCorners;
constexpr int WedgeVertices = 4;
// The odd row's template: the first web, its wedges' S0 … S3, then the other webs.
constexpr int FirstWebWedge = WebVertices;

// Vertex positions and triangles over them: a row, made of pieces at offsets.
struct PlateTemplate
{
    std::vector<Point3d> positions;
    std::vector<std::array<std::uint32_t, 3>> faces;

    void add(const PlatePiece &piece, double dx, double dy, double z0, double z1)
    {
        const auto first = static_cast<std::uint32_t>(positions.size());
        for (double z : {z1, z0})
            for (const Point2D &q : piece.outline)
                positions.emplace_back(q.x + dx, q.y + dy, z);
        for (const auto &f : piece.faces)
            faces.push_back({first + f[0], first + f[1], first + f[2]});
    }
};

// The wedges before the first web of an odd row: S0, S1 at the lower chevron's first
// corner, S2, S3 at the upper chevron's last, joined to the web's bottom and top ends.
void addEndWedges(PlateTemplate &row, const PlateGeometry &g)
{
    const double y2 = g.Y0 + g.side + 2 * g.a * 0.8660254;
    const auto s = static_cast<std::uint32_t>(row.positions.size());
    row.positions.insert(row.positions.end(),
                         {Point3d(g.X0, g.Y0, g.Z0), Point3d(g.X0, g.Y0, g.Z1), Point3d(g.X0, y2, g.Z0), Point3d(g.X0, y2, g.Z1)});
    const std::uint32_t T0 = 0, T1 = 1, T2 = 2, T3 = 3, B0 = 4, B1 = 5, B2 = 6, B3 = 7;
    const std::uint32_t S0 = s, S1 = s + 1, S2 = s + 2, S3 = s + 3;
    row.faces.insert(row.faces.end(), {{S1, T1, T0}, {S0, B0, B1}, {S0, S1, T0}, {S0, T0, B0},
                                       {S3, T3, T2}, {S2, B2, B3}, {B3, T3, S3}, {B3, S3, S2}});
}

// Closing faces, by piece side: the side i → i + 1 of the piece whose tops start at first.
struct PlateClosing
{
    std::vector<StlVertex *> &vertices;
    std::vector<StlTriangle *> &triangles;

    void side(std::size_t first, int corners, int i)
    {
        const int j = (i + 1) % corners;
        StlVertex *ti = vertices[first + i], *tj = vertices[first + j];
        StlVertex *bi = vertices[first + corners + i], *bj = vertices[first + corners + j];
        appendTriangle(triangles, bi, bj, ti);
        appendTriangle(triangles, ti, bj, tj);
    }
};

// What buildPerforatedTop makes of a layout, counted without building it.
struct PlateCounts
{
    double holes;   // holeCountX
    double chevrons; // per row, one at least
    PlateRows rows;

    double pieceTriangles() const
    {
        return rows.lower * chevrons * 20 + chevrons * 2 + rows.upper * chevrons * 20 + rows.odd * ((holes + 1) * 8 + 8) +
               rows.even * holes * 8 + 32;
    }
    // Faces closed: see the closing pass of buildPerforatedTop.
    double closedFaces() const
    {
        const double missing = chevrons - std::min(chevrons, holes); // 1 without holes
        const double lowerTopped = std::min(rows.lower, rows.odd);
        const double lowerOnEven = std::min(rows.lower - 1, rows.even);
        const double lower = rows.lower + (rows.lower - lowerTopped) + lowerTopped * missing +
                             (rows.lower - lowerTopped) * chevrons + lowerOnEven * missing +
                             (rows.lower - 1 - lowerOnEven) * chevrons;
        const double upperOnEven = std::min(rows.upper, rows.even);
        const double upper = rows.upper * missing + rows.upper + upperOnEven * missing + (rows.upper - upperOnEven) * chevrons;
        const double odd = (rows.odd - std::min(rows.odd, rows.upper)) * (holes + 1);
        const double even = std::max(0.0, rows.even - (rows.lower - 1)) * holes;
        return lower + upper + odd + even;
    }
};

} // namespace

void LevelSupport::layoutHoles()
{
    const PlateLayout layout = plateLayout(plateSizes(holeSize, rimWidth), sizeX, sizeY, beamWidth);
    holeCountX = static_cast<int>(layout.holeCount);
    holeMarginX = layout.marginX;
    holeMarginY = layout.marginY;
    holeFrameWidth = layout.frameWidth;
}

double LevelSupport::estimatePerforatedTop(double withBeamWidth) const
{
    PlateGeometry g = plateSizes(holeSize, rimWidth);
    const PlateLayout layout = plateLayout(g, sizeX, sizeY, withBeamWidth);
    placePlate(g, layout, originX, originY, sizeY, tableHeight, thickness);
    PlateCounts counts{layout.holeCount, std::max(layout.holeCount, 1.0), plateRows(g, originY, layout.marginY)};
    return counts.pieceTriangles() + 2 * counts.closedFaces();
}

void LevelSupport::buildPerforatedTop(bool preview)
{
    layoutHoles();
    PlateGeometry g = plateSizes(holeSize, rimWidth);
    PlateLayout layout;
    layout.holeCount = holeCountX;
    layout.marginX = holeMarginX;
    layout.marginY = holeMarginY;
    layout.frameWidth = holeFrameWidth;
    placePlate(g, layout, originX, originY, sizeY, tableHeight, thickness);
    const PlateRows rows = plateRows(g, originY, holeMarginY);
    const int holes = holeCountX;
    const int chevrons = std::max(holes, 1);
    const std::size_t firstVertex = vertices.size();

    // Makes the row at (0, dy); returns where its vertices start.
    const auto makeRow = [&](const PlateTemplate &row, double dy) {
        const std::size_t first = vertices.size();
        reserveMore(vertices, row.positions.size());
        reserveMore(triangles, row.faces.size());
        for (const Point3d &q : row.positions)
            appendVertex(vertices, Point3d(q.x, q.y + dy, q.z));
        return first;
    };
    const auto makeRowFaces = [&](const PlateTemplate &row, std::size_t first) {
        for (const auto &f : row.faces)
            appendTriangle(triangles, vertices[first + f[0]], vertices[first + f[1]], vertices[first + f[2]]);
    };
    // Every row of a kind, first and copies; returns where the first row's vertices start.
    const auto makeRows = [&](const PlateTemplate &row, double count, bool withUnderside) {
        std::size_t first = 0;
        for (int j = 0; j < count; ++j) {
            const std::size_t at = makeRow(row, 2.0 * j * g.p);
            if (j == 0) {
                first = at;
                // The first row's flat undersides go straight in, before the row's faces.
                for (int k = 0; withUnderside && k < chevrons; ++k)
                    PlateClosing{vertices, triangles}.side(at + k * ChevronVertices, ChevronCorners, 1);
            }
            makeRowFaces(row, at);
        }
        return first;
    };

    PlateTemplate lowerRow, upperRow, oddRow, evenRow;
    const PlatePiece lower = lowerChevron(g), upper = upperChevron(g), rib = web(g);
    for (int k = 0; k < chevrons; ++k) {
        lowerRow.add(lower, k * g.pitchX, 0, g.Z0, g.Z1);
        upperRow.add(upper, k * g.pitchX, 0, g.Z0, g.Z1);
    }
    oddRow.add(rib, 0, 0, g.Z0, g.Z1);
    addEndWedges(oddRow, g);
    for (int k = 1; k <= holes; ++k)
        oddRow.add(rib, k * g.pitchX, 0, g.Z0, g.Z1);
    for (int k = 0; k < holes; ++k)
        evenRow.add(rib, g.pitchX / 2 + k * g.pitchX, g.p, g.Z0, g.Z1);

    const std::size_t lowerStart = makeRows(lowerRow, rows.lower, true);
    const std::size_t upperStart = makeRows(upperRow, rows.upper, false);
    const std::size_t oddStart = makeRows(oddRow, rows.odd, false);
    const std::size_t evenStart = makeRows(evenRow, rows.even, false);

    std::vector<StlVertex *> frame;
    addFrame(Point3d(originX, originY, g.Z0), Point3d(sizeX, sizeY, thickness), holeFrameWidth, holeFrameWidth,
             triangles, frame);
    reserveMore(vertices, frame.size());
    vertices.insert(vertices.end(), frame.begin(), frame.end());

    // The faces left open for a neighbour that is not built. A lower chevron meets the next
    // chevron (3-4), the odd web above (4-5), the wedge or the chevron before it (7-0) and
    // the even web below (1-2); an upper chevron the web below (2-3), the next chevron (3-4)
    // and the even web above (5-6); a web the upper chevron above (2-3), and the upper wedge
    // the first upper chevron.
    PlateClosing close{vertices, triangles};
    const std::size_t lowerRowSize = lowerRow.positions.size(), upperRowSize = upperRow.positions.size();
    const std::size_t oddRowSize = oddRow.positions.size(), evenRowSize = evenRow.positions.size();
    for (int j = 0; j < rows.lower; ++j)
        for (int k = 0; k < chevrons; ++k) {
            const std::size_t at = lowerStart + j * lowerRowSize + k * ChevronVertices;
            if (k + 1 >= chevrons)
                close.side(at, ChevronCorners, 3);
            if (!(j < rows.odd && k + 1 <= holes))
                close.side(at, ChevronCorners, 4);
            if (k == 0 && !(j < rows.odd))
                close.side(at, ChevronCorners, 7);
            if (j >= 1 && !(j - 1 < rows.even && k < holes))
                close.side(at, ChevronCorners, 1);
        }
    for (int j = 0; j < rows.upper; ++j)
        for (int k = 0; k < chevrons; ++k) {
            const std::size_t at = upperStart + j * upperRowSize + k * ChevronVertices;
            if (!(k + 1 <= holes))
                close.side(at, ChevronCorners, 2);
            if (k + 1 >= chevrons)
                close.side(at, ChevronCorners, 3);
            if (!(j < rows.even && k < holes))
                close.side(at, ChevronCorners, 5);
        }
    for (int j = 0; j < rows.odd; ++j) {
        if (j < rows.upper)
            continue;
        const std::size_t at = oddStart + j * oddRowSize;
        for (int k = 1; k <= holes; ++k)
            close.side(at + FirstWebWedge + WedgeVertices + (k - 1) * WebVertices, WebCorners, 2);
        // The upper wedge's side from the web's corner 2 to S: bottoms B2, S2, tops T2, S3.
        StlVertex *t2 = vertices[at + 2], *b2 = vertices[at + WebCorners + 2];
        StlVertex *s2 = vertices[at + FirstWebWedge + 2], *s3 = vertices[at + FirstWebWedge + 3];
        appendTriangle(triangles, b2, s2, t2);
        appendTriangle(triangles, t2, s2, s3);
    }
    for (int j = 0; j < rows.even; ++j) {
        if (j + 1 < rows.lower)
            continue;
        for (int k = 0; k < holes; ++k)
            close.side(evenStart + j * evenRowSize + k * WebVertices, WebCorners, 2);
    }

    if (preview)
        return;
    // The table holds every plate vertex until the weld has deleted those it merged.
    std::vector<StlVertex *> plate(vertices.begin() + firstVertex, vertices.end());
    weldVertices(plate);
    vertices.resize(firstVertex);
    vertices.insert(vertices.end(), plate.begin(), plate.end());
}

} // namespace SupportGen
