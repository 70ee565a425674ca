#include "ObjectEx.h"

#include "SlaSupport.h"
#include "SlcConversionData.h"

#include <utility>

// The lifetime, identity and flags of a scene object, and the seams that the support
// editing and the drawing routines fill.

// --- lifetime ------------------------------------------------------------------------------

ObjectEx::ObjectEx() { m_shadeColor = shadeColorOfNewObject(); }

ObjectEx::ObjectEx(const ObjectEx &other)
    : StlObject(),
      m_viewMode(other.m_viewMode),
      m_transparent(other.m_transparent),
      m_lineWidth(other.m_lineWidth),
      m_shadeColor(shadeColorOfCopy(other)),
      m_supportColor(other.m_supportColor),
      m_wireColor(other.m_wireColor),
      m_bboxColor(other.m_bboxColor),
      m_previewColor(other.m_previewColor),
      m_name(other.m_name),
      m_visible(other.m_visible),
      m_tagVisible(other.m_tagVisible),
      m_sourceObject(other.m_sourceObject)
{
    m_normalsChecked = other.m_normalsChecked;
    m_badEdgesChecked = other.m_badEdgesChecked;
    m_holesChecked = other.m_holesChecked;
    m_shellsChecked = other.m_shellsChecked;
    m_intersectionsChecked = other.m_intersectionsChecked;
}

ObjectEx::~ObjectEx()
{
    stopCalcThreads();
    releaseDisplayLists();
    releaseAsciiStlList();
}

// --- seams ----------------------------------------------------------------------------------

void ObjectEx::releaseDisplayLists()
{
    // The drawing routines release their lists and buffers here.
}

void ObjectEx::releaseAsciiStlList()
{
    // The drawing routines delete the ASCII preview list here.
}

void ObjectEx::cancelTreeEdit()
{
    // Support editing puts the kept tree points back here.
}

// --- virtual slots ---------------------------------------------------------------------------

std::wstring ObjectEx::nameW() const { return m_name.toStdWString(); }

std::wstring ObjectEx::sourcePath() const { return m_sourcePath; }

void ObjectEx::setFilePath(const std::wstring &path) { m_filePath = path; }

std::wstring ObjectEx::filePath() const { return m_filePath; }

// --- identity ----------------------------------------------------------------------------------

void ObjectEx::takeIdentity(ObjectEx &other, bool swap)
{
    // The colour goes as its three floats: through a QColor a colour of a copy, made in
    // steps of 1/1000, would not come back the same.
    const int formerId = m_id;
    QString formerName = m_name;
    const ColorVector formerColor = m_shadeColor;
    const bool formerLocked = m_locked;
    const int formerTabMode = m_tabMode;
    m_id = other.m_id;
    m_name = other.m_name;
    setColorVector(other.m_shadeColor);
    m_locked = other.m_locked;
    m_tabMode = other.m_tabMode;
    if (!swap)
        return;
    other.m_id = formerId;
    other.m_name = std::move(formerName);
    other.setColorVector(formerColor);
    other.m_locked = formerLocked;
    other.m_tabMode = formerTabMode;
}

// --- state flags -------------------------------------------------------------------------------

bool ObjectEx::isSelected(bool excludeBusy) const
{
    if (excludeBusy && (m_busy || m_calculating))
        return false;
    return m_selected;
}

bool ObjectEx::isSourceCalculating() const { return actualObject()->m_calculating; }

void ObjectEx::toggleTabModeActive()
{
    switch (m_tabMode) {
    case 1: m_tabMode = 2; break;
    case 2: m_tabMode = 1; break;
    case 3: m_tabMode = 4; break;
    case 4: m_tabMode = 3; break;
    default: break;
    }
}

void ObjectEx::setTabModeActive(bool active)
{
    if (active && (m_tabMode == 2 || m_tabMode == 4))
        --m_tabMode;
    else if (!active && (m_tabMode == 1 || m_tabMode == 3))
        ++m_tabMode;
}

void ObjectEx::clearPickedPoint()
{
    m_pickedPointCount = 0;
    m_hoverPoint = nullptr;
}

// --- support display and editing state ---------------------------------------------------------

bool ObjectEx::hasSelectedTreeSurface() const
{
    constexpr int TreeColumnType = 5;
    const SlaSupport *set = supportSet();
    if (!set)
        return false;
    for (int id : m_selectedSupportSurfaces)
        if (set->surfaceSupportType(id) == TreeColumnType)
            return true;
    return false;
}

void ObjectEx::endSupportEditing()
{
    SlaSupport *set = supportSet();
    if (!m_supportEditing || !set)
        return;
    if (m_selectedSupportId == m_currentSupportSurfaceId)
        cancelTreeEdit();
    set->discardTreeEdit();
}

// --- the source chain ---------------------------------------------------------------------------

const ObjectEx *ObjectEx::actualObject() const
{
    // A copy always points at an actual object, so the walk is one step at most.
    const ObjectEx *object = this;
    while (object->m_isVirtual && object->m_sourceObject)
        object = object->m_sourceObject;
    return object;
}

ObjectEx *ObjectEx::actualObject()
{
    return const_cast<ObjectEx *>(static_cast<const ObjectEx *>(this)->actualObject());
}
