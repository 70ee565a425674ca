/*
 * Converts support parameters to and from XML through one table, supportKeys, that ties a group
 * and an element name to a member. Writing scans the table once for each group. Reading picks the
 * group or block by its start tag, then looks up each element inside it in the same table;
 * Parameters adds a level, so a second dispatcher is nested there. The reading helpers are entered
 * on a start tag and pass the matching end tag themselves, which is what lets them follow one
 * another.
 */
#include "SupportParameterXml.h"

#include "MachineXmlSection.h"
#include "StringUtils.h"

#include <QLatin1String>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// One stored member: the group or block it stands in, its element name and the member, a
// float or a bool (the other pointer is null).
struct SupportKey
{
    // Compared as text with the group being handled, so a misspelled group leaves the row neither
    // written nor read.
    const char *group;
    const char *key;
    // Checked first in both directions: when it is null the row is taken as a flag, so flag must
    // then be set.
    float SupportParameterSet::*number;
    bool SupportParameterSet::*flag;
};

using S = SupportParameterSet;

// In the order they are written.
const SupportKey supportKeys[] = {
    {"General", "Column", nullptr, &S::autoColumn},
    {"General", "Wall", nullptr, &S::autoWall},
    {"General", "Scaffold", nullptr, &S::autoScaffold},
    {"General", "Shoring", nullptr, &S::autoShoring},
    {"General", "SurfaceFilter", &S::surfaceFilter, nullptr},
    {"General", "IsAddBase", nullptr, &S::addBase},
    {"General", "IsAlignSurfaces", nullptr, &S::alignSurfaces},
    {"General", "BaseThickness", &S::baseThickness, nullptr},
    {"ConfigTypes", "MaxArea", &S::maxArea, nullptr},
    {"ConfigTypes", "MinScaleFactor", &S::minScaleFactor, nullptr},
    {"ConfigTypes", "MaxAverageWidth", &S::maxAverageWidth, nullptr},
    {"ConfigTypes", "MaxDistanceToWall", &S::maxDistanceToWall, nullptr},
    {"Common", "Thickness", &S::commonThickness, nullptr},
    {"Common", "MaxAngle", &S::commonMaxAngle, nullptr},
    {"Common", "OffsetXY", &S::offsetXY, nullptr},
    {"Common", "OffsetNoSupport", &S::offsetNoSupport, nullptr},
    {"Common", "OffsetVerticalWall", &S::offsetVerticalWall, nullptr},
    {"Column", "RibsNumber", &S::columnRibsNumber, nullptr},
    {"Column", "IsCreateContour", nullptr, &S::columnCreateContour},
    {"Column", "MinSurfaceHeight", &S::columnMinSurfaceHeight, nullptr},
    {"Column", "TeethHeight", &S::columnTeethHeight, nullptr},
    {"Column", "TeethTopWidth", &S::columnTeethTopWidth, nullptr},
    {"Column", "TeethBaseWidth", &S::columnTeethBaseWidth, nullptr},
    {"Column", "TeethInsideObject", &S::columnTeethInsideObject, nullptr},
    {"Column", "CylinderTeethRadius", &S::columnCylinderTeethRadius, nullptr},
    {"Column", "CylinderTopRadius", &S::columnCylinderTopRadius, nullptr},
    {"Column", "CylinderBottomRadius", &S::columnCylinderBottomRadius, nullptr},
    {"Column", "CylinderTeethHeigtht", &S::columnCylinderTeethHeight, nullptr}, // so spelled
    {"Column", "CylinderInsideObject", &S::columnCylinderInsideObject, nullptr},
    {"Wall", "MinWidth", &S::wallMinWidth, nullptr},
    {"Wall", "MaxWidth", &S::wallMaxWidth, nullptr},
    {"Wall", "CrossLineInterval", &S::wallCrossLineInterval, nullptr},
    {"Wall", "Height", &S::wallHeight, nullptr},
    {"Wall", "LinkWidth", &S::wallLinkWidth, nullptr},
    {"Wall", "SlopAngle", &S::wallSlopAngle, nullptr},
    {"Wall", "ShapeInterval", &S::wallShapeInterval, nullptr},
    {"Wall", "BeamHeight", &S::wallBeamHeight, nullptr},
    {"Wall", "IsCreateContour", nullptr, &S::wallCreateContour},
    {"Wall", "MinSurfaceHeight", &S::wallMinSurfaceHeight, nullptr},
    {"Wall", "TeethHeight", &S::wallTeethHeight, nullptr},
    {"Wall", "TeethTopWidth", &S::wallTeethTopWidth, nullptr},
    {"Wall", "TeethBaseWidth", &S::wallTeethBaseWidth, nullptr},
    {"Wall", "TeethInterval", &S::wallTeethInterval, nullptr},
    {"Wall", "TeethInsideObject", &S::wallTeethInsideObject, nullptr},
    {"Scaffold", "Height", &S::scaffoldHeight, nullptr},
    {"Scaffold", "LinkWidth", &S::scaffoldLinkWidth, nullptr},
    {"Scaffold", "SlopAngle", &S::scaffoldSlopAngle, nullptr},
    {"Scaffold", "Interval", &S::scaffoldInterval, nullptr},
    {"Scaffold", "BeamHeight", &S::scaffoldBeamHeight, nullptr},
    {"Scaffold", "IsDrawLowestLine", nullptr, &S::scaffoldDrawLowestLine},
    {"Scaffold", "MinLength", &S::scaffoldMinLength, nullptr},
    {"Scaffold", "IsCreateContour", nullptr, &S::scaffoldCreateContour},
    {"Scaffold", "FilterSegment", &S::scaffoldFilterSegment, nullptr},
    {"Scaffold", "TeethHeight", &S::scaffoldTeethHeight, nullptr},
    {"Scaffold", "TeethTopWidth", &S::scaffoldTeethTopWidth, nullptr},
    {"Scaffold", "TeethBaseWidth", &S::scaffoldTeethBaseWidth, nullptr},
    {"Scaffold", "TeethInsideObject", &S::scaffoldTeethInsideObject, nullptr},
    {"Shoring", "MaxLength", &S::shoringMaxLength, nullptr},
    {"Shoring", "MinLength", &S::shoringMinLength, nullptr},
    {"Shoring", "Interval", &S::shoringInterval, nullptr},
    {"Shoring", "Notch", &S::shoringNotch, nullptr},
    {"Shoring", "Angle", &S::shoringAngle, nullptr},
    {"Shoring", "TeethHeight", &S::shoringTeethHeight, nullptr},
    {"Shoring", "TeethTopWidth", &S::shoringTeethTopWidth, nullptr},
    {"Shoring", "TeethBaseWidth", &S::shoringTeethBaseWidth, nullptr},
    {"Shoring", "TeethInterval", &S::shoringTeethInterval, nullptr},
    {"Shoring", "TeethInsideObject", &S::shoringTeethInsideObject, nullptr},
    {"Tree", "TeethTipInside", &S::treeTeethTipInside, nullptr},
    {"Tree", "TeethTipRadius", &S::treeTeethTipRadius, nullptr},
    {"Tree", "TeethBaseRadius", &S::treeTeethBaseRadius, nullptr},
    {"Tree", "BaseBranchRadius", &S::treeBaseBranchRadius, nullptr},
    {"Tree", "TipRadius", &S::treeTipRadius, nullptr},
    {"Tree", "BaseRadius", &S::treeBaseRadius, nullptr},
};

