// Parameter forwarding: every support parameter set on one surface reaches the outline
// and the support objects that use it, and is read back from the first object that
// holds one. The order inside one operation is always the current support, then the
// extra supports in list order, then the border wall; a search for the first extra wall
// or column walks the extra supports in order.
//
// Values are stored as given: the targets judge them (the column refuses a negative
// radius, the gusset clamps its angle, the tree refuses what it cannot build), and
// nothing here divides by one.

#include "SupportSurface.h"

#include "SlaSupport.h"
#include "SupportKinds.h"
#include "SupportTree.h"
#include "SurfaceOutline.h"

using SupportGen::Support;
using SupportGen::SupportGusset;
using SupportGen::SupportLine;
using SupportGen::SupportPoint;

namespace {

// The getters of the extra supports without one.
constexpr double NoExtraValue = 0.1;

// The type whose defaults the teeth and lattice getters fall back on.
constexpr int WallDefaults = SupportSurface::TypeWall;
// Only teethBaseWidth() falls back on this type. The other teeth getters and the lattice getters
// fall back on WallDefaults.
constexpr int ColumnDefaults = SupportSurface::TypeColumn;

} // namespace

// Kept on the surface alone: neither the outline nor a support object hears of the value. Like the
// other setters below it returns 0 whatever happens, so the result does not tell a caller whether
// an object was there to take the value.
int SupportSurface::setMinimumLowestLine(double value)
{
    m_minimumLowestLine = value;
    return 0;
}

// --- helpers -------------------------------------------------------------------------------

template <typename Action>
void SupportSurface::forEachExtraOfKind(int kind, Action action) const
{
    // The filter compares kind() for equality and walks in list order, so the action runs once for
    // each matching extra and not at all when none matches. The action gets a mutable support
    // although the method is const, because constness stops at the pointers in the list.
    for (const SupportPtr &extra : m_extraSupports)
        if (extra->kind() == kind)
            action(*extra);
}

// The result still belongs to m_extraSupports, so a caller must not delete it or keep it past a
// change of that list. It is null when no extra has the kind, and each caller has to allow for
// that.
Support *SupportSurface::firstExtraOfKind(int kind) const
{
    for (const SupportPtr &extra : m_extraSupports)
        if (extra->kind() == kind)
            return extra.get();
    return nullptr;
}

// The shared body of the five teeth setters, which differ only in the Support member function they
// pass as set. A call through a member pointer still dispatches virtually, so a kind that
// overrides a virtual setter gets its own version.
int SupportSurface::setTeethValue(SupportSetter set, double value)
{
    // The current support takes the value whatever the surface type is. Only the choice of extras
    // below depends on the type.
    if (m_current)
        (m_current->*set)(value);
    // The extra supports that share the surface's teeth: its walls on a Wall surface,
    // its columns on a Column surface.
    const int extraKind = m_supportType == TypeWall     ? SupportKinds::Wall
                          : m_supportType == TypeColumn ? SupportKinds::Column
                                                        : 0;
    // On a surface that is neither Wall nor Column extraKind is 0, and the walk then reaches only
    // extras whose kind() is 0. On a Wall surface with two extra walls and one extra column, the
    // two walls take the value and the column keeps its own.
    forEachExtraOfKind(extraKind, [set, value](Support &extra) { (extra.*set)(value); });
    // The border wall is updated whenever it exists, even while borderWallShown() is false, so it
    // holds the current value when it is shown again. The raw pointer is fetched first because a
    // standard smart pointer has no ->* operator.
    if (m_borderWall)
        (m_borderWall.get()->*set)(value);
    return 0;
}

// The lattice twin of setTeethValue() with a narrower reach: extras follow only on a Wall surface,
// and then only the extra walls. On a Column surface the extra columns take teeth values but no
// lattice values.
int SupportSurface::setLatticeValue(SupportSetter set, double value)
{
    if (m_current)
        (m_current->*set)(value);
    // On other surface types the extra walls keep their lattice values here. The setters ending in
    // Extra change them on any type.
    if (m_supportType == TypeWall)
        forEachExtraOfKind(SupportKinds::Wall, [set, value](Support &extra) { (extra.*set)(value); });
    if (m_borderWall)
        (m_borderWall.get()->*set)(value);
    return 0;
}

