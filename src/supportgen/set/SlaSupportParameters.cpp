/*
 * Stores and reads the support parameters, which live in two places: one default record shared by
 * the set, and the surfaces' own values. Accessors that take a surface index let the parameter's
 * index rule pick the record, the surface or both, while those that take a kind, and the plain
 * defaults, touch the record alone. Values from printer definitions come in by text key, are
 * converted to the field's type and may land in several fields. A change to the record alone
 * reaches existing surfaces when a generation or a type change pushes it. The setters return 0
 * whether or not the value was stored; only applyDefinitionValue reports how many fields took it.
 */
#include "SlaSupport.h"

#include "SupportSurface.h"

#include <cmath>
#include <limits>

using SupportGen::DiamondValue;
using SupportGen::IndexTarget;
using SupportGen::Parameter;
using SupportGen::TeethValue;
using SupportGen::ValueType;

// Every parameter operation goes through writeParameter and readParameter, which follow
// the index rule of the parameter's family; the default record refuses values that are
// not finite.

namespace {

// The field takes the value as its type stores it; false when an int field cannot
// hold it.
bool convertForField(ValueType type, double &value)
{
    switch (type) {
    case ValueType::Bool:
        // Any non-zero number counts as true and is stored as exactly 1, so 0.3 and -2 both become
        // 1.
        value = value != 0 ? 1 : 0;
        return true;
    case ValueType::Int:
        // Truncation goes toward zero and comes before the range test: 3.9 becomes 3, -3.9 becomes
        // -3, and a value less than one above the largest int still fits. Testing the range as a
        // double keeps a number too large for an int from ever being cast.
        value = std::trunc(value);
        return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    case ValueType::Double:
        return true;
    }
    // Reached only for a type outside the three cases; the value then counts as not convertible
    // and is not written.
    return false;
}

} // namespace

// --- the rule-driven paths -----------------------------------------------------------

int SlaSupport::writeParameter(Parameter p, int index, double value)
{
    // Setter and getter have separate rules, so the same index can write to one place and read
    // from another. The parameter must have index rules, since the result is dereferenced
    // directly. The number of surfaces goes in so that the rule can judge whether the index
    // addresses one.
    const IndexTarget target = resolveIndex(indexRules(p)->setter, index, m_surfaces.size());
    // The test sits before both writes, so a NaN or an infinity reaches neither the record nor a
    // surface. The caller still gets 0, as for a stored value.
    if (!std::isfinite(value))
        return 0;
    // With the target Both, one call changes the default and the addressed surface; the other
    // surfaces keep their values.
    if (target == IndexTarget::Default || target == IndexTarget::Both)
        m_parameters.setValue(p, value);
    // The index is used as a subscript only when the rule has resolved to a surface. Converting it
    // earlier would turn -1 into a huge unsigned number.
    if (target == IndexTarget::Surface || target == IndexTarget::Both)
        writeSurface(*m_surfaces[std::size_t(index)], p, value);
    return 0;
}

double SlaSupport::readParameter(Parameter p, int index) const
{
    // The getter's rule is kept in a variable because the fallback below depends on it as well as
    // the target.
    const SupportGen::IndexRule rule = indexRules(p)->getter;
    switch (resolveIndex(rule, index, m_surfaces.size())) {
    case IndexTarget::Default:
        return m_parameters.value(p);
    case IndexTarget::Surface:
        return readSurface(*m_surfaces[std::size_t(index)], p);
    case IndexTarget::SurfaceElseDefault: {
        // A 0 on the surface is taken as not set. With a default of 0.4, an own value of 0.2 reads
        // as 0.2 and an own value of 0 reads as 0.4, so under this rule a surface's deliberate 0
        // cannot be told from an unset value.
        const double own = readSurface(*m_surfaces[std::size_t(index)], p);
        return own != 0 ? own : m_parameters.value(p);
    }
    default:
        // An index that resolves to neither place gives a value chosen by the rule, not an error,
        // so callers cannot detect a bad index from the result alone.
        return fallbackValue(rule);
    }
}