// Used for reading only: the writer names these three itself, so a new group needs a call there
// too. Parameters has no rows in supportKeys.
const char *const supportGroups[] = {"General", "ConfigTypes", "Parameters"};
// Gives both the order in which the blocks are written and the names recognized on reading.
const char *const supportBlocks[] = {"Common", "Column", "Wall", "Scaffold", "Shoring", "Tree"};

// Scans the whole table and keeps the rows of one group, so a group's rows need not stand
// together, but their order decides the element order.
void writeSupportGroup(QXmlStreamWriter &writer, const SupportParameterSet &set, const char *group)
{
    writer.writeStartElement(QLatin1String(group));
    for (const SupportKey &entry : supportKeys) {
        if (qstrcmp(entry.group, group) != 0)
            continue;
        // A null member pointer tests false: the Column row of General has no number, so
        // autoColumn is written as bool text.
        const QString value = entry.number ? floatToString(set.*entry.number) : boolText(set.*entry.flag);
        writer.writeTextElement(QLatin1String(entry.key), value);
    }
    writer.writeEndElement();
}

// Serves groups and blocks alike. The group's own start tag is offered first and falls through,
// because no group holds a key of its own name.
void readSupportGroup(QXmlStreamReader &reader, SupportParameterSet &set, const char *group)
{
    readMachineXmlSection(reader, [&](const QStringRef &name) {
        for (const SupportKey &entry : supportKeys) {
            // The name alone is not enough: Height stands in both Wall and Scaffold, and Column is
            // a flag in General as well as a block of Parameters.
            if (qstrcmp(entry.group, group) != 0 || name != QLatin1String(entry.key))
                continue;
            // Moves the reader to this element's end tag, which the section loop then passes, so
            // it is not taken for the end of the group.
            const QString text = reader.readElementText();
            if (entry.number)
                stringToFloat(text, set.*entry.number);
            else
                parseBoolText(text, set.*entry.flag);
            // Stops here because name refers to the element just read and must not be compared
            // again once the reader has moved on.
            return;
        }
    });
}

