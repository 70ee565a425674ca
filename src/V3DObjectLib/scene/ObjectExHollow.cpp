#include "ObjectEx.h"

#include "Progress.h"
#include "SceneCalcTasks.h"
#include "SceneMessageHook.h"
#include "VLOG.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>

// The two operations of the offset grid as a scene object runs them: hollowing this
// object and the shrink wrap into a new one. The mesh core does the work and refuses
// what it cannot do; this side reports, keeps the flags and starts the follow-up tasks.
// A virtual copy holds no mesh to hollow or wrap: callers convert it first.

namespace {

constexpr unsigned HollowProgressText = 46;     // "<b>[%1] %2 hollow</b>: Loading <b>%3</b> ..."
constexpr unsigned ShrinkWrapProgressText = 48; // "<b>[%1]</b>: Creating Shrink Wrap ..."

void logRefusedOnVirtualCopy(const char *operation, const QString &name)
{
    VLOG_AT(VLOG::Warn).noquote() << QStringLiteral("%1 of the virtual copy %2 refused: it holds no mesh")
                                         .arg(QLatin1String(operation), name);
}

} // namespace

int ObjectEx::createHollow(double thickness, int quality, bool inside, std::vector<StlShell *> &newShells)
{
    if (!std::isfinite(thickness) || !(thickness > 0)) {
        VLOG_AT(VLOG::Warn).noquote() << QStringLiteral("Hollowing of %1 refused: wall thickness %2")
                                             .arg(m_name)
                                             .arg(thickness);
        return 0;
    }
    if (m_isVirtual) {
        logRefusedOnVirtualCopy("Hollowing", m_name);
        return 0;
    }
    VLOG_AT(VLOG::Info).noquote() << "..create hollow object:" << m_name;
    const QString side = inside ? QCoreApplication::translate("ObjectEx", "inside")
                                : QCoreApplication::translate("ObjectEx", "outside");
    callProgressSink(-2, HollowProgressText, nameW(), side.toStdWString(), std::wstring());
    const std::size_t shellsBefore = newShells.size();
    const std::uint8_t insideFlag = inside ? 1 : 0;
    StlObject::createHollow(&thickness, quality, &insideFlag, newShells);
    // A refusal changed nothing: the octree still fits the mesh.
    if (newShells.size() == shellsBefore)
        return 0;
    // An inside wall went into the octree as it was built; an outside one did not.
    if (inside && hasOctree())
        return 0;
    deleteOctree();
    startCalcThread(SceneCalcTask::OctreeRebuild, true);
    return 0;
}

ObjectEx *ObjectEx::shrinkWrap(int quality)
{
    if (m_isVirtual) {
        logRefusedOnVirtualCopy("Shrink wrap", m_name);
        return nullptr;
    }
    callProgressSink(0, ShrinkWrapProgressText, nameW());
    // Freed on every way out but success, before a failure reaches the caller.
    auto wrap = std::make_unique<ObjectEx>();
    wrap->takeIdentity(*this, false);
    try {
        if (StlObject::shrinkWrap(*wrap, quality) != 1) {
            SceneMessage::show(SceneMessage::Information,
                               QCoreApplication::translate("ObjectEx", "Not enough memory to shrink wrap object!"),
                               SceneMessage::Ok, SceneMessage::Ok);
            return nullptr;
        }
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &failure) {
        // A failure that carries only its text: the wrap is given up, this object stays.
        VLOG_AT(VLOG::Info).noquote() << failure.what();
        m_meshReady = true;
        return nullptr;
    }
    wrap->invalidateShells();
    wrap->m_meshReady = true;
    wrap->startCalcThread(SceneCalcTask::AfterImport, true);
    return wrap.release();
}
