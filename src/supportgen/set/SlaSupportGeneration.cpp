// The set's generation passes, the update of one surface and the change of its type.
//
// A generation pushes the record's values into every surface deferred: the surface stores
// them without rebuilding, and the build pass then makes supports and borders once. A type
// change by the user pushes the kind's values immediately, so that each value rebuilds what
// it changes, and rebuilds the surface at the end.

#include "SlaSupport.h"

#include "SupportSurface.h"

using SupportGen::Parameter;

namespace {

// Both name the trailing flag of the surface setters. Setters without that flag, such as those for
// cross lines and gussets, are called the same way by a generation and by a type change.
constexpr bool Deferred = true;
constexpr bool Immediate = false;

} // namespace

// Reads the shared default record, not the surface's own value, so a push replaces what a surface
// was given individually. Flags and counts come back as double, which is why callers test against
// 0 or cast to int.
double SlaSupport::record(Parameter p) const
{
    return m_parameters.value(p);
}

// --- the kind's values --------------------------------------------------------------------------

void SlaSupport::pushTeeth(SupportSurface &surface, int type) const
{
    // A value for which the type has no field arrives as 0.0. All five are doubles, so two swapped
    // arguments would still compile.
    surface.setTeethParameters(type, kindTeethTipInside(type), kindTeethTipWidth(type), kindTeethBaseWidth(type),
                               kindTeethHeight(type), kindTeethInterval(type));
}

void SlaSupport::pushDiamonds(SupportSurface &surface, int type) const
{
    surface.setDiamondParameters(type, defaultLinkWidth(type), defaultBeamWidth(type), defaultDiamondHeight(type),
                                 defaultSlopeAngle(type), defaultBaseDiamondWidth(type));
}

void SlaSupport::pushCrossLines(SupportSurface &surface) const
{
    surface.setMinCrossLineWidth(record(Parameter::MinCrossLineWidth));
    surface.setMaxCrossLineWidth(record(Parameter::MaxCrossLineWidth));
    surface.setCrossLineInterval(record(Parameter::CrossLineInterval));
}

void SlaSupport::pushGussets(SupportSurface &surface) const
{
    surface.setMaxGussetLength(record(Parameter::MaxGussetLength));
    surface.setMinGussetLength(record(Parameter::MinGussetLength));
    surface.setGussetNotch(record(Parameter::GussetNotch));
    surface.setGussetInterval(record(Parameter::GussetInterval));
    surface.setGussetAngle(record(Parameter::GussetAngle));
}

// The three outline offsets, as applied values during a generation.
void SlaSupport::pushOffsets(SupportSurface &surface, bool applied) const
{
    surface.setXYOffset(record(Parameter::XYOffset), applied);
    surface.setNoSupportOffset(record(Parameter::NoSupportOffset), applied);
    surface.setVerticalWallOffset(record(Parameter::VerticalWallOffset), applied);
}

// A border only for a surface whose top lies above the record's least height.
bool SlaSupport::scaffoldBorderDue(const SupportSurface &surface) const
{
    // The comparison is strict: with a least height of 5, a top at exactly 5 gets no border and
    // one at 5.1 does. What counts is the z of the upper bound, not the extent of the surface.
    return record(Parameter::CreateScaffoldBorder) != 0
           && record(Parameter::MinHeightScaffoldBorder) < surface.boundsMax().z;
}

bool SlaSupport::wallBorderDue(const SupportSurface &surface) const
{
    return record(Parameter::CreateWallBorder) != 0 && record(Parameter::MinHeightWallBorder) < surface.boundsMax().z;
}

bool SlaSupport::pointBoundaryDue(const SupportSurface &surface) const
{
    return record(Parameter::CreatePointBoundary) != 0
           && record(Parameter::MinSurfaceHeightPointBorder) < surface.boundsMax().z;
}