// The lookup behind the teeth and lattice getters, which stops at the first source that exists:
// the current support, the first extra wall, the owner's defaults for fallbackType, and at last
// 0.0. Values are not compared or merged, so supports that disagree go unnoticed.
double SupportSurface::currentOrExtraWallValue(SupportGetter get, SetDefault fallback, int fallbackType) const
{
    // The current support answers whatever kind it is, so an extra wall counts only while there is
    // no current support.
    if (m_current)
        return (m_current->*get)();
    // Extra columns are not asked here. Their teeth values are read through the getters ending in
    // ExtraColumn.
    if (const Support *wall = firstExtraOfKind(SupportKinds::Wall))
        return (wall->*get)();
    // A 0.0 from this line means the surface has no owner to ask. A caller cannot tell it from a
    // value that was really set to zero.
    return m_owner ? (m_owner->*fallback)(fallbackType) : 0.0;
}

// Selects by the kind of the extra alone. Unlike setTeethValue() and setLatticeValue() it ignores
// the surface type and leaves the current support and the border wall as they are.
int SupportSurface::setEveryExtra(int kind, SupportSetter set, double value)
{
    forEachExtraOfKind(kind, [set, value](Support &extra) { (extra.*set)(value); });
    return 0;
}

// Reads one extra to stand for all of its kind. That matches what setEveryExtra() has just
// written, but extras given different values one by one are represented by the first in the list.
double SupportSurface::firstExtraValue(int kind, SupportGetter get) const
{
    const Support *extra = firstExtraOfKind(kind);
    // With no extra of the kind the caller gets 0.1, not 0.0 as from the getters that find no
    // outline, shoring or tree. It looks the same as a real setting of 0.1.
    return extra ? (extra->*get)() : NoExtraValue;
}

// --- outline offsets -------------------------------------------------------------------------

int SupportSurface::setXYOffset(double value, bool alsoApplied)
{
    // alsoApplied goes to the outline only. The shoring and wall setters below take the bare
    // value.
    if (m_outline)
        m_outline->setXYOffset(value, alsoApplied);
    // The shoring and the wall are reached through their own members and not through m_current, so
    // both are updated whatever type the surface has now. Extra supports and the border wall are
    // not given the offset here.
    if (SupportGusset *shoring = SupportKinds::asShoring(m_shoring.get()))
        shoring->setXYOffset(value);
    if (SupportLine *wall = SupportKinds::asWall(m_wall.get()))
        wall->setXYOffset(value);
    return 0;
}

// This offset and the two after it live in the outline alone, so without an outline the value is
// dropped and not kept for a later one.
int SupportSurface::setNoSupportOffset(double value, bool alsoApplied)
{
    if (m_outline)
        m_outline->setNoSupportOffset(value, alsoApplied);
    return 0;
}

int SupportSurface::setBaseOffset(double value, bool alsoApplied)
{
    if (m_outline)
        m_outline->setBaseOffset(value, alsoApplied);
    return 0;
}

int SupportSurface::setVerticalWallOffset(double value, bool alsoApplied)
{
    if (m_outline)
        m_outline->setVerticalWallOffset(value, alsoApplied);
    return 0;
}

// The four offset getters read only the outline, even for the XY offset that the shoring and the
// wall hold too. Without an outline they give 0.0, the same as an offset set to zero.
double SupportSurface::xyOffset() const { return m_outline ? m_outline->xyOffset() : 0.0; }
double SupportSurface::noSupportOffset() const { return m_outline ? m_outline->noSupportOffset() : 0.0; }
double SupportSurface::baseOffset() const { return m_outline ? m_outline->baseOffset() : 0.0; }
double SupportSurface::verticalWallOffset() const { return m_outline ? m_outline->verticalWallOffset() : 0.0; }

// --- a kind's defaults for the current support ----------------------------------------------

