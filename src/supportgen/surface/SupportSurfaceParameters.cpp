// The set's way into the forwarding: one row per parameter a surface takes, naming the
// surface operation that stores it and the one that reads it back. The set resolves the
// index and judges the value first; a value the operation stores as an int or a bool is
// taken as the set's record takes it (truncated, or nonzero). A user's change of an
// offset is not applied yet: the outline compares it with its applied copy when the
// surface is rebuilt.

#include "SupportSurface.h"

#include "SupportParameter.h"

#include <algorithm>
#include <iterator>

using SupportGen::Parameter;

namespace {

// One table row. It is a plain aggregate, so the rows below fill it by position: the key, then the
// storing function, then the reading one. Changing the order of the fields means changing the
// order in every row. The surface comes in as an argument because the rows are shared by all
// surfaces and hold no state of their own.
struct SurfaceParameter
{
    // The key that rowOf searches for. It must appear in one row only: the search stops at the
    // first match, so a second row with the same key would never be used.
    Parameter parameter;
    // A plain function pointer, which a lambda converts to only while it captures nothing. The
    // value always arrives as a double and the lambda converts it for its setter: int(v) cuts 2.9
    // to 2 and -0.7 to 0, while v != 0 turns 0.5 into true. A NaN or a number beyond the range of
    // int has no defined result in int(v), so it has to be kept out before the call.
    void (*write)(SupportSurface &, double);
    // May be null, for a parameter that can be stored but not read back; callers must test it
    // before the call. Whole numbers come back widened to double and switches as exactly 1.0 or
    // 0.0, so a switch written as 5 does not read back as 5.
    double (*read)(const SupportSurface &);
};

// A column value is rebuilt at once: the user changed one surface.
constexpr bool Now = false;

// The order of the rows carries no meaning, since they are found by key, and the array takes its
// length from the list, so a new parameter needs just one more row here to work in both
// setParameter and parameter. Now and the literal false in other rows are the same value, but each
// setter gives that argument its own meaning: the column rows rebuild, while an offset waits for
// the next rebuild of the surface. Do not carry the flag from one row to another by analogy. The
// getter usually has the setter's name without "set"; BaseDiamondWidth is the exception and reads
// latticeBaseDiamondWidth.
const SurfaceParameter SurfaceParameters[] = {
    {Parameter::SelectionAngle, [](SupportSurface &s, double v) { s.setSelectionAngle(v, false); },
     [](const SupportSurface &s) { return s.selectionAngle(); }},
    {Parameter::XYOffset, [](SupportSurface &s, double v) { s.setXYOffset(v, false); },
     [](const SupportSurface &s) { return s.xyOffset(); }},
    {Parameter::VolumeThickness, [](SupportSurface &s, double v) { s.setVolumeThickness(v); },
     [](const SupportSurface &s) { return s.volumeThickness(); }},
    {Parameter::NoSupportOffset, [](SupportSurface &s, double v) { s.setNoSupportOffset(v, false); },
     [](const SupportSurface &s) { return s.noSupportOffset(); }},
    {Parameter::VerticalWallOffset, [](SupportSurface &s, double v) { s.setVerticalWallOffset(v, false); },
     [](const SupportSurface &s) { return s.verticalWallOffset(); }},
    {Parameter::BaseOffset, [](SupportSurface &s, double v) { s.setBaseOffset(v, false); },
     [](const SupportSurface &s) { return s.baseOffset(); }},
    // A user's change of a border switch acts at once.
    {Parameter::DrawLowestLine, [](SupportSurface &s, double v) { s.setDrawLowestLine(v != 0); },
     [](const SupportSurface &s) { return s.drawLowestLine() ? 1.0 : 0.0; }},
    {Parameter::CreateScaffoldBorder, [](SupportSurface &s, double v) { s.setCreateScaffoldBorder(v != 0, false); },
     [](const SupportSurface &s) { return s.createScaffoldBorder() ? 1.0 : 0.0; }},
    {Parameter::CreateWallBorder, [](SupportSurface &s, double v) { s.setCreateWallBorder(v != 0, false); },
     [](const SupportSurface &s) { return s.createWallBorder() ? 1.0 : 0.0; }},
    {Parameter::MinimumLowestLine, [](SupportSurface &s, double v) { s.setMinimumLowestLine(v); },
     [](const SupportSurface &s) { return s.minimumLowestLine(); }},
    {Parameter::MinCrossLineWidth, [](SupportSurface &s, double v) { s.setMinCrossLineWidth(v); },
     [](const SupportSurface &s) { return s.minCrossLineWidth(); }},
    {Parameter::MaxCrossLineWidth, [](SupportSurface &s, double v) { s.setMaxCrossLineWidth(v); },
     [](const SupportSurface &s) { return s.maxCrossLineWidth(); }},
    {Parameter::CrossLineInterval, [](SupportSurface &s, double v) { s.setCrossLineInterval(v); },
     [](const SupportSurface &s) { return s.crossLineInterval(); }},
    {Parameter::PointSupportType, [](SupportSurface &s, double v) { s.setPointSupportType(int(v), Now); },
     [](const SupportSurface &s) { return double(s.pointSupportType()); }},
    {Parameter::PointBranchCount, [](SupportSurface &s, double v) { s.setPointBranchCount(int(v), Now); },
     [](const SupportSurface &s) { return double(s.pointBranchCount()); }},
    {Parameter::MaxPointBranchLength, [](SupportSurface &s, double v) { s.setMaxPointBranchLength(v, Now); },
     [](const SupportSurface &s) { return s.maxPointBranchLength(); }},
    {Parameter::CreatePointBoundary, [](SupportSurface &s, double v) { s.setCreatePointBoundary(v != 0, Now); },
     [](const SupportSurface &s) { return s.createPointBoundary() ? 1.0 : 0.0; }},
    {Parameter::PointTeethRadius, [](SupportSurface &s, double v) { s.setPointTeethRadius(v, Now); },
     [](const SupportSurface &s) { return s.pointTeethRadius(); }},
    {Parameter::PointTopRadius, [](SupportSurface &s, double v) { s.setPointTopRadius(v, Now); },
     [](const SupportSurface &s) { return s.pointTopRadius(); }},
    {Parameter::PointBottomRadius, [](SupportSurface &s, double v) { s.setPointBottomRadius(v, Now); },
     [](const SupportSurface &s) { return s.pointBottomRadius(); }},
    {Parameter::ColumnTeethHeight, [](SupportSurface &s, double v) { s.setColumnTeethHeight(v, Now); },
     [](const SupportSurface &s) { return s.columnTeethHeight(); }},
    {Parameter::ColumnInsideObject, [](SupportSurface &s, double v) { s.setColumnInsideObject(v, Now); },
     [](const SupportSurface &s) { return s.columnInsideObject(); }},
    {Parameter::MaxGussetLength, [](SupportSurface &s, double v) { s.setMaxGussetLength(v); },
     [](const SupportSurface &s) { return s.maxGussetLength(); }},
    {Parameter::MinGussetLength, [](SupportSurface &s, double v) { s.setMinGussetLength(v); },
     [](const SupportSurface &s) { return s.minGussetLength(); }},
    {Parameter::GussetNotch, [](SupportSurface &s, double v) { s.setGussetNotch(v); },
     [](const SupportSurface &s) { return s.gussetNotch(); }},
    {Parameter::GussetInterval, [](SupportSurface &s, double v) { s.setGussetInterval(v); },
     [](const SupportSurface &s) { return s.gussetInterval(); }},
    {Parameter::GussetAngle, [](SupportSurface &s, double v) { s.setGussetAngle(v); },
     [](const SupportSurface &s) { return s.gussetAngle(); }},
    {Parameter::TreeInsideObject, [](SupportSurface &s, double v) { s.setTreeInsideObject(v); },
     [](const SupportSurface &s) { return s.treeInsideObject(); }},
    {Parameter::TreeTeethTipRadius, [](SupportSurface &s, double v) { s.setTreeTeethTipRadius(v); },
     [](const SupportSurface &s) { return s.treeTeethTipRadius(); }},
    {Parameter::TreeTeethBaseRadius, [](SupportSurface &s, double v) { s.setTreeTeethBaseRadius(v); },
     [](const SupportSurface &s) { return s.treeTeethBaseRadius(); }},
    {Parameter::TreeBranchBaseRadius, [](SupportSurface &s, double v) { s.setTreeBranchBaseRadius(v); },
     [](const SupportSurface &s) { return s.treeBranchBaseRadius(); }},
    {Parameter::TreeColumnTipRadius, [](SupportSurface &s, double v) { s.setTreeColumnTipRadius(v); },
     [](const SupportSurface &s) { return s.treeColumnTipRadius(); }},
    {Parameter::TreeColumnBaseRadius, [](SupportSurface &s, double v) { s.setTreeColumnBaseRadius(v); },
     [](const SupportSurface &s) { return s.treeColumnBaseRadius(); }},
    {Parameter::TeethTipInside, [](SupportSurface &s, double v) { s.setTeethTipInside(v); },
     [](const SupportSurface &s) { return s.teethTipInside(); }},
    {Parameter::TeethTipWidth, [](SupportSurface &s, double v) { s.setTeethTipWidth(v); },
     [](const SupportSurface &s) { return s.teethTipWidth(); }},
    {Parameter::TeethBaseWidth, [](SupportSurface &s, double v) { s.setTeethBaseWidth(v); },
     [](const SupportSurface &s) { return s.teethBaseWidth(); }},
    {Parameter::TeethHeight, [](SupportSurface &s, double v) { s.setTeethHeight(v); },
     [](const SupportSurface &s) { return s.teethHeight(); }},
    {Parameter::TeethInterval, [](SupportSurface &s, double v) { s.setTeethInterval(v); },
     [](const SupportSurface &s) { return s.teethInterval(); }},
    {Parameter::BaseDiamondWidth, [](SupportSurface &s, double v) { s.setBaseDiamondWidth(v); },
     [](const SupportSurface &s) { return s.latticeBaseDiamondWidth(); }},
    {Parameter::DiamondHeight, [](SupportSurface &s, double v) { s.setDiamondHeight(v); },
     [](const SupportSurface &s) { return s.diamondHeight(); }},
    {Parameter::SlopeAngle, [](SupportSurface &s, double v) { s.setSlopeAngle(v); },
     [](const SupportSurface &s) { return s.slopeAngle(); }},
    {Parameter::LinkWidth, [](SupportSurface &s, double v) { s.setLinkWidth(v); },
     [](const SupportSurface &s) { return s.linkWidth(); }},
    {Parameter::BeamWidth, [](SupportSurface &s, double v) { s.setBeamWidth(v); },
     [](const SupportSurface &s) { return s.beamWidth(); }},
    {Parameter::BaseDiamondWidthExtra, [](SupportSurface &s, double v) { s.setBaseDiamondWidthExtra(v); },
     [](const SupportSurface &s) { return s.baseDiamondWidthExtra(); }},
    {Parameter::DiamondHeightExtra, [](SupportSurface &s, double v) { s.setDiamondHeightExtra(v); },
     [](const SupportSurface &s) { return s.diamondHeightExtra(); }},
    {Parameter::SlopeAngleExtra, [](SupportSurface &s, double v) { s.setSlopeAngleExtra(v); },
     [](const SupportSurface &s) { return s.slopeAngleExtra(); }},
    {Parameter::LinkWidthExtra, [](SupportSurface &s, double v) { s.setLinkWidthExtra(v); },
     [](const SupportSurface &s) { return s.linkWidthExtra(); }},
    {Parameter::BeamWidthExtra, [](SupportSurface &s, double v) { s.setBeamWidthExtra(v); },
     [](const SupportSurface &s) { return s.beamWidthExtra(); }},
    {Parameter::TeethTipInsideExtraWall, [](SupportSurface &s, double v) { s.setTeethTipInsideExtraWall(v); },
     [](const SupportSurface &s) { return s.teethTipInsideExtraWall(); }},
    {Parameter::TeethTipWidthExtraWall, [](SupportSurface &s, double v) { s.setTeethTipWidthExtraWall(v); },
     [](const SupportSurface &s) { return s.teethTipWidthExtraWall(); }},
    {Parameter::TeethBaseWidthExtraWall, [](SupportSurface &s, double v) { s.setTeethBaseWidthExtraWall(v); },
     [](const SupportSurface &s) { return s.teethBaseWidthExtraWall(); }},
    {Parameter::TeethHeightExtraWall, [](SupportSurface &s, double v) { s.setTeethHeightExtraWall(v); },
     [](const SupportSurface &s) { return s.teethHeightExtraWall(); }},
    {Parameter::TeethIntervalExtraWall, [](SupportSurface &s, double v) { s.setTeethIntervalExtraWall(v); },
     [](const SupportSurface &s) { return s.teethIntervalExtraWall(); }},
    {Parameter::TeethTipInsideExtraColumn, [](SupportSurface &s, double v) { s.setTeethTipInsideExtraColumn(v); },
     [](const SupportSurface &s) { return s.teethTipInsideExtraColumn(); }},
    {Parameter::TeethTipWidthExtraColumn, [](SupportSurface &s, double v) { s.setTeethTipWidthExtraColumn(v); },
     [](const SupportSurface &s) { return s.teethTipWidthExtraColumn(); }},
    {Parameter::TeethBaseWidthExtraColumn, [](SupportSurface &s, double v) { s.setTeethBaseWidthExtraColumn(v); },
     [](const SupportSurface &s) { return s.teethBaseWidthExtraColumn(); }},
    {Parameter::TeethHeightExtraColumn, [](SupportSurface &s, double v) { s.setTeethHeightExtraColumn(v); },
     [](const SupportSurface &s) { return s.teethHeightExtraColumn(); }},
    // The panels read no interval of the extra columns.
    {Parameter::TeethIntervalExtraColumn, [](SupportSurface &s, double v) { s.setTeethIntervalExtraColumn(v); },
     nullptr},
};

// Finds the row of a parameter by a linear search, or gives null when the surface takes no such
// parameter. Both setParameter and parameter look up through it, so they cannot disagree about
// which parameters exist. The pointer leads into the constant table, which lives as long as the
// program: callers may keep it and must not free it.
const SurfaceParameter *rowOf(Parameter p)
{
    // The iterators of a built-in array are plain pointers, so the result can be returned below as
    // the row's address without any conversion.
    const auto row = std::find_if(std::begin(SurfaceParameters), std::end(SurfaceParameters),
                                  [p](const SurfaceParameter &r) { return r.parameter == p; });
    // A failed search ends one past the last row, an address that must not be read. Turning it
    // into null gives the callers a simple test.
    return row == std::end(SurfaceParameters) ? nullptr : row;
}

} // namespace

