#include "ObjectEx.h"

#include "ObjectTaskSettings.h"
#include "Progress.h"
#include "VLOG.h"

// The checks that the diagnostics panel asks for, and the fixed state the object list
// shows. The update runs only the checks whose results are missing, so that a panel asking
// again after an edit pays only for what the edit cleared.

namespace {

// Each check that runs is reported as the next of this many steps.
constexpr int DiagnosticsSteps = 6;

} // namespace

int ObjectEx::updateDiagnostics()
{
    VLOG_AT(VLOG::Info) << "#### Diagnostics Update Started  ####";
    m_diagnosticsRunning = true;
    m_meshReady = false;
    int step = 0;
    const auto reportStep = [&](unsigned task) {
        ++step;
        reportObjectProgress(step * 100 / DiagnosticsSteps, task);
    };
    if (!isShellsChecked()) {
        reportStep(DetectingShellsTask);
        checkShells();
    }
    if (!isHolesChecked()) {
        reportStep(DetectingBadContoursTask);
        checkBadContours();
    }
    if (!isBadEdgesChecked()) {
        reportStep(DetectingNearBadEdgesTask);
        checkNearBadEdges(UseDefaultTolerance);
    }
    if (!isIntersectionsChecked()) {
        reportStep(DetectingOverlapsTask);
        checkIntersections(true);
    }
    updateBoundingBox(false);
    reportProgressDone();
    m_borderPolylines.clear();
    m_diagnosticsRunning = false;
    m_meshReady = true;
    setNormalsChecked(true);
    VLOG_AT(VLOG::Info) << "#### Diagnostics Update Completed  ####";
    return 0;
}

void ObjectEx::updateFixedState()
{
    // The counts are virtual: a copy answers with its source's.
    m_fixed = invertedTriangleCount() == 0 && badEdgeCount() == 0 && nearBadEdgeCount() == 0 && validHoleCount() == 0
              && overlapCount() == 0 && intersectionCount() == 0 && noiseShellCount() == 0;
}