int SupportSurface::setTeethParameters(int, double tipInside, double tipWidth, double baseWidth, double height,
                                       double interval)
{
    // The unnamed first argument is ignored. With no current support the five values are dropped,
    // and the call still returns 0.
    if (!m_current)
        return 0;
    // The values go straight to the current support and not through setTeethValue(), so the extra
    // supports and the border wall keep their own teeth.
    m_current->setTeethTipInside(tipInside);
    m_current->setTeethTipWidth(tipWidth);
    m_current->setTeethBaseWidth(baseWidth);
    m_current->setTeethHeight(height);
    m_current->setTeethInterval(interval);
    return 0;
}

int SupportSurface::setDiamondParameters(int, double linkWidth, double beamWidth, double diamondHeight,
                                         double slopeAngle, double baseDiamondWidth)
{
    // Works as setTeethParameters() does: the first argument is unused, and without a current
    // support nothing is stored.
    if (!m_current)
        return 0;
    // Calling the Support setters directly confines the change to the current support, where
    // setLinkWidth() and the other lattice setters of the surface would also reach the extra walls
    // and the border wall.
    m_current->setLinkWidth(linkWidth);
    m_current->setBeamWidth(beamWidth);
    m_current->setDiamondHeight(diamondHeight);
    m_current->setSlopeAngle(slopeAngle);
    m_current->setBaseDiamondWidth(baseDiamondWidth);
    return 0;
}

// --- volume thickness ------------------------------------------------------------------------

int SupportSurface::setVolumeThickness(double value)
{
    if (m_current)
        m_current->setThickness(value);
    // Every extra takes the thickness, whatever its kind or the surface type, unlike the teeth and
    // lattice values. The border wall is left out.
    for (const SupportPtr &extra : m_extraSupports)
        extra->setThickness(value);
    return 0;
}

double SupportSurface::volumeThickness() const
{
    // A tree is asked before any support: while one exists the thickness reported is its column
    // base radius, the value that setTreeColumnBaseRadius() sets.
    if (m_tree)
        return m_tree->columnBaseRadius();
    if (m_current)
        return m_current->thickness();
    // The first extra answers whatever its kind. The empty test must come first, since front() on
    // an empty vector is undefined.
    return m_extraSupports.empty() ? 0.0 : m_extraSupports.front()->thickness();
}

// --- teeth -------------------------------------------------------------------------------------

int SupportSurface::setTeethTipInside(double value) { return setTeethValue(&Support::setTeethTipInside, value); }
int SupportSurface::setTeethTipWidth(double value) { return setTeethValue(&Support::setTeethTipWidth, value); }
int SupportSurface::setTeethBaseWidth(double value) { return setTeethValue(&Support::setTeethBaseWidth, value); }
int SupportSurface::setTeethHeight(double value) { return setTeethValue(&Support::setTeethHeight, value); }
int SupportSurface::setTeethInterval(double value) { return setTeethValue(&Support::setTeethInterval, value); }

// The teeth getters differ in two things only: the Support getter they read and the owner's
// function that supplies the default when neither a current support nor an extra wall exists.
double SupportSurface::teethTipInside() const
{
    return currentOrExtraWallValue(&Support::teethTipInside, &SlaSupport::kindTeethTipInside, WallDefaults);
}

double SupportSurface::teethTipWidth() const
{
    return currentOrExtraWallValue(&Support::teethTipWidth, &SlaSupport::kindTeethTipWidth, WallDefaults);
}

double SupportSurface::teethBaseWidth() const
{
    // The fallback type matters only when there is neither a current support nor an extra wall.
    // Until then the width comes from one of those objects, even on a surface that is not a
    // Column.
    return currentOrExtraWallValue(&Support::teethBaseWidth, &SlaSupport::kindTeethBaseWidth, ColumnDefaults);
}

double SupportSurface::teethHeight() const
{
    return currentOrExtraWallValue(&Support::teethHeight, &SlaSupport::kindTeethHeight, WallDefaults);
}

double SupportSurface::teethInterval() const
{
    return currentOrExtraWallValue(&Support::teethInterval, &SlaSupport::kindTeethInterval, WallDefaults);
}

// --- lattice -----------------------------------------------------------------------------------

