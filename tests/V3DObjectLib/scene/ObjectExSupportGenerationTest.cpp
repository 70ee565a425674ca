#include "CapturedLog.h"
#include "ProgressRecorder.h"
#include "SupportSceneFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string StartLine = "#### START GENERATE SLA SUPPORT:  \"boxes\"   ####";
const std::string CompletedLine = "#### GENERATION OF SLA SUPPORT WERE COMPLETED.  ####";
using Statements = std::vector<std::string>;

// A sink that fails at one percentage, as a progress display torn down under the run may.
class ThrowingProgressSink
{
public:
    explicit ThrowingProgressSink(int failingValue)
    {
        progressEnabled = true;
        installProgressSink([failingValue](int value, unsigned, const std::wstring &, const std::wstring &,
                                           const std::wstring &) {
            if (value == failingValue)
                throw std::runtime_error("progress display gone");
        });
    }
    ~ThrowingProgressSink() { installProgressSink(nullptr); }
    ThrowingProgressSink(const ThrowingProgressSink &) = delete;
    ThrowingProgressSink &operator=(const ThrowingProgressSink &) = delete;
};

std::vector<unsigned> tasksOf(const ProgressRecorder &progress)
{
    std::vector<unsigned> tasks;
    for (const ProgressRecorder::Report &r : progress.reports)
        tasks.push_back(r.task);
    return tasks;
}

} // namespace

// A run over three floating boxes: two log lines around it, progress 20, 30, 50 and 90 with
// their messages and the object's name, every surface typed and built, the plate, and the
// first surface current and added to the selection; the display closed only when asked.
TEST(ObjectExSupportGeneration, RunReportsBuildsAndSelectsTheFirstSurface)
{
    struct Case
    {
        const char *name;
        bool closeProgress;
        std::vector<int> values;
        std::vector<unsigned> tasks;
    };
    const Case cases[] = {
        {"display kept", false, {20, 30, 50, 90}, {34, 35, 36, 36}},
        {"display closed", true, {20, 30, 50, 90, -1}, {34, 35, 36, 36, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto object = floatingBoxes(3);
        object->set().addBase = true;
        object->set().alignSurfaces = false;
        object->m_selectedSupportSurfaces = {2};
        ProgressRecorder progress;
        CapturedLog log;

        EXPECT_EQ(object->generateSlaSupport(c.closeProgress), 0);

        EXPECT_EQ(log.infoStatements(), Statements({StartLine, CompletedLine}));
        EXPECT_EQ(progress.values(), c.values);
        EXPECT_EQ(tasksOf(progress), c.tasks);
        for (std::size_t k = 0; k < 4 && k < progress.reports.size(); ++k)
            EXPECT_EQ(progress.reports[k].text1, L"boxes");
        ASSERT_EQ(object->surfaceCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(object->surfaceSupportType(i), 0) << "surface " << i;
        EXPECT_EQ(object->set().baseTriangles().size(), 12u);
        EXPECT_EQ(object->currentSupportSurfaceId(), 0);
        EXPECT_EQ(object->m_selectedSupportSurfaces, std::set<int>({0, 2}));
        EXPECT_FALSE(object->isGeneratingSupport());
    }
}

// With the support tab open the surfaces are left as the user made them: only the report
// at 90 %, the plate, and the selection of the first surface.
TEST(ObjectExSupportGeneration, OpenSupportTabKeepsTheSurfaces)
{
    auto object = floatingBoxes(2);
    object->set().addBase = true;
    object->generateSlaSupport(false);
    const SupportSurface *first = object->set().surfaceAt(0);
    const SupportSurface *second = object->set().surfaceAt(1);
    object->set().clearBasePlate();
    object->m_currentSupportSurfaceId = 1;
    object->m_selectedSupportSurfaces = {1};
    object->setSupportTabOpen(true);
    ProgressRecorder progress;
    CapturedLog log;

    EXPECT_EQ(object->generateSlaSupport(true), 0);

    EXPECT_EQ(log.infoStatements(), Statements({StartLine, CompletedLine}));
    EXPECT_EQ(progress.values(), std::vector<int>({90, -1}));
    ASSERT_EQ(object->surfaceCount(), 2);
    EXPECT_EQ(object->set().surfaceAt(0), first);
    EXPECT_EQ(object->set().surfaceAt(1), second);
    EXPECT_EQ(object->set().baseTriangles().size(), 12u);
    EXPECT_EQ(object->currentSupportSurfaceId(), 0);
    EXPECT_EQ(object->m_selectedSupportSurfaces, std::set<int>({0, 1}));
}

// An object with nothing facing down keeps its current surface and selection, and a base
// that follows the outlines is no plate of the run's.
TEST(ObjectExSupportGeneration, NoSurfaceLeavesCurrentAndSelection)
{
    MeshShape sheet = MeshShapes::grid(3);
    for (Point3d &p : sheet.positions)
        p.z = 5;
    auto object = std::make_unique<SupportSceneObject>();
    MeshShapes::buildImported(*object, sheet);
    object->rebuildOctree();
    object->set().addBase = true;
    object->set().alignSurfaces = true;
    object->m_currentSupportSurfaceId = 4;
    object->m_selectedSupportSurfaces = {1, 4};

    EXPECT_EQ(object->generateSlaSupport(true), 0);

    EXPECT_EQ(object->surfaceCount(), 0);
    EXPECT_TRUE(object->set().baseTriangles().empty());
    EXPECT_EQ(object->currentSupportSurfaceId(), 4);
    EXPECT_EQ(object->m_selectedSupportSurfaces, std::set<int>({1, 4}));
    EXPECT_FALSE(object->isGeneratingSupport());
}

// A failure inside the run goes on to the caller, but the support-generation flag is never
// left set (the drawing would skip the object's supports from then on); the run does not
// report completion or select anything.
TEST(ObjectExSupportGeneration, FailureClearsTheGenerationFlag)
{
    for (int failingValue : {20, 50, 90}) {
        SCOPED_TRACE(failingValue);
        auto object = floatingBoxes(1);
        ThrowingProgressSink sink(failingValue);
        CapturedLog log;

        EXPECT_THROW(object->generateSlaSupport(true), std::runtime_error);

        EXPECT_FALSE(object->isGeneratingSupport());
        EXPECT_EQ(log.infoStatements(), Statements({StartLine}));
        EXPECT_EQ(object->currentSupportSurfaceId(), -1);
        EXPECT_TRUE(object->m_selectedSupportSurfaces.empty());
    }
}
