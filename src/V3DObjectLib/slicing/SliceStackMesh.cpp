#include "SliceStack.h"

#include "ContourGrid.h"
#include "MarchingCubesTable.h"
#include "MemoryCheckHook.h"
#include "RecordBatch.h"
#include "Progress.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

// Slices back to a mesh. Every layer is rasterised on one square grid (ContourGrid):
// inside nodes, and a vertex where a contour crosses a grid segment. Between each two
// neighbouring layers the cubes of the two grids are run through the marching-cubes
// table; a cube edge between the layers gets a vertex where a node changes from one
// layer to the next, placed by the node's distances to the contours on either side.
// An empty layer below the first and one above the last close the ends. Only two grids
// and one table of vertical vertices live at a time, so memory follows the output.
//
// The steps: refuse bad input, span the grid, ask the memory check, then per layer
// rasterise, make the vertical vertices, make the cubes' triangles, hand the layer's
// vertices to the object and swap the grids.

namespace {

// Selects the progress text "Creating triangles ...".
constexpr unsigned CreatingTrianglesTask = 47;
// The memory asked before each layer: per grid line and per triangle made so far.
constexpr std::uint64_t BytesPerGridLine = 1008;
constexpr std::uint64_t BytesPerTriangleMade = 112;
// The triangle array starts at 10 · layers · (nx + ny) entries, at most this many; it
// grows geometrically beyond.
constexpr std::uint64_t TrianglesPerLayerLine = 10;
constexpr std::uint64_t MostFirstTriangles = std::uint64_t(1) << 24;
// meshCellSize: the share of the contours' extents that bounds the cell from below.
constexpr double ExtentShare = 5.0 / 15000000.0;
constexpr double ThinnestFirstLayer = 1e-6;

std::uint64_t clampedBytes(double bytes)
{
    constexpr double Largest = 1.8e19;
    return bytes < Largest ? static_cast<std::uint64_t>(bytes) : std::numeric_limits<std::uint64_t>::max();
}

bool isPositiveFinite(double v)
{
    return v > 0 && std::isfinite(v);
}

// Why the conversion cannot run, or empty.
std::string refusalOf(const StlObject &object, double cell, const std::vector<const SliceLayer *> &layers)
{
    if (!isPositiveFinite(cell))
        return "the cell size is not a positive finite number";
    if (object.triangleCount() > 0)
        return "the target object already holds triangles";
    if (layers.empty())
        return "the stack holds no layers";
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (!std::isfinite(layers[i]->z) || (i > 0 && !(layers[i]->z >= layers[i - 1]->z)))
            return "the layers are not in height order";
    if (!std::isfinite(layers.front()->thickness) || !std::isfinite(layers.back()->thickness))
        return "the end layers' thickness is not finite";
    return {};
}

void unite(Point3d &low, Point3d &high, const Point3d &otherLow, const Point3d &otherHigh)
{
    low = {std::min(low.x, otherLow.x), std::min(low.y, otherLow.y), std::min(low.z, otherLow.z)};
    high = {std::max(high.x, otherHigh.x), std::max(high.y, otherHigh.y), std::max(high.z, otherHigh.z)};
}

bool isBox(const Point3d &low, const Point3d &high)
{
    return std::isfinite(low.x) && std::isfinite(low.y) && std::isfinite(high.x) && std::isfinite(high.y)
           && low.x <= high.x && low.y <= high.y;
}

// Node bytes are compared eight at a time where runs of nodes are alike.
constexpr std::int32_t NodesPerWord = 8;

std::uint64_t wordAt(const std::uint8_t *bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

bool hasZeroByte(std::uint64_t word)
{
    constexpr std::uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    return ((word - Ones) & ~word & Highs) != 0;
}

// The node rows of one row of cubes: rows r − 1 and r of the previous and the current
// layer. A column's corners are four bits: previous r − 1, previous r, current r − 1,
// current r; a cube's mask joins those of its left and right columns in the
// marching-cubes corner numbering.
struct CubeRow
{
    const std::uint8_t *previousLow, *previousHigh, *currentLow, *currentHigh;

    int cornersAt(std::int32_t column) const
    {
        return (previousLow[column] != 0 ? 1 : 0) | (previousHigh[column] != 0 ? 2 : 0)
               | (currentLow[column] != 0 ? 4 : 0) | (currentHigh[column] != 0 ? 8 : 0);
    }
    // Corners of the left column: 1 previous (r − 1, c − 1), 8 previous (r, c − 1), 16 and
    // 128 the same in the current layer.
    static int leftCornerBits(int corners)
    {
        return (corners & 1 ? 1 : 0) | (corners & 2 ? 8 : 0) | (corners & 4 ? 16 : 0) | (corners & 8 ? 128 : 0);
    }
    // Corners of the right column: 2 previous (r − 1, c), 4 previous (r, c), 32 and 64 the
    // same in the current layer.
    static int rightCornerBits(int corners)
    {
        return (corners & 1 ? 2 : 0) | (corners & 2 ? 4 : 0) | (corners & 4 ? 32 : 0) | (corners & 8 ? 64 : 0);
    }
    // Whether the eight cubes from column c on all have masks 0, or all 255, given the
    // corners of column c − 1.
    bool isUniform(int left, std::int32_t c) const
    {
        const std::uint64_t a = wordAt(previousLow + c), b = wordAt(previousHigh + c), d = wordAt(currentLow + c),
                            e = wordAt(currentHigh + c);
        if (left == 0)
            return (a | b | d | e) == 0;
        return left == 15 && !hasZeroByte(a) && !hasZeroByte(b) && !hasZeroByte(d) && !hasZeroByte(e);
    }
};

// One layer to rasterise: its contours (none for the closing layers), height and the
// spacing down to the layer below it.
struct LayerStep
{
    const SliceLayer *layer;
    double z;
    double spacing;
};

// The conversion's working state over one grid.
class LayerMesher
{
public:
    LayerMesher(StlObject &object, const Point3d &low, const Point3d &high, double cell);

    std::int64_t gridLines() const { return std::int64_t(m_grids[0].nx) + m_grids[0].ny; }
    std::uint64_t trianglesMade() const { return m_trianglesMade; }

    // The first grid below the stack, empty, at height z.
    void startBelow(double z) { m_previous->z = z; }
    void addLayer(const LayerStep &step);
    // What the current layer made so far goes to the object even when a step threw.
    void handOverUnfinished();

private:
    void rasterise(const SliceLayer &layer);
    // Where the previous and the current layer may have inside nodes.
    ContourGrid::Region pairRegion() const;
    void clearVerticalVertices();
    void makeVerticalVertices(double spacing);
    void makeVerticalVertex(std::int32_t row, std::int32_t column, double spacing);
    double distanceToCrossings(const ContourGrid &grid, std::int32_t row, std::int32_t column) const;
    void makeTriangles();
    void makeCubeTriangles(int mask, const std::array<StlVertex *, 12> &edges);
    std::array<StlVertex *, 12> cubeEdges(std::int32_t row, std::int32_t column) const;

    StlObject &m_object;
    // The records come in batches, which the pool backs on the cores.
    RecordBatch<StlVertex> m_vertexRecords;
    RecordBatch<StlTriangle> m_triangleRecords;
    ContourGrid m_grids[2];
    ContourGrid *m_previous = &m_grids[0];
    ContourGrid *m_current = &m_grids[1];
    std::vector<StlVertex *> m_vertical; // ny rows of nx, per layer pair
    ContourGrid::Region m_verticalRegion; // where m_vertical may hold vertices
    SlicePointList m_closedRing;
    std::uint64_t m_trianglesMade = 0;
};

LayerMesher::LayerMesher(StlObject &object, const Point3d &low, const Point3d &high, double cell) : m_object(object)
{
    for (ContourGrid &grid : m_grids) {
        grid.cellSize = cell;
        grid.setMinimum(low.x, low.y);
        grid.setMaximum(high.x, high.y);
        grid.build();
        grid.setVertexRecords(&m_vertexRecords);
    }
    m_vertical.assign(std::size_t(m_grids[0].nx) * std::size_t(m_grids[0].ny), nullptr);
}

void LayerMesher::rasterise(const SliceLayer &layer)
{
    // Outer contours first, holes after them, whatever their order in the layer.
    for (const bool outer : {true, false}) {
        m_current->fillValue = outer ? 1 : 0;
        for (const SliceContour *contour : layer.contours) {
            if (!contour || contour->counterClockwise != outer || contour->points.empty())
                continue;
            if (contour->closed) {
                m_current->rasterise(contour->points);
                continue;
            }
            // An open contour is rasterised as closed.
            m_closedRing.assign(contour->points.begin(), contour->points.end());
            m_closedRing.push_back(contour->points.front());
            m_current->rasterise(m_closedRing);
        }
    }
}

double LayerMesher::distanceToCrossings(const ContourGrid &grid, std::int32_t row, std::int32_t column) const
{
    const double x = grid.columnLineX(column), y = grid.rowLineY(row);
    double nearest = grid.cellSize;
    for (const StlVertex *v : {grid.rowCell(row, column - 1).vertex, grid.rowCell(row, column).vertex})
        if (v)
            nearest = std::min(nearest, std::fabs(v->x - x));
    for (const StlVertex *v : {grid.columnCell(column, row - 1).vertex, grid.columnCell(column, row).vertex})
        if (v)
            nearest = std::min(nearest, std::fabs(v->y - y));
    return nearest;
}

ContourGrid::Region LayerMesher::pairRegion() const
{
    ContourGrid::Region region = m_previous->touched();
    region.unite(m_current->touched());
    return region;
}

void LayerMesher::clearVerticalVertices()
{
    const std::size_t nx = std::size_t(m_current->nx);
    const ContourGrid::Region &r = m_verticalRegion;
    for (std::int32_t row = r.lowRow; row <= r.highRow; ++row)
        std::fill_n(m_vertical.begin() + std::ptrdiff_t(std::size_t(row) * nx + std::size_t(r.lowColumn)),
                    std::size_t(r.highColumn - r.lowColumn + 1), nullptr);
}

void LayerMesher::makeVerticalVertices(double spacing)
{
    clearVerticalVertices();
    const std::int32_t nx = m_current->nx, ny = m_current->ny;
    // Outside both layers' touched regions every node is outside in both.
    m_verticalRegion = pairRegion().within(1, ny - 2, 1, nx - 2);
    const ContourGrid::Region &r = m_verticalRegion;
    for (std::int32_t row = r.lowRow; row <= r.highRow; ++row) {
        const std::uint8_t *below = m_previous->insideRow(row), *above = m_current->insideRow(row);
        for (std::int32_t column = r.lowColumn; column <= r.highColumn; ++column) {
            // Most nodes are alike in both layers: eight equal bytes are passed at once.
            if (column + NodesPerWord - 1 <= r.highColumn && wordAt(below + column) == wordAt(above + column)) {
                column += NodesPerWord - 1;
                continue;
            }
            if ((below[column] != 0) != (above[column] != 0))
                makeVerticalVertex(row, column, spacing);
        }
    }
}

void LayerMesher::makeVerticalVertex(std::int32_t row, std::int32_t column, double spacing)
{
    const double below = distanceToCrossings(*m_previous, row, column);
    const double above = distanceToCrossings(*m_current, row, column);
    // The surface lies nearer the layer whose contour passes nearer the node.
    const double share = below + above > 0 ? below / (below + above) : 0.5;
    auto *v = new (m_vertexRecords.take())
        StlVertex(m_current->columnLineX(column), m_current->rowLineY(row), m_previous->z + spacing * share);
    m_vertical[std::size_t(row) * std::size_t(m_current->nx) + std::size_t(column)] = v;
    m_object.vertices().push_back(v);
}

std::array<StlVertex *, 12> LayerMesher::cubeEdges(std::int32_t r, std::int32_t c) const
{
    const std::size_t nx = std::size_t(m_current->nx);
    auto vertical = [&](std::int32_t row, std::int32_t column) {
        return m_vertical[std::size_t(row) * nx + std::size_t(column)];
    };
    const ContourGrid &p = *m_previous, &q = *m_current;
    return {p.rowCell(r - 1, c - 1).vertex, p.columnCell(c, r - 1).vertex,    p.rowCell(r, c - 1).vertex,
            p.columnCell(c - 1, r - 1).vertex, q.rowCell(r - 1, c - 1).vertex, q.columnCell(c, r - 1).vertex,
            q.rowCell(r, c - 1).vertex,     q.columnCell(c - 1, r - 1).vertex, vertical(r - 1, c - 1),
            vertical(r - 1, c),             vertical(r, c),                    vertical(r, c - 1)};
}

void LayerMesher::makeCubeTriangles(int mask, const std::array<StlVertex *, 12> &edges)
{
    const std::int8_t *row = MarchingCubesTriangles[mask];
    for (int k = 0; row[k] >= 0; k += 3) {
        StlVertex *a = edges[std::size_t(row[k])], *b = edges[std::size_t(row[k + 1])],
                  *c = edges[std::size_t(row[k + 2])];
        if (!a || !b || !c)
            continue;
        // The table's triangles face the inside; wound the other way they face out.
        m_object.appendTriangle(new (m_triangleRecords.take()) StlTriangle(nullptr, a, c, b));
        ++m_trianglesMade;
    }
}

void LayerMesher::makeTriangles()
{
    const ContourGrid &p = *m_previous, &q = *m_current;
    // A cube with a corner inside has it in one of the touched regions.
    ContourGrid::Region cubes = pairRegion();
    cubes.highRow += 1;
    cubes.highColumn += 1;
    cubes = cubes.within(1, q.ny - 1, 1, q.nx - 1);
    for (std::int32_t r = cubes.lowRow; r <= cubes.highRow; ++r) {
        const CubeRow row{p.insideRow(r - 1), p.insideRow(r), q.insideRow(r - 1), q.insideRow(r)};
        int left = row.cornersAt(cubes.lowColumn - 1);
        for (std::int32_t c = cubes.lowColumn; c <= cubes.highColumn; ++c) {
            // Runs of cubes wholly outside or wholly inside make nothing.
            if (c + NodesPerWord - 1 <= cubes.highColumn && row.isUniform(left, c)) {
                c += NodesPerWord - 1;
                continue;
            }
            const int right = row.cornersAt(c);
            const int mask = CubeRow::leftCornerBits(left) | CubeRow::rightCornerBits(right);
            if (mask != 0 && mask != 255)
                makeCubeTriangles(mask, cubeEdges(r, c));
            left = right;
        }
    }
}

void LayerMesher::addLayer(const LayerStep &step)
{
    m_current->z = step.z;
    if (step.layer)
        rasterise(*step.layer);
    makeVerticalVertices(step.spacing);
    makeTriangles();
    m_current->collectVertices(m_object.vertices());
    std::swap(m_previous, m_current);
    m_current->reset();
}

void LayerMesher::handOverUnfinished()
{
    m_current->collectVertices(m_object.vertices());
    m_current->reset();
}

// The layers to run through, bottom to top, with the closing layer on top: each with
// the spacing to the one below (the first's below it is the empty one at z0 − t0).
std::vector<LayerStep> layerSteps(const std::vector<const SliceLayer *> &layers)
{
    std::vector<LayerStep> steps;
    steps.reserve(layers.size() + 1);
    double below = double(layers.front()->z) - layers.front()->thickness;
    for (const SliceLayer *layer : layers) {
        steps.push_back({layer, layer->z, layer->z - below});
        below = layer->z;
    }
    const double top = double(layers.back()->z) + layers.back()->thickness;
    steps.push_back({nullptr, top, top - below});
    return steps;
}

void logRefusal(const std::string &why)
{
    VLOG_AT(VLOG::Warn) << "SliceStack::toTriangleMesh: nothing built:" << why.c_str();
}

} // namespace

double SliceStack::meshCellSize(int detail) const { return meshingCellSize(std::clamp(detail, 1, 100)); }

double SliceStack::meshingCellSize(int percent) const
{
    const double t0 = firstLayerThickness();
    if (t0 <= ThinnestFirstLayer)
        return 0;
    float extents = 0;
    for (const SliceLayer *l : layers)
        if (l)
            extents += l->extentSum();
    const double d = std::max(t0, double(extents) * ExtentShare);
    return 10 * d - 9 * d * percent / 100;
}

int SliceStack::toTriangleMesh(StlObject &object, double cell)
{
    std::vector<const SliceLayer *> present;
    for (const SliceLayer *l : layers)
        if (l)
            present.push_back(l);
    if (const std::string why = refusalOf(object, cell, present); !why.empty()) {
        logRefusal(why);
        return 0;
    }

    // The object's box may be stale: the grid spans the contours too, so none falls off it.
    updateBounds();
    Point3d low, high;
    object.getBoundingBoxMin(low);
    object.getBoundingBoxMax(high);
    if (isBox(min, max))
        unite(low, high, min, max);
    if (!isBox(low, high)) {
        logRefusal("neither the object nor the layers give a box");
        return 0;
    }
    min = low;
    max = high;

    std::int64_t columns = 0, rows = 0;
    ContourGrid::lineCountsFor(low.x, low.y, high.x, high.y, cell, columns, rows);
    const std::vector<LayerStep> steps = layerSteps(present);
    constexpr std::int64_t MostLines = std::numeric_limits<std::int32_t>::max();
    const double nodes = double(columns) * double(rows);
    const double firstTriangles = std::min(double(TrianglesPerLayerLine) * double(steps.size()) * double(columns + rows),
                                           double(MostFirstTriangles));
    const double gridBytes = 2 * nodes * (1 + 2 * sizeof(ContourGridCell)) + nodes * sizeof(StlVertex *);
    const double firstBytes = gridBytes + firstTriangles * sizeof(StlTriangle *) + double(BytesPerGridLine) * double(columns + rows);
    // A missing check counts as a refusal: the conversion must not start blind.
    if (columns > MostLines || rows > MostLines || !memoryCheckGrants(clampedBytes(firstBytes))) {
        logRefusal("not enough memory for the grids");
        return 0;
    }

    LayerMesher mesher(object, low, high, cell);
    object.startFacets(static_cast<std::uint32_t>(firstTriangles));
    callProgressSink(1, CreatingTrianglesTask, L"0");
    mesher.startBelow(steps.front().z - steps.front().spacing);
    bool stopped = false;
    try {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const std::uint64_t bytes = BytesPerGridLine * std::uint64_t(mesher.gridLines())
                                        + BytesPerTriangleMade * mesher.trianglesMade();
            if (!memoryCheckGrants(bytes)) {
                stopped = true;
                break;
            }
            mesher.addLayer(steps[i]);
            callProgressSink(int(i * 98 / steps.size()), CreatingTrianglesTask,
                             std::to_wstring(mesher.trianglesMade()));
        }
    } catch (...) {
        mesher.handOverUnfinished();
        object.setVertexCount(0);
        object.renumberVertices();
        throw;
    }
    object.setVertexCount(0);
    object.renumberVertices();
    if (mesher.trianglesMade() == 0)
        return 0;
    return stopped ? -1 : 1;
}