// The surface hands each value on to its outline and support objects (its own
// parameter table).
void SlaSupport::writeSurface(SupportSurface &surface, Parameter p, double value)
{
    surface.setParameter(p, value);
}

// Gives the surface's own value as it is; the fallback to the default for 0 belongs to
// readParameter, not here.
double SlaSupport::readSurface(const SupportSurface &surface, Parameter p) const
{
    return surface.parameter(p);
}

// --- printer definitions -------------------------------------------------------------

bool SlaSupport::writeField(Parameter p, double value)
{
    // Three parameters are plain members of the set and not entries of the record. Reading them
    // through the record would miss what is written here, so a new member of this sort needs its
    // own case.
    switch (p) {
    case Parameter::AddBase:
        addBase = value != 0;
        return true;
    case Parameter::AlignSurfaces:
        alignSurfaces = value != 0;
        return true;
    case Parameter::BaseThickness:
        baseThickness = value;
        return true;
    default:
        // The record's answer is passed on, so a value it refuses is not counted as written by
        // applyDefinitionValue.
        return m_parameters.setValue(p, value);
    }
}

int SlaSupport::applyDefinitionValue(const std::string &key, double value)
{
    // Refused before any field is touched, so the members written directly by writeField are
    // covered too, not just the record.
    if (!std::isfinite(value))
        return 0;
    int written = 0;
    for (Parameter p : SupportGen::parametersForKey(key)) {
        // Conversion changes its argument in place, so each field starts from a fresh copy. If a
        // key feeds an int and a double field, 2.7 is stored as 2 in the first and still as 2.7 in
        // the second.
        double stored = value;
        // A value that cannot be converted is skipped without stopping the loop, so the remaining
        // fields of the key can still take it. The count may therefore be smaller than the number
        // of fields.
        if (convertForField(parameterInfo(p).type, stored) && writeField(p, stored))
            ++written;
    }
    return written;
}

// --- default record only ---------------------------------------------------------------

int SlaSupport::setSurfaceFilter(double value) { return writeDefault(Parameter::SurfaceFilter, value); }
// One of the limits chooseType hands to the surfaces. Changing it has no effect on types already
// chosen until the next generation with at least one kind switched on.
double SlaSupport::surfaceFilter() const { return m_parameters.value(Parameter::SurfaceFilter); }
int SlaSupport::setMaxArea(double value) { return writeDefault(Parameter::MaxArea, value); }
double SlaSupport::maxArea() const { return m_parameters.value(Parameter::MaxArea); }
int SlaSupport::setMinScaleFactor(double value) { return writeDefault(Parameter::MinScaleFactor, value); }
int SlaSupport::setMaxAverageWidth(double value) { return writeDefault(Parameter::MaxAverageWidth, value); }
int SlaSupport::setMaxDistanceToWall(double value) { return writeDefault(Parameter::MaxDistanceToWall, value); }
int SlaSupport::setConfigTypeValue5(double value) { return writeDefault(Parameter::ConfigTypeValue5, value); }

// Replaces the four switches together; a bool is stored as 1 or 0. With all four false,
// assignSupportTypes returns at once and surfaces keep their types.
int SlaSupport::setAutoTypeKinds(bool scaffold, bool wall, bool column, bool shoring)
{
    m_parameters.setValue(Parameter::AutoScaffold, scaffold);
    m_parameters.setValue(Parameter::AutoWall, wall);
    m_parameters.setValue(Parameter::AutoColumn, column);
    m_parameters.setValue(Parameter::AutoShoring, shoring);
    return 0;
}

// Any negative index writes the default, while 0 and above are ignored, because this height exists
// only in the record. It is compared with the top of a surface when scaffoldBorderDue decides on a
// border.
int SlaSupport::setMinHeightScaffoldBorder(int index, double value)
{
    return index < 0 ? writeDefault(Parameter::MinHeightScaffoldBorder, value) : 0;
}

