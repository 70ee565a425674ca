/*
 * Builds a level table under a mesh and then measures it, for stages that differ in their name,
 * usage text and table factory. The run callback sizes a table from the mesh's bounding box,
 * builds it into a new ObjectEx, and leaves the table and a bare pointer to that object in a
 * shared LevelStageState. The describe callback reads both back, so it has to come after the run
 * and while the part is still alive. After a refused build the pointer is null and the description
 * is empty.
 */
#include "MeshBenchLevelTable.h"

#include "LevelSupport.h"
#include "LevelSupportMesh.h"
#include "ObjectEx.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <array>
#include <chrono>
#include <limits>
#include <vector>

// The level-table stages: the table under the mesh's footprint, built into its own mesh as
// the scene builds the level-support object, and then measured.

namespace {

// What the last run left for its description.
struct LevelStageState
{
    // Called for the run's table and again for the preview, so it must hand out a fresh table each
    // time.
    std::function<std::unique_ptr<SupportGen::LevelSupport>()> makeTable;
    std::unique_ptr<SupportGen::LevelSupport> table; // its parameters, as the run set them
    StlObject *part = nullptr;                       // the frame owns it; null when refused
};

// A box from (10, 5) to (50, 25) gives origin (10, 5) and size 40 by 20; the mesh's z extent plays
// no part.
std::unique_ptr<SupportGen::LevelSupport> tableUnder(const StlObject &mesh, const LevelStageValues &values,
                                                     const LevelStageState &state)
{
    std::unique_ptr<SupportGen::LevelSupport> table = state.makeTable();
    Point3d min, max;
    mesh.getBoundingBox(min, max);
    table->originX = min.x;
    table->originY = min.y;
    table->sizeX = max.x - min.x;
    table->sizeY = max.y - min.y;
    table->tableHeight = values.height;
    table->holeSize = values.hole;
    table->rimWidth = values.rim;
    return table;
}

std::string countPair(int x, int y)
{
    return std::to_string(x) + "x" + std::to_string(y);
}

// The live triangles as facets welded into one mesh, as --supports welds its supports.
int weldedBorderEdges(const StlObject &table)
{
    std::vector<std::array<float, 12>> facets;
    for (std::uint32_t i = 0; i < table.triangleCount(); ++i) {
        const StlTriangle *t = table.triangleAt(i);
        if (t->isDeleted())
            continue;
        // Corner k starts at float 3 + 3k, so the corners fill floats 3 to 11 and the first three
        // stay zero.
        std::array<float, 12> facet{};
        for (int k = 0; k < 3; ++k) {
            facet[3 + 3 * k] = float(t->vertex(k)->x);
            facet[4 + 3 * k] = float(t->vertex(k)->y);
            facet[5 + 3 * k] = float(t->vertex(k)->z);
        }
        facets.push_back(facet);
    }
    // The pointers are taken only once facets is complete, since a push_back that reallocates
    // would leave earlier ones dangling.
    std::vector<float *> records;
    for (std::array<float, 12> &facet : facets)
        records.push_back(facet.data());
    if (records.empty())
        return 0;
    StlObject welded;
    welded.loadTriangles(records, true);
    welded.buildEdges(false);
    welded.buildShells(false);
    return welded.collectBorderEdges();
}

// The dialog's preview of the same table: generated unwelded, borrowed, cleared.
double previewMilliseconds(const LevelStageState &state)
{
    // A second table with the same seven inputs is generated, so the built one in state.table is
    // left as the run set it.
    std::unique_ptr<SupportGen::LevelSupport> preview = state.makeTable();
    const SupportGen::LevelSupport &table = *state.table;
    preview->originX = table.originX;
    preview->originY = table.originY;
    preview->sizeX = table.sizeX;
    preview->sizeY = table.sizeY;
    preview->tableHeight = table.tableHeight;
    preview->holeSize = table.holeSize;
    preview->rimWidth = table.rimWidth;
    // Made before the clock starts, so its cost stays out of the figure, and it lives until the
    // return, covering collectTriangles too.
    const SupportGen::LevelTableTurn turn(*preview);
    const auto start = std::chrono::steady_clock::now();
    preview->generate(true, true);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::vector<StlTriangle *> borrowed;
    preview->collectTriangles(borrowed, false);
    return ms;
}

MeshBenchFields describeTable(LevelStageState &state)
{
    if (!state.part)
        return {};
    StlObject &mesh = *state.part;
    return {{"table_triangles", mesh.liveTriangleCount()},
            {"table_vertices", mesh.vertexCount()},
            {"table_edges", mesh.edgeCount()},
            {"table_shells", mesh.shells().size()},
            {"table_border_edges", mesh.collectBorderEdges()},
            {"table_volume", mesh.volume()},
            {"welded_border_edges", weldedBorderEdges(mesh)},
            {"preview_ms", previewMilliseconds(state)}};
}

} // namespace

