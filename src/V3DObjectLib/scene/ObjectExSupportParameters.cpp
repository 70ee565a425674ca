/*
 * Puts an object's support parameters and surface queries within reach of callers that never touch
 * the support set itself. A call looks the set up anew through supportSet, hands the index or kind
 * on, and returns the answer or stores the value, so no state is kept here between calls. Lengths
 * pass through two helpers that take a pointer to the set's member function and convert on the way
 * out or in; angles, switches and counts are never converted. An object without a set is an
 * ordinary case: getters give a fixed fallback and setters do nothing. The automatic type choice
 * and the base follow the same pattern, but their values go in as given.
 */
#include "ObjectEx.h"

#include "LengthUnits.h"
#include "SlaSupport.h"
#include "SupportSetIndex.h"

// The plain forwarders in front of the support set: no log line, the display-unit
// conversion where the caller asks for it.

namespace {

using SupportLengthGetter = double (SlaSupport::*)(int) const;
using SupportLengthSetter = int (SlaSupport::*)(int, double);

// The set's value at the index, shown in the display unit with the power; `missing`
// without a set.
double supportLengthShown(const SlaSupport *set, SupportLengthGetter get, int index, bool inDisplayUnit,
                          int power = 1, double missing = 0.0)
{
    // Only the set's own value is converted. The fallback goes out as it is, so a caller asking
    // for display units still gets exactly the number in `missing`. The conversion comes after the
    // read because the set answers in its stored unit.
    return set ? toDisplayUnit((set->*get)(index), inDisplayUnit, power) : missing;
}

// The write direction of supportLengthShown. The power is fixed at 1, so this suits lengths but
// not an area. The int that the set's setter returns is dropped, which means a caller cannot learn
// from here whether the set took the value; reading it back through the matching getter is the way
// to find out.
void setSupportLengthShown(SlaSupport *set, SupportLengthSetter put, int index, double value, bool inDisplayUnit)
{
    // Without a set the value is lost silently, and nothing is kept for a set created later.
    if (set)
        (set->*put)(index, fromDisplayUnit(value, inDisplayUnit, 1));
}

// The value the extra supports' getters answer without a support set.
constexpr double ExtraWithoutSupportSet = 0.1;

} // namespace

// --- lengths and areas ---------------------------------------------------------------------