// Narrower than the setter: only -1 reads the default. A value written with -2 is stored but must
// be read with -1, since -2 gives 0.0 here.
double SlaSupport::minHeightScaffoldBorder(int index) const
{
    return index == -1 ? m_parameters.value(Parameter::MinHeightScaffoldBorder) : 0.0;
}

// Follows the scaffold height in its index handling; wallBorderDue is where the value is used.
int SlaSupport::setMinHeightWallBorder(int index, double value)
{
    return index < 0 ? writeDefault(Parameter::MinHeightWallBorder, value) : 0;
}

double SlaSupport::minHeightWallBorder(int index) const
{
    return index == -1 ? m_parameters.value(Parameter::MinHeightWallBorder) : 0.0;
}

// Only -1 writes here, in contrast to the two border heights above, where any negative index does.
int SlaSupport::setMinSurfaceHeightPointBorder(int index, double value)
{
    return index == -1 ? writeDefault(Parameter::MinSurfaceHeightPointBorder, value) : 0;
}

// A result of 0.0 can mean a stored 0 as well as an index other than -1.
double SlaSupport::minSurfaceHeightPointBorder(int index) const
{
    return index == -1 ? m_parameters.value(Parameter::MinSurfaceHeightPointBorder) : 0.0;
}

// --- per-kind teeth and diamond sets -------------------------------------------------

int SlaSupport::writeDefault(std::optional<Parameter> field, double value)
{
    // An empty field means that the kind has no such value; the write is then dropped silently.
    // Unlike writeParameter, this path has no finiteness test of its own and leaves that to the
    // record.
    if (field)
        m_parameters.setValue(*field, value);
    return 0;
}

// The 0.0 for a missing field is what pushTeeth and pushDiamonds then hand to the surface, so they
// need no test for kinds that lack a value.
double SlaSupport::readDefault(std::optional<Parameter> field) const { return field ? m_parameters.value(*field) : 0.0; }

// The kind is a support type as the surface reports it, not a surface index. Passing an index by
// mistake would compile and change the defaults of whichever kind has that number, if any.
int SlaSupport::setKindTeethTipInside(int kind, double value)
{
    return writeDefault(teethParameter(kind, TeethValue::TipInside), value);
}
int SlaSupport::setKindTeethTipWidth(int kind, double value)
{
    return writeDefault(teethParameter(kind, TeethValue::TipWidth), value);
}
int SlaSupport::setKindTeethBaseWidth(int kind, double value)
{
    return writeDefault(teethParameter(kind, TeethValue::BaseWidth), value);
}
int SlaSupport::setKindTeethHeight(int kind, double value)
{
    return writeDefault(teethParameter(kind, TeethValue::Height), value);
}
int SlaSupport::setKindTeethInterval(int kind, double value)
{
    return writeDefault(teethParameter(kind, TeethValue::Interval), value);
}
// These five getters supply pushTeeth, which calls them with the type of the surface being filled.
// They see the record only, so a surface's own teeth do not show up here.
double SlaSupport::kindTeethTipInside(int kind) const { return readDefault(teethParameter(kind, TeethValue::TipInside)); }
double SlaSupport::kindTeethTipWidth(int kind) const { return readDefault(teethParameter(kind, TeethValue::TipWidth)); }
double SlaSupport::kindTeethBaseWidth(int kind) const { return readDefault(teethParameter(kind, TeethValue::BaseWidth)); }
double SlaSupport::kindTeethHeight(int kind) const { return readDefault(teethParameter(kind, TeethValue::Height)); }
double SlaSupport::kindTeethInterval(int kind) const { return readDefault(teethParameter(kind, TeethValue::Interval)); }

