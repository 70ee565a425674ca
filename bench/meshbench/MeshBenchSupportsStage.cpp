#include "MeshBenchStages.h"

#include "MeshBenchSave.h"
#include "MeshBenchSupportCoverage.h"
#include "ObjectEx.h"
#include "Progress.h"
#include "SlaSupport.h"
#include "StlObject.h"
#include "SupportFacet.h"
#include "SupportSurface.h"
#include "SupportTree.h"
#include "SurfaceOutline.h"

#include <chrono>
#include <stdexcept>

// --supports[=TYPE]: the supports of the mesh generated end to end by the scene object's
// generation run, with the record's defaults, a rectangular base plate and the automatic
// type choice limited by TYPE; for TYPE tree no type is chosen and every surface gets one
// tree with its contact where a Column would stand, built with the record's tree values;
// for TYPE cylinder the Columns are given the cylinder shape after the generation. Before the timer the mesh is lifted to stand 5 mm above the
// platform (as the peer elevates it), its octree built and its support set made afresh;
// the timer covers the generation and the export of the supports and the plate. kind_ms
// is the part the support kinds take: from the start of the type choice and build pass to
// its end, and the export. After the timer the export is counted, welded into one mesh
// for its border edges and measured for coverage.
//
// --save-supports=PATH writes both exports of the last --supports as binary STL, each
// facet's normal taken from its corners.

namespace {

using Clock = std::chrono::steady_clock;

// The peer lifts the object this far above its pad.
constexpr double Elevation = 5.0;

// What the last --supports run exported, kept for its description and --save-supports.
struct SupportsExport
{
    std::vector<SupportFacet *> supports;
    std::vector<SupportFacet *> base;