double ObjectEx::xyOffset(int index, bool inDisplayUnit) const
{
    // Power and fallback stay at their defaults, 1 and 0.0, as in the other plain length getters
    // below. A result of 0.0 is therefore ambiguous: it can be a stored zero or an object without
    // a support set.
    return supportLengthShown(supportSet(), &SlaSupport::xYOffset, index, inDisplayUnit);
}
// The index is passed on untouched, negative values included. Index -1 is the default record that
// applySupportParameters writes, so a check that turned negative indices away here would cut
// callers off from the defaults.
double ObjectEx::volumeThickness(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::volumeThickness, index, inDisplayUnit);
}
double ObjectEx::noSupportOffset(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::noSupportOffset, index, inDisplayUnit);
}
double ObjectEx::baseOffset(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::baseOffset, index, inDisplayUnit);
}
double ObjectEx::surfaceExtent(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::surfaceExtent, index, inDisplayUnit);
}
double ObjectEx::verticalWallOffset(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::verticalWallOffset, index, inDisplayUnit);
}
double ObjectEx::minimumLowestLine(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::minimumLowestLine, index, inDisplayUnit);
}
// This and the next four getters take an index, while the kindTeeth getters further down take a
// kind in the same int position. The compiler cannot tell the two apart: a 2 passed here asks for
// index 2, and a 2 passed there asks for the wall kind.
double ObjectEx::teethTipInside(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethTipInside, index, inDisplayUnit);
}
double ObjectEx::teethTipWidth(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethTipWidth, index, inDisplayUnit);
}
double ObjectEx::teethBaseWidth(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethBaseWidth, index, inDisplayUnit);
}
double ObjectEx::teethHeight(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethHeight, index, inDisplayUnit);
}
double ObjectEx::teethInterval(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethInterval, index, inDisplayUnit);
}
double ObjectEx::baseDiamondWidth(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::baseDiamondWidth, index, inDisplayUnit);
}
double ObjectEx::diamondHeight(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::diamondHeight, index, inDisplayUnit);
}
double ObjectEx::linkWidth(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::linkWidth, index, inDisplayUnit);
}
double ObjectEx::beamWidth(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::beamWidth, index, inDisplayUnit);
}
// The pointer given to the helper comes from supportSetKnowingIndex, not straight from supportSet.
// When that check yields null, the helper takes its no-set path and answers 0.0, so the set's
// getter is never called with that index. The check itself also receives a null when the object
// has no set.
double ObjectEx::minCrossLineWidth(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSetKnowingIndex(supportSet(), index), &SlaSupport::minCrossLineWidth, index,
                              inDisplayUnit);
}
double ObjectEx::maxCrossLineWidth(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSetKnowingIndex(supportSet(), index), &SlaSupport::maxCrossLineWidth, index,
                              inDisplayUnit);
}
// The last of the three getters with the index check. Keep it in step with the two width getters,
// since the three values describe the same cross lines.
double ObjectEx::crossLineInterval(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSetKnowingIndex(supportSet(), index), &SlaSupport::crossLineInterval, index,
                              inDisplayUnit);
}
double ObjectEx::maxPointBranchLength(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::maxPointBranchLength, index, inDisplayUnit);
}
double ObjectEx::minSurfaceHeightPointBorder(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::minSurfaceHeightPointBorder, index, inDisplayUnit);
}
double ObjectEx::pointTopRadius(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::pointTopRadius, index, inDisplayUnit);
}
double ObjectEx::pointTeethRadius(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::pointTeethRadius, index, inDisplayUnit);
}
double ObjectEx::pointBottomRadius(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::pointBottomRadius, index, inDisplayUnit);
}
double ObjectEx::columnInsideObject(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::columnInsideObject, index, inDisplayUnit);
}
double ObjectEx::columnTeethHeight(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::columnTeethHeight, index, inDisplayUnit);
}
double ObjectEx::maxGussetLength(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::maxGussetLength, index, inDisplayUnit);
}
double ObjectEx::minGussetLength(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::minGussetLength, index, inDisplayUnit);
}
double ObjectEx::gussetNotch(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::gussetNotch, index, inDisplayUnit);
}
double ObjectEx::gussetInterval(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::gussetInterval, index, inDisplayUnit);
}
// Converted as a plain length, power 1, unlike surfaceValue1 below. The digit in the name is no
// hint of the power.
double ObjectEx::surfaceValue2(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::surfaceValue2, index, inDisplayUnit);
}
double ObjectEx::surfaceValue1(int index, bool inDisplayUnit) const
{
    // Power 2 makes this an area conversion. If one display unit were 10 mm, a stored 400 square
    // millimetres would have to show as 4; with power 1 it would come out as 40.
    return supportLengthShown(supportSet(), &SlaSupport::surfaceValue1, index, inDisplayUnit, 2);
}

// --- angles, switches, counts and the surfaces ------------------------------------------