int SupportSurface::setBaseDiamondWidth(double value) { return setLatticeValue(&Support::setBaseDiamondWidth, value); }
int SupportSurface::setDiamondHeight(double value) { return setLatticeValue(&Support::setDiamondHeight, value); }
int SupportSurface::setSlopeAngle(double value) { return setLatticeValue(&Support::setSlopeAngle, value); }
int SupportSurface::setLinkWidth(double value) { return setLatticeValue(&Support::setLinkWidth, value); }
int SupportSurface::setBeamWidth(double value) { return setLatticeValue(&Support::setBeamWidth, value); }

// The lattice getters use the same lookup as the teeth getters, so with a current support they
// report its value and not that of an extra wall. The ExtraWall and Extra getters below skip the
// current support.
double SupportSurface::latticeBaseDiamondWidth() const
{
    return currentOrExtraWallValue(&Support::baseDiamondWidth, &SlaSupport::defaultBaseDiamondWidth, WallDefaults);
}

double SupportSurface::diamondHeight() const
{
    return currentOrExtraWallValue(&Support::diamondHeight, &SlaSupport::defaultDiamondHeight, WallDefaults);
}

double SupportSurface::slopeAngle() const
{
    return currentOrExtraWallValue(&Support::slopeAngle, &SlaSupport::defaultSlopeAngle, WallDefaults);
}

double SupportSurface::linkWidth() const
{
    return currentOrExtraWallValue(&Support::linkWidth, &SlaSupport::defaultLinkWidth, WallDefaults);
}

double SupportSurface::beamWidth() const
{
    return currentOrExtraWallValue(&Support::beamWidth, &SlaSupport::defaultBeamWidth, WallDefaults);
}

// --- extra walls and extra columns -------------------------------------------------------------

int SupportSurface::setBaseDiamondWidthExtra(double value)
{
    // Reaches the extra walls on any surface type. setBaseDiamondWidth() touches them only on a
    // Wall surface, and it also changes the current support and the border wall.
    return setEveryExtra(SupportKinds::Wall, &Support::setBaseDiamondWidth, value);
}
int SupportSurface::setDiamondHeightExtra(double value)
{
    return setEveryExtra(SupportKinds::Wall, &Support::setDiamondHeight, value);
}
int SupportSurface::setSlopeAngleExtra(double value)
{
    return setEveryExtra(SupportKinds::Wall, &Support::setSlopeAngle, value);
}
int SupportSurface::setLinkWidthExtra(double value)
{
    return setEveryExtra(SupportKinds::Wall, &Support::setLinkWidth, value);
}
int SupportSurface::setBeamWidthExtra(double value)
{
    return setEveryExtra(SupportKinds::Wall, &Support::setBeamWidth, value);
}
// Answers from the first extra wall even when a current support exists, and gives 0.1 when there
// is no extra wall.
double SupportSurface::baseDiamondWidthExtra() const
{
    return firstExtraValue(SupportKinds::Wall, &Support::baseDiamondWidth);
}
double SupportSurface::diamondHeightExtra() const { return firstExtraValue(SupportKinds::Wall, &Support::diamondHeight); }
double SupportSurface::slopeAngleExtra() const { return firstExtraValue(SupportKinds::Wall, &Support::slopeAngle); }
double SupportSurface::linkWidthExtra() const { return firstExtraValue(SupportKinds::Wall, &Support::linkWidth); }
double SupportSurface::beamWidthExtra() const { return firstExtraValue(SupportKinds::Wall, &Support::beamWidth); }

