#include "MeshBenchStages.h"

#include "BasicCutter.h"
#include "ObjectEx.h"
#include "StlShell.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

// --toothed-cut=DX,DY,DZ,CLEARANCE:X,Y,Z:X,Y,Z:…: the toothed cut along the profile, as the
// basic-cut command runs it: one cutter for the whole run (reset for each file, released at
// the end), the octree built before the clock starts, and the scene object's inside copy
// timed with the cut, so that the clock holds both parts made whole (the part's edges and
// shells, the object's new octree). A profile is turned counter-clockwise as seen looking
// along the direction, the turn the cutter's curtains need.

namespace {

const char *resultName(BasicCutResult result)
{
    return result == BasicCutResult::Cut ? "cut" : result == BasicCutResult::Nothing ? "nothing" : "refused";
}

// Twice the profile's vector area; it points toward whoever sees the profile counter-clockwise.
Point3d vectorArea(const std::vector<Point3d> &profile)
{
    Point3d sum;
    for (std::size_t i = 0; i < profile.size(); ++i)
        sum += profile[i].cross(profile[(i + 1) % profile.size()]);
    return sum;
}

// The cutter of the run and what one file's cut leaves for its description.
class ToothedCutRun
{
public:
    ~ToothedCutRun() { m_cutter.release(); }

    MeshBenchFields cut(StlObject &mesh, std::unique_ptr<ObjectEx> &part, const ToothedCutSettings &settings)
    {
        takeSettings(settings);
        m_cutter.reset();
        m_shellsBefore.assign(mesh.shells().begin(), mesh.shells().end());
        std::vector<StlTriangle *> added, removed;
        part.reset(sceneObjectOf(mesh).createInsideCopy(m_cutter, added, removed, &m_result));
        m_part = part.get();
        return {{"result", std::string(resultName(m_result))}, {"removed", removed.size()}, {"added", added.size()}};
    }

    MeshBenchFields describe(StlObject &mesh)
    {
        if (m_result != BasicCutResult::Refused)
            releaseShellsLeft(mesh);
        MeshBenchFields fields = figures("object", mesh);
        StlObject empty;
        const MeshBenchFields partFields = figures("part", m_part ? *m_part : empty);
        fields.insert(fields.end(), partFields.begin(), partFields.end());
        return fields;
    }

private:
    void takeSettings(const ToothedCutSettings &settings)
    {
        if (m_settings && m_settings->direction == settings.direction && m_settings->clearance == settings.clearance &&
            m_settings->profile.size() == settings.profile.size() &&
            std::equal(settings.profile.begin(), settings.profile.end(), m_settings->profile.begin()))
            return;
        m_cutter.release();
        m_cutter.setClearance(settings.clearance);
        m_cutter.setProfile(settings.profile);
        m_cutter.setDirection(settings.direction);
        m_settings = settings;
    }

    // The shells from before the cut have left the mesh's list; nothing here undoes the cut.
    void releaseShellsLeft(StlObject &mesh)
    {
        for (StlShell *shell : m_shellsBefore)
            if (std::find(mesh.shells().begin(), mesh.shells().end(), shell) == mesh.shells().end())
                mesh.releaseShellLists(shell, false);
        m_shellsBefore.clear();
    }

    static MeshBenchFields figures(const std::string &prefix, StlObject &mesh)
    {
        mesh.computeAreaAndVolume();
        const int borderEdges = mesh.collectBorderEdges();
        return {{prefix + "_triangles", mesh.liveTriangleCount()},
                {prefix + "_border_edges", borderEdges},
                {prefix + "_shells", mesh.shells().size()},
                {prefix + "_volume", mesh.volume()}};
    }

    BasicCutter m_cutter;
    std::optional<ToothedCutSettings> m_settings;
    std::vector<StlShell *> m_shellsBefore;
    BasicCutResult m_result = BasicCutResult::Refused;
    StlObject *m_part = nullptr; // the file's part, owned by the driver
};

} // namespace

std::optional<ToothedCutSettings> parseToothedCutStage(const MeshBenchValueText &text)
{
    if (!text)
        return std::nullopt;
    const QStringList groups = text->split(QLatin1Char(':'));
    constexpr double big = std::numeric_limits<double>::max();
    const std::optional<std::vector<double>> head = parseNumberListIn({4}, -big, big)(groups.front());
    if (!head || groups.size() < 4)
        return std::nullopt;
    ToothedCutSettings settings;
    settings.direction = {(*head)[0], (*head)[1], (*head)[2]};
    settings.clearance = (*head)[3];
    const auto parsePoint = parseNumberListIn({3}, -big, big);
    for (int i = 1; i < groups.size(); ++i) {
        const std::optional<std::vector<double>> p = parsePoint(groups[i]);
        if (!p)
            return std::nullopt;
        settings.profile.push_back({(*p)[0], (*p)[1], (*p)[2]});
    }
    if (vectorArea(settings.profile).dot(settings.direction) > 0)
        std::reverse(settings.profile.begin(), settings.profile.end());
    return settings;
}

MeshBenchStage toothedCutStage()
{
    auto run = std::make_shared<ToothedCutRun>();
    MeshBenchStage stage = meshBenchPartStage<ToothedCutSettings>(
        "toothed-cut",
        "--toothed-cut=DX,DY,DZ,CLEARANCE:X,Y,Z:X,Y,Z:...  cuts the part inside the profile (three or more points) "
        "off along D, with CLEARANCE mm between the parts",
        parseToothedCutStage,
        [run](StlObject &mesh, std::unique_ptr<ObjectEx> &part, const ToothedCutSettings &settings) {
            return run->cut(mesh, part, settings);
        });
    stage.prepare = [](StlObject &mesh) {
        if (!mesh.hasOctree())
            mesh.rebuildOctree();
    };
    stage.describe = [run](StlObject &mesh) { return run->describe(mesh); };
    return stage;
}
