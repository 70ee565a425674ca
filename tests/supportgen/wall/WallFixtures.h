#pragma once

// Before any Qt header, whose `slots` keyword would rewrite the outline's headers.
#include "SurfaceFixtures.h"

#include "BaseLinePoint.h"
#include "ColumnFixtures.h"
#include "MeshShapes.h"
#include "SlaTriangle.h"
#include "SheetThickener.h"
#include "SlaVertex.h"
#include "SupportLine.h"
#include "SurfaceWallGround.h"
#include "WallSpanDriver.h"
#include "WallGround.h"
#include "WallPanel.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

// What the wall tests share: grounds to stand walls on (a real support surface under the
// plate fixture, and a fake whose heights the test sets), the points of a base line, and
// the sheet read back into a mesh.

// A flat surface at `surface` over x in [surfaceFrom, surfaceTo] (everywhere else the
// outline crossing or the lowest corner answer), and an object top at `object` below it
// over x from objectFrom on (or only near the line, through objectHeightBelowAt).
struct FakeGround : public SupportGen::WallGround
{
    double surfaceHeightAt(const Point3d &p) const override
    {
        return p.x >= surfaceFrom && p.x <= surfaceTo ? surface - baseHeight : -1e5;
    }
    double objectHeightBelow(const Point3d &p, double, double) const override
    {
        return !nearOnly && p.x >= objectFrom ? object : -1;
    }
    double objectHeightBelowAt(const Point3d &p, double, double) const override
    {
        return nearOnly && p.x >= objectFrom ? object : -1;
    }
    bool outlineSegmentIntersection(const Point3d &, const Point3d &, Point3d &out) const override
    {
        out = {0, 0, crossing};
        return hasCrossing;
    }
    Point3d boundsMin() const override { return {0, 0, lowestCorner}; }
    void setBaseHeight(double height) override { baseHeight = height; }

    double baseHeight = 2.95;
    double surface = 10;
    double surfaceFrom = -1e9, surfaceTo = 1e9;
    double object = -1;
    double objectFrom = 1e9;
    bool nearOnly = false;
    bool hasCrossing = false;
    double crossing = 0;
    double lowestCorner = 0;
};

// The plate fixture of the wall tests: a 2 mm plate over x -1...21, y -3...3, its
// underside 10 up the support surface, under a validated wall of default parameters with
// the base line (0,0)-(20,0).
struct PlateFixture
{
    PlateFixture()
    {
        wall.setSurface(&ground);
        wall.validateParameters();
        wall.addBaseLines({{0, 0}, {20, 0}});
    }

    ShelledMesh plate{MeshShapes::box({-1, -3, 10}, {21, 3, 12})};
    std::unique_ptr<TestSurface> surface = surfaceOf(plate, 0, 30);
    SurfaceWallGround<TestSurface> ground{*surface};
    SupportGen::SupportLine wall;
};

inline std::vector<SupportGen::BaseLinePoint *> linePoints(const SupportGen::SupportLine &wall, std::size_t line = 0)
{
    std::vector<SupportGen::BaseLinePoint *> points;
    for (SupportGen::SupportLine::Node *node = wall.baseLines().at(line); node; node = node->next())
        points.push_back(node->item());
    return points;
}

// The flag bits 0 to 8 of a base-line point as a word.
inline unsigned flagWord(const SupportGen::BaseLinePoint *p)
{
    const bool bits[] = {p->flag0(), p->flag1(), p->flag2(), p->flag3(), p->flag4(),
                         p->flag5(), p->flag6(), p->flag7(), p->flag8()};
    unsigned word = 0;
    for (unsigned i = 0; i < 9; ++i)
        word |= unsigned(bits[i]) << i;
    return word;
}

// The sheet as a mesh whose vertices are the wall's own (one per welded vertex, not per
// position), so that a weld that went wrong shows as an open or crowded edge.
inline MeshShape shapeOfSheet(const std::vector<SupportGen::SlaTriangle *> &triangles)
{
    MeshShape shape;
    std::map<const SlaVertex *, int> corner;
    for (const SupportGen::SlaTriangle *t : triangles) {
        std::array<int, 3> face{};
        for (int i = 0; i < 3; ++i) {
            const auto found = corner.emplace(t->vertex(i), int(shape.positions.size()));
            if (found.second)
                shape.positions.push_back(*t->vertexPosition(i));
            face[i] = found.first->second;
        }
        shape.faces.push_back(face);
    }
    return shape;
}

