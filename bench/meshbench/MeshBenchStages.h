#pragma once

#include "MeshBenchStage.h"
#include "Point3d.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// The rows of the driver's stage table, one file each, listed by meshBenchStages().
MeshBenchStage sliceStage();
MeshBenchStage slicesToMeshStage();
// The scene object's conversion into slice layers and its SLC export
// (MeshBenchConvertSlcStage.cpp, MeshBenchSlcExportStage.cpp).
MeshBenchStage convertSlcStage();
MeshBenchStage slcExportStage();
MeshBenchStage deleteBandStage();
MeshBenchStage arrangeStage();
MeshBenchStage diagnoseStage();
// The counts --diagnose ends with, as the checks left them: border_edges= holes=
// valid_holes= near_bad_edges= shells= inverted= noise_shells= reversed_shells= overlaps=
// intersections= problems=.
MeshBenchFields diagnosticsCounts(const StlObject &mesh);
// The scene object's own calculation tasks, run on its slots and timed to their ends
// (MeshBenchImportChecksStage.cpp, MeshBenchRepairWizardStage.cpp). Each needs the mesh
// to be a scene object.
MeshBenchStage importChecksStage();
MeshBenchStage repairWizardStage();
MeshBenchStage rotateStage();
MeshBenchStage scaleStage();
MeshBenchStage mirrorStage();
MeshBenchStage copyStage();
MeshBenchStage sectionStage();
MeshBenchStage fillHolesStage();
MeshBenchStage reduceStage();
// The repair passes (MeshBenchRepairStage.cpp).
MeshBenchStage repairStage();
MeshBenchStage smoothStage();
// Crossing shells united (MeshBenchUnionStage.cpp).
MeshBenchStage unionStage();

// The centre of the mesh's box, about which the rows turn and reflect it.
Point3d meshBoxCentre(const StlObject &mesh);
// Coordinate axis (0 x, 1 y, 2 z) of the point.
double coordinateOnAxis(const Point3d &p, int axis);
// The value of --mirror and --mirror-copy: x, y or z as the axis 0, 1 or 2.
std::optional<int> parseMirrorAxis(const MeshBenchValueText &text);
// The mesh a stage gets as the scene object the frame holds it as; std::bad_cast for any
// other mesh.
ObjectEx &sceneObjectOf(StlObject &mesh);
MeshBenchStage mirrorCopyStage();
// "dx,dy,dz" of the mesh's box, three decimals each.
std::string meshBoxSize(const StlObject &mesh);
MeshBenchStage splitStage();

// What --split=N:DIR asks for: N from 1 to 65535 parts, into an existing folder.
struct SplitStageSettings
{
    std::uint16_t parts = 0;
    QString folder;
};
// No answer for any other text.
std::optional<SplitStageSettings> parseSplitStage(const MeshBenchValueText &text);

// What --hollow=T[,Q[,out]] asks for: a wall of T mm (positive), quality 0 to 100 (50 when
// left out), inside unless the third part is "out".
struct HollowStageSettings
{
    double thickness = 0;
    int quality = 50;
    bool inside = true;
};
// No answer for any other text.
std::optional<HollowStageSettings> parseHollowStage(const MeshBenchValueText &text);
MeshBenchStage hollowStage();

// The hole tool (MeshBenchPerforateStage.cpp).
MeshBenchStage perforateStage();
// --wrap=SPEED (MeshBenchWrapStage.cpp).
MeshBenchStage wrapStage();

// What --toothed-cut=DX,DY,DZ,CLEARANCE:X,Y,Z:X,Y,Z:... asks for: the direction, the
// clearance in mm and the profile of three or more points, turned counter-clockwise as
// seen looking along the direction (MeshBenchToothedCutStage.cpp).
struct ToothedCutSettings
{
    Point3d direction;
    double clearance = 0;
    std::vector<Point3d> profile;
};
// No answer for any other text.
std::optional<ToothedCutSettings> parseToothedCutStage(const MeshBenchValueText &text);
MeshBenchStage toothedCutStage();
// The support surfaces found afresh (MeshBenchDetectSurfacesStage.cpp).
MeshBenchStage detectSurfacesStage();
// The planar cut (MeshBenchCutStage.cpp).
MeshBenchStage cutStage();
// The supports generated end to end, and their export written (MeshBenchSupportsStage.cpp).
// TYPE limits the automatic choice: all four kinds, or one alone (the cylinder a Column
// of the cylinder shape), or a tree on every surface.
enum class SupportsChoice { Auto, Scaffold, Wall, Column, Cylinder, Shoring, Tree };
// No answer for any other text.
std::optional<SupportsChoice> parseSupportsChoice(const MeshBenchValueText &text);
MeshBenchStage supportsStage();
MeshBenchStage saveSupportsStage();
// A flat level-support table under the mesh (MeshBenchLevelFlatStage.cpp).
MeshBenchStage levelFlatStage();
// An arched level-support table under the mesh (MeshBenchLevelArchStage.cpp).
MeshBenchStage levelArchStage();
