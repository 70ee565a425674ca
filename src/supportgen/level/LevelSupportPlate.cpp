#include "LevelSupport.h"

#include "LevelRecords.h"
#include "LevelSolids.h"
#include "ParallelLoop.h"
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
// its own, runs around the edge over the ends of the pattern. The plate is laid out as
// positions and faces and made into records at the end (LevelRecords.h).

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

using PlateFace = std::array<std::uint32_t, 3>;

// Vertex positions and triangles over them: a row, made of pieces at offsets.
struct PlateTemplate
{
    std::vector<Point3d> positions;
    std::vector<PlateFace> faces;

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

PlateFace shiftedFace(const PlateFace &f, std::uint32_t by)
{
    return {f[0] + by, f[1] + by, f[2] + by};
}

// The two faces of side i -> i + 1 of a piece whose tops start at position first.
std::array<PlateFace, 2> sideFaces(std::uint32_t first, int corners, int i)
{
    const std::uint32_t j = static_cast<std::uint32_t>((i + 1) % corners);
    const std::uint32_t ti = first + i, tj = first + j, bi = first + corners + i, bj = first + corners + j;
    return {PlateFace{bi, bj, ti}, PlateFace{ti, bj, tj}};
}

// The plate before it is made: runs of rows of the templates, the frame and the faces
// closed, its positions numbered run by run and row by row, then the frame's, and its
// faces in the order they go to the table (each run's first row's extra faces before its
// rows', the frame's, the closed ones). A row's faces use its own positions alone.
class PlatePlan
{
public:
    explicit PlatePlan(double rowPitch) : m_pitch(rowPitch) {}

    // count rows of the template: the first where it is, copies 2jp up. The first row's
    // extra faces are numbered within the row. Returns where its positions start.
    std::uint32_t addRows(const PlateTemplate &row, int count, std::vector<PlateFace> extra = {})
    {
        m_runs.push_back({&row, count, std::move(extra), m_positions});
        m_positions += static_cast<std::uint32_t>(count * row.positions.size());
        return m_runs.back().first;
    }
    void setFrame(LevelSoup frame) { m_frame = std::move(frame); }
    void closeSide(std::uint32_t first, int corners, int i)
    {
        for (const PlateFace &f : sideFaces(first, corners, i))
            m_closed.push_back(f);
    }
    void close(const PlateFace &f) { m_closed.push_back(f); }

    // Every position and face, laid out on the cores row by row.
    LevelSoup expanded() const
    {
        LevelSoup soup;
        soup.positions.resize(positionCount());
        soup.faces.resize(faceCount());
        std::size_t face = 0;
        for (const Run &run : m_runs) {
            for (std::size_t e = 0; e < run.extra.size(); ++e)
                soup.faces[face + e] = shiftedFace(run.extra[e], run.first);
            const std::size_t rowFaces = face + run.extra.size();
            Parallel::forEach(std::size_t(run.count), [&](std::size_t j) {
                const std::uint32_t base = rowBase(run, j);
                for (std::size_t i = 0; i < run.row->positions.size(); ++i)
                    soup.positions[base + i] = rowPosition(run, j, i);
                for (std::size_t i = 0; i < run.row->faces.size(); ++i)
                    soup.faces[rowFaces + j * run.row->faces.size() + i] = shiftedFace(run.row->faces[i], base);
            }, run.row->positions.size() + run.row->faces.size());
            face = rowFaces + run.count * run.row->faces.size();
        }
        std::copy(m_frame.positions.begin(), m_frame.positions.end(), soup.positions.begin() + m_positions);
        for (const PlateFace &f : m_frame.faces)
            soup.faces[face++] = shiftedFace(f, m_positions);
        std::copy(m_closed.begin(), m_closed.end(), soup.faces.begin() + face);
        return soup;
    }