int SupportSurface::setTeethTipInsideExtraWall(double value)
{
    // Use this to change the teeth of the extra walls while the current support and the border
    // wall keep theirs. Extra columns have their own set of setters further down.
    return setEveryExtra(SupportKinds::Wall, &Support::setTeethTipInside, value);
}
int SupportSurface::setTeethTipWidthExtraWall(double value)
{
    return setEveryExtra(SupportKinds::Wall, &Support::setTeethTipWidth, value);
}
int SupportSurface::setTeethBaseWidthExtraWall(double value)
{
    return setEveryExtra(SupportKinds::Wall, &Support::setTeethBaseWidth, value);
}
int SupportSurface::setTeethHeightExtraWall(double value)
{
    return setEveryExtra(SupportKinds::Wall, &Support::setTeethHeight, value);
}
int SupportSurface::setTeethIntervalExtraWall(double value)
{
    return setEveryExtra(SupportKinds::Wall, &Support::setTeethInterval, value);
}
double SupportSurface::teethTipInsideExtraWall() const
{
    return firstExtraValue(SupportKinds::Wall, &Support::teethTipInside);
}
double SupportSurface::teethTipWidthExtraWall() const
{
    return firstExtraValue(SupportKinds::Wall, &Support::teethTipWidth);
}
double SupportSurface::teethBaseWidthExtraWall() const
{
    return firstExtraValue(SupportKinds::Wall, &Support::teethBaseWidth);
}
double SupportSurface::teethHeightExtraWall() const { return firstExtraValue(SupportKinds::Wall, &Support::teethHeight); }
double SupportSurface::teethIntervalExtraWall() const
{
    return firstExtraValue(SupportKinds::Wall, &Support::teethInterval);
}

// The column setters mirror the extra wall setters with the other kind. On a surface with both
// kinds of extras, each set changes its own kind and leaves the other alone.
int SupportSurface::setTeethTipInsideExtraColumn(double value)
{
    return setEveryExtra(SupportKinds::Column, &Support::setTeethTipInside, value);
}
int SupportSurface::setTeethTipWidthExtraColumn(double value)
{
    return setEveryExtra(SupportKinds::Column, &Support::setTeethTipWidth, value);
}
int SupportSurface::setTeethBaseWidthExtraColumn(double value)
{
    return setEveryExtra(SupportKinds::Column, &Support::setTeethBaseWidth, value);
}
int SupportSurface::setTeethHeightExtraColumn(double value)
{
    return setEveryExtra(SupportKinds::Column, &Support::setTeethHeight, value);
}
int SupportSurface::setTeethIntervalExtraColumn(double value)
{
    return setEveryExtra(SupportKinds::Column, &Support::setTeethInterval, value);
}
// Reads the first extra column, passing over extra walls that stand before it in the list.
double SupportSurface::teethTipInsideExtraColumn() const
{
    return firstExtraValue(SupportKinds::Column, &Support::teethTipInside);
}
double SupportSurface::teethTipWidthExtraColumn() const
{
    return firstExtraValue(SupportKinds::Column, &Support::teethTipWidth);
}
double SupportSurface::teethBaseWidthExtraColumn() const
{
    return firstExtraValue(SupportKinds::Column, &Support::teethBaseWidth);
}
double SupportSurface::teethHeightExtraColumn() const
{
    return firstExtraValue(SupportKinds::Column, &Support::teethHeight);
}

// --- cross lines -------------------------------------------------------------------------------

namespace {

// The surface's Wall object takes a cross-line value alone; without one every extra
// wall does.
template <typename Apply>
void applyToWallOrExtraWalls(SupportLine *wall, const std::vector<std::unique_ptr<Support>> &extras, Apply apply)
{
    // The early return makes it one or the other. With the surface's own wall and three extra
    // walls apply runs once; without the own wall it runs three times.
    if (wall) {
        apply(*wall);
        return;
    }
    // Extras for which asWall() gives null are skipped, so a mixed list is fine. The border wall
    // is not in this list and gets no cross-line value from here.
    for (const auto &extra : extras)
        if (SupportLine *extraWall = SupportKinds::asWall(extra.get()))
            apply(*extraWall);
}

} // namespace

int SupportSurface::setMinCrossLineWidth(double value)
{
    // The test is on m_wall, not on the surface type: as long as the surface holds a Wall object,
    // that object takes the value even if another type is current, and the extra walls do not
    // change.
    applyToWallOrExtraWalls(SupportKinds::asWall(m_wall.get()), m_extraSupports,
                            [value](SupportLine &wall) { wall.setMinCrossLineWidth(value); });
    return 0;
}

int SupportSurface::setMaxCrossLineWidth(double value)
{
    applyToWallOrExtraWalls(SupportKinds::asWall(m_wall.get()), m_extraSupports,
                            [value](SupportLine &wall) { wall.setMaxCrossLineWidth(value); });
    return 0;
}

