#include "MeshBenchStages.h"

#include "ObjectEx.h"
#include "SliceStack.h"
#include "StlEdge.h"

#include <chrono>

// --slices-to-mesh[=DETAIL]: the mesh's slice layers (from --slice) turned back into a
// mesh as a slice object converts itself: a new object holding the stack makes its
// triangles on the grid of meshCellSize(DETAIL), builds edges and shells, and replaces
// the current mesh. Without a slice stack, or when no triangle was made, the mesh stays.

namespace {

constexpr int DefaultDetail = 50;

std::int64_t borderEdgeCount(const StlObject &mesh)
{
    std::int64_t count = 0;
    for (std::uint32_t i = 0; i < mesh.edgeCount(); ++i)
        if (const StlEdge *e = mesh.edgeArray()[i]; e && e->kind() == EdgeKind::Border)
            ++count;
    return count;
}

} // namespace

MeshBenchStage slicesToMeshStage()
{
    return meshBenchReplacingStage<int>(
        "slices-to-mesh", "--slices-to-mesh[=DETAIL]  turns the slice layers into a mesh, DETAIL 1 to 100 (50)",
        parseOptionalIntegerIn(1, 100, DefaultDetail),
        [](StlObject &mesh, std::unique_ptr<ObjectEx> &replacement, const int &detail) -> MeshBenchFields {
            if (!mesh.hasSliceStack())
                return {{"s2m", 0}};
            const auto start = std::chrono::steady_clock::now();
            auto converted = std::make_unique<ObjectEx>();
            converted->setSliceStack(mesh.takeSliceStack());
            SliceStack &stack = *converted->sliceStack();
            converted->updateBoundingBox(false);
            const double cell = stack.meshCellSize(detail);
            const int result = stack.toTriangleMesh(*converted, cell);
            if (result != 0) {
                converted->buildEdges(false);
                converted->buildShells(false);
                converted->computeAreaAndVolume();
            }
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            double stackVolume = 0, stackArea = 0;
            stack.areaAndVolume(stackVolume, stackArea);
            if (result == 0) {
                mesh.setSliceStack(converted->takeSliceStack());
                return {{"s2m_ms", std::int64_t(ms.count())}, {"s2m", 0}, {"cell", cell}, {"stack_volume", stackVolume}};
            }
            replacement = std::move(converted);
            return {{"s2m_ms", std::int64_t(ms.count())},
                    {"s2m", result},
                    {"cell", cell},
                    {"triangles", replacement->liveTriangleCount()},
                    {"vertices", replacement->vertexCount()},
                    {"shells", std::int64_t(replacement->shells().size())},
                    {"border_edges", borderEdgeCount(*replacement)},
                    {"volume", replacement->volume()},
                    {"stack_volume", stackVolume}};
        });
}