// The diamond values work like the teeth, with diamondParameter finding the field from kind and
// value. A write changes later pushes, not surfaces that already have their diamonds.
int SlaSupport::setDefaultBaseDiamondWidth(int kind, double value)
{
    return writeDefault(diamondParameter(kind, DiamondValue::BaseDiamondWidth), value);
}
int SlaSupport::setDefaultDiamondHeight(int kind, double value)
{
    return writeDefault(diamondParameter(kind, DiamondValue::DiamondHeight), value);
}
int SlaSupport::setDefaultSlopeAngle(int kind, double value)
{
    return writeDefault(diamondParameter(kind, DiamondValue::SlopeAngle), value);
}
int SlaSupport::setDefaultLinkWidth(int kind, double value)
{
    return writeDefault(diamondParameter(kind, DiamondValue::LinkWidth), value);
}
int SlaSupport::setDefaultBeamWidth(int kind, double value)
{
    return writeDefault(diamondParameter(kind, DiamondValue::BeamWidth), value);
}
// Read by pushDiamonds for scaffold and wall surfaces, together with the four getters below.
double SlaSupport::defaultBaseDiamondWidth(int kind) const
{
    return readDefault(diamondParameter(kind, DiamondValue::BaseDiamondWidth));
}
double SlaSupport::defaultDiamondHeight(int kind) const
{
    return readDefault(diamondParameter(kind, DiamondValue::DiamondHeight));
}
double SlaSupport::defaultSlopeAngle(int kind) const { return readDefault(diamondParameter(kind, DiamondValue::SlopeAngle)); }
double SlaSupport::defaultLinkWidth(int kind) const { return readDefault(diamondParameter(kind, DiamondValue::LinkWidth)); }
double SlaSupport::defaultBeamWidth(int kind) const { return readDefault(diamondParameter(kind, DiamondValue::BeamWidth)); }

// --- surface-addressed parameters, by index rule ----------------------------------------