    // The records, unwelded, made straight from the templates row by row on the cores:
    // every record first, then each vertex lists its triangles in face order (a row's
    // vertices only in its own faces, the closed faces last).
    void makeUnwelded(std::vector<StlVertex *> &vertices, std::vector<StlTriangle *> &triangles) const
    {
        const std::size_t firstVertex = vertices.size(), firstTriangle = triangles.size();
        takeLevelRecordBlocks(positionCount(), faceCount(), vertices, triangles);
        StlVertex **v = vertices.data() + firstVertex;
        StlTriangle **t = triangles.data() + firstTriangle;
        const auto makeTriangle = [&](std::size_t at, const PlateFace &f) {
            StlTriangle *made = new (t[at]) StlTriangle();
            for (int k = 0; k < 3; ++k)
                made->setVertex(k, v[f[k]]);
            made->computeNormal();
        };
        const auto listTriangle = [&](std::size_t at) {
            for (int k = 0; k < 3; ++k)
                t[at]->vertex(k)->addTriangle(t[at]);
        };
        std::size_t face = 0;
        for (const Run &run : m_runs) {
            const std::size_t n = run.row->positions.size(), f = run.row->faces.size();
            const std::size_t rowFaces = face + run.extra.size();
            for (std::size_t e = 0; e < run.extra.size(); ++e)
                makeTriangle(face + e, shiftedFace(run.extra[e], run.first));
            Parallel::forEach(std::size_t(run.count), [&](std::size_t j) {
                const std::uint32_t base = rowBase(run, j);
                for (std::size_t i = 0; i < n; ++i)
                    new (v[base + i]) StlVertex(rowPosition(run, j, i));
                for (std::size_t i = 0; i < f; ++i)
                    makeTriangle(rowFaces + j * f + i, shiftedFace(run.row->faces[i], base));
            }, n + f);
            face = rowFaces + run.count * f;
        }
        const std::size_t frameFaces = face;
        for (std::size_t i = 0; i < m_frame.positions.size(); ++i)
            new (v[m_positions + i]) StlVertex(m_frame.positions[i]);
        for (const PlateFace &f : m_frame.faces)
            makeTriangle(face++, shiftedFace(f, m_positions));
        for (const PlateFace &f : m_closed)
            makeTriangle(face++, f);

        face = 0;
        for (const Run &run : m_runs) {
            const std::size_t f = run.row->faces.size(), rowFaces = face + run.extra.size();
            Parallel::forEach(std::size_t(run.count), [&](std::size_t j) {
                if (j == 0)
                    for (std::size_t e = 0; e < run.extra.size(); ++e)
                        listTriangle(face + e);
                for (std::size_t i = 0; i < f; ++i)
                    listTriangle(rowFaces + j * f + i);
            }, f);
            face = rowFaces + run.count * f;
        }
        for (std::size_t at = frameFaces; at < faceCount(); ++at)
            listTriangle(at);
    }

private:
    struct Run
    {
        const PlateTemplate *row;
        int count;
        std::vector<PlateFace> extra;
        std::uint32_t first;
    };

    std::size_t positionCount() const { return m_positions + m_frame.positions.size(); }
    std::size_t faceCount() const
    {
        std::size_t faces = m_frame.faces.size() + m_closed.size();
        for (const Run &run : m_runs)
            faces += run.extra.size() + run.count * run.row->faces.size();
        return faces;
    }
    std::uint32_t rowBase(const Run &run, std::size_t j) const
    {
        return run.first + static_cast<std::uint32_t>(j * run.row->positions.size());
    }
    Point3d rowPosition(const Run &run, std::size_t j, std::size_t i) const
    {
        const Point3d &q = run.row->positions[i];
        return Point3d(q.x, q.y + 2.0 * j * m_pitch, q.z);
    }