int SupportSurface::setCrossLineInterval(double value)
{
    applyToWallOrExtraWalls(SupportKinds::asWall(m_wall.get()), m_extraSupports,
                            [value](SupportLine &wall) { wall.setCrossLineInterval(value); });
    return 0;
}

namespace {

// Prefers the surface's own wall, as applyToWallOrExtraWalls() does, so the getters look where the
// setters wrote. Null means that neither exists.
const SupportLine *wallOrFirstExtraWall(Support *wall, Support *firstExtraWall)
{
    const SupportLine *own = SupportKinds::asWall(wall);
    return own ? own : SupportKinds::asWall(firstExtraWall);
}

} // namespace

double SupportSurface::minCrossLineWidth() const
{
    // The first extra wall is looked up before it is known to be needed. That costs a short walk
    // of the list and has no other effect.
    const SupportLine *wall = wallOrFirstExtraWall(m_wall.get(), firstExtraOfKind(SupportKinds::Wall));
    // Here a missing wall reads as 0.0, while the teeth and lattice getters of the extra walls
    // give 0.1 in that case.
    return wall ? wall->minCrossLineWidth() : 0.0;
}

double SupportSurface::maxCrossLineWidth() const
{
    const SupportLine *wall = wallOrFirstExtraWall(m_wall.get(), firstExtraOfKind(SupportKinds::Wall));
    return wall ? wall->maxCrossLineWidth() : 0.0;
}

double SupportSurface::crossLineInterval() const
{
    const SupportLine *wall = wallOrFirstExtraWall(m_wall.get(), firstExtraOfKind(SupportKinds::Wall));
    return wall ? wall->crossLineInterval() : 0.0;
}

// --- column --------------------------------------------------------------------------------------

namespace {

// Callers write ::rebuild so that lookup starts at namespace scope and no class member of the same
// name can hide this function.
void rebuild(Support &support)
{
    // Clearing has to come first, because after build() it would throw away the new geometry.
    support.clearGeometry();
    support.build();
}

} // namespace

template <typename Apply>
int SupportSurface::setColumnValue(Apply apply, bool deferred, bool keepEditedExtras)
{
    // The Column object takes the value whatever the type: it is kept for a switch back.
    if (SupportPoint *column = SupportKinds::asColumn(m_column.get())) {
        // The value is stored before the rebuild, so build() sees it. With deferred set, only the
        // value changes and the geometry stays as it was until something else rebuilds it, which
        // lets a caller set several values and pay for one build.
        apply(*column);
        if (!deferred)
            ::rebuild(*column);
    }
    // Extra columns follow on every surface type, and they do so even when the surface has a
    // Column object. This differs from the cross-line values, where an own wall keeps the extras
    // out.
    for (const SupportPtr &extra : m_extraSupports)
        if (SupportPoint *column = SupportKinds::asColumn(extra.get())) {
            // Every extra column takes the value, edited ones too: keepEditedExtras holds back
            // only the rebuild.
            apply(*column);
            // With deferred false and keepEditedExtras true, an edited column stores the new value
            // but keeps its geometry, while an unedited one is rebuilt. With deferred true neither
            // is rebuilt.
            if (!deferred && !(keepEditedExtras && column->isEdited()))
                ::rebuild(*column);
        }
    return 0;
}

// The return type is deduced from the body, so this definition has to stay above the getters that
// call it. All three returns must yield the same type, which is why the last one is spelled
// through decltype.
template <typename Read>
auto SupportSurface::columnValue(Read read, bool wheneverPresent) const
{
    const SupportPoint *column = SupportKinds::asColumn(m_column.get());
    // The Column object is kept while another type is current, so by default its presence is not
    // enough. On a Wall surface with a Column object and an extra column, wheneverPresent false
    // reads the extra and true reads the Column object.
    if (column && (wheneverPresent || m_supportType == TypeColumn))
        return read(*column);
    if (const SupportPoint *extra = SupportKinds::asColumn(firstExtraOfKind(SupportKinds::Column)))
        return read(*extra);
    // Gives the zero of the reader's type: 0 for a count, 0.0 for a radius, false for a flag.
    // column may be null here, but the operand of decltype is never evaluated, so nothing is
    // dereferenced.
    return decltype(read(*column))();
}

