#include "ObjectEx.h"

#include "ObjectCalcThread.h"
#include "ObjectTaskSettings.h"
#include "Progress.h"
#include "VLOG.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

// The automatic repair of an object and the two repair sequences it and the repair commands
// run. The wizard looks at the open counts of the last diagnostics and runs only the passes
// they call for, pass after pass until one finds nothing to do; the full repair, which
// splits crossing triangles and is by far the dearest pass, runs in fewer passes on larger
// meshes. The sequences catch only thrown texts, the wizard everything; a failure is kept
// (repairFailed) so that a caller does not take a half-repaired mesh for a repaired one.

namespace {

// Progress of the wizard through its slot.
constexpr int WizardStartValue = 1;
constexpr int WizardEndValue = 99;
// The shares of a pass at which the wizard reports, in hundredths of the pass count.
constexpr int StitchShare = 15;
constexpr int NoiseShellShare = 40;
constexpr int NormalsShare = 50;
constexpr int HolesShare = 60;
constexpr int FullRepairShare = 90;

// The full repair's steps on top of the progress it starts from.
constexpr int SeparatingStep = 20;
constexpr int InnerPartsStep = 40;
constexpr int BadContoursStep = 50;

constexpr double RepairNeedleTolerance = 0.001;
constexpr double RepairCreaseAngle = 20.0;
constexpr double CurrentStitchTolerance = -1;

// Passes and the last pass with a full repair, by triangle-array entries.
struct WizardPlan
{
    int passes;
    int fullRepairLimit;
};

WizardPlan wizardPlanFor(std::uint32_t entries)
{
    if (entries > 500000)
        return {2, 1};
    if (entries > 100000)
        return {3, 2};
    if (entries > 50000)
        return {4, 3};
    return {4, 4};
}

void reportWizardValue(ObjectCalcThread *slot, int value)
{
    if (slot)
        emit slot->repairCompleted(value);
}

// Where a failure of the wizard was caught, then its alert and its text; the progress
// display is closed.
void logWizardFailure(int line, const char *alert, int alertLevel, const char *text)
{
    VLOG_AT(VLOG::Trace) << (std::string("Source file: src/V3DObjectLib/scene/ObjectExRepair.cpp(")
                             + std::to_string(line) + ")")
                                .c_str();
    VLOG_AT(VLOG::Trace) << "Calling func: bool ObjectEx::wizardRepair(ObjectCalcThread *)";
    VLOG::Logger::instance().logAlertBanner(QString::fromLatin1(alert), alertLevel);
    if (text)
        VLOG_AT(VLOG::Warn) << "wizardRepair exception" << text;
    else
        VLOG_AT(VLOG::Warn) << "wizardRepair exception";
    reportProgressDone();
}

// Runs the sequence; false when it threw a text (an exception of a message alone), which
// is logged. Other exceptions pass on.
template <typename Sequence>
bool ranWithoutThrownText(const char *name, Sequence &&sequence)
{
    const auto logText = [name](const std::string &text) { VLOG_AT(VLOG::Info) << name << "stopped:" << text.c_str(); };
    try {
        sequence();
        return true;
    } catch (const char *text) {
        logText(text);
    } catch (const std::string &text) {
        logText(text);
    }
    return false;
}

} // namespace

void ObjectEx::reportObjectProgress(int value, unsigned task) const { callProgressSink(value, task, nameW()); }

bool ObjectEx::wizardRepair(ObjectCalcThread *slot)
{
    m_repairFailed = false;
    m_meshReady = false;
    setModified(false);
    m_pickedPointCount = 0;
    try {
        runWizardPasses(slot);
    } catch (...) {
        // Logged where it was caught; the mesh is as far as the passes got.
        m_repairFailed = true;
    }
    m_meshReady = true;
    updateFixedState();
    reportWizardValue(slot, WizardEndValue);
    return isModified();
}