double ObjectEx::selectionAngle(int index) const
{
    // Angles take no display-unit flag because they are degrees whichever length unit is shown. As
    // with the lengths, 0.0 can be a real angle or the lack of a set.
    const SlaSupport *set = supportSet();
    return set ? set->selectionAngle(index) : 0.0;
}
double ObjectEx::slopeAngle(int index) const
{
    const SlaSupport *set = supportSet();
    return set ? set->slopeAngle(index) : 0.0;
}
double ObjectEx::gussetAngle(int index) const
{
    const SlaSupport *set = supportSet();
    return set ? set->gussetAngle(index) : 0.0;
}
bool ObjectEx::drawLowestLine(int index) const
{
    const SlaSupport *set = supportSet();
    // The && stops before the call when there is no set, so false means either that the switch is
    // off or that there is nothing to ask. The other yes-or-no getters work the same way.
    return set && set->drawLowestLine(index);
}
bool ObjectEx::createScaffoldBorder(int index) const
{
    const SlaSupport *set = supportSet();
    return set && set->createScaffoldBorder(index);
}
bool ObjectEx::createWallBorder(int index) const
{
    const SlaSupport *set = supportSet();
    return set && set->createWallBorder(index);
}
bool ObjectEx::createPointBoundary(int index) const
{
    const SlaSupport *set = supportSet();
    return set && set->createPointBoundary(index);
}
int ObjectEx::pointBranchCount(int index) const
{
    const SlaSupport *set = supportSet();
    return set ? set->pointBranchCount(index) : 0;
}
int ObjectEx::pointSupportType(int index) const
{
    const SlaSupport *set = supportSet();
    return set ? set->pointSupportType(index) : 0;
}
int ObjectEx::surfaceSupportType(int index) const
{
    const SlaSupport *set = supportSet();
    return set ? set->surfaceSupportType(index) : 0;
}
int ObjectEx::surfaceItemCount(int index) const
{
    const SlaSupport *set = supportSet();
    return set ? set->surfaceItemCount(index) : 0;
}
// Surfaces are numbered from 0: generateSlaSupport selects surface 0 as soon as the count is above
// zero. Without a set the count is 0, so a loop over the surfaces simply does not run.
int ObjectEx::surfaceCount() const
{
    const SlaSupport *set = supportSet();
    return set ? set->surfaceCount() : 0;
}
// Without a set the answer is 0 and neither corner is written. A caller must give both points a
// value beforehand or look at the result before using them.
int ObjectEx::surfaceBounds(int index, Point3d &lower, Point3d &upper) const
{
    const SlaSupport *set = supportSet();
    return set ? set->surfaceBounds(index, lower, upper) : 0;
}
bool ObjectEx::surfaceHasSupport(int index) const
{
    const SlaSupport *set = supportSet();
    return set && set->surfaceHasSupport(index);
}
bool ObjectEx::surfaceStateTest2(int index) const
{
    const SlaSupport *set = supportSet();
    return set && set->surfaceStateTest2(index);
}

// --- the extra supports -----------------------------------------------------------------------

