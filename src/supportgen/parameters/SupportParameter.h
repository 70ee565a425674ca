#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace SupportGen {

// Every support parameter by one id: the fields of the default record, the three base
// fields, and the parameters that only surfaces keep. Lengths are millimetres, areas
// square millimetres, angles degrees.
enum class Parameter : int {
    SelectionAngle,
    SurfaceFilter,
    AutoScaffold,
    AutoWall,
    AutoColumn,
    AutoShoring,
    MaxArea,
    MinScaleFactor,
    MaxAverageWidth,
    MaxDistanceToWall,
    ConfigTypeValue5,
    XYOffset,
    VolumeThickness,
    NoSupportOffset,
    VerticalWallOffset,
    BaseOffset,
    DrawLowestLine,
    MinimumLowestLine,
    CreateScaffoldBorder,
    MinHeightScaffoldBorder,
    CreateWallBorder,
    MinHeightWallBorder,
    MinCrossLineWidth,
    MaxCrossLineWidth,
    CrossLineInterval,
    PointSupportType,
    PointBranchCount,
    MaxPointBranchLength,
    CreatePointBoundary,
    MinSurfaceHeightPointBorder,
    PointTeethRadius,
    PointTopRadius,
    PointBottomRadius,
    ColumnTeethHeight,
    ColumnInsideObject,
    MaxGussetLength,
    MinGussetLength,
    GussetNotch,
    GussetInterval,
    GussetAngle,
    TreeInsideObject,
    TreeTeethTipRadius,
    TreeTeethBaseRadius,
    TreeBranchBaseRadius,
    TreeColumnTipRadius,
    TreeColumnBaseRadius,
    ScaffoldSetTeethTipInside,
    ScaffoldSetTeethHeight,
    ScaffoldSetTeethTipWidth,
    ScaffoldSetTeethBaseWidth,
    ScaffoldSetTeethInterval,
    WallSetTeethTipInside,
    WallSetTeethHeight,
    WallSetTeethTipWidth,
    WallSetTeethBaseWidth,
    WallSetTeethInterval,
    ColumnSetTeethTipInside,
    ColumnSetTeethHeight,
    ColumnSetTeethTipWidth,
    ColumnSetTeethBaseWidth,
    ColumnSetTeethInterval,
    ShoringSetTeethTipInside,
    ShoringSetTeethHeight,
    ShoringSetTeethTipWidth,
    ShoringSetTeethBaseWidth,
    ShoringSetTeethInterval,
    ScaffoldSetBaseDiamondWidth,
    ScaffoldSetDiamondHeight,
    ScaffoldSetSlopeAngle,
    ScaffoldSetLinkWidth,
    ScaffoldSetBeamWidth,
    WallSetBaseDiamondWidth,
    WallSetDiamondHeight,
    WallSetSlopeAngle,
    WallSetLinkWidth,
    WallSetBeamWidth,
    // Base fields: the owning object writes them directly on the set.
    AddBase,
    AlignSurfaces,
    BaseThickness,
    // Kept only by surfaces, with no default record.
    TeethTipInside,
    TeethTipWidth,
    TeethBaseWidth,
    TeethHeight,
    TeethInterval,
    BaseDiamondWidth,
    DiamondHeight,
    SlopeAngle,
    LinkWidth,
    BeamWidth,
    BaseDiamondWidthExtra,
    DiamondHeightExtra,
    SlopeAngleExtra,
    LinkWidthExtra,
    BeamWidthExtra,
    TeethTipInsideExtraWall,
    TeethTipWidthExtraWall,
    TeethBaseWidthExtraWall,
    TeethHeightExtraWall,
    TeethIntervalExtraWall,
    TeethTipInsideExtraColumn,
    TeethTipWidthExtraColumn,
    TeethBaseWidthExtraColumn,
    TeethHeightExtraColumn,
    TeethIntervalExtraColumn,
};

// The default record holds the ids before AddBase.
constexpr std::size_t RecordParameterCount = std::size_t(Parameter::AddBase);
// Ids with a row in the parameter table (record and base fields).
constexpr std::size_t TableParameterCount = std::size_t(Parameter::BaseThickness) + 1;

enum class ValueType { Double, Bool, Int };

// One row of the parameter table: the name the support panels and the change log use
// (null where the field has none), the default, and the printer definition's key under
// Support in "machine.xml" (null where no key feeds the field).
struct ParameterInfo
{
    Parameter parameter;
    const char *name;
    ValueType type;
    double defaultValue;
    const char *key;
};

// The row of p; p must have one (below TableParameterCount).
const ParameterInfo &parameterInfo(Parameter p);
// Every field the key feeds, in table order; empty for an unknown key. One key may feed
// several fields (Parameters/Scaffold/MinLength feeds two).
std::vector<Parameter> parametersForKey(const std::string &key);

// The per-kind teeth sets, one for each surface type 1 Scaffold, 2 Wall, 3 Column,
// 4 Shoring, and the diamond sets of types 1 Scaffold and 2 Wall.
enum class TeethValue { TipInside, Height, TipWidth, BaseWidth, Interval };
enum class DiamondValue { BaseDiamondWidth, DiamondHeight, SlopeAngle, LinkWidth, BeamWidth };
// The field of that kind's set; none for another kind.
std::optional<Parameter> teethParameter(int kind, TeethValue value);
std::optional<Parameter> diamondParameter(int kind, DiamondValue value);

} // namespace SupportGen