// The dispatcher of Support and of Parameters: each start tag named like one of parts is read
// by readPart, which leaves the next token current; the first end tag met ends it.
template <std::size_t N, typename ReadPart>
void dispatchSupportParts(QXmlStreamReader &reader, const char *const (&parts)[N], ReadPart readPart)
{
    // An XML error also makes atEnd true, so a broken document cannot keep the loop running.
    while (!reader.atEnd()) {
        if (reader.isEndElement()) {
            reader.readNext();
            return;
        }
        const char *part = nullptr;
        if (reader.isStartElement()) {
            for (const char *candidate : parts)
                if (reader.name() == QLatin1String(candidate))
                    part = candidate;
        }
        // No readNext follows readPart, which has already passed the part's end tag. If
        // ConfigTypes starts directly after General ends, one more step would skip its start tag
        // and the group would go unread.
        if (part)
            readPart(part);
        else
            reader.readNext();
    }
}

} // namespace

bool writeSupportParameterSet(QXmlStreamWriter &writer, const SupportParameterSet &set)
{
    writer.writeStartElement(QStringLiteral("Support"));
    writeSupportGroup(writer, set, "General");
    writeSupportGroup(writer, set, "ConfigTypes");
    writer.writeStartElement(QStringLiteral("Parameters"));
    for (const char *block : supportBlocks)
        writeSupportGroup(writer, set, block);
    writer.writeEndElement();
    writer.writeEndElement();
    return true;
}

bool readSupportParameterSet(QXmlStreamReader &reader, SupportParameterSet &set)
{
    // The groups may come in any order, unlike in the writer, which keeps to one.
    dispatchSupportParts(reader, supportGroups, [&](const char *group) {
        // The nested dispatcher starts on the Parameters tag, steps over it because it is no block
        // name, and passes its end tag before returning.
        if (qstrcmp(group, "Parameters") == 0)
            dispatchSupportParts(reader, supportBlocks, [&](const char *block) { readSupportGroup(reader, set, block); });
        else
            readSupportGroup(reader, set, group);
    });
    return true;
}