double ObjectEx::baseDiamondWidthExtra(int index, bool inDisplayUnit) const
{
    // The power has to be written out here only because the fallback is the parameter after it.
    // Without a set the answer is 0.1 whether or not display units are asked for, so here, unlike
    // in the getters above, a missing set does not read as zero.
    return supportLengthShown(supportSet(), &SlaSupport::baseDiamondWidthExtra, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
double ObjectEx::diamondHeightExtra(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::diamondHeightExtra, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
double ObjectEx::linkWidthExtra(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::linkWidthExtra, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
double ObjectEx::beamWidthExtra(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::beamWidthExtra, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
// The extra supports keep separate teeth values for walls and for columns, hence two groups of
// getters. The wall group has five values; the column group has four, with no interval among them.
double ObjectEx::teethTipInsideExtraWall(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethTipInsideExtraWall, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
double ObjectEx::teethTipWidthExtraWall(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethTipWidthExtraWall, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
double ObjectEx::teethBaseWidthExtraWall(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethBaseWidthExtraWall, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
double ObjectEx::teethHeightExtraWall(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethHeightExtraWall, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
double ObjectEx::teethIntervalExtraWall(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethIntervalExtraWall, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
double ObjectEx::teethTipInsideExtraColumn(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethTipInsideExtraColumn, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
double ObjectEx::teethTipWidthExtraColumn(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethTipWidthExtraColumn, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
double ObjectEx::teethBaseWidthExtraColumn(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethBaseWidthExtraColumn, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
double ObjectEx::teethHeightExtraColumn(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::teethHeightExtraColumn, index, inDisplayUnit, 1,
                              ExtraWithoutSupportSet);
}
// The second argument is unnamed and ignored, since an angle has no display unit; true and false
// give the same answer. The fallback is the extra supports' 0.1, not the 0.0 that slopeAngle
// gives.
double ObjectEx::slopeAngleExtra(int index, bool) const
{
    const SlaSupport *set = supportSet();
    return set ? set->slopeAngleExtra(index) : ExtraWithoutSupportSet;
}

// --- the tree column ----------------------------------------------------------------------------

double ObjectEx::treeInsideObject(int index, bool inDisplayUnit) const
{
    // applySupportParameters writes the tree values straight to the set at index -1, in
    // millimetres and without the setters below. After it has run, a read at -1 with the flag off
    // gives the set's value in that same unit.
    return supportLengthShown(supportSet(), &SlaSupport::treeInsideObject, index, inDisplayUnit);
}
double ObjectEx::treeTeethTipRadius(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::treeTeethTipRadius, index, inDisplayUnit);
}
double ObjectEx::treeTeethBaseRadius(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::treeTeethBaseRadius, index, inDisplayUnit);
}
double ObjectEx::treeBranchBaseRadius(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::treeBranchBaseRadius, index, inDisplayUnit);
}
double ObjectEx::treeColumnTipRadius(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::treeColumnTipRadius, index, inDisplayUnit);
}
double ObjectEx::treeColumnBaseRadius(int index, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::treeColumnBaseRadius, index, inDisplayUnit);
}
// The flag describes the unit of the incoming value. Use the same flag for writing and reading
// back, or the number returns scaled by the unit factor. The member pointer names the set's
// setter, not this method of the same name.
void ObjectEx::setTreeInsideObject(int index, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setTreeInsideObject, index, value, inDisplayUnit);
}
void ObjectEx::setTreeTeethTipRadius(int index, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setTreeTeethTipRadius, index, value, inDisplayUnit);
}
void ObjectEx::setTreeTeethBaseRadius(int index, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setTreeTeethBaseRadius, index, value, inDisplayUnit);
}
void ObjectEx::setTreeBranchBaseRadius(int index, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setTreeBranchBaseRadius, index, value, inDisplayUnit);
}
void ObjectEx::setTreeColumnTipRadius(int index, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setTreeColumnTipRadius, index, value, inDisplayUnit);
}
void ObjectEx::setTreeColumnBaseRadius(int index, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setTreeColumnBaseRadius, index, value, inDisplayUnit);
}

// --- per-kind defaults (the kind goes where the index goes elsewhere) ------------------------

double ObjectEx::kindTeethTipInside(int kind, bool inDisplayUnit) const
{
    // The kinds are 1 scaffold, 2 wall, 3 column and 4 shoring, as applySupportParameters uses
    // them. The number is not checked here before it goes to the set.
    return supportLengthShown(supportSet(), &SlaSupport::kindTeethTipInside, kind, inDisplayUnit);
}
double ObjectEx::kindTeethTipWidth(int kind, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::kindTeethTipWidth, kind, inDisplayUnit);
}
double ObjectEx::kindTeethBaseWidth(int kind, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::kindTeethBaseWidth, kind, inDisplayUnit);
}
double ObjectEx::kindTeethHeight(int kind, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::kindTeethHeight, kind, inDisplayUnit);
}
double ObjectEx::kindTeethInterval(int kind, bool inDisplayUnit) const
{
    return supportLengthShown(supportSet(), &SlaSupport::kindTeethInterval, kind, inDisplayUnit);
}
// applySupportParameters writes the same per-kind value for kinds 1 to 4, so a value put in here
// lasts only until that method next runs. The same holds for the tip width, base width and height
// below.
void ObjectEx::setKindTeethTipInside(int kind, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setKindTeethTipInside, kind, value, inDisplayUnit);
}
void ObjectEx::setKindTeethTipWidth(int kind, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setKindTeethTipWidth, kind, value, inDisplayUnit);
}
void ObjectEx::setKindTeethBaseWidth(int kind, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setKindTeethBaseWidth, kind, value, inDisplayUnit);
}
void ObjectEx::setKindTeethHeight(int kind, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setKindTeethHeight, kind, value, inDisplayUnit);
}
// Unlike the other teeth values, applySupportParameters writes the interval for kinds 2 and 4
// only; it does not pass one for scaffold or column.
void ObjectEx::setKindTeethInterval(int kind, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setKindTeethInterval, kind, value, inDisplayUnit);
}
// The diamond defaults concern kinds 1 and 2, the only ones applySupportParameters fills. This
// width is fed there from the record's interval fields, scaffoldInterval and wallShapeInterval.
void ObjectEx::setDefaultBaseDiamondWidth(int kind, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setDefaultBaseDiamondWidth, kind, value, inDisplayUnit);
}
void ObjectEx::setDefaultDiamondHeight(int kind, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setDefaultDiamondHeight, kind, value, inDisplayUnit);
}
void ObjectEx::setDefaultLinkWidth(int kind, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setDefaultLinkWidth, kind, value, inDisplayUnit);
}
// The record calls this value a beam height: scaffoldBeamHeight and wallBeamHeight both end up in
// the set's beam width.
void ObjectEx::setDefaultBeamWidth(int kind, double value, bool inDisplayUnit)
{
    setSupportLengthShown(supportSet(), &SlaSupport::setDefaultBeamWidth, kind, value, inDisplayUnit);
}
void ObjectEx::setDefaultSlopeAngle(int kind, double value)
{
    // The length helper is borrowed for its null check and call only. The false must stay, because
    // true would scale the degrees as if they were a length.
    setSupportLengthShown(supportSet(), &SlaSupport::setDefaultSlopeAngle, kind, value, false);
}

