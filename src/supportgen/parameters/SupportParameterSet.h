#pragma once

// The support parameters of a printer definition: the defaults that a generation copies
// into an object's support set (ObjectEx::applySupportParameters) before it runs. A plain
// record of public members, copied by assignment and held by value in its definition; the
// definition's reader and writer work on these members, so the generator needs no XML.
//
// Lengths are millimetres, areas square millimetres and angles degrees whatever unit the
// printer's user works in; counts are held as floats. The one exception is baseThickness,
// held in the printer's own unit, which the support application converts from the unit in
// force. Every member starts at the value the printer editor's pages start with; addBase,
// alignSurfaces and baseThickness start off and at 0 as a new printer has them.
//
// The comment after a member names its key under Support in "machine.xml"; two members
// have none and are not stored in the document.
struct SupportParameterSet
{
    float commonThickness = 0.01f;        // Parameters/Common/Thickness: volume thickness
    float surfaceFilter = 0;              // General/SurfaceFilter: mm²
    float commonMaxAngle = 30;            // Parameters/Common/MaxAngle: selection angle
    bool autoColumn = true;               // General/Column: the type choice may take Column
    bool autoWall = true;                 // General/Wall
    bool autoScaffold = true;             // General/Scaffold
    bool autoShoring = true;              // General/Shoring
    float maxArea = 0.01f;                // ConfigTypes/MaxArea: mm², below it a Column
    float minScaleFactor = 0.01f;         // ConfigTypes/MinScaleFactor: perimeter² / area
    float maxAverageWidth = 0.01f;        // ConfigTypes/MaxAverageWidth
    float maxDistanceToWall = 0.01f;      // ConfigTypes/MaxDistanceToWall
    float shoringMinSurfaceHeight = 0.01f; // not stored
    bool addBase = false;                 // General/IsAddBase
    bool alignSurfaces = false;           // General/IsAlignSurfaces: base follows the surfaces
    float baseThickness = 0;              // General/BaseThickness: in the printer's unit
    float offsetXY = 0.01f;               // Parameters/Common/OffsetXY
    float offsetNoSupport = 0.01f;        // Parameters/Common/OffsetNoSupport
    float offsetVerticalWall = 0.01f;     // Parameters/Common/OffsetVerticalWall
    bool scaffoldDrawLowestLine = false;  // Parameters/Scaffold/IsDrawLowestLine
    float scaffoldMinLength = 0.01f;      // Parameters/Scaffold/MinLength
    bool scaffoldCreateContour = false;   // Parameters/Scaffold/IsCreateContour
    float scaffoldFilterSegment = 0.01f;  // Parameters/Scaffold/FilterSegment
    float columnMinRibLength = 0.01f;     // not stored: length of the point branches
    float columnRibsNumber = 1;           // Parameters/Column/RibsNumber: used truncated
    bool columnCreateContour = false;     // Parameters/Column/IsCreateContour
    float columnMinSurfaceHeight = 0.01f; // Parameters/Column/MinSurfaceHeight
    float columnTeethHeight = 0.01f;      // Parameters/Column/TeethHeight
    float columnTeethTopWidth = 0.01f;    // Parameters/Column/TeethTopWidth
    float columnTeethBaseWidth = 0.01f;   // Parameters/Column/TeethBaseWidth
    float columnTeethInsideObject = 0.01f; // Parameters/Column/TeethInsideObject
    float columnCylinderTeethRadius = 0;  // Parameters/Column/CylinderTeethRadius
    float columnCylinderTopRadius = 0;    // Parameters/Column/CylinderTopRadius
    float columnCylinderBottomRadius = 0; // Parameters/Column/CylinderBottomRadius
    float columnCylinderTeethHeight = 0;  // Parameters/Column/CylinderTeethHeigtht (so spelled)
    float columnCylinderInsideObject = 0; // Parameters/Column/CylinderInsideObject
    float wallMinWidth = 0.01f;           // Parameters/Wall/MinWidth: of the cross lines
    float wallMaxWidth = 0.01f;           // Parameters/Wall/MaxWidth
    float wallCrossLineInterval = 0.01f;  // Parameters/Wall/CrossLineInterval
    float wallTeethHeight = 0.01f;        // Parameters/Wall/TeethHeight
    float wallTeethTopWidth = 0.01f;      // Parameters/Wall/TeethTopWidth
    float wallTeethBaseWidth = 0.01f;     // Parameters/Wall/TeethBaseWidth
    float wallTeethInterval = 0.01f;      // Parameters/Wall/TeethInterval
    float wallTeethInsideObject = 0.01f;  // Parameters/Wall/TeethInsideObject
    float wallHeight = 0.01f;             // Parameters/Wall/Height: diamond height
    float wallLinkWidth = 0.01f;          // Parameters/Wall/LinkWidth
    float wallSlopAngle = 0.01f;          // Parameters/Wall/SlopAngle: degrees
    float wallShapeInterval = 0.01f;      // Parameters/Wall/ShapeInterval: base diamond width
    float wallBeamHeight = 0.01f;         // Parameters/Wall/BeamHeight
    float wallMinSurfaceHeight = 0.01f;   // Parameters/Wall/MinSurfaceHeight: for the border
    bool wallCreateContour = false;       // Parameters/Wall/IsCreateContour
    float scaffoldTeethHeight = 0.01f;    // Parameters/Scaffold/TeethHeight
    float scaffoldTeethTopWidth = 0.01f;  // Parameters/Scaffold/TeethTopWidth
    float scaffoldTeethBaseWidth = 0.01f; // Parameters/Scaffold/TeethBaseWidth
    float scaffoldTeethInsideObject = 0.01f; // Parameters/Scaffold/TeethInsideObject
    float scaffoldHeight = 0.01f;         // Parameters/Scaffold/Height: diamond height
    float scaffoldLinkWidth = 0.01f;      // Parameters/Scaffold/LinkWidth
    float scaffoldSlopAngle = 0.01f;      // Parameters/Scaffold/SlopAngle: degrees
    float scaffoldInterval = 0.01f;       // Parameters/Scaffold/Interval: base diamond width
    float scaffoldBeamHeight = 0.01f;     // Parameters/Scaffold/BeamHeight
    float shoringMaxLength = 0.01f;       // Parameters/Shoring/MaxLength
    float shoringMinLength = 0.01f;       // Parameters/Shoring/MinLength
    float shoringInterval = 0.01f;        // Parameters/Shoring/Interval
    float shoringNotch = 0.01f;           // Parameters/Shoring/Notch
    float shoringAngle = 0.01f;           // Parameters/Shoring/Angle: degrees
    float shoringTeethHeight = 0.01f;     // Parameters/Shoring/TeethHeight
    float shoringTeethTopWidth = 0.01f;   // Parameters/Shoring/TeethTopWidth
    float shoringTeethBaseWidth = 0.01f;  // Parameters/Shoring/TeethBaseWidth
    float shoringTeethInterval = 0.01f;   // Parameters/Shoring/TeethInterval
    float shoringTeethInsideObject = 0.01f; // Parameters/Shoring/TeethInsideObject
    float treeTeethTipInside = 0.01f;     // Parameters/Tree/TeethTipInside
    float treeTeethTipRadius = 0.01f;     // Parameters/Tree/TeethTipRadius
    float treeTeethBaseRadius = 0.01f;    // Parameters/Tree/TeethBaseRadius
    float treeBaseBranchRadius = 0.01f;   // Parameters/Tree/BaseBranchRadius
    float treeTipRadius = 0.01f;          // Parameters/Tree/TipRadius
    float treeBaseRadius = 0.01f;         // Parameters/Tree/BaseRadius
};