int SlaSupport::setXYOffset(int index, double value) { return writeParameter(Parameter::XYOffset, index, value); }
// Where the rule writes to a surface, the value lasts until the next generation:
// applyKindParameters pushes the record's thickness to the surfaces whatever their type.
int SlaSupport::setVolumeThickness(int index, double value) { return writeParameter(Parameter::VolumeThickness, index, value); }
// This offset, the wall offset below and the XY offset above are pushed again from the record at
// the start of a generation, provided some automatic kind is on. With none on, values set on a
// surface are left alone by that pass.
int SlaSupport::setNoSupportOffset(int index, double value) { return writeParameter(Parameter::NoSupportOffset, index, value); }
int SlaSupport::setVerticalWallOffset(int index, double value) { return writeParameter(Parameter::VerticalWallOffset, index, value); }
// The generation passes do not push this one, so they do not replace a surface's own base offset.
int SlaSupport::setBaseOffset(int index, double value) { return writeParameter(Parameter::BaseOffset, index, value); }
// The bool travels as 1.0 or 0.0 through the same path as the numbers, and the matching getter
// turns it back by testing against 0.
int SlaSupport::setDrawLowestLine(int index, bool value) { return writeParameter(Parameter::DrawLowestLine, index, value); }
// Pushed again from the record for the surfaces in a generation, like the thickness.
int SlaSupport::setMinimumLowestLine(int index, double value) { return writeParameter(Parameter::MinimumLowestLine, index, value); }
// In the record this is only half the condition: scaffoldBorderDue also asks for a top above the
// least height. A generation gives scaffold surfaces the combined result, which replaces a flag
// set here on a single surface.
int SlaSupport::setCreateScaffoldBorder(int index, bool value) { return writeParameter(Parameter::CreateScaffoldBorder, index, value); }
int SlaSupport::setCreateWallBorder(int index, bool value) { return writeParameter(Parameter::CreateWallBorder, index, value); }
int SlaSupport::setSelectionAngle(int index, double value) { return writeParameter(Parameter::SelectionAngle, index, value); }
// An int is held exactly by a double, so the count survives the trip, and the finiteness test
// cannot reject it.
int SlaSupport::setPointBranchCount(int index, int value) { return writeParameter(Parameter::PointBranchCount, index, value); }
int SlaSupport::setMaxPointBranchLength(int index, double value) { return writeParameter(Parameter::MaxPointBranchLength, index, value); }
int SlaSupport::setGussetNotch(int index, double value) { return writeParameter(Parameter::GussetNotch, index, value); }
int SlaSupport::setGussetInterval(int index, double value) { return writeParameter(Parameter::GussetInterval, index, value); }
int SlaSupport::setGussetAngle(int index, double value) { return writeParameter(Parameter::GussetAngle, index, value); }
// The tree values from here to the column base radius have no push in the generation passes or the
// type change, which have no case for tree surfaces.
int SlaSupport::setTreeInsideObject(int index, double value) { return writeParameter(Parameter::TreeInsideObject, index, value); }
int SlaSupport::setTreeTeethTipRadius(int index, double value) { return writeParameter(Parameter::TreeTeethTipRadius, index, value); }
int SlaSupport::setTreeTeethBaseRadius(int index, double value) { return writeParameter(Parameter::TreeTeethBaseRadius, index, value); }
int SlaSupport::setTreeBranchBaseRadius(int index, double value) { return writeParameter(Parameter::TreeBranchBaseRadius, index, value); }
int SlaSupport::setTreeColumnTipRadius(int index, double value) { return writeParameter(Parameter::TreeColumnTipRadius, index, value); }
int SlaSupport::setTreeColumnBaseRadius(int index, double value) { return writeParameter(Parameter::TreeColumnBaseRadius, index, value); }
// For columns the generation replaces a surface's own flag with the result of pointBoundaryDue, so
// switching it on for a low surface does not outlast the next generation.
int SlaSupport::setCreatePointBoundary(int index, bool value) { return writeParameter(Parameter::CreatePointBoundary, index, value); }
int SlaSupport::setMaxGussetLength(int index, double value) { return writeParameter(Parameter::MaxGussetLength, index, value); }
int SlaSupport::setMinGussetLength(int index, double value) { return writeParameter(Parameter::MinGussetLength, index, value); }
// The three cross-line values are pushed for walls only. Minimum and maximum are written
// separately, so changing both takes two calls.
int SlaSupport::setMinCrossLineWidth(int index, double value) { return writeParameter(Parameter::MinCrossLineWidth, index, value); }
int SlaSupport::setMaxCrossLineWidth(int index, double value) { return writeParameter(Parameter::MaxCrossLineWidth, index, value); }
int SlaSupport::setCrossLineInterval(int index, double value) { return writeParameter(Parameter::CrossLineInterval, index, value); }
// Here the index picks a surface or the default, whereas the setKindTeeth methods pick a kind. A
// generation hands the kind's teeth to scaffold, wall, column and shoring surfaces again through
// pushTeeth.
int SlaSupport::setTeethTipInside(int index, double value) { return writeParameter(Parameter::TeethTipInside, index, value); }
int SlaSupport::setTeethTipWidth(int index, double value) { return writeParameter(Parameter::TeethTipWidth, index, value); }
int SlaSupport::setTeethBaseWidth(int index, double value) { return writeParameter(Parameter::TeethBaseWidth, index, value); }
int SlaSupport::setTeethHeight(int index, double value) { return writeParameter(Parameter::TeethHeight, index, value); }
int SlaSupport::setTeethInterval(int index, double value) { return writeParameter(Parameter::TeethInterval, index, value); }
// Addressed by surface index, unlike setDefaultBaseDiamondWidth, which takes a kind; both
// arguments are ints, so the compiler will not catch a mix-up.
int SlaSupport::setBaseDiamondWidth(int index, double value) { return writeParameter(Parameter::BaseDiamondWidth, index, value); }
int SlaSupport::setDiamondHeight(int index, double value) { return writeParameter(Parameter::DiamondHeight, index, value); }
int SlaSupport::setSlopeAngle(int index, double value) { return writeParameter(Parameter::SlopeAngle, index, value); }
int SlaSupport::setLinkWidth(int index, double value) { return writeParameter(Parameter::LinkWidth, index, value); }
int SlaSupport::setBeamWidth(int index, double value) { return writeParameter(Parameter::BeamWidth, index, value); }
// The Extra parameters are entries of their own with their own index rules. Writing one leaves the
// parameter without the suffix as it was in the record.
int SlaSupport::setBaseDiamondWidthExtra(int index, double value) { return writeParameter(Parameter::BaseDiamondWidthExtra, index, value); }
int SlaSupport::setDiamondHeightExtra(int index, double value) { return writeParameter(Parameter::DiamondHeightExtra, index, value); }
int SlaSupport::setSlopeAngleExtra(int index, double value) { return writeParameter(Parameter::SlopeAngleExtra, index, value); }
int SlaSupport::setLinkWidthExtra(int index, double value) { return writeParameter(Parameter::LinkWidthExtra, index, value); }
int SlaSupport::setBeamWidthExtra(int index, double value) { return writeParameter(Parameter::BeamWidthExtra, index, value); }
// The wall and column extras are addressed by index too; the kind is part of the parameter's name,
// so it is not taken from the surface.
int SlaSupport::setTeethTipInsideExtraWall(int index, double value) { return writeParameter(Parameter::TeethTipInsideExtraWall, index, value); }
int SlaSupport::setTeethTipWidthExtraWall(int index, double value) { return writeParameter(Parameter::TeethTipWidthExtraWall, index, value); }
int SlaSupport::setTeethBaseWidthExtraWall(int index, double value) { return writeParameter(Parameter::TeethBaseWidthExtraWall, index, value); }
int SlaSupport::setTeethHeightExtraWall(int index, double value) { return writeParameter(Parameter::TeethHeightExtraWall, index, value); }
int SlaSupport::setTeethIntervalExtraWall(int index, double value) { return writeParameter(Parameter::TeethIntervalExtraWall, index, value); }
int SlaSupport::setTeethTipInsideExtraColumn(int index, double value) { return writeParameter(Parameter::TeethTipInsideExtraColumn, index, value); }
int SlaSupport::setTeethTipWidthExtraColumn(int index, double value) { return writeParameter(Parameter::TeethTipWidthExtraColumn, index, value); }
int SlaSupport::setTeethBaseWidthExtraColumn(int index, double value) { return writeParameter(Parameter::TeethBaseWidthExtraColumn, index, value); }
int SlaSupport::setTeethHeightExtraColumn(int index, double value) { return writeParameter(Parameter::TeethHeightExtraColumn, index, value); }
int SlaSupport::setTeethIntervalExtraColumn(int index, double value) { return writeParameter(Parameter::TeethIntervalExtraColumn, index, value); }
// The point radii, column teeth height and column inside value are pushed when a type change makes
// a new column object, but not by a generation. A surface's own values are therefore not
// overwritten by the generation passes.
int SlaSupport::setPointTeethRadius(int index, double value) { return writeParameter(Parameter::PointTeethRadius, index, value); }
int SlaSupport::setPointTopRadius(int index, double value) { return writeParameter(Parameter::PointTopRadius, index, value); }
int SlaSupport::setPointBottomRadius(int index, double value) { return writeParameter(Parameter::PointBottomRadius, index, value); }
int SlaSupport::setColumnTeethHeight(int index, double value) { return writeParameter(Parameter::ColumnTeethHeight, index, value); }
int SlaSupport::setColumnInsideObject(int index, double value) { return writeParameter(Parameter::ColumnInsideObject, index, value); }
int SlaSupport::setPointSupportType(int index, int value) { return writeParameter(Parameter::PointSupportType, index, value); }
double SlaSupport::selectionAngle(int index) const { return readParameter(Parameter::SelectionAngle, index); }
// The cast drops any fraction, which loses nothing for values written through the int setter.
int SlaSupport::pointSupportType(int index) const { return static_cast<int>(readParameter(Parameter::PointSupportType, index)); }
double SlaSupport::pointTeethRadius(int index) const { return readParameter(Parameter::PointTeethRadius, index); }
double SlaSupport::pointTopRadius(int index) const { return readParameter(Parameter::PointTopRadius, index); }
double SlaSupport::pointBottomRadius(int index) const { return readParameter(Parameter::PointBottomRadius, index); }
double SlaSupport::columnTeethHeight(int index) const { return readParameter(Parameter::ColumnTeethHeight, index); }
double SlaSupport::columnInsideObject(int index) const { return readParameter(Parameter::ColumnInsideObject, index); }
// The tree getters have no special handling of their own: whether a 0 on the surface or the
// default comes back is decided by each parameter's getter rule.
double SlaSupport::treeInsideObject(int index) const { return readParameter(Parameter::TreeInsideObject, index); }
double SlaSupport::treeTeethTipRadius(int index) const { return readParameter(Parameter::TreeTeethTipRadius, index); }
double SlaSupport::treeTeethBaseRadius(int index) const { return readParameter(Parameter::TreeTeethBaseRadius, index); }
double SlaSupport::treeBranchBaseRadius(int index) const { return readParameter(Parameter::TreeBranchBaseRadius, index); }
double SlaSupport::treeColumnTipRadius(int index) const { return readParameter(Parameter::TreeColumnTipRadius, index); }
double SlaSupport::treeColumnBaseRadius(int index) const { return readParameter(Parameter::TreeColumnBaseRadius, index); }
// If the getter rule is SurfaceElseDefault, a surface offset of 0 reads as the record's offset.
// Code that needs the applied value should not rely on 0 coming back.
double SlaSupport::xYOffset(int index) const { return readParameter(Parameter::XYOffset, index); }
double SlaSupport::noSupportOffset(int index) const { return readParameter(Parameter::NoSupportOffset, index); }
double SlaSupport::verticalWallOffset(int index) const { return readParameter(Parameter::VerticalWallOffset, index); }
double SlaSupport::baseOffset(int index) const { return readParameter(Parameter::BaseOffset, index); }
// The test against 0 also applies to the fallback for an index that resolves to nothing, so a
// non-zero fallback would read as true.
bool SlaSupport::drawLowestLine(int index) const { return readParameter(Parameter::DrawLowestLine, index) != 0; }
double SlaSupport::minimumLowestLine(int index) const { return readParameter(Parameter::MinimumLowestLine, index); }
bool SlaSupport::createScaffoldBorder(int index) const { return readParameter(Parameter::CreateScaffoldBorder, index) != 0; }
bool SlaSupport::createWallBorder(int index) const { return readParameter(Parameter::CreateWallBorder, index) != 0; }
double SlaSupport::maxGussetLength(int index) const { return readParameter(Parameter::MaxGussetLength, index); }
double SlaSupport::minGussetLength(int index) const { return readParameter(Parameter::MinGussetLength, index); }
double SlaSupport::gussetNotch(int index) const { return readParameter(Parameter::GussetNotch, index); }
double SlaSupport::gussetInterval(int index) const { return readParameter(Parameter::GussetInterval, index); }
double SlaSupport::gussetAngle(int index) const { return readParameter(Parameter::GussetAngle, index); }
double SlaSupport::teethTipInside(int index) const { return readParameter(Parameter::TeethTipInside, index); }
double SlaSupport::teethTipWidth(int index) const { return readParameter(Parameter::TeethTipWidth, index); }
double SlaSupport::teethBaseWidth(int index) const { return readParameter(Parameter::TeethBaseWidth, index); }
double SlaSupport::teethHeight(int index) const { return readParameter(Parameter::TeethHeight, index); }
double SlaSupport::teethInterval(int index) const { return readParameter(Parameter::TeethInterval, index); }
double SlaSupport::baseDiamondWidth(int index) const { return readParameter(Parameter::BaseDiamondWidth, index); }
double SlaSupport::diamondHeight(int index) const { return readParameter(Parameter::DiamondHeight, index); }
double SlaSupport::slopeAngle(int index) const { return readParameter(Parameter::SlopeAngle, index); }
double SlaSupport::linkWidth(int index) const { return readParameter(Parameter::LinkWidth, index); }
double SlaSupport::beamWidth(int index) const { return readParameter(Parameter::BeamWidth, index); }
// Reads the count as a double and casts it, in the same way as pushKindDefaults does for the
// surface.
int SlaSupport::pointBranchCount(int index) const { return static_cast<int>(readParameter(Parameter::PointBranchCount, index)); }
double SlaSupport::maxPointBranchLength(int index) const { return readParameter(Parameter::MaxPointBranchLength, index); }
bool SlaSupport::createPointBoundary(int index) const { return readParameter(Parameter::CreatePointBoundary, index) != 0; }
double SlaSupport::minCrossLineWidth(int index) const { return readParameter(Parameter::MinCrossLineWidth, index); }
double SlaSupport::maxCrossLineWidth(int index) const { return readParameter(Parameter::MaxCrossLineWidth, index); }
double SlaSupport::crossLineInterval(int index) const { return readParameter(Parameter::CrossLineInterval, index); }
double SlaSupport::volumeThickness(int index) const { return readParameter(Parameter::VolumeThickness, index); }
// Reading an Extra value does not fall back to the parameter without the suffix; the only
// fallbacks are those of its own rule.
double SlaSupport::baseDiamondWidthExtra(int index) const { return readParameter(Parameter::BaseDiamondWidthExtra, index); }
double SlaSupport::diamondHeightExtra(int index) const { return readParameter(Parameter::DiamondHeightExtra, index); }
double SlaSupport::slopeAngleExtra(int index) const { return readParameter(Parameter::SlopeAngleExtra, index); }
double SlaSupport::linkWidthExtra(int index) const { return readParameter(Parameter::LinkWidthExtra, index); }
double SlaSupport::beamWidthExtra(int index) const { return readParameter(Parameter::BeamWidthExtra, index); }
double SlaSupport::teethTipInsideExtraWall(int index) const { return readParameter(Parameter::TeethTipInsideExtraWall, index); }
double SlaSupport::teethTipWidthExtraWall(int index) const { return readParameter(Parameter::TeethTipWidthExtraWall, index); }
double SlaSupport::teethBaseWidthExtraWall(int index) const { return readParameter(Parameter::TeethBaseWidthExtraWall, index); }
double SlaSupport::teethHeightExtraWall(int index) const { return readParameter(Parameter::TeethHeightExtraWall, index); }
double SlaSupport::teethIntervalExtraWall(int index) const { return readParameter(Parameter::TeethIntervalExtraWall, index); }
// The column extras read by index as well, so a surface of another type can be asked for them; the
// rule and the surface's own table decide what comes back.
double SlaSupport::teethTipInsideExtraColumn(int index) const { return readParameter(Parameter::TeethTipInsideExtraColumn, index); }
double SlaSupport::teethTipWidthExtraColumn(int index) const { return readParameter(Parameter::TeethTipWidthExtraColumn, index); }
double SlaSupport::teethBaseWidthExtraColumn(int index) const { return readParameter(Parameter::TeethBaseWidthExtraColumn, index); }
double SlaSupport::teethHeightExtraColumn(int index) const { return readParameter(Parameter::TeethHeightExtraColumn, index); }