    ~SupportsExport() { release(); }
    void release()
    {
        SupportGen::releaseFacets(supports);
        SupportGen::releaseFacets(base);
    }
};

SupportsExport &lastExport()
{
    static SupportsExport exported;
    return exported;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The generation's progress reports, timed: from 50 % the types are chosen and the kinds
// build, at 90 % they are done.
class BuildPassClock
{
public:
    BuildPassClock()
    {
        installProgressSink([this](int value, unsigned, const std::wstring &, const std::wstring &,
                                   const std::wstring &) {
            if (value == 50)
                m_start = Clock::now();
            else if (value == 90)
                m_end = Clock::now();
        });
    }
    ~BuildPassClock() { installProgressSink(ProgressSink()); }
    BuildPassClock(const BuildPassClock &) = delete;
    BuildPassClock &operator=(const BuildPassClock &) = delete;

    double milliseconds() const { return std::chrono::duration<double, std::milli>(m_end - m_start).count(); }

private:
    Clock::time_point m_start{};
    Clock::time_point m_end{};
};

void liftAndPrepare(StlObject &mesh)
{
    lastExport().release();
    mesh.resetSupportParameters();
    mesh.updateBoundingBox(true);
    mesh.translate(Point3d(0, 0, Elevation - mesh.boundingBoxMin()->z));
    mesh.rebuildOctree();
}

void applyChoice(SlaSupport &set, SupportsChoice choice)
{
    set.addBase = true;
    set.alignSurfaces = false;
    const bool all = choice == SupportsChoice::Auto;
    // A tree is never chosen: the stage plants them after the generation.
    const bool column = choice == SupportsChoice::Column || choice == SupportsChoice::Cylinder;
    set.setAutoTypeKinds(all || choice == SupportsChoice::Scaffold, all || choice == SupportsChoice::Wall,
                         all || column, all || choice == SupportsChoice::Shoring);
    if (choice == SupportsChoice::Cylinder)
        set.setPointSupportType(-1, 1);
}

// A tree on every surface with an interior point, its contact where a Column would stand.
void plantTrees(StlObject &mesh)
{
    SlaSupport &set = *mesh.supportSet();
    for (int i = 0; i < set.surfaceCount(); ++i) {
        SupportSurface &surface = *set.surfaceAt(i);
        const Point3d *place = surface.outline() ? surface.outline()->interiorPoint() : nullptr;
        if (!place)
            continue;
        Point3d contact = *place;
        if (contact.z < 0)
            contact.z = surface.surfaceHeightAt(contact);
        surface.addTreeContactPoint(contact);
        surface.tree()->setObject(&mesh);
        surface.tree()->placeMergePoint();
        surface.buildTreeWithDefaults();
    }
}

// The generation gives its Columns the record's teeth and branches but not its shape:
// every surface takes the cylinder shape afterwards, its columns built again.
void shapeColumnsAsCylinders(SlaSupport &set)
{
    for (int i = 0; i < set.surfaceCount(); ++i)
        set.setPointSupportType(i, 1);
}

MeshBenchFields generate(StlObject &mesh, const SupportsChoice &choice)
{
    ObjectEx &object = sceneObjectOf(mesh);
    SlaSupport &set = *mesh.supportSet();
    applyChoice(set, choice);
    double kindMs = 0;
    {
        BuildPassClock clock;
        object.generateSlaSupport(false);
        kindMs = clock.milliseconds();
    }
    const Clock::time_point afterStart = Clock::now();
    if (choice == SupportsChoice::Tree)
        plantTrees(mesh);
    else if (choice == SupportsChoice::Cylinder)
        shapeColumnsAsCylinders(set);
    kindMs += millisecondsSince(afterStart);
    SupportsExport &exported = lastExport();
    const Clock::time_point exportStart = Clock::now();
    set.collectVolumeSupport(exported.supports);
    kindMs += millisecondsSince(exportStart);
    set.exportBaseSupport(exported.base);
    return {{"kind_ms", kindMs}};
}

// The facets as one mesh with its edges, welded as a file of them would be.
std::unique_ptr<StlObject> weld(const std::vector<const std::vector<SupportFacet *> *> &lists)
{
    std::vector<float *> records;
    for (const std::vector<SupportFacet *> *list : lists)
        for (SupportFacet *f : *list)
            records.push_back(f->normal);
    auto mesh = std::make_unique<StlObject>();
    if (!records.empty()) {
        mesh->loadTriangles(records, true);
        mesh->buildEdges(false);
        mesh->buildShells(false);
    }
    return mesh;
}

// What the supports welded into one mesh show.
struct WeldedSupports
{
    double volume = 0;
    int borderEdges = 0;
};

// The welded mesh is released before the coverage is measured: the two checks never
// hold their memory at once.
WeldedSupports measureWelded(const std::vector<SupportFacet *> &supports)
{
    const std::unique_ptr<StlObject> welded = weld({&supports});
    // The welded mesh's enclosed volume: a sum of signed tetrahedra over its triangles.
    welded->computeAreaAndVolume();
    return {welded->volume(), welded->collectBorderEdges()};
}

MeshBenchFields describeSupports(StlObject &mesh)
{
    const SlaSupport &set = *mesh.supportSet();
    const SupportsExport &exported = lastExport();
    const WeldedSupports welded = measureWelded(exported.supports);
    const SupportCoverage coverage = measureSupportCoverage(mesh, exported.supports);
    return {{"surfaces", set.surfaceCount()},
            {"supports", set.collectSurfaces(false).size()},
            {"support_triangles", exported.supports.size()},
            {"support_volume", welded.volume},
            {"base_triangles", exported.base.size()},
            {"support_border_edges", welded.borderEdges},
            {"overhang_points", coverage.overhangPoints},
            {"unsupported", coverage.unsupported}};
}

std::optional<QString> parseSavePath(const MeshBenchValueText &text)
{
    if (!text || !text->endsWith(QLatin1String(".stl"), Qt::CaseInsensitive) || !savePathProblem(*text).empty())
        return std::nullopt;
    return *text;
}

} // namespace

std::optional<SupportsChoice> parseSupportsChoice(const MeshBenchValueText &text)
{
    if (!text || *text == QLatin1String("auto"))
        return SupportsChoice::Auto;
    static const std::pair<const char *, SupportsChoice> names[] = {
        {"scaffold", SupportsChoice::Scaffold}, {"wall", SupportsChoice::Wall},
        {"column", SupportsChoice::Column},     {"shoring", SupportsChoice::Shoring},
        {"cylinder", SupportsChoice::Cylinder}, {"tree", SupportsChoice::Tree}};
    for (const auto &name : names)
        if (*text == QLatin1String(name.first))
            return name.second;
    return std::nullopt;
}

MeshBenchStage supportsStage()
{
    MeshBenchStage stage = meshBenchStage<SupportsChoice>(
        "supports",
        "--supports[=TYPE]  generates the supports and a base plate, 5 mm up; TYPE auto (all kinds), scaffold, "
        "wall, column, cylinder, tree or shoring",
        parseSupportsChoice, generate);
    stage.prepare = liftAndPrepare;
    stage.describe = describeSupports;
    return stage;
}

MeshBenchStage saveSupportsStage()
{
    return meshBenchStage<QString>(
        "save-supports", "--save-supports=PATH  writes the supports and base of the last --supports as binary STL",
        parseSavePath, [](StlObject &, const QString &path) -> MeshBenchFields {
            const SupportsExport &exported = lastExport();
            if (exported.supports.empty() && exported.base.empty())
                throw std::runtime_error("--save-supports: no supports were made");
            const std::unique_ptr<StlObject> welded = weld({&exported.supports, &exported.base});
            const std::string failure = saveMeshFile(*welded, path);
            if (!failure.empty())
                throw std::runtime_error(failure);
            return {};
        });
}