void ObjectEx::runWizardPasses(ObjectCalcThread *slot)
{
    try {
        const WizardPlan plan = wizardPlanFor(triangleCount());
        reportWizardValue(slot, WizardStartValue);
        for (int pass = 1; pass <= plan.passes; ++pass) {
            bool clean = true;
            runWizardPass(slot, pass, plan.passes, plan.fullRepairLimit, clean);
            if (clean)
                break;
        }
        collectBorderEdges();
        flagShellsWithBadEdges();
    } catch (const std::bad_alloc &e) {
        logWizardFailure(__LINE__, "ALLOCATION ERROR", VLOG::Error, e.what());
        throw;
    } catch (const std::runtime_error &e) {
        logWizardFailure(__LINE__, "RUN-TIME ERROR", VLOG::Fatal, e.what());
        throw;
    } catch (const std::exception &e) {
        logWizardFailure(__LINE__, "EXCEPTION ERROR", VLOG::Error, e.what());
        throw;
    } catch (...) {
        logWizardFailure(__LINE__, "EXCEPTION ERROR", VLOG::Error, nullptr);
        throw;
    }
}

void ObjectEx::runWizardPass(ObjectCalcThread *slot, int pass, int passCount, int fullRepairLimit, bool &clean)
{
    const int base = ((pass - 1) * 100) / passCount;
    const auto report = [&](int share) { reportWizardValue(slot, base + (share * passCount) / 100); };
    const auto changed = [&] {
        clean = false;
        setModified(true);
    };
    if (nearBadEdgeCount() > 0) {
        stitchBadEdges(CurrentStitchTolerance, nullptr);
        buildShells(false);
        changed();
    }
    report(StitchShare);
    if (noiseShellCount() > 0) {
        StlObject::removeNoiseShells(nullptr);
        changed();
    }
    report(NoiseShellShare);
    if (invertedTriangleCount() > 0) {
        fixNormals(nullptr, nullptr);
        changed();
    }
    report(NormalsShare);
    if (validHoleCount() > 0) {
        // A trace cut short by a restart leaves the holes unchecked: once more then.
        checkBadContours();
        if (!isHolesChecked())
            checkBadContours();
        m_borderPolylines.clear();
        StlObject::fillFlaggedHoles(&m_borderPolylines, nullptr, nullptr, nullptr);
        m_borderPolylines.clear();
        changed();
    }
    report(HolesShare);
    if (intersectionCount() != 0 && pass <= fullRepairLimit) {
        // Through the slot the wizard's own progress is shown; without one the steps'.
        runFullRepair(slot == nullptr, false);
        changed();
    }
    report(FullRepairShare);
    m_fixed = clean;
}

int ObjectEx::repairAll(bool withProgress, bool checkIntersections)
{
    m_repairFailed = false;
    runFullRepair(withProgress, checkIntersections);
    return 0;
}

int ObjectEx::splitCrossings(bool withProgress)
{
    const int base = withProgress ? currentProgressValue() : 0;
    if (withProgress)
        reportObjectProgress(base + SeparatingStep, SeparatingShellsTask);
    unmarkAllShells();
    repairTopology(false);
    return base;
}

void ObjectEx::runFullRepair(bool withProgress, bool checkIntersections)
{
    if (hasSliceStack())
        return;
    m_meshReady = false;
    const bool completed = ranWithoutThrownText("repairAll", [&] {
        const int base = splitCrossings(withProgress);
        if (withProgress)
            reportObjectProgress(base + InnerPartsStep, RemovingInnerPartsTask);
        removeInnerParts(false);
        if (withProgress)
            reportObjectProgress(base + BadContoursStep, DetectingBadContoursTask);
        collapseNeedleTriangles(&RepairNeedleTolerance);
        buildShells(true);
        StlObject::removeNoiseShells(nullptr);
        checkShells();
        checkBadContours();
        collectSharpEdges(RepairCreaseAngle);
        if (checkIntersections)
            this->checkIntersections(withProgress);
    });
    // On the normal path the caller makes the mesh ready.
    if (!completed) {
        m_repairFailed = true;
        m_meshReady = true;
    }
}

int ObjectEx::repairStep(bool withProgress)
{
    m_repairFailed = false;
    m_meshReady = false;
    const bool completed = ranWithoutThrownText("repairStep", [&] {
        const int base = splitCrossings(withProgress);
        if (withProgress) {
            reportObjectProgress(base + InnerPartsStep, RemovingInnerPartsTask);
            reportObjectProgress(base + BadContoursStep, DetectingBadContoursTask);
        }
        buildShells(true);
        checkBadContours();
        checkIntersections(true);
    });
    m_repairFailed = !completed;
    m_meshReady = true;
    return 0;
}
