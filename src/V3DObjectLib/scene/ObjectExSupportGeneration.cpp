#include "ObjectEx.h"

#include "Progress.h"
#include "SlaSupport.h"
#include "VLOG.h"

// The support generation of one object. The mesh's support-generation flag tells the
// drawing to leave this object's supports alone while they change, so it must never stay
// set: it is cleared on every way out, a throw included, and the exception goes on to the
// caller's handler (the worker job or the automatic-support command).

namespace {

// Clears the support-generation flag when the run ends, however it ends.
class GeneratingSupportFlag
{
public:
    explicit GeneratingSupportFlag(StlObject &object) : m_object(object) { m_object.setGeneratingSupport(true); }
    ~GeneratingSupportFlag() { m_object.setGeneratingSupport(false); }
    GeneratingSupportFlag(const GeneratingSupportFlag &) = delete;
    GeneratingSupportFlag &operator=(const GeneratingSupportFlag &) = delete;

private:
    StlObject &m_object;
};

// Detection, preparation, the type choice and every surface's build, each announced to
// the progress display first.
void buildSupportSurfaces(StlObject &object, SlaSupport &set, const std::wstring &name)
{
    callProgressSink(20, ObjectEx::CollectSupportSurfacesTask, name);
    object.detectSupportSurfaces();
    callProgressSink(30, ObjectEx::InitSupportSurfacesTask, name);
    set.prepareSurfaces();
    callProgressSink(50, ObjectEx::GenerateSupportTask, name);
    set.buildAll();
}

} // namespace

int ObjectEx::generateSlaSupport(bool closeProgress)
{
    VLOG_AT(VLOG::Info) << "#### START GENERATE SLA SUPPORT: " << m_name << "  ####";
    const std::wstring name = m_name.toStdWString();
    SlaSupport *set = supportSet();
    clearSurfaceNumbers();
    resetEdgeStates();
    {
        GeneratingSupportFlag generating(*this);
        // With the support tab open the surfaces are the user's: only the base is redone.
        if (set && !m_supportTabOpen)
            buildSupportSurfaces(*this, *set, name);
        callProgressSink(90, GenerateSupportTask, name);
        if (set && set->addBase && !set->alignSurfaces)
            set->buildBasePlate();
    }
    VLOG_AT(VLOG::Info) << "#### GENERATION OF SLA SUPPORT WERE COMPLETED.  ####";
    if (set && set->surfaceCount() > 0) {
        m_currentSupportSurfaceId = 0;
        m_selectedSupportSurfaces.insert(0);
    }
    if (closeProgress)
        callProgressSink(-1, 0, std::wstring(), std::wstring(), std::wstring());
    return 0;
}