// --- the automatic type choice ---------------------------------------------------------------

void ObjectEx::setConfigTypeFlags(bool scaffold, bool wall, bool column, bool shoring)
{
    // The four switches are replaced together, so a caller changing one must pass the current
    // state of the other three. All are bool, and a swapped pair compiles without complaint: keep
    // the order scaffold, wall, column, shoring.
    if (SlaSupport *set = supportSet())
        set->setAutoTypeKinds(scaffold, wall, column, shoring);
}
// The number in the name selects the threshold: 1 is the largest area, 2 the smallest scale
// factor, 3 the largest average width and 4 the largest distance to a wall. None is converted, so
// lengths come in millimetres and this area in square millimetres, as applyTypeChoice also passes
// them.
void ObjectEx::setConfigTypeValue1(double value)
{
    if (SlaSupport *set = supportSet())
        set->setMaxArea(value);
}
void ObjectEx::setConfigTypeValue2(double value)
{
    if (SlaSupport *set = supportSet())
        set->setMinScaleFactor(value);
}
void ObjectEx::setConfigTypeValue3(double value)
{
    if (SlaSupport *set = supportSet())
        set->setMaxAverageWidth(value);
}
void ObjectEx::setConfigTypeValue4(double value)
{
    if (SlaSupport *set = supportSet())
        set->setMaxDistanceToWall(value);
}
// The set keeps the numbered name for this one too. applyTypeChoice fills it from the record's
// shoringMinSurfaceHeight, so it is a height in millimetres.
void ObjectEx::setConfigTypeValue5(double value)
{
    if (SlaSupport *set = supportSet())
        set->setConfigTypeValue5(value);
}

// --- the base and the export ------------------------------------------------------------------

bool ObjectEx::hasBaseSupport() const
{
    // Tells that a base is wanted, not that one exists. With alignSurfaces on, generateSlaSupport
    // skips the base plate, and this still answers true.
    const SlaSupport *set = supportSet();
    return set && set->addBase;
}

void ObjectEx::collectVolumeSupport(std::vector<SupportFacet *> &out) const
{
    // The list is not cleared here, and without a set it keeps whatever the caller had in it.
    if (const SlaSupport *set = supportSet())
        set->collectVolumeSupport(out);
}

// Delivers the base facets by one of two routes, depending on whether generation has already dealt
// with the plate. It is not const, unlike collectVolumeSupport, because one route builds.
void ObjectEx::buildBaseSupport(std::vector<SupportFacet *> &out)
{
    SlaSupport *set = supportSet();
    // With no set or no base wanted, the list is left exactly as it came in.
    if (!set || !set->addBase)
        return;
    // This is the counterpart of the condition in generateSlaSupport, which calls buildBasePlate
    // only when alignSurfaces is off. With it on, no plate was made during generation, so the base
    // is built now; with it off, the export is asked for instead. Both places test the same flag
    // and have to change together.
    if (set->alignSurfaces)
        set->buildBaseSupport(out);
    else
        set->exportBaseSupport(out);
}