// What a generation or a new surface gives a surface of its type, deferred.
void SlaSupport::pushKindDefaults(SupportSurface &surface) const
{
    // The type is read from the surface, so the type choice must already have run; otherwise the
    // values of the former kind would be pushed.
    const int type = surface.supportType();
    switch (type) {
    case SupportSurface::TypeScaffold:
        pushTeeth(surface, type);
        pushDiamonds(surface, type);
        surface.setCreateScaffoldBorder(scaffoldBorderDue(surface), Deferred);
        break;
    case SupportSurface::TypeWall:
        pushTeeth(surface, type);
        pushDiamonds(surface, type);
        pushCrossLines(surface);
        surface.setCreateWallBorder(wallBorderDue(surface), Deferred);
        break;
    case SupportSurface::TypeColumn:
        pushTeeth(surface, type);
        // The record holds the count as a double, and the cast drops any fraction: 3.0 and 3.7
        // both give 3.
        surface.setPointBranchCount(int(record(Parameter::PointBranchCount)), Deferred);
        surface.setMaxPointBranchLength(record(Parameter::MaxPointBranchLength), Deferred);
        surface.setCreatePointBoundary(pointBoundaryDue(surface), Deferred);
        break;
    case SupportSurface::TypeShoring:
        pushTeeth(surface, type);
        pushGussets(surface);
        break;
    // TypeNone and TypeTreeColumn have no case, so such surfaces get no kind values here.
    default:
        break;
    }
}

// What a type change gives a surface that had to make the kind's object, immediately.
void SlaSupport::pushTypeChangeDefaults(SupportSurface &surface, int type) const
{
    const double thickness = record(Parameter::VolumeThickness);
    switch (type) {
    case SupportSurface::TypeScaffold:
        pushTeeth(surface, type);
        pushDiamonds(surface, type);
        surface.setVolumeThickness(thickness);
        pushOffsets(surface, false);
        // The border comes after thickness and offsets, so its height test reads the bounds the
        // surface has once those values are in.
        surface.setCreateScaffoldBorder(scaffoldBorderDue(surface), Immediate);
        break;
    case SupportSurface::TypeWall:
        pushTeeth(surface, type);
        pushDiamonds(surface, type);
        surface.setVolumeThickness(thickness);
        surface.updateAverageWidth();
        pushCrossLines(surface);
        pushOffsets(surface, false);
        surface.setCreateWallBorder(wallBorderDue(surface), Immediate);
        break;
    case SupportSurface::TypeColumn:
        pushTeeth(surface, type);
        surface.setPointBranchCount(int(record(Parameter::PointBranchCount)), Immediate);
        surface.setMaxPointBranchLength(record(Parameter::MaxPointBranchLength), Immediate);
        surface.setCreatePointBoundary(record(Parameter::CreatePointBoundary) != 0, Immediate);
        surface.setColumnInsideObject(record(Parameter::ColumnInsideObject), Immediate);
        surface.setColumnTeethHeight(record(Parameter::ColumnTeethHeight), Immediate);
        surface.setPointTopRadius(record(Parameter::PointTopRadius), Immediate);
        surface.setPointBottomRadius(record(Parameter::PointBottomRadius), Immediate);
        surface.setPointTeethRadius(record(Parameter::PointTeethRadius), Immediate);
        surface.setVolumeThickness(thickness);
        surface.setXYOffset(record(Parameter::XYOffset), false);
        // Replaces the choice made above from the switch alone: a surface whose top is not above
        // the least height ends without a boundary even with the switch on.
        surface.setCreatePointBoundary(pointBoundaryDue(surface), Immediate);
        surface.setXYOffset(record(Parameter::XYOffset), false);
        break;
    case SupportSurface::TypeShoring:
        pushTeeth(surface, type);
        surface.setVolumeThickness(thickness);
        pushGussets(surface);
        surface.setXYOffset(record(Parameter::XYOffset), false);
        break;
    default:
        break;
    }
}

