/*
 * Decides which record a read or write of a surface parameter goes to, without touching any value
 * itself. A caller takes the parameter's pair of rules from indexRules and hands the setter or
 * getter rule to resolveIndex with the index and the number of surfaces. The answer names a
 * target; for Fallback, fallbackValue supplies the number to return. The rules differ only in how
 * they treat indices that name no surface, and some of them throw.
 */
#include "IndexRule.h"

#include <array>
#include <stdexcept>

namespace SupportGen {

namespace {

// The family of every surface-addressed parameter. The extra columns' teeth interval has
// a setter only; its getter rule is that of its family.
const IndexRules Families[] = {
    {Parameter::SelectionAngle, IndexRule::S2, IndexRule::G1},
    {Parameter::XYOffset, IndexRule::S1, IndexRule::G2},
    {Parameter::VolumeThickness, IndexRule::S1, IndexRule::G5},
    {Parameter::NoSupportOffset, IndexRule::S1, IndexRule::G2},
    {Parameter::VerticalWallOffset, IndexRule::S1, IndexRule::G2},
    {Parameter::BaseOffset, IndexRule::S1, IndexRule::G2},
    {Parameter::DrawLowestLine, IndexRule::S1, IndexRule::G2},
    {Parameter::MinimumLowestLine, IndexRule::S1, IndexRule::G2},
    {Parameter::CreateScaffoldBorder, IndexRule::S1, IndexRule::G2},
    {Parameter::CreateWallBorder, IndexRule::S1, IndexRule::G2},
    {Parameter::MinCrossLineWidth, IndexRule::S4, IndexRule::G4},
    {Parameter::MaxCrossLineWidth, IndexRule::S4, IndexRule::G4},
    {Parameter::CrossLineInterval, IndexRule::S4, IndexRule::G4},
    {Parameter::PointSupportType, IndexRule::S7, IndexRule::G1},
    {Parameter::PointBranchCount, IndexRule::S2, IndexRule::G3},
    {Parameter::MaxPointBranchLength, IndexRule::S2, IndexRule::G3},
    {Parameter::CreatePointBoundary, IndexRule::S3, IndexRule::G3},
    {Parameter::PointTeethRadius, IndexRule::S6, IndexRule::G1},
    {Parameter::PointTopRadius, IndexRule::S6, IndexRule::G1},
    {Parameter::PointBottomRadius, IndexRule::S6, IndexRule::G1},
    {Parameter::ColumnTeethHeight, IndexRule::S6, IndexRule::G1},
    {Parameter::ColumnInsideObject, IndexRule::S6, IndexRule::G1},
    {Parameter::MaxGussetLength, IndexRule::S3, IndexRule::G2},
    {Parameter::MinGussetLength, IndexRule::S3, IndexRule::G2},
    {Parameter::GussetNotch, IndexRule::S2, IndexRule::G2},
    {Parameter::GussetInterval, IndexRule::S2, IndexRule::G2},
    {Parameter::GussetAngle, IndexRule::S2, IndexRule::G2},
    {Parameter::TreeInsideObject, IndexRule::S2, IndexRule::G1},
    {Parameter::TreeTeethTipRadius, IndexRule::S2, IndexRule::G1},
    {Parameter::TreeTeethBaseRadius, IndexRule::S2, IndexRule::G1},
    {Parameter::TreeBranchBaseRadius, IndexRule::S2, IndexRule::G1},
    {Parameter::TreeColumnTipRadius, IndexRule::S2, IndexRule::G1},
    {Parameter::TreeColumnBaseRadius, IndexRule::S2, IndexRule::G1},
    {Parameter::TeethTipInside, IndexRule::S5, IndexRule::G2},
    {Parameter::TeethTipWidth, IndexRule::S5, IndexRule::G2},
    {Parameter::TeethBaseWidth, IndexRule::S5, IndexRule::G2},
    {Parameter::TeethHeight, IndexRule::S5, IndexRule::G2},
    {Parameter::TeethInterval, IndexRule::S5, IndexRule::G2},
    {Parameter::BaseDiamondWidth, IndexRule::S5, IndexRule::G2},
    {Parameter::DiamondHeight, IndexRule::S5, IndexRule::G2},
    {Parameter::SlopeAngle, IndexRule::S5, IndexRule::G2},
    {Parameter::LinkWidth, IndexRule::S5, IndexRule::G2},
    {Parameter::BeamWidth, IndexRule::S5, IndexRule::G2},
    {Parameter::BaseDiamondWidthExtra, IndexRule::S5, IndexRule::G6},
    {Parameter::DiamondHeightExtra, IndexRule::S5, IndexRule::G6},
    {Parameter::SlopeAngleExtra, IndexRule::S5, IndexRule::G6},
    {Parameter::LinkWidthExtra, IndexRule::S5, IndexRule::G6},
    {Parameter::BeamWidthExtra, IndexRule::S5, IndexRule::G6},
    {Parameter::TeethTipInsideExtraWall, IndexRule::S5, IndexRule::G6},
    {Parameter::TeethTipWidthExtraWall, IndexRule::S5, IndexRule::G6},
    {Parameter::TeethBaseWidthExtraWall, IndexRule::S5, IndexRule::G6},
    {Parameter::TeethHeightExtraWall, IndexRule::S5, IndexRule::G6},
    {Parameter::TeethIntervalExtraWall, IndexRule::S5, IndexRule::G6},
    {Parameter::TeethTipInsideExtraColumn, IndexRule::S5, IndexRule::G6},
    {Parameter::TeethTipWidthExtraColumn, IndexRule::S5, IndexRule::G6},
    {Parameter::TeethBaseWidthExtraColumn, IndexRule::S5, IndexRule::G6},
    {Parameter::TeethHeightExtraColumn, IndexRule::S5, IndexRule::G6},
    {Parameter::TeethIntervalExtraColumn, IndexRule::S5, IndexRule::G6},
};

// Parameter values serve as array subscripts, so this must be taken from the last enumerator. An
// id added after it would fall outside the lookup array in indexRules.
constexpr std::size_t ParameterCount = std::size_t(Parameter::TeethIntervalExtraColumn) + 1;

// With 3 surfaces, 0 to 2 pass; with none, no index does.
bool namesSurface(int index, std::size_t count) { return index >= 0 && std::size_t(index) < count; }

// The header promises this text for resolveIndex, so the two have to change together.
[[noreturn]] void outOfRange() { throw std::out_of_range("invalid vector<T> subscript"); }

IndexTarget resolveSetter(IndexRule rule, int index, std::size_t count)
{
    const bool surface = namesSurface(index, count);
    // Negative indices are not beyond. With 3 surfaces, 3 is beyond, while -2 is neither a surface
    // nor beyond, and each rule settles that case for itself.
    const bool beyond = index >= 0 && !surface;
    // With 3 surfaces, index -2 goes to the default under S1, S4, S6 and S7 and to nothing under
    // S2, S3 and S5. Index 3 goes to nothing under S1, S2 and S5, to the default under S6 and S7,
    // and throws under S3 and S4.
    switch (rule) {
    case IndexRule::S1:
        return index < 0 ? IndexTarget::Default : surface ? IndexTarget::Surface : IndexTarget::Nothing;
    case IndexRule::S2:
        return index == -1 ? IndexTarget::Default : surface ? IndexTarget::Surface : IndexTarget::Nothing;
    case IndexRule::S3:
        if (beyond)
            outOfRange();
        // An index below -1 names nothing; it never reaches the list.
        return index == -1 ? IndexTarget::Default : surface ? IndexTarget::Surface : IndexTarget::Nothing;
    case IndexRule::S4:
        if (beyond)
            outOfRange();
        // Indices past the end have thrown by now, so one that is not negative names a surface.
        return index < 0 ? IndexTarget::Default : IndexTarget::Surface;
    case IndexRule::S5:
        // The parameters given this rule in Families are kept by surfaces only, so there is no
        // default record to turn to.
        return surface ? IndexTarget::Surface : IndexTarget::Nothing;
    case IndexRule::S6:
        return surface ? IndexTarget::Surface : IndexTarget::Default;
    case IndexRule::S7:
        return surface ? IndexTarget::Both : IndexTarget::Default;
    default:
        throw std::logic_error("not a setter rule");
    }
}

IndexTarget resolveGetter(IndexRule rule, int index, std::size_t count)
{
    const bool surface = namesSurface(index, count);
    // With 3 surfaces, index -2 reads the default under G1, G4 and G5 and the fallback under G2,
    // G3 and G6. Index 3 reads the default under G1, throws under G4 and gives the fallback under
    // the rest.
    switch (rule) {
    case IndexRule::G1:
        return surface ? IndexTarget::Surface : IndexTarget::Default;
    case IndexRule::G2:
    case IndexRule::G6:
        // The two rules share their targets and part only in fallbackValue, 0 against 0.1.
        return surface ? IndexTarget::Surface : IndexTarget::Fallback;
    case IndexRule::G3:
        return index == -1 ? IndexTarget::Default : surface ? IndexTarget::Surface : IndexTarget::Fallback;
    case IndexRule::G4:
        if (index >= 0 && !surface)
            outOfRange();
        return index < 0 ? IndexTarget::Default : IndexTarget::Surface;
    case IndexRule::G5:
        // The stored value is not known here, so testing it for 0 is left to whoever acts on
        // SurfaceElseDefault.
        return index < 0 ? IndexTarget::Default : surface ? IndexTarget::SurfaceElseDefault : IndexTarget::Fallback;
    default:
        throw std::logic_error("not a getter rule");
    }
}

} // namespace

IndexTarget resolveIndex(IndexRule rule, int index, std::size_t count)
{
    // Relies on the enum listing the setter rules first and S7 as the last of them. A setter rule
    // placed after S7 would be sent to resolveGetter and throw.
    return rule <= IndexRule::S7 ? resolveSetter(rule, index, count) : resolveGetter(rule, index, count);
}

double fallbackValue(IndexRule rule) { return rule == IndexRule::G6 ? 0.1 : 0.0; }

const IndexRules *indexRules(Parameter p)
{
    // Built once, on the first call. Slots start as null and only parameters with a row in
    // Families are filled: SelectionAngle, id 0, points to the first row, while SurfaceFilter, id
    // 1, stays null. The pointers lead into the constant table, so callers may keep them.
    static const std::array<const IndexRules *, ParameterCount> byParameter = [] {
        std::array<const IndexRules *, ParameterCount> rules{};
        for (const IndexRules &family : Families)
            rules[std::size_t(family.parameter)] = &family;
        return rules;
    }();
    // The subscript is not checked, so p must be one of the enumerators.
    return byParameter[std::size_t(p)];
}

} // namespace SupportGen
