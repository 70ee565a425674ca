/*
 * Describes the support parameters in one constant table and answers three kinds of lookup over
 * it. A row ties a parameter id to its text, value type, default and the key path that feeds it,
 * with null where it has no text or no key. Lookup by id indexes the table directly, while lookup
 * by key scans it and may give several ids. The teeth and diamond lookups never read the table:
 * they compute an id from a support kind and a value number, which works because those ids form
 * equal, adjacent blocks. The assertions tie the row count and the block bounds to the enumeration
 * at compile time.
 */
#include "SupportParameter.h"

namespace SupportGen {

namespace {

// Rows in id order; keys exactly as the printer definitions write them (the Column's
// "CylinderTeethHeigtht" included). The Scaffold and Column sections have no
// TeethInterval key, so their teeth interval keeps its default unless a panel changes it.
const ParameterInfo Table[] = {
    {Parameter::SelectionAngle, "Selection Angle", ValueType::Double, 30.0, "Parameters/Common/MaxAngle"},
    {Parameter::SurfaceFilter, "Surface Filter", ValueType::Double, 1.0, "General/SurfaceFilter"},
    {Parameter::AutoScaffold, nullptr, ValueType::Bool, 1, "General/Scaffold"},
    {Parameter::AutoWall, nullptr, ValueType::Bool, 1, "General/Wall"},
    {Parameter::AutoColumn, nullptr, ValueType::Bool, 1, "General/Column"},
    {Parameter::AutoShoring, nullptr, ValueType::Bool, 1, "General/Shoring"},
    {Parameter::MaxArea, nullptr, ValueType::Double, 1.5, "ConfigTypes/MaxArea"},
    {Parameter::MinScaleFactor, nullptr, ValueType::Double, 50.0, "ConfigTypes/MinScaleFactor"},
    {Parameter::MaxAverageWidth, nullptr, ValueType::Double, 10.0, "ConfigTypes/MaxAverageWidth"},
    {Parameter::MaxDistanceToWall, nullptr, ValueType::Double, 5.0, "ConfigTypes/MaxDistanceToWall"},
    {Parameter::ConfigTypeValue5, nullptr, ValueType::Double, 25.0, nullptr},
    {Parameter::XYOffset, "XY Offset", ValueType::Double, 0.1, "Parameters/Common/OffsetXY"},
    {Parameter::VolumeThickness, "Volume Thickness", ValueType::Double, 0.5, "Parameters/Common/Thickness"},
    {Parameter::NoSupportOffset, "No Support Offset", ValueType::Double, 1.0, "Parameters/Common/OffsetNoSupport"},
    {Parameter::VerticalWallOffset, "Vertical Wall Offset", ValueType::Double, 0.5, "Parameters/Common/OffsetVerticalWall"},
    {Parameter::BaseOffset, "Base Offset", ValueType::Double, 0.0, nullptr},
    {Parameter::DrawLowestLine, "Draw Lowest Line", ValueType::Bool, 0, "Parameters/Scaffold/IsDrawLowestLine"},
    {Parameter::MinimumLowestLine, "Minimum Lowest Line", ValueType::Double, 1.0, "Parameters/Scaffold/MinLength"},
    {Parameter::CreateScaffoldBorder, "Create Scaffold Border", ValueType::Bool, 0, "Parameters/Scaffold/IsCreateContour"},
    {Parameter::MinHeightScaffoldBorder, "Min Height To Create Scaffold Border", ValueType::Double, 25.0, "Parameters/Scaffold/MinLength"},
    {Parameter::CreateWallBorder, "Create Wall Border", ValueType::Bool, 0, "Parameters/Wall/IsCreateContour"},
    {Parameter::MinHeightWallBorder, "Min Height To Create Wall Border", ValueType::Double, 25.0, "Parameters/Wall/MinSurfaceHeight"},
    {Parameter::MinCrossLineWidth, "Min Width Of Cross Line", ValueType::Double, 0.2, "Parameters/Wall/MinWidth"},
    {Parameter::MaxCrossLineWidth, "Max Width Of Cross Line", ValueType::Double, 10.0, "Parameters/Wall/MaxWidth"},
    {Parameter::CrossLineInterval, "Interval Cross Line", ValueType::Double, 15.0, "Parameters/Wall/CrossLineInterval"},
    {Parameter::PointSupportType, "Point Support Type", ValueType::Int, 0, nullptr},
    {Parameter::PointBranchCount, "Number of Point Branch", ValueType::Int, 3, "Parameters/Column/RibsNumber"},
    {Parameter::MaxPointBranchLength, "Max Length Of Point Branch", ValueType::Double, 1.0, nullptr},
    {Parameter::CreatePointBoundary, "Create Boundary of Point Support", ValueType::Bool, 0, "Parameters/Column/IsCreateContour"},
    {Parameter::MinSurfaceHeightPointBorder, "Min Surface Height To Create Point Border", ValueType::Double, 25.0, "Parameters/Column/MinSurfaceHeight"},
    {Parameter::PointTeethRadius, "Support Point Teeth Radius", ValueType::Double, 0.2, "Parameters/Column/CylinderTeethRadius"},
    {Parameter::PointTopRadius, "Support Point Top Radius", ValueType::Double, 0.25, "Parameters/Column/CylinderTopRadius"},
    {Parameter::PointBottomRadius, "Support Point Bottom Radius", ValueType::Double, 0.25, "Parameters/Column/CylinderBottomRadius"},
    {Parameter::ColumnTeethHeight, "Column teeth height", ValueType::Double, 0.7, "Parameters/Column/CylinderTeethHeigtht"},
    {Parameter::ColumnInsideObject, "Column Inside Object", ValueType::Double, 0.1, "Parameters/Column/CylinderInsideObject"},
    {Parameter::MaxGussetLength, "Max Length Gusset", ValueType::Double, 15.0, "Parameters/Shoring/MaxLength"},
    {Parameter::MinGussetLength, "Min Length Gusset", ValueType::Double, 0.0, "Parameters/Shoring/MinLength"},
    {Parameter::GussetNotch, "Gusset Notch", ValueType::Double, 2.5, "Parameters/Shoring/Notch"},
    {Parameter::GussetInterval, "Gusset Interval", ValueType::Double, 5.0, "Parameters/Shoring/Interval"},
    {Parameter::GussetAngle, "Gusset Angle", ValueType::Double, 45.0, "Parameters/Shoring/Angle"},
    {Parameter::TreeInsideObject, nullptr, ValueType::Double, 0.1, "Parameters/Tree/TeethTipInside"},
    {Parameter::TreeTeethTipRadius, nullptr, ValueType::Double, 0.25, "Parameters/Tree/TeethTipRadius"},
    {Parameter::TreeTeethBaseRadius, nullptr, ValueType::Double, 0.4, "Parameters/Tree/TeethBaseRadius"},
    {Parameter::TreeBranchBaseRadius, nullptr, ValueType::Double, 0.4, "Parameters/Tree/BaseBranchRadius"},
    {Parameter::TreeColumnTipRadius, nullptr, ValueType::Double, 0.5, "Parameters/Tree/TipRadius"},
    {Parameter::TreeColumnBaseRadius, nullptr, ValueType::Double, 0.6, "Parameters/Tree/BaseRadius"},
    {Parameter::ScaffoldSetTeethTipInside, "Teeth Tip Inside", ValueType::Double, 0.1, "Parameters/Scaffold/TeethInsideObject"},
    {Parameter::ScaffoldSetTeethHeight, "Teeth Height", ValueType::Double, 1.3, "Parameters/Scaffold/TeethHeight"},
    {Parameter::ScaffoldSetTeethTipWidth, "Teeth Tip Width", ValueType::Double, 0.3, "Parameters/Scaffold/TeethTopWidth"},
    {Parameter::ScaffoldSetTeethBaseWidth, "Set Teeth Base Width", ValueType::Double, 1.0, "Parameters/Scaffold/TeethBaseWidth"},
    {Parameter::ScaffoldSetTeethInterval, "Teeth Interval", ValueType::Double, 1.5, nullptr},
    {Parameter::WallSetTeethTipInside, "Teeth Tip Inside", ValueType::Double, 0.1, "Parameters/Wall/TeethInsideObject"},
    {Parameter::WallSetTeethHeight, "Teeth Height", ValueType::Double, 1.3, "Parameters/Wall/TeethHeight"},
    {Parameter::WallSetTeethTipWidth, "Teeth Tip Width", ValueType::Double, 0.3, "Parameters/Wall/TeethTopWidth"},
    {Parameter::WallSetTeethBaseWidth, "Set Teeth Base Width", ValueType::Double, 1.0, "Parameters/Wall/TeethBaseWidth"},
    {Parameter::WallSetTeethInterval, "Teeth Interval", ValueType::Double, 1.5, "Parameters/Wall/TeethInterval"},
    {Parameter::ColumnSetTeethTipInside, "Teeth Tip Inside", ValueType::Double, 0.1, "Parameters/Column/TeethInsideObject"},
    {Parameter::ColumnSetTeethHeight, "Teeth Height", ValueType::Double, 1.3, "Parameters/Column/TeethHeight"},
    {Parameter::ColumnSetTeethTipWidth, "Teeth Tip Width", ValueType::Double, 0.3, "Parameters/Column/TeethTopWidth"},
    {Parameter::ColumnSetTeethBaseWidth, "Set Teeth Base Width", ValueType::Double, 1.0, "Parameters/Column/TeethBaseWidth"},
    {Parameter::ColumnSetTeethInterval, "Teeth Interval", ValueType::Double, 1.5, nullptr},
    {Parameter::ShoringSetTeethTipInside, "Teeth Tip Inside", ValueType::Double, 0.1, "Parameters/Shoring/TeethInsideObject"},
    {Parameter::ShoringSetTeethHeight, "Teeth Height", ValueType::Double, 1.3, "Parameters/Shoring/TeethHeight"},
    {Parameter::ShoringSetTeethTipWidth, "Teeth Tip Width", ValueType::Double, 0.3, "Parameters/Shoring/TeethTopWidth"},
    {Parameter::ShoringSetTeethBaseWidth, "Set Teeth Base Width", ValueType::Double, 1.0, "Parameters/Shoring/TeethBaseWidth"},
    {Parameter::ShoringSetTeethInterval, "Teeth Interval", ValueType::Double, 1.5, "Parameters/Shoring/TeethInterval"},
    {Parameter::ScaffoldSetBaseDiamondWidth, "Base Diamond width", ValueType::Double, 6.0, "Parameters/Scaffold/Interval"},
    {Parameter::ScaffoldSetDiamondHeight, "Diamond Height", ValueType::Double, 3.5, "Parameters/Scaffold/Height"},
    {Parameter::ScaffoldSetSlopeAngle, "Slop Angle", ValueType::Double, 45.0, "Parameters/Scaffold/SlopAngle"},
    {Parameter::ScaffoldSetLinkWidth, "Link Width", ValueType::Double, 1.0, "Parameters/Scaffold/LinkWidth"},
    {Parameter::ScaffoldSetBeamWidth, "Beam Width", ValueType::Double, 1.5, "Parameters/Scaffold/BeamHeight"},
    {Parameter::WallSetBaseDiamondWidth, "Base Diamond width", ValueType::Double, 6.0, "Parameters/Wall/ShapeInterval"},
    {Parameter::WallSetDiamondHeight, "Diamond Height", ValueType::Double, 3.5, "Parameters/Wall/Height"},
    {Parameter::WallSetSlopeAngle, "Slop Angle", ValueType::Double, 45.0, "Parameters/Wall/SlopAngle"},
    {Parameter::WallSetLinkWidth, "Link Width", ValueType::Double, 1.0, "Parameters/Wall/LinkWidth"},
    {Parameter::WallSetBeamWidth, "Beam Width", ValueType::Double, 1.5, "Parameters/Wall/BeamHeight"},
    {Parameter::AddBase, nullptr, ValueType::Bool, 0, "General/IsAddBase"},
    {Parameter::AlignSurfaces, nullptr, ValueType::Bool, 0, "General/IsAlignSurfaces"},
    {Parameter::BaseThickness, nullptr, ValueType::Double, 0.1, "General/BaseThickness"},
};
// An id added without its row, or a row without its id, stops the build here. Only the number of
// rows is compared, not their order: two swapped rows still compile, and parameterInfo would then
// hand out the wrong default and key for both ids. Put a new row at the position its id has in the
// enumeration.
static_assert(sizeof(Table) / sizeof(Table[0]) == TableParameterCount, "one row per table id");

// Support kinds count from 1, and the blocks of teeth ids follow in the order Scaffold, Wall,
// Column, Shoring, so kind 3 selects the Column block.
constexpr int TeethKinds = 4;
// Just the first two kinds, Scaffold and Wall, have diamond ids; Column and Shoring have none.
constexpr int DiamondKinds = 2;
// Both families use blocks of five ids, so one stride serves both lookups. A sixth value in one
// family would need its own stride, as well as a new id for every kind in that family.
constexpr int SetSize = 5;
// The first and the last teeth id must lie 4 * 5 - 1 = 19 apart, which fails as soon as an id is
// inserted into or removed from the run. The order inside the run is not covered: it has to match
// the numbering of TeethValue in each of the four blocks, because teethParameter adds that number
// directly.
static_assert(int(Parameter::ShoringSetTeethInterval) == int(Parameter::ScaffoldSetTeethTipInside) + TeethKinds * SetSize - 1,
              "the teeth sets lie side by side in kind order");
// The same check for the diamond ids, whose first and last must lie 2 * 5 - 1 = 9 apart.
static_assert(int(Parameter::WallSetBeamWidth) == int(Parameter::ScaffoldSetBaseDiamondWidth) + DiamondKinds * SetSize - 1,
              "the diamond sets lie side by side in kind order");

} // namespace

// The id is the row index and is not range checked, so p must be one of the table's ids. The
// reference points into the constant table and stays valid as long as the program runs.
const ParameterInfo &parameterInfo(Parameter p) { return Table[std::size_t(p)]; }

// Finds the parameters that a definition key sets. The path must match a row's key exactly,
// including case and odd spellings. A key that no row carries gives an empty list rather than an
// error, so the caller decides what an unknown key means.
std::vector<Parameter> parametersForKey(const std::string &key)
{
    std::vector<Parameter> fed;
    // The scan goes on after a match because one key can feed several parameters:
    // "Parameters/Scaffold/MinLength" yields MinimumLowestLine and then MinHeightScaffoldBorder.
    // The null test has to come first, since comparing a std::string with a null pointer is
    // undefined.
    for (const ParameterInfo &row : Table)
        if (row.key && key == row.key)
            fed.push_back(row.parameter);
    return fed;
}

// Maps a support kind and one of its teeth values to the parameter id that holds it, so code that
// works on any kind needs no switch over the ids. The result is an id only; its default comes from
// parameterInfo.
std::optional<Parameter> teethParameter(int kind, TeethValue value)
{
    // Kinds outside 1 to 4 have no block, and computing on would give the id of an unrelated
    // parameter.
    if (kind < 1 || kind > TeethKinds)
        return std::nullopt;
    // Skips the blocks of the earlier kinds, then steps to the value within the block. Kind 3 with
    // value number 2 gives (3 - 1) * 5 + 2 = 12 ids past ScaffoldSetTeethTipInside, which is
    // ColumnSetTeethTipWidth. The value number must stay within 0 to 4 or the id falls into
    // another block.
    return Parameter(int(Parameter::ScaffoldSetTeethTipInside) + (kind - 1) * SetSize + int(value));
}

// The diamond counterpart of teethParameter, with the same kind numbers but fewer kinds: 3 and 4
// are valid there and give no id here, so callers must handle an empty result for them.
std::optional<Parameter> diamondParameter(int kind, DiamondValue value)
{
    if (kind < 1 || kind > DiamondKinds)
        return std::nullopt;
    // Kind 2 with value number 3 gives 1 * 5 + 3 = 8 ids past ScaffoldSetBaseDiamondWidth, which
    // is WallSetLinkWidth.
    return Parameter(int(Parameter::ScaffoldSetBaseDiamondWidth) + (kind - 1) * SetSize + int(value));
}

} // namespace SupportGen