std::optional<LevelStageValues> parseLevelStage(const MeshBenchValueText &text)
{
    LevelStageValues values;
    if (!text)
        return values;
    const double big = std::numeric_limits<double>::max();
    // "30" sets the height and keeps hole 1 and rim 0.5, "30,0,2" sets all three, and "30,2" is
    // refused.
    const std::optional<std::vector<double>> numbers = parseNumberListIn({1, 3}, -big, big)(text);
    if (!numbers)
        return std::nullopt;
    values.height = (*numbers)[0];
    if (numbers->size() == 3) {
        values.hole = (*numbers)[1];
        values.rim = (*numbers)[2];
    }
    // Written as a negated conjunction so that a NaN, which fails every comparison, would be
    // refused too.
    if (!(values.height > 0 && values.hole >= 0 && values.rim >= 0))
        return std::nullopt;
    return values;
}

MeshBenchStage levelTableStage(std::string name, std::string usage,
                               std::function<std::unique_ptr<SupportGen::LevelSupport>()> makeTable)
{
    // Both callbacks capture this shared pointer, so the state lives as long as either of them
    // does.
    auto state = std::make_shared<LevelStageState>();
    state->makeTable = std::move(makeTable);
    MeshBenchStage stage = meshBenchPartStage<LevelStageValues>(
        std::move(name), std::move(usage), parseLevelStage,
        [state](StlObject &mesh, std::unique_ptr<ObjectEx> &part, const LevelStageValues &values) -> MeshBenchFields {
            // Cleared first, so a refused run cannot leave describeTable with the part of an
            // earlier file.
            state->part = nullptr;
            state->table = tableUnder(mesh, values, *state);
            SupportGen::LevelSupport &table = *state->table;
            auto made = std::make_unique<ObjectEx>();
            const SupportGen::LevelSupportMeshResult result = SupportGen::buildLevelSupportMesh(table, *made);
            if (!result.refusal.empty())
                return {{"result", std::string("refused")}, {"refusal", result.refusal}};
            // The address is noted before ownership moves to part; the move leaves the object
            // where it is, so the pointer stays good.
            state->part = made.get();
            part = std::move(made);
            // The line and cell counts are read from the table after the build. For a hole size
            // under 1e-6, holes_x is given as 0 whatever holeCountX holds.
            return {{"result", std::string("built")},
                    {"refusal", std::string("none")},
                    {"lines", countPair(table.lineCountX, table.lineCountY)},
                    {"cells", countPair(table.cellCountX, table.cellCountY)},
                    {"holes_x", table.holeSize < 1e-6 ? 0 : table.holeCountX},
                    {"turned", result.turned ? 1 : 0},
                    {"generated_triangles", result.generatedTriangles},
                    {"generated_vertices", result.generatedVertices}};
        });
    stage.describe = [state](StlObject &) { return describeTable(*state); };
    return stage;
}