// The column setters hand setColumnValue() a small function that stores one value, and pass
// deferred on. The choice of columns and the rebuild are the same for all of them.
int SupportSurface::setPointBranchCount(int value, bool deferred)
{
    return setColumnValue([value](SupportPoint &c) { c.setBranchCount(value); }, deferred);
}

int SupportSurface::setMaxPointBranchLength(double value, bool deferred)
{
    return setColumnValue([value](SupportPoint &c) { c.setMaxBranchLength(value); }, deferred);
}

int SupportSurface::setCreatePointBoundary(bool value, bool deferred)
{
    return setColumnValue([value](SupportPoint &c) { c.setCreateBoundary(value); }, deferred);
}

int SupportSurface::setPointSupportType(int value, bool deferred)
{
    // The last argument is keepEditedExtras: a new point type is stored in the edited extra
    // columns too, but their geometry is not rebuilt from it.
    return setColumnValue([value](SupportPoint &c) { c.setPointType(value); }, deferred, true);
}

int SupportSurface::setPointTeethRadius(double value, bool deferred)
{
    return setColumnValue([value](SupportPoint &c) { c.setTeethRadius(value); }, deferred);
}

int SupportSurface::setPointTopRadius(double value, bool deferred)
{
    return setColumnValue([value](SupportPoint &c) { c.setTopRadius(value); }, deferred);
}

int SupportSurface::setPointBottomRadius(double value, bool deferred)
{
    return setColumnValue([value](SupportPoint &c) { c.setBottomRadius(value); }, deferred);
}

int SupportSurface::setColumnInsideObject(double value, bool deferred)
{
    return setColumnValue([value](SupportPoint &c) { c.setInsideObject(value); }, deferred);
}

int SupportSurface::setColumnTeethHeight(double value, bool deferred)
{
    return setColumnValue([value](SupportPoint &c) { c.setColumnTeethHeight(value); }, deferred);
}

// A count of 0 can also mean that no column was found to read.
int SupportSurface::pointBranchCount() const
{
    return columnValue([](const SupportPoint &c) { return c.branchCount(); });
}

double SupportSurface::maxPointBranchLength() const
{
    return columnValue([](const SupportPoint &c) { return c.maxBranchLength(); });
}

bool SupportSurface::createPointBoundary() const
{
    return columnValue([](const SupportPoint &c) { return c.createBoundary(); });
}

// Without a column to read this gives 0, which a caller cannot tell from a point type of 0.
int SupportSurface::pointSupportType() const
{
    return columnValue([](const SupportPoint &c) { return c.pointType(); });
}

double SupportSurface::pointTeethRadius() const
{
    return columnValue([](const SupportPoint &c) { return c.teethRadius(); });
}

double SupportSurface::pointTopRadius() const
{
    return columnValue([](const SupportPoint &c) { return c.topRadius(); });
}

double SupportSurface::pointBottomRadius() const
{
    // Passing true reads the Column object on every surface type as long as it exists, so an extra
    // column is asked only when there is none.
    return columnValue([](const SupportPoint &c) { return c.bottomRadius(); }, true);
}

double SupportSurface::columnInsideObject() const
{
    return columnValue([](const SupportPoint &c) { return c.insideObject(); });
}

double SupportSurface::columnTeethHeight() const
{
    return columnValue([](const SupportPoint &c) { return c.columnTeethHeight(); });
}

// --- shoring ---------------------------------------------------------------------------------------

int SupportSurface::setMaxGussetLength(double value)
{
    // The five shoring setters go to the surface's own shoring object on any surface type. Without
    // that object the value is lost, and no rebuild is started from here.
    if (SupportGusset *shoring = SupportKinds::asShoring(m_shoring.get()))
        shoring->setMaxLength(value);
    return 0;
}

int SupportSurface::setMinGussetLength(double value)
{
    if (SupportGusset *shoring = SupportKinds::asShoring(m_shoring.get()))
        shoring->setMinLength(value);
    return 0;
}