// The vertex pairs (lower address first) of the outline edges the triangles flag.
inline std::set<std::pair<const SlaVertex *, const SlaVertex *>>
flaggedEdges(const std::vector<SupportGen::SlaTriangle *> &triangles)
{
    std::set<std::pair<const SlaVertex *, const SlaVertex *>> edges;
    for (const SupportGen::SlaTriangle *t : triangles) {
        const bool flags[3] = {t->flag0(), t->flag1(), t->flag2()};
        for (int i = 0; i < 3; ++i)
            if (flags[i])
                edges.insert(std::minmax<const SlaVertex *>(t->vertex(i), t->vertex((i + 1) % 3)));
    }
    return edges;
}

// The triangles' vertex pairs and how many triangles use each.
inline std::map<std::pair<const SlaVertex *, const SlaVertex *>, int>
edgeUses(const std::vector<SupportGen::SlaTriangle *> &triangles)
{
    std::map<std::pair<const SlaVertex *, const SlaVertex *>, int> uses;
    for (const SupportGen::SlaTriangle *t : triangles)
        for (int i = 0; i < 3; ++i)
            ++uses[std::minmax<const SlaVertex *>(t->vertex(i), t->vertex((i + 1) % 3))];
    return uses;
}

// Owns the triangles a test emits.
struct EmittedTriangles
{
    ~EmittedTriangles()
    {
        for (SupportGen::SlaTriangle *t : list)
            delete t;
    }
    std::vector<SupportGen::SlaTriangle *> list;
};

// --- panels: a panel between two columns away from the origin, the sheet checks ------------

// Columns A at (5, 1) and B at (7, 1), away from the frame's origin so that a point left
// there shows, a wall of default parameters (beam width 1, base height 2.95) to mesh with.
struct PanelBench
{
    SupportGen::BaseLinePoint a{{5, 1}};
    SupportGen::BaseLinePoint b{{7, 1}};
    SupportGen::SupportLine wall;
    EmittedTriangles out;
    SupportGen::WallPanel panel{out.list, &a, &b};

    void setHeights(const SupportGen::ColumnHeights &atA, const SupportGen::ColumnHeights &atB)
    {
        panel.atA = atA;
        panel.atB = atB;
    }
};

