#include "ObjectEx.h"

#include "LengthUnits.h"
#include "SlaSupport.h"
#include "SupportParameterSet.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A printer definition's support parameters go into the support set in one fixed order
// before each generation. The record keeps millimetres and degrees, so nothing is
// converted but the base thickness, which it keeps in the display unit. What a logged
// setter takes leaves its line (index -1, the default record); the per-kind defaults, the
// type choice's switches and thresholds and the base go to the set directly, unlogged.
// The record comes from a user's package: a value that is not finite is refused by the set
// (a logged setter still writes its line), and nothing here throws.

namespace {

// The branch count a record's rib number asks for: whole ribs, the value truncated after
// clamping to the int range; none for a value that is not finite.
bool ribCountOf(float ribs, int &count)
{
    if (!std::isfinite(ribs))
        return false;
    const double clamped = std::clamp<double>(ribs, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    count = static_cast<int>(clamped);
    return true;
}

// Rows 2 to 7: the automatic type choice.
void applyTypeChoice(SlaSupport &set, const SupportParameterSet &record)
{
    set.setAutoTypeKinds(record.autoScaffold, record.autoWall, record.autoColumn, record.autoShoring);
    set.setMaxArea(record.maxArea);
    set.setMinScaleFactor(record.minScaleFactor);
    set.setMaxAverageWidth(record.maxAverageWidth);
    set.setMaxDistanceToWall(record.maxDistanceToWall);
    set.setConfigTypeValue5(record.shoringMinSurfaceHeight);
}

// The teeth of one kind: height, tip width, base width and tip depth.
void applyKindTeeth(SlaSupport &set, int kind, float height, float tipWidth, float baseWidth, float tipInside)
{
    set.setKindTeethHeight(kind, height);
    set.setKindTeethTipWidth(kind, tipWidth);
    set.setKindTeethBaseWidth(kind, baseWidth);
    set.setKindTeethTipInside(kind, tipInside);
}

// The diamond shape of one kind (Scaffold or Wall).
void applyKindDiamonds(SlaSupport &set, int kind, float height, float linkWidth, float slopeAngle, float baseWidth,
                       float beamWidth)
{
    set.setDefaultDiamondHeight(kind, height);
    set.setDefaultLinkWidth(kind, linkWidth);
    set.setDefaultSlopeAngle(kind, slopeAngle);
    set.setDefaultBaseDiamondWidth(kind, baseWidth);
    set.setDefaultBeamWidth(kind, beamWidth);
}

constexpr int ScaffoldKind = 1;
constexpr int WallKind = 2;
constexpr int ColumnKind = 3;
constexpr int ShoringKind = 4;

} // namespace

void ObjectEx::applySupportParameters(const SupportParameterSet &record)
{
    constexpr int Default = -1;
    SlaSupport *set = supportSet();
    setSurfaceFilter(record.surfaceFilter);
    if (set)
        applyTypeChoice(*set, record);
    setVolumeThickness(Default, record.commonThickness, false);
    setSelectionAngle(Default, record.commonMaxAngle);
    if (set)
        set->alignSurfaces = record.alignSurfaces;
    setXYOffset(Default, record.offsetXY, false);
    setNoSupportOffset(Default, record.offsetNoSupport, false);
    setVerticalWallOffset(Default, record.offsetVerticalWall, false);

    setMaxLengthOfPointBranch(Default, record.columnMinRibLength, false);
    int ribs = 0;
    if (ribCountOf(record.columnRibsNumber, ribs))
        setNumberOfPointBranch(Default, ribs);
    setCreateBoundaryOfPointSupport(Default, record.columnCreateContour);
    setMinSurfaceHeightToCreatePointBorder(Default, record.columnMinSurfaceHeight, false);
    setSupportPointTeethRadius(Default, record.columnCylinderTeethRadius, false);
    setSupportPointTopRadius(Default, record.columnCylinderTopRadius, false);
    setSupportPointBottomRadius(Default, record.columnCylinderBottomRadius, false);
    setColumnInsideObject(Default, record.columnCylinderInsideObject, false);
    setColumnTeethHeight(Default, record.columnCylinderTeethHeight, false);
    if (set)
        applyKindTeeth(*set, ColumnKind, record.columnTeethHeight, record.columnTeethTopWidth,
                       record.columnTeethBaseWidth, record.columnTeethInsideObject);

    setMinWidthOfCrossLine(Default, record.wallMinWidth, false);
    setMaxWidthOfCrossLine(Default, record.wallMaxWidth, false);
    setIntervalCrossLine(Default, record.wallCrossLineInterval, false);
    if (set) {
        applyKindDiamonds(*set, WallKind, record.wallHeight, record.wallLinkWidth, record.wallSlopAngle,
                          record.wallShapeInterval, record.wallBeamHeight);
        applyKindTeeth(*set, WallKind, record.wallTeethHeight, record.wallTeethTopWidth, record.wallTeethBaseWidth,
                       record.wallTeethInsideObject);
        set->setKindTeethInterval(WallKind, record.wallTeethInterval);
    }
    setCreateWallBorder(Default, record.wallCreateContour);
    setMinHeightToCreateWallBorder(Default, record.wallMinSurfaceHeight);

    if (set)
        applyKindDiamonds(*set, ScaffoldKind, record.scaffoldHeight, record.scaffoldLinkWidth,
                          record.scaffoldSlopAngle, record.scaffoldInterval, record.scaffoldBeamHeight);
    setDrawLowestLine(Default, record.scaffoldDrawLowestLine);
    setMinimumLowestLine(Default, record.scaffoldMinLength, false);
    setCreateScaffoldBorder(Default, record.scaffoldCreateContour);
    // The lowest line's minimum length is also the height from which the border is built.
    setMinHeightToCreateScaffoldBorder(Default, record.scaffoldMinLength);
    if (set)
        applyKindTeeth(*set, ScaffoldKind, record.scaffoldTeethHeight, record.scaffoldTeethTopWidth,
                       record.scaffoldTeethBaseWidth, record.scaffoldTeethInsideObject);

    setMaxLengthGusset(Default, record.shoringMaxLength, false);
    setMinLengthGusset(Default, record.shoringMinLength, false);
    setGussetInterval(Default, record.shoringInterval, false);
    setGussetNotch(Default, record.shoringNotch, false);
    setGussetAngle(Default, record.shoringAngle);
    if (!set)
        return;
    set->setKindTeethHeight(ShoringKind, record.shoringTeethHeight);
    set->setKindTeethTipWidth(ShoringKind, record.shoringTeethTopWidth);
    set->setKindTeethBaseWidth(ShoringKind, record.shoringTeethBaseWidth);
    set->setKindTeethInterval(ShoringKind, record.shoringTeethInterval);
    set->setKindTeethTipInside(ShoringKind, record.shoringTeethInsideObject);

    set->addBase = record.addBase;
    set->baseThickness = fromDisplayUnit(record.baseThickness, true, 1);
    set->setTreeInsideObject(Default, record.treeTeethTipInside);
    set->setTreeTeethTipRadius(Default, record.treeTeethTipRadius);
    set->setTreeTeethBaseRadius(Default, record.treeTeethBaseRadius);
    set->setTreeBranchBaseRadius(Default, record.treeBaseBranchRadius);
    set->setTreeColumnTipRadius(Default, record.treeTipRadius);
    set->setTreeColumnBaseRadius(Default, record.treeBaseRadius);
}