int SupportSurface::setGussetNotch(double value)
{
    if (SupportGusset *shoring = SupportKinds::asShoring(m_shoring.get()))
        shoring->setNotch(value);
    return 0;
}

int SupportSurface::setGussetInterval(double value)
{
    if (SupportGusset *shoring = SupportKinds::asShoring(m_shoring.get()))
        shoring->setInterval(value);
    return 0;
}

int SupportSurface::setGussetAngle(double value)
{
    if (SupportGusset *shoring = SupportKinds::asShoring(m_shoring.get()))
        shoring->setAngle(value);
    return 0;
}

// The shoring getters read the same object the setters write, with no search through the extras
// and no owner defaults. A result of 0.0 may mean there is no shoring object.
double SupportSurface::maxGussetLength() const
{
    const SupportGusset *shoring = SupportKinds::asShoring(m_shoring.get());
    return shoring ? shoring->maxLength() : 0.0;
}

double SupportSurface::minGussetLength() const
{
    const SupportGusset *shoring = SupportKinds::asShoring(m_shoring.get());
    return shoring ? shoring->minLength() : 0.0;
}

double SupportSurface::gussetNotch() const
{
    const SupportGusset *shoring = SupportKinds::asShoring(m_shoring.get());
    return shoring ? shoring->notch() : 0.0;
}

double SupportSurface::gussetInterval() const
{
    const SupportGusset *shoring = SupportKinds::asShoring(m_shoring.get());
    return shoring ? shoring->interval() : 0.0;
}

double SupportSurface::gussetAngle() const
{
    const SupportGusset *shoring = SupportKinds::asShoring(m_shoring.get());
    return shoring ? shoring->angle() : 0.0;
}

// --- tree -------------------------------------------------------------------------------------------

int SupportSurface::setTreeInsideObject(double value)
{
    // A tree value needs an existing tree. One set earlier is not remembered by the surface, so
    // the tree has to be created before its parameters are set.
    if (m_tree)
        m_tree->setInsideObject(value);
    return 0;
}

int SupportSurface::setTreeTeethTipRadius(double value)
{
    if (m_tree)
        m_tree->setTeethTipRadius(value);
    return 0;
}

int SupportSurface::setTreeTeethBaseRadius(double value)
{
    if (m_tree)
        m_tree->setTeethBaseRadius(value);
    return 0;
}

int SupportSurface::setTreeBranchBaseRadius(double value)
{
    if (m_tree)
        m_tree->setBranchBaseRadius(value);
    return 0;
}

int SupportSurface::setTreeColumnTipRadius(double value)
{
    if (m_tree)
        m_tree->setColumnTipRadius(value);
    return 0;
}

int SupportSurface::setTreeColumnBaseRadius(double value)
{
    // This also changes what volumeThickness() reports, since that method reads the column base
    // radius while a tree exists.
    if (m_tree)
        m_tree->setColumnBaseRadius(value);
    return 0;
}

// The tree getters give 0.0 without a tree, so a caller that must know whether there is one cannot
// rely on these numbers. treeBasePoint() does show it, by returning null.
double SupportSurface::treeInsideObject() const { return m_tree ? m_tree->insideObject() : 0.0; }
double SupportSurface::treeTeethTipRadius() const { return m_tree ? m_tree->teethTipRadius() : 0.0; }
double SupportSurface::treeTeethBaseRadius() const { return m_tree ? m_tree->teethBaseRadius() : 0.0; }
double SupportSurface::treeBranchBaseRadius() const { return m_tree ? m_tree->branchBaseRadius() : 0.0; }
double SupportSurface::treeColumnTipRadius() const { return m_tree ? m_tree->columnTipRadius() : 0.0; }
double SupportSurface::treeColumnBaseRadius() const { return m_tree ? m_tree->columnBaseRadius() : 0.0; }

const Point3d *SupportSurface::treeBasePoint() const
{
    // The address is that of the object basePoint() refers to, not of a copy made here. Do not
    // keep the pointer after the tree is replaced or destroyed, and test it for null before use.
    return m_tree ? &m_tree->basePoint() : nullptr;
}