// The sheet's checks: read into a mesh over the wall's own vertices it is consistent, no edge
// has three triangles, every triangle faces the same way, and no edge used twice is flagged.
inline void expectSoundSheet(const std::vector<SupportGen::SlaTriangle *> &sheet)
{
    if (sheet.empty())
        return;
    const auto uses = edgeUses(sheet);
    for (const auto &use : uses)
        EXPECT_LE(use.second, 2) << "an edge of three triangles";
    for (const auto &edge : flaggedEdges(sheet))
        EXPECT_EQ(uses.at(edge), 1) << "a flag on an edge used twice";
    const Point3d &facing = sheet.front()->normal();
    for (const SupportGen::SlaTriangle *t : sheet) {
        const Point3d &n = t->normal();
        EXPECT_GT(n.x * facing.x + n.y * facing.y + n.z * facing.z, 0) << "one winding";
    }
    StlObject mesh;
    MeshShapes::buildImported(mesh, shapeOfSheet(sheet));
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// No vertex of the sheet at the frame's origin (where a missing crossing would leave it).
inline bool touchesOrigin(const std::vector<SupportGen::SlaTriangle *> &sheet)
{
    for (const SupportGen::SlaTriangle *t : sheet)
        for (int i = 0; i < 3; ++i)
            if (StlVertex::isAt(*t->vertexPosition(i), Point3d(0, 0, 0)))
                return true;
    return false;
}

// The triangle's corner positions, as the test compares them.
inline bool hasCorner(const SupportGen::SlaTriangle *t, const Point3d &p)
{
    for (int i = 0; i < 3; ++i)
        if (StlVertex::isAt(*t->vertexPosition(i), p))
            return true;
    return false;
}

// The sheet's triangles having an edge between the two positions.
inline int trianglesOnEdge(const std::vector<SupportGen::SlaTriangle *> &sheet, const Point3d &p, const Point3d &q)
{
    int n = 0;
    for (const SupportGen::SlaTriangle *t : sheet)
        n += int(hasCorner(t, p) && hasCorner(t, q));
    return n;
}

// Whether some triangle flags the edge between the two positions.
inline bool flagsEdge(const std::vector<SupportGen::SlaTriangle *> &sheet, const Point3d &p, const Point3d &q)
{
    for (const SupportGen::SlaTriangle *t : sheet) {
        const bool flags[3] = {t->flag0(), t->flag1(), t->flag2()};
        for (int i = 0; i < 3; ++i) {
            const Point3d &from = *t->vertexPosition(i), &to = *t->vertexPosition((i + 1) % 3);
            if (flags[i] && ((StlVertex::isAt(from, p) && StlVertex::isAt(to, q))
                             || (StlVertex::isAt(from, q) && StlVertex::isAt(to, p))))
                return true;
        }
    }
    return false;
}

// How many outline flags the triangles carry.
inline std::size_t flaggedCount(const std::vector<SupportGen::SlaTriangle *> &triangles)
{
    std::size_t n = 0;
    for (const SupportGen::SlaTriangle *t : triangles)
        n += std::size_t(t->flag0()) + t->flag1() + t->flag2();
    return n;
}

// The beam marks of a column: bits 4 to 7.
inline unsigned beamMarks(const SupportGen::BaseLinePoint &p)
{
    return (flagWord(&p) >> 4) & 0xfu;
}

// --- link passes: the step fixture and the spans driven as the lattice lays them ---------

// The plate fixture with a 2 mm box standing on the platform under x 8...14, so that the
// middle spans of the line stand on the object. The box is open at its bottom: only the
// plate's underside faces down and makes the support surface.
struct StepFixture
{
    StepFixture()
    {
        wall.setSurface(&ground);
        wall.validateParameters();
        wall.addBaseLines({{0, 0}, {20, 0}});
    }

    static MeshShape plateOverStep()
    {
        MeshShape shape = MeshShapes::box({-1, -3, 10}, {21, 3, 12});
        MeshShape step = MeshShapes::box({8, -3, 0}, {14, 3, 2});
        std::vector<std::array<int, 3>> sides;
        for (const std::array<int, 3> &f : step.faces)
            if (step.positions[f[0]].z > 0 || step.positions[f[1]].z > 0 || step.positions[f[2]].z > 0)
                sides.push_back(f);
        step.faces = sides;
        MeshShapes::append(shape, step);
        return shape;
    }

    ShelledMesh mesh{plateOverStep()};
    std::unique_ptr<TestSurface> surface = surfaceOf(mesh, 0, 30);
    SurfaceWallGround<TestSurface> ground{*surface};
    SupportGen::SupportLine wall;
};

// The wall's export, read back into one mesh.
inline ReadBack exportedWall(SupportGen::SupportLine &wall)
{
    std::vector<SupportFacet *> facets;
    wall.exportGeometry(facets);
    return readBack(facets);
}

// The sheet thickened by the wall's thickness along each vertex's side direction, read
// back into one mesh.
inline ReadBack thickenedSheet(const SupportGen::SupportLine &wall, const std::vector<SupportGen::SlaTriangle *> &sheet)
{
    SupportGen::SheetThickener thickener;
    for (const SupportGen::SlaTriangle *t : sheet) {
        const Point3d corners[3] = {*t->vertexPosition(0), *t->vertexPosition(1), *t->vertexPosition(2)};
        Point3d offsets[3];
        for (int i = 0; i < 3; ++i) {
            const Point2D side = *t->vertex(i)->column()->offsetPosition();
            offsets[i] = Point3d(side.x, side.y, 0) * (wall.thickness() / 2);
        }
        thickener.addTriangle(corners, offsets, t->normal());
    }
    std::vector<SupportFacet *> facets;
    thickener.exportFacets(facets);
    return readBack(facets);
}

// A base line laid by hand along y = 1: each point's x, top, bottom and flag bits 0 to 3.
struct HandLine
{
    struct Point
    {
        double x, top, bottom;
        unsigned flags = 0;
    };

    HandLine(std::initializer_list<Point> laid)
    {
        for (const Point &p : laid) {
            points.push_back(std::make_unique<SupportGen::BaseLinePoint>(Point2D{p.x, 1}));
            SupportGen::BaseLinePoint &point = *points.back();
            point.setTopZ(p.top);
            point.setBottomZ(p.bottom);
            point.setFlag0(p.flags & 1u);
            point.setFlag1(p.flags & 2u);
            point.setFlag2(p.flags & 4u);
            point.setFlag3(p.flags & 8u);
            nodes.push_back(std::make_unique<SupportGen::SupportLine::Node>(&point));
            if (nodes.size() > 1) {
                nodes[nodes.size() - 2]->setNext(nodes.back().get());
                nodes.back()->setPrevious(nodes[nodes.size() - 2].get());
            }
        }
    }

    SupportGen::SupportLine::Node *node(std::size_t i) const { return nodes.at(i).get(); }
    const SupportGen::BaseLinePoint &point(std::size_t i) const { return *points.at(i); }

    std::vector<std::unique_ptr<SupportGen::BaseLinePoint>> points;
    std::vector<std::unique_ptr<SupportGen::SupportLine::Node>> nodes;
};

// Whether the column has a vertex at height z.
inline bool hasVertexAt(const SupportGen::BaseLinePoint &column, double z)
{
    return column.findVertex(Point3d(column.position()->x, column.position()->y, z)) != nullptr;
}

// --- lattice sheets ----------------------------------------------------------------------

// expectSoundSheet, and no edge walked twice the same way. Returns the sheet's border edges
// (those of one triangle).
inline std::set<std::pair<const SlaVertex *, const SlaVertex *>>
expectOneSheet(const std::vector<SupportGen::SlaTriangle *> &triangles)
{
    expectSoundSheet(triangles);
    std::set<std::pair<const SlaVertex *, const SlaVertex *>> walked, border;
    for (const SupportGen::SlaTriangle *t : triangles)
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(walked.emplace(t->vertex(i), t->vertex((i + 1) % 3)).second) << "an edge walked twice one way";
    for (const auto &use : edgeUses(triangles))
        if (use.second == 1)
            border.insert(use.first);
    return border;
}

// Steps 1 to 3 of the build alone (the base lines' passes), for tests that lay the lattice
// themselves.
inline void layBaseLines(SupportGen::SupportLine &wall)
{
    wall.resampleBaseLines();
    wall.computeSideDirections();
    wall.computePointHeights();
}

// The heights of a column's vertices, lowest first.
inline std::vector<double> columnHeights(const SupportGen::BaseLinePoint &column)
{
    std::vector<double> heights;
    for (std::uint32_t i = 0; i < column.count(); ++i)
        heights.push_back(column.vertex(i)->position()->z);
    std::sort(heights.begin(), heights.end());
    return heights;
}

// --- wallfin: the body of a built wall ------------------------------------------------------

// The body's checks: read into a mesh over the wall's own vertices it is consistent, no edge
// has three triangles and every triangle faces the same way. (A beam's top edge keeps its
// outline flag where a tooth's base covers it whole, so flags are not checked here.)
inline void expectConsistentBody(const std::vector<SupportGen::SlaTriangle *> &body)
{
    if (body.empty())
        return;
    for (const auto &use : edgeUses(body))
        EXPECT_LE(use.second, 2) << "an edge of three triangles";
    const Point3d &facing = body.front()->normal();
    for (const SupportGen::SlaTriangle *t : body)
        EXPECT_GT(t->normal().dot(facing), 0) << "one winding";
    StlObject mesh;
    MeshShapes::buildImported(mesh, shapeOfSheet(body));
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// --- wallclose: walls on real skeleton shapes ----------------------------------------------

// The record's Wall set, as the generation hands it to a surface's wall: teeth 1.3 high with
// tips 0.3 wide and 0.1 deep on bases 1 wide every 1.5, diamonds 6 wide and 3.5 high at 45
// degrees, link 1, beam 1.5.
inline void giveRecordWallSet(SupportGen::SupportLine &wall)
{
    wall.setTeethTipInside(0.1);
    wall.setTeethTipWidth(0.3);
    wall.setTeethBaseWidth(1);
    wall.setTeethHeight(1.3);
    wall.setTeethInterval(1.5);
    wall.setBaseDiamondWidth(6);
    wall.setDiamondHeight(3.5);
    wall.setLinkWidth(1);
    wall.setBeamWidth(1.5);
}

// expectConsistentBody for a line that bends, whose panels face different ways: one winding
// means that no edge is walked twice the same way.
inline void expectConsistentBentBody(const std::vector<SupportGen::SlaTriangle *> &body)
{
    std::set<std::pair<const SlaVertex *, const SlaVertex *>> walked;
    for (const SupportGen::SlaTriangle *t : body)
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(walked.emplace(t->vertex(i), t->vertex((i + 1) % 3)).second) << "an edge walked twice one way";
    for (const auto &use : edgeUses(body))
        EXPECT_LE(use.second, 2) << "an edge of three triangles";
    StlObject mesh;
    MeshShapes::buildImported(mesh, shapeOfSheet(body));
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}