    double m_pitch;
    std::vector<Run> m_runs;
    std::uint32_t m_positions = 0;
    LevelSoup m_frame;
    std::vector<PlateFace> m_closed;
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
    // The faces closeOpenFaces closes.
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

// The row templates: the chevrons side by side (one at least), the odd row's webs behind
// the first web and its wedges, the even row's webs between its holes.
struct PlateTemplates
{
    PlateTemplate lower, upper, odd, even;
};

PlateTemplates plateTemplates(const PlateGeometry &g, int holes)
{
    PlateTemplates rows;
    const PlatePiece lower = lowerChevron(g), upper = upperChevron(g), rib = web(g);
    for (int k = 0; k < std::max(holes, 1); ++k) {
        rows.lower.add(lower, k * g.pitchX, 0, g.Z0, g.Z1);
        rows.upper.add(upper, k * g.pitchX, 0, g.Z0, g.Z1);
    }
    rows.odd.add(rib, 0, 0, g.Z0, g.Z1);
    addEndWedges(rows.odd, g);
    for (int k = 1; k <= holes; ++k)
        rows.odd.add(rib, k * g.pitchX, 0, g.Z0, g.Z1);
    for (int k = 0; k < holes; ++k)
        rows.even.add(rib, g.pitchX / 2 + k * g.pitchX, g.p, g.Z0, g.Z1);
    return rows;
}

// Where each kind's first row starts among the plate's positions.
struct PlateRowStarts
{
    std::uint32_t lower, upper, odd, even;
};

// The faces left open for a neighbour that is not built. A lower chevron meets the next
// chevron (3-4), the odd web above (4-5), the wedge or the chevron before it (7-0) and the
// even web below (1-2); an upper chevron the web below (2-3), the next chevron (3-4) and the
// even web above (5-6); a web the upper chevron above (2-3), and the upper wedge the first
// upper chevron. PlateCounts::closedFaces counts them.
void closeOpenFaces(PlatePlan &plate, const PlateTemplates &t, const PlateRowStarts &starts, const PlateRows &rows,
                    int holes)
{
    const int chevrons = std::max(holes, 1);
    const int lowerRows = int(rows.lower), oddRows = int(rows.odd), upperRows = int(rows.upper),
              evenRows = int(rows.even);
    const auto size = [](const PlateTemplate &row) { return static_cast<std::uint32_t>(row.positions.size()); };
    for (int j = 0; j < lowerRows; ++j)
        for (int k = 0; k < chevrons; ++k) {
            const std::uint32_t at = starts.lower + j * size(t.lower) + k * ChevronVertices;
            if (k + 1 >= chevrons)
                plate.closeSide(at, ChevronCorners, 3);
            if (!(j < oddRows && k + 1 <= holes))
                plate.closeSide(at, ChevronCorners, 4);
            if (k == 0 && !(j < oddRows))
                plate.closeSide(at, ChevronCorners, 7);
            if (j >= 1 && !(j - 1 < evenRows && k < holes))
                plate.closeSide(at, ChevronCorners, 1);
        }
    for (int j = 0; j < upperRows; ++j)
        for (int k = 0; k < chevrons; ++k) {
            const std::uint32_t at = starts.upper + j * size(t.upper) + k * ChevronVertices;
            if (!(k + 1 <= holes))
                plate.closeSide(at, ChevronCorners, 2);
            if (k + 1 >= chevrons)
                plate.closeSide(at, ChevronCorners, 3);
            if (!(j < evenRows && k < holes))
                plate.closeSide(at, ChevronCorners, 5);
        }
    for (int j = upperRows; j < oddRows; ++j) {
        const std::uint32_t at = starts.odd + j * size(t.odd);
        for (int k = 1; k <= holes; ++k)
            plate.closeSide(at + FirstWebWedge + WedgeVertices + (k - 1) * WebVertices, WebCorners, 2);
        // The upper wedge's side from the web's corner 2 to S: bottoms B2, S2, tops T2, S3.
        const std::uint32_t t2 = at + 2, b2 = at + WebCorners + 2, s2 = at + FirstWebWedge + 2, s3 = s2 + 1;
        plate.close({b2, s2, t2});
        plate.close({t2, s2, s3});
    }
    for (int j = std::max(0, lowerRows - 1); j < evenRows; ++j)
        for (int k = 0; k < holes; ++k)
            plate.closeSide(starts.even + j * size(t.even) + k * WebVertices, WebCorners, 2);
}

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
    const PlateTemplates templates = plateTemplates(g, holeCountX);

    PlatePlan plate(g.p);
    // The first row's flat undersides, side 1-2 of each chevron, come before its faces.
    std::vector<PlateFace> undersides;
    for (int k = 0; k < std::max(holeCountX, 1); ++k)
        for (const PlateFace &f : sideFaces(static_cast<std::uint32_t>(k * ChevronVertices), ChevronCorners, 1))
            undersides.push_back(f);
    PlateRowStarts starts{};
    starts.lower = plate.addRows(templates.lower, int(rows.lower), std::move(undersides));
    starts.upper = plate.addRows(templates.upper, int(rows.upper));
    starts.odd = plate.addRows(templates.odd, int(rows.odd));
    starts.even = plate.addRows(templates.even, int(rows.even));
    plate.setFrame(frameSoup(Point3d(originX, originY, g.Z0), Point3d(sizeX, sizeY, thickness), holeFrameWidth,
                             holeFrameWidth));
    closeOpenFaces(plate, templates, starts, rows, holeCountX);

    // Welded, the neighbouring pieces share their vertices; the weld is worked out on the
    // positions, so only the vertices it keeps are made.
    if (preview)
        plate.makeUnwelded(vertices, triangles);
    else
        makeLevelRecords(weldedSoup(plate.expanded()), true, vertices, triangles);
}

} // namespace SupportGen