// Stores a value through the parameter's row and reports whether there was a row to store it
// through. The result says nothing about the value itself: true means the setter was called, not
// that the value was in range or differed from the old one. For example, DrawLowestLine with 2
// calls setDrawLowestLine(true) and answers true, while a parameter without a row answers false
// and leaves the surface untouched.
bool SupportSurface::setParameter(Parameter p, double value)
{
    const SurfaceParameter *row = rowOf(p);
    // The row has to be tested before its function, because rowOf may give null. Every row has a
    // write function at present, so in practice false means that the parameter has no row; the
    // second test allows for a row that can only be read.
    if (!row || !row->write)
        return false;
    // The setter runs to its end inside this call, so whatever it does beyond storing the value,
    // such as rebuilding a column, has happened before the caller gets its answer. Since write
    // returns void, nothing a setter might answer is passed on.
    row->write(*this, value);
    return true;
}

// Reads a parameter back as a double, whatever type the surface keeps it in. The answer 0 is
// ambiguous: it stands for a stored zero, for a switch that is off, for a parameter without a row
// and for one without a read function. TeethIntervalExtraColumn is of the last kind: setParameter
// accepts 3 for it and answers true, yet this gives 0 afterwards. A caller that must tell these
// cases apart cannot do so from the value alone.
double SupportSurface::parameter(Parameter p) const
{
    const SurfaceParameter *row = rowOf(p);
    // The && binds tighter than the ?:, so both the row and its read function are tested before
    // the call, and a null in either place leads to 0.0.
    return row && row->read ? row->read(*this) : 0.0;
}
