#include "ArchCylStructure.h"

#include "LevelPieceCopies.h"
#include "LevelSolids.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cassert>
#include <cmath>
#include <vector>

// The vault: a circle in the YZ plane through the edge rows at the spring height whose
// mid-surface touches the beams' middle at the crown. The arches are one band copied along
// X; the ribs follow the circle section by section, so they are all computed.

namespace SupportGen {

namespace {

constexpr double ArchDegreesToRadians = 0.017453292519943295;
// The arch bands' profiles: from 30 degrees (over the last row) in steps of 5 while
// below 151 (up to 150, over row 0).
constexpr double ArchFirstAngle = 30;
constexpr double ArchAngleStep = 5;
constexpr double ArchAngleEnd = 151;

// The circle's height above its centre at y; every grid row lies well within the circle
// (its half-span is cos 30 degrees of the radius).
double archCircleRoot(const ArchVaultCircle &circle, double y)
{
    const double d = circle.centreY - y;
    const double squared = circle.radius * circle.radius - d * d;
    assert(squared > 0 && "a grid row outside the vault's circle");
    return std::sqrt(squared);
}

double beamGridMiddle(const LevelSupport &table)
{
    return table.tableHeight - table.thickness - table.beamHeight * 0.5;
}

// A rib's step count: 2 for a pass's first rib, growing by 2 per rib up to cap.
struct RibStepCounter
{
    int steps;
    int cap;
    int next()
    {
        const int s = steps;
        if (steps < cap)
            steps += 2;
        return s;
    }
};

// A box-section rib from grid point (line, row), `steps` steps of one interval in X
// (towards lineStep) and one in Y, on the vault's mid-surface; its sections lie across the
// horizontal unit vector `across`. Appended to the scratch lists.
void appendVaultRib(const ArchCylStructure &table, const ArchVaultCircle &circle, int line, int row, int lineStep,
                    const Point3d &across, int steps, LevelPieceCopies &ribs)
{
    std::vector<StlVertex *> &vertices = ribs.scratchVertices();
    std::vector<StlTriangle *> &triangles = ribs.scratchTriangles();
    std::vector<StlVertex *> s;
    s.reserve(4 * (steps + 1));
    for (int t = 0; t <= steps; ++t) {
        const double y = table.rowY(row + t);
        const double root = archCircleRoot(circle, y);
        const Point3d p(table.lineX(line + lineStep * t), y, circle.centreZ + root);
        const Point3d tangent(0, root, circle.centreY - y);
        Point3d up = tangent.cross(across);
        up.normalize();
        const Point3d c0 = p - across * (table.beamWidth / 2) - up * (table.beamHeight / 2);
        const Point3d c1 = c0 + up * table.beamHeight;
        const Point3d c2 = c1 + across * table.beamWidth;
        const Point3d c3 = c2 - up * table.beamHeight;
        for (const Point3d &c : {c0, c1, c2, c3})
            s.push_back(appendVertex(vertices, c));
    }
    const auto add = [&](int a, int b, int c) { appendTriangle(triangles, s[a], s[b], s[c]); };
    add(0, 1, 2);
    add(0, 2, 3);
    for (int t = 0; t < steps; ++t) {
        const int a = 4 * t, b = 4 * t + 4;
        add(a + 0, b + 0, b + 1);
        add(a + 0, b + 1, a + 1);
        add(a + 1, b + 1, b + 2);
        add(a + 1, b + 2, a + 2);
        add(a + 2, b + 2, b + 3);
        add(a + 2, b + 3, a + 3);
        add(a + 3, b + 3, b + 0);
        add(a + 3, b + 0, a + 0);
    }
    const int b = 4 * steps;
    add(b + 0, b + 3, b + 1);
    add(b + 3, b + 2, b + 1);
}

Point3d unitInPlan(double x, double y)
{
    Point3d v(x, y, 0);
    v.normalize();
    return v;
}

} // namespace

ArchVaultCircle ArchCylStructure::vaultCircle() const
{
    return vaultCircleFor(beamWidth);
}

ArchVaultCircle ArchCylStructure::vaultCircleFor(double withBeamWidth) const
{
    ArchVaultCircle circle;
    circle.radius = archRadiusFor(sizeY, withBeamWidth);
    circle.centreY = originY + sizeY * 0.5;
    circle.centreZ = beamGridMiddle(*this) - circle.radius;
    return circle;
}

double ArchCylStructure::vaultHeightOverRow(double j, double rowSpacing, double withBeamWidth) const
{
    const ArchVaultCircle circle = vaultCircleFor(withBeamWidth);
    return circle.centreZ + archCircleRoot(circle, originY + withBeamWidth / 2 + j * rowSpacing);
}

bool ArchCylStructure::spandrelRowStands(double k, double rowSpacing, double withBeamWidth) const
{
    return !(vaultHeightOverRow(k, rowSpacing, withBeamWidth) + beamHeight > beamGridMiddle(*this));
}

double ArchCylStructure::spandrelRows(const LevelGridPlan &plan) const
{
    // Only a table whose vault spans its rows has any; rows 1 … Q - 1 are tried.
    if (!(sizeY > plan.beamWidth && plan.y.intervals >= 2 && plan.y.spacing > 0))
        return 0;
    double fewest = 0, most = std::trunc((plan.y.intervals + 1) * 0.5) - 1;
    while (fewest < most) {
        const double middle = std::floor((fewest + most + 1) / 2);
        if (spandrelRowStands(middle, plan.y.spacing, plan.beamWidth))
            fewest = middle;
        else
            most = middle - 1;
    }
    return fewest;
}

void ArchCylStructure::buildArches()
{
    const ArchVaultCircle circle = vaultCircle();
    const double inner = circle.radius - beamHeight * 0.5, outer = inner + beamHeight;
    const double nearX = originX, farX = originX + beamWidth;
    LevelPieceCopies arch(vertices, triangles);
    std::vector<StlVertex *> &v = arch.scratchVertices();
    // Four vertices per profile: inner and outer at nearX, then inner and outer at farX.
    for (double angle = ArchFirstAngle; angle < ArchAngleEnd; angle += ArchAngleStep) {
        const double c = std::cos(angle * ArchDegreesToRadians), s = std::sin(angle * ArchDegreesToRadians);
        for (double x : {nearX, farX})
            for (double r : {inner, outer})
                appendVertex(v, Point3d(x, circle.centreY + r * c, circle.centreZ + r * s));
    }
    std::vector<StlTriangle *> &t = arch.scratchTriangles();
    const auto add = [&](std::size_t a, std::size_t b, std::size_t c) { appendTriangle(t, v[a], v[b], v[c]); };
    enum Corner { Ai = 0, Ao = 1, Bi = 2, Bo = 3 };
    add(Ai, Ao, Bi);
    add(Bi, Ao, Bo);
    const std::size_t last = v.size() - 4;
    for (std::size_t p = 0; p < last; p += 4) {
        const std::size_t q = p + 4;
        add(p + Ai, q + Ao, p + Ao);
        add(p + Ai, q + Ai, q + Ao);
        add(p + Ao, q + Bo, p + Bo);
        add(p + Ao, q + Ao, q + Bo);
        add(p + Bo, q + Bi, p + Bi);
        add(p + Bo, q + Bo, q + Bi);
        add(p + Bi, q + Ai, p + Ai);
        add(p + Bi, q + Bi, q + Ai);
    }
    add(last + Ai, last + Bo, last + Ao);
    add(last + Ai, last + Bi, last + Bo);
    arch.takeTemplate();
    for (int k = 0; k < lineCountX / 2; ++k)
        arch.copyAt(2 * (k + 1) * spaceX, 0);
}

void ArchCylStructure::buildVaultRibs()
{
    const int n = lineCountX - 1, m = lineCountY - 1;
    const ArchVaultCircle circle = vaultCircle();
    const Point3d acrossRising = unitInPlan(-spaceY, spaceX), acrossFalling = unitInPlan(-spaceY, -spaceX);
    LevelPieceCopies ribs(vertices, triangles);
    RibStepCounter fromLineZero{2, n};
    for (int d = cellCountY - 2; d >= 1; --d)
        appendVaultRib(*this, circle, 0, 2 * d, 1, acrossRising, fromLineZero.next(), ribs);
    ribs.appendScratch();
    RibStepCounter risingFromRowZero{2, m};
    for (int b = cellCountX - 2; b >= 0; --b)
        appendVaultRib(*this, circle, 2 * b, 0, 1, acrossRising, risingFromRowZero.next(), ribs);
    ribs.appendScratch();
    RibStepCounter fromLastLine{2, n};
    for (int d = cellCountY - 2; d >= 1; --d)
        appendVaultRib(*this, circle, n, 2 * d, -1, acrossFalling, fromLastLine.next(), ribs);
    ribs.appendScratch();
    RibStepCounter fallingFromRowZero{2, m};
    for (int d = 2; d <= n; d += 2)
        appendVaultRib(*this, circle, d, 0, -1, acrossFalling, fallingFromRowZero.next(), ribs);
    ribs.appendScratch();
}

void ArchCylStructure::buildSpandrelPosts()
{
    const int n = lineCountX - 1, m = lineCountY - 1;
    const int rows = lineCountY / 2;
    const double zT = beamGridMiddle(*this);
    LevelPieceCopies piece(vertices, triangles);
    const auto makeTemplate = [&](const Point3d &low, const Point3d &high) {
        addSlopedBeam(low, high, piece.scratchVertices(), piece.scratchTriangles());
        piece.takeTemplate();
    };
    for (int k = 1; k < rows; ++k) {
        if (!spandrelRowStands(k, spaceY, beamWidth))
            break;
        const double za = vaultHeightOverRow(k, spaceY, beamWidth);
        const double toMirror = (lineCountY - 2 * k - 1) * spaceY;
        if (k % 2 == 1) {
            makeTemplate(Point3d(lineX(1), rowY(k), za), Point3d(lineX(1), rowY(k), zT));
            for (int i = 2; i <= n - 1; ++i)
                piece.copyAt((i - 1) * spaceX, 0);
            for (int i = 1; i <= n - 1; ++i)
                piece.copyAt((i - 1) * spaceX, toMirror);
            // The struts rise towards the crown, from row k and from its mirror.
            for (int mirror = 0; mirror < 2; ++mirror) {
                const int from = mirror ? m - k : k, to = mirror ? m - k - 1 : k + 1;
                makeTemplate(Point3d(lineX(1), rowY(from), za), Point3d(lineX(1), rowY(to), zT));
                for (int i = 3; i < n; i += 2)
                    piece.copyAt((i - 1) * spaceX, 0);
            }
        } else {
            makeTemplate(Point3d(lineX(2), rowY(k), za), Point3d(lineX(2), rowY(k), zT));
            for (int i = 4; i < n; i += 2)
                piece.copyAt((i - 2) * spaceX, 0);
            for (int i = 2; i < n; i += 2)
                piece.copyAt((i - 2) * spaceX, toMirror);
        }
    }
}

} // namespace SupportGen