void SlaSupport::chooseType(SupportSurface &surface) const
{
    SupportSurface::AutoTypeKinds kinds;
    kinds.scaffold = record(Parameter::AutoScaffold) != 0;
    kinds.wall = record(Parameter::AutoWall) != 0;
    kinds.column = record(Parameter::AutoColumn) != 0;
    kinds.shoring = record(Parameter::AutoShoring) != 0;
    surface.chooseSupportType(record(Parameter::SurfaceFilter), record(Parameter::MaxArea),
                              record(Parameter::MinScaleFactor), record(Parameter::MaxAverageWidth), kinds);
}

// --- the generation passes ----------------------------------------------------------------------

void SlaSupport::assignSupportTypes()
{
    const bool anyKind = record(Parameter::AutoScaffold) != 0 || record(Parameter::AutoWall) != 0
                         || record(Parameter::AutoColumn) != 0 || record(Parameter::AutoShoring) != 0;
    // With no kind switched on, surfaces keep the type they have and their offsets are not pushed;
    // the two later passes still run on them.
    if (!anyKind)
        return;
    for (SupportSurface *surface : m_surfaces) {
        // Offsets go first, so the type is chosen for a surface that already holds the record's
        // offsets.
        pushOffsets(*surface, true);
        chooseType(*surface);
    }
}

void SlaSupport::applyKindParameters()
{
    for (SupportSurface *surface : m_surfaces) {
        pushKindDefaults(*surface);
        // Thickness and lowest line are pushed whatever the type, so they also reach surfaces that
        // pushKindDefaults skips.
        surface->setVolumeThickness(record(Parameter::VolumeThickness));
        surface->setMinimumLowestLine(record(Parameter::MinimumLowestLine));
    }
}

void SlaSupport::buildSurfaceSupports()
{
    for (SupportSurface *surface : m_surfaces)
        surface->build();
}

int SlaSupport::buildAll()
{
    // The order is fixed: the types decide which kind values are pushed, and the deferred ones
    // wait for the build pass to use them.
    assignSupportTypes();
    applyKindParameters();
    buildSurfaceSupports();
    return 0;
}

// --- update and type change ---------------------------------------------------------------------

int SlaSupport::updateSurfaceSupport(int index)
{
    // -1 stands for the whole set; anything lower, or past the end, changes nothing. The result is
    // 0 in both cases, so a caller cannot tell them apart.
    if (index < -1 || index >= surfaceCount())
        return 0;
    // With three surfaces, -1 runs i from 0 to 2, while index 1 runs i = 1 alone because the bound
    // is 2.
    for (int i = index < 0 ? 0 : index; i < (index < 0 ? surfaceCount() : index + 1); ++i) {
        SupportSurface &surface = *m_surfaces[std::size_t(i)];
        surface.applySelectionAngle();
        surface.rebuild();
    }
    return 0;
}

// A tree surface set to None leaves the list; the later ones move up and stamp their new
// ids, which the height queries select by.
int SlaSupport::setSurfaceSupportType(int index, int type)
{
    // -1 is refused here, unlike in the update. Of the other results, 1 reports a removed tree
    // surface and 2 a changed and rebuilt one.
    if (index < 0 || index >= surfaceCount())
        return 0;
    SupportSurface &surface = *m_surfaces[std::size_t(index)];
    if (surface.supportType() == SupportSurface::TypeTreeColumn) {
        if (type != SupportSurface::TypeNone)
            return 0;
        // The reference taken above must not be used after this call, since its entry has left the
        // list.
        removeSurfaceAt(index);
        return 1;
    }
    const int existed = surface.setSupportType(type);
    // 0 means the kind's object was newly made and needs the record's values. An object that
    // already existed keeps its own.
    if (existed == 0)
        pushTypeChangeDefaults(surface, type);
    // For a column whose object existed, the type is set but no rebuild follows here and 0 comes
    // back, so 0 does not prove that nothing changed.
    if (type == SupportSurface::TypeColumn && existed == 1)
        return 0;
    surface.rebuild();
    return 2;
}
